/*
 * Keeps an in-memory stream as blocks of kBlockSize bytes. Each block either owns its bytes or
 * points into memory the caller gave. A stream over caller memory has a fixed size, and Write
 * never goes past it. Otherwise Write grows the stream, and TouchBlock allocates zeroed blocks as
 * they are reached. Read copies across block boundaries and returns zeros for blocks never
 * written. Clear makes the stream growable.
 */
#include "storage/mem_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The vector of block references grows this many entries at a time.
constexpr size_t kBlockTableStep = 50;

}  // namespace

// Blocks over caller memory are made with owned false, so that memory is not freed here.
VelaMemStream::MemBlock::~MemBlock() {
  if (owned) delete[] bytes;
}

// A null pointer gives an empty stream. The last block may cover less than kBlockSize bytes, but
// Read and Write stop at size_.
VelaMemStream::VelaMemStream(void* bytes, uint32_t size) : size_(bytes ? size : 0), fixed_(true) {
  auto* base = static_cast<uint8_t*>(bytes);
  for (uint64_t offset = 0; offset < size_; offset += kBlockSize)
    blocks_.push_back(MemPtr(new MemBlock(base + offset, false)));
}

uint32_t VelaMemStream::Read(void* destination, uint32_t count) {
  if (position_ >= size_ || !destination) return 0;
  uint32_t total = std::min(count, size_ - position_);
  auto* out = static_cast<uint8_t*>(destination);
  for (uint32_t done = 0; done < total;) {
    uint32_t index = position_ / kBlockSize;
    uint32_t offset = position_ % kBlockSize;
    // part ends at the block boundary. With a kBlockSize of 4096 and offset 4000, at most 96 bytes
    // are taken from this block.
    uint32_t part = std::min(total - done, kBlockSize - offset);
    const MemBlock* block = index < blocks_.size() ? blocks_[index].get() : nullptr;
    if (block)
      std::memcpy(out + done, block->bytes + offset, part);
    else
      std::memset(out + done, 0, part);  // never written: zeros
    done += part;
    position_ += part;
  }
  return total;
}

uint32_t VelaMemStream::Write(const void* source, uint32_t count) {
  if (!source) return 0;
  uint32_t limit = fixed_ ? size_ : std::numeric_limits<uint32_t>::max();
  if (position_ >= limit) return 0;
  uint32_t total = std::min(count, limit - position_);
  const auto* in = static_cast<const uint8_t*>(source);
  for (uint32_t done = 0; done < total;) {
    uint32_t index = position_ / kBlockSize;
    uint32_t offset = position_ % kBlockSize;
    uint32_t part = std::min(total - done, kBlockSize - offset);
    std::memcpy(TouchBlock(index) + offset, in + done, part);
    done += part;
    position_ += part;
  }
  // A Seek past the end followed by a Write leaves the skipped blocks null, and Read returns zeros
  // for them.
  size_ = std::max(size_, position_);
  return total;
}

// Any position is accepted; Read and Write then return 0 at or beyond their limit.
uint32_t VelaMemStream::Seek(uint32_t position) {
  position_ = position;
  return 0;
}

void VelaMemStream::Clear() {
  blocks_.clear();
  position_ = 0;
  size_ = 0;
  fixed_ = false;
}

uint8_t* VelaMemStream::TouchBlock(uint32_t index) {
  if (index >= blocks_.size()) {
    // The table capacity is rounded up to a multiple of 50: index 120 reserves 150 entries.
    if (index >= blocks_.capacity()) blocks_.reserve((index / kBlockTableStep + 1) * kBlockTableStep);
    blocks_.resize(index + 1);
  }
  MemPtr& block = blocks_[index];
  // Writing here makes the block owned, and the trailing () zero-fills its bytes.
  if (!block) block = MemPtr(new MemBlock(new uint8_t[kBlockSize](), true));
  return block->bytes;
}
