/*
 * Mixes up to kChannels stereo channels into one float block per audio callback. The game thread
 * reserves a channel, starts it with a ring, gain and fade, adjusts or fades it, polls Ended and
 * releases it; each of these takes the mutex that Mix holds for a whole block, so a change lands
 * between blocks. Each frame is scaled by the channel gain, the master gain and the fade level,
 * and the sum is clipped.
 */
#include "modules/sound/mixer.h"

#include <algorithm>
#include <cmath>

// Amplitude is 10^(volume/2000): -2000 gives 0.1 and -6000 gives 0.001; the ends are fixed so that
// -10000 is exactly silent.
float VelaGainOfVolume(int32_t volume) {
  if (volume <= -10000) return 0;
  if (volume >= 0) return 1;
  return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

// Widened to 64 bits because ms * 44100 passes 32 bits above about 97 seconds; 100 ms gives 4410
// frames.
uint32_t VelaMixFramesOfMs(uint32_t ms) { return static_cast<uint32_t>(uint64_t{ms} * kVelaMixRate / 1000); }

VelaMixer::VelaMixer() = default;

int VelaMixer::Reserve() {
  // Takes the lowest free index and clears what a previous user left, so Ended stays false until
  // the channel is started and played.
  std::lock_guard<std::mutex> lock(mutex_);
  for (int i = 0; i < kChannels; ++i) {
    Channel& channel = channels_[i];
    if (channel.reserved) continue;
    channel.reserved = true;
    channel.active = false;
    channel.ring = nullptr;
    channel.ended.store(false, std::memory_order_relaxed);
    return i;
  }
  return -1;
}

void VelaMixer::StartTogether(const Start* starts, int count) {
  // All starts happen under one lock, so Mix picks them up in the same block from its first frame.
  std::lock_guard<std::mutex> lock(mutex_);
  for (int i = 0; i < count; ++i) {
    const Start& start = starts[i];
    // Bad channel numbers and null rings are skipped; the other starts still go ahead.
    if (!Valid(start.channel) || !start.ring) continue;
    Channel& channel = channels_[start.channel];
    channel.ring = start.ring;
    // The gain starts at its target, so the first block has no ramp from a stale value.
    channel.gain = channel.target_gain = start.gain;
    channel.fade = start.fade;
    channel.ended.store(false, std::memory_order_relaxed);
    channel.active = true;
    SetFade(channel, start.fade_to, start.fade_frames, start.stop_at_fade_end);
  }
}

void VelaMixer::SetGain(int channel, float gain) {
  if (!Valid(channel)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the target changes; MixChannel ramps the gain toward it across the next block.
  channels_[channel].target_gain = gain;
}

void VelaMixer::Fade(int channel, float to, uint32_t frames, bool stop_at_end) {
  if (!Valid(channel)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (channels_[channel].active) SetFade(channels_[channel], to, frames, stop_at_end);
}

bool VelaMixer::Ended(int channel) const {
  // Read without the mutex: ended is atomic, and the acquire pairs with the release stores made on
  // the audio thread.
  return Valid(channel) && channels_[channel].ended.load(std::memory_order_acquire);
}

void VelaMixer::Release(int channel) {
  if (!Valid(channel)) return;
  // Mix reads rings only while holding this mutex, so once it is taken no block is using the ring.
  std::lock_guard<std::mutex> lock(mutex_);
  Channel& released = channels_[channel];
  released.reserved = false;
  released.active = false;
  released.ring = nullptr;
  released.ended.store(false, std::memory_order_relaxed);
}

void VelaMixer::SetMasterGain(float gain) {
  std::lock_guard<std::mutex> lock(mutex_);
  target_master_ = gain;
}

void VelaMixer::SetFade(Channel& channel, float to, uint32_t frames, bool stop_at_end) {
  channel.fade_to = to;
  channel.stop_at_fade_end = stop_at_end;
  channel.fade_left = frames;
  // Example: a level of 1 faded to 0 over 4 frames gives a step of -0.25.
  channel.fade_step = frames ? (to - channel.fade) / static_cast<float>(frames) : 0;
  // With zero frames the level jumps at once and, with stop_at_end, the channel ends here rather
  // than in Mix.
  if (frames) return;
  channel.fade = to;
  if (stop_at_end) {
    channel.active = false;
    channel.ended.store(true, std::memory_order_release);
  }
}

void VelaMixer::Mix(float* out, uint32_t frames) {
  // Zeroed first so channels can be added in, and so a block with no active channel is silence.
  std::fill(out, out + size_t{frames} * kVelaMixChannels, 0.0f);
  if (frames == 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  float master_from = master_;
  // Per-frame step of the master ramp; master_ then takes the target so the next block starts from
  // it.
  float master_step = (target_master_ - master_) / static_cast<float>(frames);
  for (Channel& channel : channels_)
    if (channel.active) MixChannel(channel, out, frames, master_from, master_step);
  master_ = target_master_;
  // Clipped only after all channels are summed.
  for (float* sample = out; sample != out + size_t{frames} * kVelaMixChannels; ++sample)
    *sample = std::clamp(*sample, -1.0f, 1.0f);
}

void VelaMixer::MixChannel(Channel& channel, float* out, uint32_t frames, float master_from, float master_step) {
  // The gain moves across the block, so that a change makes no click.
  float gain_from = channel.gain;
  // Example: gain 0.2 toward 1 over 512 frames steps 0.0015625 per frame.
  float gain_step = (channel.target_gain - channel.gain) / static_cast<float>(frames);
  uint32_t done = 0;
  while (done < frames && channel.active) {
    uint32_t span = 0;
    // A ring may hand out its frames in more than one span; each is added and consumed in turn.
    const float* in = channel.ring->ReadSpan(&span);
    if (span == 0) break;
    uint32_t count = std::min(span, frames - done);
    AddFrames(channel, in, count, out, done, gain_from, gain_step, master_from, master_step);
    channel.ring->Consume(count);
    done += count;
  }
  channel.gain = channel.target_gain;
  // A channel stopped by a fade, or one that filled the block, needs nothing more.
  if (!channel.active || done == frames) return;
  // An empty ring that is also drained means the sound is over, so the channel ends.
  if (channel.ring->Drained()) {
    channel.active = false;
    channel.ended.store(true, std::memory_order_release);
  } else {
    // The game thread has not decoded far enough: this channel is silent for
    // the rest of the block and goes on where it stopped.
    underruns_.fetch_add(1, std::memory_order_relaxed);
  }
}

void VelaMixer::AddFrames(Channel& channel, const float* in, uint32_t count, float* out, uint32_t done, float gain_from,
                          float gain_step, float master_from, float master_step) {
  float* to = out + size_t{done} * kVelaMixChannels;
  for (uint32_t i = 0; i < count; ++i) {
    float at = static_cast<float>(done + i);
    // The gain and master ramps use the frame's index in the whole block, so several spans of one
    // block follow one straight line.
    float gain = (gain_from + gain_step * at) * (master_from + master_step * at) * channel.fade;
    to[2 * i] += in[2 * i] * gain;
    to[2 * i + 1] += in[2 * i + 1] * gain;
    // Each frame is written at the old level, then the level moves: fading 1 to 0 over 4 frames
    // plays 1, 0.75, 0.5 and 0.25, and leaves fade at 0.
    if (channel.fade_left == 0) continue;
    // Measured back from the end, so that no rounding carries the level past
    // its target.
    channel.fade = channel.fade_to - channel.fade_step * static_cast<float>(--channel.fade_left);
    if (channel.fade_left > 0) continue;
    // The channel ends at once; MixChannel sees active false and reads no more of the ring.
    if (channel.stop_at_fade_end) {
      channel.active = false;
      channel.ended.store(true, std::memory_order_release);
      return;
    }
  }
}
