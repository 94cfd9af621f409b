// A ring of stereo float frames between one writer (the game thread, which
// decodes) and one reader (the audio callback, which mixes). Neither side
// waits for the other: the positions are atomic counters.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

class VelaSampleRing {
 public:
  static constexpr uint32_t kChannels = 2;

  explicit VelaSampleRing(uint32_t capacity_frames);
  VelaSampleRing(const VelaSampleRing&) = delete;
  VelaSampleRing& operator=(const VelaSampleRing&) = delete;

  uint32_t Capacity() const { return capacity_; }

  // Writer.
  uint32_t Writable() const;
  // The free frames that follow the write position without wrapping; *frames
  // receives how many.
  float* WriteSpan(uint32_t* frames);
  void Commit(uint32_t frames);
  // Nothing more will be written.
  void MarkEnd();
  bool EndMarked() const { return end_.load(std::memory_order_acquire); }

  // Reader.
  uint32_t Readable() const;
  // The frames that follow the read position without wrapping.
  const float* ReadSpan(uint32_t* frames) const;
  void Consume(uint32_t frames);
  // The writer has finished and every frame has been read.
  bool Drained() const;

 private:
  uint32_t capacity_;
  std::unique_ptr<float[]> frames_;
  std::atomic<uint64_t> written_{0};
  std::atomic<uint64_t> read_{0};
  std::atomic<bool> end_{false};
};
