// The sound-effect manager: effects under handles, and the registered ones.
#pragma once

#include <map>
#include <string>

#include "framework/component/ref_ptr.h"
#include "framework/module_api/sound.h"

// Needs Init with a device first; until then NewVoice fails, so Play, PlayId and Register of kept
// sounds return E_FAIL.
class VelaSeMng final : public VelaTracked<IGSeMng> {
 public:
  VelaResult Init(IGPcmDevice* device) override;
  VelaResult Register(int32_t id, const char* name, uint32_t flags) override;
  void Frame() override;
  VelaResult Play(const char* name, uint32_t flags, uint32_t* handle) override;
  VelaResult PlayId(int32_t id, uint32_t flags, uint32_t* handle) override;
  void Stop(uint32_t handle, uint32_t fade_out_ms) override;
  bool IsPlaying(uint32_t handle) override;
  void FadeIn(uint32_t handle, uint32_t ms) override;
  void SetEffectVolume(int32_t volume) override;
  int32_t GetEffectVolume() override { return effect_volume_; }
  void Mute() override;
  void Unmute() override;
  bool IsMuted() override { return muted_; }
  void SetVolume(uint32_t handle, int32_t volume) override;

 private:
  // A registration: the name and the flags merged into each PlayId.
  struct Registered {
    std::string name;
    uint32_t flags = 0;
  };
  // A playing effect: the manager's reference to its voice and its own volume, added to the effect
  // volume.
  struct Effect {
    ref_ptr<IGPcmVoice> voice;
    int32_t volume = kVelaVolumeFull;  // its own
  };

  ref_ptr<IGPcmVoice> NewVoice();
  int32_t LevelOf(const Effect& effect) const;
  void ApplyLevels();
  Effect* Find(uint32_t handle);

  // Null until Init gets a device.
  ref_ptr<IGPcmDevice> device_;
  std::map<int32_t, Registered> registered_;
  // Effects by handle; an entry stays until Frame finds its voice stopped.
  std::map<uint32_t, Effect> playing_;
  // The last handle given out; the next is one higher, skipping 0.
  uint32_t last_handle_ = 0;
  int32_t effect_volume_ = kVelaVolumeFull;
  bool muted_ = false;
};
