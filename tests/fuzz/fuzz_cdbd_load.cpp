// Fuzz target: arbitrary bytes loaded as a CDBD form, through a stream and
// through a buffer. A form that loads must save again into a form that loads
// back to the same length; either way nothing may crash, hang or leak.
//
// fuzz-sources: storage/cdb_data.cpp storage/cdb_node.cpp storage/cdb_format.cpp framework/component/buffer.cpp
// fuzz-sources: storage/mem_stream.cpp
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "framework/component/buffer.h"
#include "framework/component/ref_ptr.h"
#include "storage/cdb_node.h"
#include "storage/mem_stream.h"

namespace {

uint32_t LoadThroughStream(VelaCDBNode* node, const uint8_t* data, uint32_t size) {
  ref_ptr<VelaMemStream> stream(new VelaMemStream(const_cast<uint8_t*>(data), size));
  return node->Load(stream.get());
}

uint32_t LoadThroughBuffer(VelaCDBNode* node, const uint8_t* data, uint32_t size) {
  ref_ptr<VelaBuffer> buffer(new VelaBuffer());
  buffer->Allocate(size);
  if (size) std::memcpy(buffer->GetPointer(), data, size);
  return node->LoadFromBuffer(buffer.get());
}

// What was loaded saves, reloads and dumps.
void CheckLoadedTree(VelaCDBNode* node) {
  ref_ptr<VelaMemStream> saved(new VelaMemStream());
  uint32_t length = node->Save(saved.get());
  if (length == 0) std::abort();
  saved->Seek(0);
  ref_ptr<VelaCDBNode> again(new VelaCDBNode());
  if (again->Load(saved.get()) != length) std::abort();
  ref_ptr<VelaMemStream> text(new VelaMemStream());
  again->Dump(text.get(), 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 24)) return 0;
  auto length = static_cast<uint32_t>(size);
  ref_ptr<VelaCDBNode> node(new VelaCDBNode());
  node->GetLong("stale")->Set(1);
  uint32_t by_stream = LoadThroughStream(node.get(), data, length);
  if (node->FindData("stale")) std::abort();  // emptied, never merged
  ref_ptr<VelaCDBNode> other(new VelaCDBNode());
  uint32_t by_buffer = LoadThroughBuffer(other.get(), data, length);
  if (by_stream != by_buffer) std::abort();
  if (by_stream > 0) CheckLoadedTree(node.get());
  return 0;
}
