// A sound decoded whole in the mix format, kept for sounds played often, and
// the decoder that plays it back.
#pragma once

#include <memory>
#include <vector>

#include "modules/sound/sound_decoder.h"

struct VelaSoundClip {
  std::vector<float> samples;  // interleaved stereo at the mix rate

  uint64_t Frames() const { return samples.size() / 2; }
};

class VelaClipDecoder final : public VelaSoundDecoder {
 public:
  explicit VelaClipDecoder(std::shared_ptr<const VelaSoundClip> clip);

  const VelaSoundFormat& Format() const override { return format_; }
  uint64_t TotalFrames() const override { return clip_->Frames(); }
  uint32_t Read(void* out, uint32_t frames) override;
  bool Seek(uint64_t frame) override;
  bool Failed() const override { return false; }

 private:
  std::shared_ptr<const VelaSoundClip> clip_;
  VelaSoundFormat format_;
  uint64_t position_ = 0;
};
