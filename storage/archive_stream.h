// The stream of one archive entry: reads the entry's enciphered chunks from
// the archive's stream and deciphers only the chunks it touches.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "framework/module_api/secure.h"
#include "storage/stream.h"

class VelaArchiveStream2 final : public VelaTracked<IGStream> {
 public:
  // Chunks kept deciphered, most recently used first.
  static constexpr size_t kCachedChunks = 3;

  // The entry's bytes are at start + offset of the archive stream, which the
  // caller has checked to hold them. Chunk i is deciphered with ciphers[i % 4].
  VelaArchiveStream2(ref_ptr<IGStream> archive, uint32_t start, uint32_t offset, uint32_t size,
                     const std::array<ref_ptr<IGSecure>, 4>& ciphers);

  // Reads up to the end of the entry; fewer bytes when the archive stream
  // comes up short or a chunk does not decipher.
  uint32_t Read(void* destination, uint32_t count) override;
  // Entries are read-only: writes nothing.
  uint32_t Write(const void* source, uint32_t count) override;
  // Moves to the position, or to the end of the entry when it lies beyond;
  // returns the position reached.
  uint32_t Seek(uint32_t position) override;
  uint32_t GetSize() override { return size_; }
  uint32_t Tell() override { return position_; }

  // The numbers of the chunks kept deciphered, most recently used first.
  std::vector<uint32_t> CachedChunks() const;

 private:
  struct Chunk {
    uint32_t index = 0;
    uint32_t length = 0;  // bytes usable (short when the archive was)
    ref_ptr<IGBuffer> bytes;
  };

  // The deciphered chunk, made most recently used; null when it cannot be
  // read or deciphered.
  const Chunk* Touch(uint32_t index);
  bool Decipher(uint32_t index, Chunk* chunk);

  ref_ptr<IGStream> archive_;
  std::array<ref_ptr<IGSecure>, 4> ciphers_;
  uint32_t start_;
  uint32_t offset_;
  uint32_t size_;
  uint32_t position_ = 0;
  std::vector<Chunk> chunks_;  // most recently used first
  ref_ptr<IGBuffer> scratch_;  // enciphered bytes of the chunk being read
};
