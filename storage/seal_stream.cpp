#include "storage/seal_stream.h"

#include <algorithm>
#include <random>
#include <string_view>
#include <utility>

#include "base/byte_order.h"
#include "platform/atomic_file.h"
#include "storage/file_stream.h"
#include "storage/lzss.h"

namespace {

// The fixed values of the sealed form; see docs/sealed-format.md.
constexpr uint8_t kTag[4] = {'V', 'S', 'E', 'L'};
constexpr uint32_t kCheckPeriod = 65521;
constexpr uint8_t kSubstitutionMask = 0x99;
// Disjoint swaps of header bytes 4 to 15; applying them twice restores the order.
constexpr std::pair<int, int> kHeaderSwaps[] = {{4, 13}, {5, 10}, {6, 15}, {7, 8}, {9, 12}, {11, 14}};

// Each byte counts with a weight that depends on its position, so that
// moved bytes change the sum as well as changed ones.
uint32_t CheckValue(const uint8_t* bytes, size_t size) {
  uint32_t sum = 0;
  uint32_t weight = 1;
  for (size_t i = 0; i < size; ++i) {
    sum += (uint32_t{bytes[i]} + 1) * weight;
    weight = weight == kCheckPeriod ? 1 : weight + 1;
  }
  return sum;
}

// Swaps the nibbles and flips fixed bits; applying it twice restores the byte.
uint8_t Substitute(uint8_t byte) { return static_cast<uint8_t>(((byte << 4) | (byte >> 4)) ^ kSubstitutionMask); }

void PermuteHeader(uint8_t* header) {
  for (auto [a, b] : kHeaderSwaps) std::swap(header[a], header[b]);
}

uint32_t RandomWord() {
  std::random_device source;
  return static_cast<uint32_t>(source());
}

}  // namespace

VelaSealStream::VelaSealStream() { ResetContent(); }

VelaSealStream::~VelaSealStream() {
  if (!bound_path_.empty()) SealToFile(bound_path_.c_str());
}

void VelaSealStream::ResetContent() {
  Clear();
  const uint8_t zeros[kMinimumSize] = {0};
  Write(zeros, kMinimumSize);
  Seek(0);
}

bool VelaSealStream::OpenSealed(const char* path, bool read_only) {
  if (!bound_path_.empty()) {
    SealToFile(bound_path_.c_str());
    bound_path_.clear();
  }
  ref_ptr<VelaFileStream> file(new VelaFileStream());
  if (!file->Open(path, "rb")) return !read_only;
  bool unsealed = Unseal(file.get());
  if (unsealed && !read_only) bound_path_ = path;
  return unsealed;
}

uint32_t VelaSealStream::SealToFile(const char* path) {
  if (!path || !*path) return 0;
  std::vector<uint8_t> sealed = SealedBytes();
  // Nothing sealed (an empty content, a coder failure) is no file: the one
  // there stays as it was.
  if (sealed.empty()) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(sealed.data()), sealed.size());
  if (!platform::WriteFileAtomically(VelaDiskPath(path), bytes)) return 0;
  return static_cast<uint32_t>(sealed.size());
}

uint32_t VelaSealStream::Seal(IGStream* target) {
  if (!target) return 0;
  std::vector<uint8_t> sealed = SealedBytes();
  if (sealed.empty()) return 0;
  return target->Write(sealed.data(), static_cast<uint32_t>(sealed.size()));
}

std::vector<uint8_t> VelaSealStream::SealedBytes() {
  uint32_t size = GetSize();
  if (size == 0) return {};
  std::vector<uint8_t> plain(size);
  uint32_t position = Tell();
  Seek(0);
  Read(plain.data(), size);
  Seek(position);

  std::vector<uint8_t> sealed(kHeaderSize);
  std::copy(std::begin(kTag), std::end(kTag), sealed.begin());
  vela_bytes::WriteLE32(&sealed[4], CheckValue(plain.data(), plain.size()));
  vela_bytes::WriteLE32(&sealed[8], RandomWord());
  vela_bytes::WriteLE32(&sealed[12], size);
  PermuteHeader(sealed.data());

  for (uint8_t& byte : plain) byte = Substitute(byte);
  uint64_t room = std::min<uint64_t>(VelaLZSS::MaxEncodedSize(size), UINT32_MAX - kHeaderSize);
  sealed.resize(kHeaderSize + room);
  uint32_t encoded = 0;
  VelaLZSS coder;
  if (coder.Encode(plain.data(), size, sealed.data() + kHeaderSize, static_cast<uint32_t>(room), &encoded) !=
      VelaLZSS::kSuccess)
    return {};
  sealed.resize(kHeaderSize + encoded);
  return sealed;
}

bool VelaSealStream::Unseal(IGStream* source) {
  ResetContent();
  if (!source) return false;
  uint8_t header[kHeaderSize];
  if (source->Read(header, kHeaderSize) != kHeaderSize) return false;
  uint32_t data_start = source->Tell();
  uint32_t source_size = source->GetSize();
  uint32_t rest = source_size > data_start ? source_size - data_start : 0;
  std::vector<uint8_t> encoded(rest);
  encoded.resize(source->Read(encoded.data(), rest));

  PermuteHeader(header);
  uint32_t check = vela_bytes::ReadLE32(&header[4]);
  uint32_t size = vela_bytes::ReadLE32(&header[12]);
  std::vector<uint8_t> plain;
  uint32_t consumed = 0;
  // Decode refuses a size the encoded bytes cannot hold before allocating it.
  if (size > 0 && VelaLZSS().Decode(encoded.data(), static_cast<uint32_t>(encoded.size()), &plain, size, &consumed) !=
                      VelaLZSS::kSuccess)
    return false;
  for (uint8_t& byte : plain) byte = Substitute(byte);
  if (CheckValue(plain.data(), plain.size()) != check) return false;

  if (Write(plain.data(), size) != size) {
    Seek(0);
    return false;
  }
  Seek(0);
  source->Seek(data_start + consumed);
  return true;
}
