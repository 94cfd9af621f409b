// Shared helpers of the stream tests: a private temporary folder, test bytes
// and whole-stream and whole-file reads.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "storage/stream.h"
#include "support/temp_folder.h"

namespace stream_test {

// A folder of its own, removed with everything in it at the end, whose path
// is a filesystem path for joining with "/".
class TempDir : public vela_test::TempFolder {
 public:
  std::filesystem::path Path() const { return vela_test::TempFolder::Path(); }
};

// Bytes that compress poorly (seeded, so every run sees the same).
inline std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed = 1) {
  std::mt19937 generator(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(generator());
  return bytes;
}

// Bytes with repeats at many distances, as text has.
inline std::vector<uint8_t> TextLikeBytes(size_t size) {
  static const char* const kWords[] = {"alpha,", "beta,", "gamma\r\n", "delta ", "epsilon,", "zeta\r\n"};
  std::mt19937 generator(7);
  std::vector<uint8_t> bytes;
  while (bytes.size() < size) {
    const char* word = kWords[generator() % std::size(kWords)];
    while (*word && bytes.size() < size) bytes.push_back(static_cast<uint8_t>(*word++));
  }
  return bytes;
}

// Everything from position 0 to the end; the position is left at the end.
inline std::vector<uint8_t> ReadAll(IGStream* stream) {
  std::vector<uint8_t> bytes(stream->GetSize());
  stream->Seek(0);
  bytes.resize(stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size())));
  return bytes;
}

inline std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace stream_test
