/*
 * A single-producer, single-consumer ring of interleaved frames. written_ and read_ count every
 * frame ever written and read, and buffer positions are those counts modulo the capacity. Each
 * side loads its own counter relaxed and the other's with acquire, and publishes with release. A
 * reader that sees the new count therefore also sees the frames written before Commit.
 */
#include "modules/sound/sample_ring.h"

#include <algorithm>

VelaSampleRing::VelaSampleRing(uint32_t capacity_frames)
    : capacity_(std::max<uint32_t>(capacity_frames, 1)), frames_(new float[size_t{capacity_} * kChannels]()) {}

uint32_t VelaSampleRing::Writable() const {
  // The 64-bit counters only grow, so their difference is the frames in use without any wrap
  // handling.
  uint64_t used = written_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire);
  return capacity_ - static_cast<uint32_t>(used);
}

float* VelaSampleRing::WriteSpan(uint32_t* frames) {
  uint32_t at = static_cast<uint32_t>(written_.load(std::memory_order_relaxed) % capacity_);
  *frames = std::min(Writable(), capacity_ - at);
  return frames_.get() + size_t{at} * kChannels;
}

void VelaSampleRing::Commit(uint32_t frames) { written_.fetch_add(frames, std::memory_order_release); }

void VelaSampleRing::MarkEnd() { end_.store(true, std::memory_order_release); }

uint32_t VelaSampleRing::Readable() const {
  return static_cast<uint32_t>(written_.load(std::memory_order_acquire) - read_.load(std::memory_order_relaxed));
}

const float* VelaSampleRing::ReadSpan(uint32_t* frames) const {
  uint32_t at = static_cast<uint32_t>(read_.load(std::memory_order_relaxed) % capacity_);
  *frames = std::min(Readable(), capacity_ - at);
  return frames_.get() + size_t{at} * kChannels;
}

void VelaSampleRing::Consume(uint32_t frames) { read_.fetch_add(frames, std::memory_order_release); }

bool VelaSampleRing::Drained() const {
  // The end mark first: once it is seen, every frame before it is visible.
  return EndMarked() && Readable() == 0;
}
