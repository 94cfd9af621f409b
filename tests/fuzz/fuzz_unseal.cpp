// Fuzz target: arbitrary bytes unsealed into a sealed stream. Nothing may
// crash or overrun; a failure leaves one hundred zero bytes; a block that
// unseals must seal again into a block that unseals to the same content.
//
// fuzz-sources: storage/seal_stream.cpp storage/lzss.cpp storage/mem_stream.cpp
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "storage/mem_stream.h"
#include "storage/seal_stream.h"

namespace {

std::vector<uint8_t> Content(VelaSealStream* stream) {
  std::vector<uint8_t> bytes(stream->GetSize());
  stream->Seek(0);
  if (stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size())) != bytes.size()) std::abort();
  stream->Seek(0);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exactly as long as the input, so that an overread leaves the allocation.
  std::vector<uint8_t> input(data, data + size);
  ref_ptr<VelaMemStream> source(new VelaMemStream(input.data(), static_cast<uint32_t>(size)));
  ref_ptr<VelaSealStream> stream(new VelaSealStream());
  bool unsealed = stream->Unseal(source.get());
  if (stream->Tell() != 0 || source->Tell() > size) std::abort();
  std::vector<uint8_t> content = Content(stream.get());
  if (!unsealed) {
    if (content != std::vector<uint8_t>(VelaSealStream::kMinimumSize, 0)) std::abort();
    return 0;
  }
  if (content.size() < VelaSealStream::kMinimumSize) std::abort();

  ref_ptr<VelaMemStream> resealed(new VelaMemStream());
  if (stream->Seal(resealed.get()) == 0) std::abort();
  resealed->Seek(0);
  ref_ptr<VelaSealStream> again(new VelaSealStream());
  if (!again->Unseal(resealed.get()) || Content(again.get()) != content) std::abort();
  return 0;
}
