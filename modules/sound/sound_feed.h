// Turns a decoder's output into frames of the mix format, on the game thread:
// SDL's audio stream converts the sample type and channels and resamples;
// sounds already in the mix format pass straight through. Looping sounds go
// back to the start position at their end without a gap.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "modules/sound/sample_ring.h"
#include "modules/sound/sound_decoder.h"

class VelaSoundFeed {
 public:
  VelaSoundFeed() = default;
  ~VelaSoundFeed();
  VelaSoundFeed(const VelaSoundFeed&) = delete;
  VelaSoundFeed& operator=(const VelaSoundFeed&) = delete;

  // Takes the decoder; false (with *error) when its format cannot be converted.
  bool Init(std::unique_ptr<VelaSoundDecoder> decoder, std::string* error);
  // Goes to the start position (ms; at or beyond the end means the start);
  // with loop, every end goes back there. False when the decoder cannot seek.
  bool Rewind(uint32_t start_ms, bool loop);
  // Frames of the mix still to come from the start position (an estimate that
  // sizes rings); UINT64_MAX for a loop.
  uint64_t RemainingFrames() const;
  // Writes up to max_frames frames; fewer only once the sound is over.
  uint32_t Produce(float* out, uint32_t max_frames);
  // Produces into the ring's free space (at most max_frames) and marks the
  // ring's end when the sound is over.
  void Fill(VelaSampleRing* ring, uint32_t max_frames);
  bool Done() const { return done_; }
  // The decoder found the file damaged on the way.
  bool Failed() const { return decoder_ && decoder_->Failed(); }

 private:
  // Converted frames waiting in SDL's stream, cut at the length of the sound
  // once its end has been fed.
  uint32_t TakeConverted(float* out, uint32_t max_frames);
  // Feeds one chunk of the decoder to the converter; at the end, loops or
  // flushes.
  void FeedConverter();
  uint32_t ProduceDirect(float* out, uint32_t max_frames);
  // Reads from the decoder; at its end goes back to the start for a loop.
  uint32_t ReadLooping(void* out, uint32_t frames);

  std::unique_ptr<VelaSoundDecoder> decoder_;
  SDL_AudioStream* converter_ = nullptr;  // null when the format is the mix's
  std::vector<uint8_t> chunk_;
  uint64_t start_frame_ = 0;
  bool loop_ = false;
  uint64_t fed_ = 0;         // source frames given to the converter since Rewind
  uint64_t since_loop_ = 0;  // source frames read since the last return to the start
  uint64_t produced_ = 0;    // mix frames handed out since Rewind
  uint64_t expected_ = 0;    // mix frames of the whole sound, once its end was fed
  bool source_ended_ = false;
  bool done_ = false;
};
