// The running object of "se" and "se_loop": a sound played through the
// sound-effect manager, once or looping, that fades out when its effect
// ends.
#pragma once

#include <cstdint>

#include "framework/component/ref_ptr.h"
#include "framework/module_api/sound.h"
#include "performer/effect_object.h"

class VelaSoundEffect final : public VelaEffectObject {
 public:
  VelaSoundEffect(IGSeMng* manager, bool loop);

  // A loop that plays already, and a sound played once on an earlier page,
  // are left as they are; otherwise the node's file starts ("se/" + file)
  // at its volume, fading in.
  void Update(IGCDBNode* node, IGCDBNode* page) override;
  // Stops at once.
  void Finish() override;

  // The fade-out when the effect ends ("se_stop").
  void SetFadeOut(int32_t ms) { fade_out_ = ms; }
  // Silenced by an auto-mute, or back to its volume.
  void SetMuted(bool muted);
  bool IsMuted() const { return muted_; }
  uint32_t Handle() const { return handle_; }

 protected:
  void Tick() override;

 private:
  bool Playing() const;
  void Start(IGCDBNode* node);
  void ApplyVolume();

  ref_ptr<IGSeMng> manager_;
  bool loop_;
  uint32_t handle_ = 0;
  int32_t volume_ = 0;
  int32_t fade_out_ = 700;
  bool muted_ = false;
};
