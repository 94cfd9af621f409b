// Fuzz target: arbitrary bytes decoded by the LZSS coder. The first four
// bytes (little-endian, cut to 1 MiB) are the size to decode, the rest the
// coded data. Every decoder must stay inside its input and output; the
// measured size must decode exactly; and the input coded and decoded again
// must come back unchanged.
//
// fuzz-sources: storage/lzss.cpp
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "framework/component/interface_mng.h"
#include "storage/classes.h"
#include "storage/lzss.h"

namespace {

constexpr uint32_t kMaxDecoded = 1u << 20;

void CheckSizedDecode(VelaLZSS& coder, const std::vector<uint8_t>& coded, uint32_t decoded_size) {
  std::vector<uint8_t> decoded;
  uint32_t consumed = 0;
  int result = coder.Decode(coded.data(), static_cast<uint32_t>(coded.size()), &decoded, decoded_size, &consumed);
  if (consumed > coded.size()) std::abort();
  if (result == VelaLZSS::kSuccess && decoded.size() != decoded_size) std::abort();
}

void CheckDecodeAll(VelaLZSS& coder, const std::vector<uint8_t>& coded) {
  const auto coded_size = static_cast<uint32_t>(coded.size());
  uint32_t measured = 0;
  if (coder.MeasureDecoded(coded.data(), coded_size, &measured) != VelaLZSS::kSuccess) std::abort();
  if (measured > VelaLZSS::MaxDecodedSize(coded_size)) std::abort();
  std::vector<uint8_t> exact(measured);
  uint32_t produced = 0;
  if (coder.DecodeAll(coded.data(), coded_size, exact.data(), measured, &produced) != VelaLZSS::kSuccess ||
      produced != measured)
    std::abort();
  if (measured > 0) {
    std::vector<uint8_t> short_of_one(measured - 1);
    if (coder.DecodeAll(coded.data(), coded_size, short_of_one.data(), measured - 1, &produced) != VelaLZSS::kFailure)
      std::abort();
  }
  // The buffer helper agrees with the measured size and refuses others.
  static VelaInterfaceMngScope scope(VelaRegisterStorageClasses);
  ref_ptr<IGBuffer> buffer = DecompressToBuffer(coded.data(), coded_size, 0);
  if (!buffer || buffer->GetSize() != measured) std::abort();
  if (measured > 0 && DecompressToBuffer(coded.data(), coded_size, measured + 1)) std::abort();
}

void CheckRoundTrip(VelaLZSS& coder, const uint8_t* data, size_t size) {
  if (size == 0) return;
  const auto plain_size = static_cast<uint32_t>(size);
  std::vector<uint8_t> coded(VelaLZSS::MaxEncodedSize(plain_size));
  uint32_t coded_size = 0;
  if (coder.Encode(data, plain_size, coded.data(), static_cast<uint32_t>(coded.size()), &coded_size) !=
      VelaLZSS::kSuccess)
    std::abort();
  coded.resize(coded_size);
  std::vector<uint8_t> decoded;
  uint32_t consumed = 0;
  if (coder.Decode(coded.data(), coded_size, &decoded, plain_size, &consumed) != VelaLZSS::kSuccess ||
      consumed != coded_size || decoded != std::vector<uint8_t>(data, data + size))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  uint32_t decoded_size =
      (uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 | uint32_t{data[3]} << 24) %
      (kMaxDecoded + 1);
  // Exactly as long as the coded part, so that an overread leaves the allocation.
  std::vector<uint8_t> coded(data + 4, data + size);
  VelaLZSS coder;
  CheckSizedDecode(coder, coded, decoded_size);
  CheckDecodeAll(coder, coded);
  CheckRoundTrip(coder, data, size);
  return 0;
}
