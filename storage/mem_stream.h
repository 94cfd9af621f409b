// A byte stream held in memory: growable, or fixed over the caller's bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "storage/stream.h"

// Bytes are kept in blocks of kBlockSize that never move once written.
//
// Growable (default constructor): starts empty; writing past the end extends
// the size; blocks are allocated when first written and read as zeros before.
// Fixed (pointer and size): reads and writes the caller's memory in place,
// without copying; the size never changes and writes are cut at the size. The
// caller keeps the memory alive while the stream lives.
//
// Read returns min(count, size - position) bytes; Seek sets the position
// without any check (reads and fixed writes beyond the end transfer nothing)
// and returns 0. A memory stream never fails.
class VelaMemStream : public VelaTracked<IGStream> {
 public:
  static constexpr uint32_t kBlockSize = 10240;

  // One block of bytes, owned (allocated here) or borrowed (the caller's).
  struct MemBlock {
    MemBlock(uint8_t* block_bytes, bool block_owned) : bytes(block_bytes), owned(block_owned) {}
    ~MemBlock();
    MemBlock(const MemBlock&) = delete;
    MemBlock& operator=(const MemBlock&) = delete;
    uint8_t* bytes;
    bool owned;
  };
  using MemPtr = ref_ptr<MemBlock>;

  VelaMemStream() = default;
  VelaMemStream(void* bytes, uint32_t size);
  ~VelaMemStream() override = default;
  VelaMemStream(const VelaMemStream&) = delete;
  VelaMemStream& operator=(const VelaMemStream&) = delete;

  uint32_t Read(void* destination, uint32_t count) override;
  uint32_t Write(const void* source, uint32_t count) override;
  uint32_t Seek(uint32_t position) override;
  uint32_t GetSize() override { return size_; }
  uint32_t Tell() override { return position_; }

  // Releases every block and makes the stream an empty growable one.
  virtual void Clear();
  bool IsFixed() const { return fixed_; }

 private:
  // The block holding a byte offset, allocated (zero-filled) if missing.
  uint8_t* TouchBlock(uint32_t index);

  std::vector<MemPtr> blocks_;
  uint32_t position_ = 0;
  uint32_t size_ = 0;
  bool fixed_ = false;
};
