/*
 * Serves a kept clip as a decoder that always reports float stereo at the mix rate, copying from
 * the shared samples with its own frame position, so that several voices can play one clip at
 * once.
 */
#include "modules/sound/sound_clip.h"

#include <algorithm>
#include <cstring>

#include "modules/sound/mixer.h"

VelaClipDecoder::VelaClipDecoder(std::shared_ptr<const VelaSoundClip> clip) : clip_(std::move(clip)) {
  format_.type = VelaSampleType::kF32;
  format_.channels = kVelaMixChannels;
  format_.rate = kVelaMixRate;
}

uint32_t VelaClipDecoder::Read(void* out, uint32_t frames) {
  // Clamped to the frames left; at the end the count is 0 and nothing is copied.
  uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(frames, clip_->Frames() - position_));
  // Two floats per frame, matching the clip's interleaved stereo.
  std::memcpy(out, clip_->samples.data() + position_ * 2, size_t{count} * 2 * sizeof(float));
  position_ += count;
  return count;
}

bool VelaClipDecoder::Seek(uint64_t frame) {
  if (frame > clip_->Frames()) return false;
  position_ = frame;
  return true;
}
