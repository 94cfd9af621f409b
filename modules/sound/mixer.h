// The mixer of the sound module: up to kChannels channels, each reading a
// sample ring, summed with their gains and fades into the output.
//
// Threads: the audio callback calls Mix; everything else belongs to the game
// thread. One mutex guards the channel settings. The game thread holds it only
// to copy a few numbers (never while decoding, allocating or freeing), so the
// callback never waits long; the callback holds it while it mixes one block.
// The samples themselves pass through the rings without a lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "modules/sound/sample_ring.h"

// The format everything is mixed in: 44.1 kHz, stereo, 32-bit float.
inline constexpr uint32_t kVelaMixRate = 44100;
inline constexpr uint32_t kVelaMixChannels = 2;

// The amplitude factor of a volume in hundredths of a decibel; -10000 and
// below are silence (0), values above 0 act as 0 (1).
float VelaGainOfVolume(int32_t volume);
// Milliseconds as frames of the mix.
uint32_t VelaMixFramesOfMs(uint32_t ms);

class VelaMixer {
 public:
  static constexpr int kChannels = 64;

  // How a channel starts: its ring, its gain, and a fade of its level from
  // fade to fade_to over fade_frames (the level stays at fade_to after it).
  struct Start {
    int channel = -1;
    VelaSampleRing* ring = nullptr;
    float gain = 1;
    float fade = 1;
    float fade_to = 1;
    uint32_t fade_frames = 0;
    bool stop_at_fade_end = false;
  };

  VelaMixer();
  VelaMixer(const VelaMixer&) = delete;
  VelaMixer& operator=(const VelaMixer&) = delete;

  // ---- game thread
  // A free channel, kept for the caller until Release; -1 when none is free.
  int Reserve();
  // Starts the channels on the same sample.
  void StartTogether(const Start* starts, int count);
  // The gain moves to the new value over the next mixed block.
  void SetGain(int channel, float gain);
  // The level moves from where it is to `to` over frames; with stop_at_end
  // the channel ends when it gets there.
  void Fade(int channel, float to, uint32_t frames, bool stop_at_end);
  // The channel has played its ring to the end, or faded out.
  bool Ended(int channel) const;
  // Stops the channel and frees it; its ring is not read after this returns.
  void Release(int channel);
  void SetMasterGain(float gain);
  // Times a playing channel found its ring empty before the end.
  uint64_t Underruns() const { return underruns_.load(std::memory_order_relaxed); }

  // ---- audio thread
  // Writes frames of interleaved stereo into out. Never allocates.
  void Mix(float* out, uint32_t frames);

 private:
  struct Channel {
    bool reserved = false;
    bool active = false;
    VelaSampleRing* ring = nullptr;
    float gain = 0;
    float target_gain = 0;
    float fade = 1;
    float fade_to = 1;
    float fade_step = 0;
    uint32_t fade_left = 0;
    bool stop_at_fade_end = false;
    std::atomic<bool> ended{false};
  };

  static bool Valid(int channel) { return channel >= 0 && channel < kChannels; }
  void MixChannel(Channel& channel, float* out, uint32_t frames, float master_from, float master_step);
  // Adds count frames from the ring, from frame `done` of the block on.
  void AddFrames(Channel& channel, const float* in, uint32_t count, float* out, uint32_t done, float gain_from,
                 float gain_step, float master_from, float master_step);
  static void SetFade(Channel& channel, float to, uint32_t frames, bool stop_at_end);

  mutable std::mutex mutex_;
  Channel channels_[kChannels];
  float master_ = 1;
  float target_master_ = 1;
  std::atomic<uint64_t> underruns_{0};
};
