// The music manager: the current piece, and the pieces before it while they
// fade out.
#pragma once

#include <vector>

#include "framework/component/ref_ptr.h"
#include "framework/module_api/sound.h"

class VelaMusicMng final : public VelaTracked<IGMusicMng> {
 public:
  VelaResult Init(IGPcmDevice* device) override;
  VelaResult Play(const char* name, bool loop, uint32_t fade_in_ms, uint32_t fade_out_ms, uint32_t start_ms) override;
  void Stop(uint32_t fade_out_ms) override;
  bool IsPlaying() override;
  void SetVolume(int32_t volume) override;
  int32_t GetVolume() override { return volume_; }
  void SetPageVolume(int32_t volume) override;
  int32_t GetPageVolume() override { return page_volume_; }
  void Frame() override;

 private:
  // The music volume and the page volume together.
  int32_t Level() const;
  void ApplyLevel();
  // The current piece fades out and makes room for the next.
  void Retire(uint32_t fade_out_ms);

  ref_ptr<IGPcmDevice> device_;
  ref_ptr<IGPcmVoice> current_;
  std::vector<ref_ptr<IGPcmVoice>> fading_;
  int32_t volume_ = kVelaVolumeFull;
  int32_t page_volume_ = kVelaVolumeFull;
};
