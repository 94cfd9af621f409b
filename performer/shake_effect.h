// The running object of "shake": moves the whole screen (target "sc") or
// one of the performer's sprites by the shake's wave, each frame, and puts
// it back when the shake ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/component/ref_ptr.h"
#include "framework/jobs/counter.h"
#include "framework/jobs/sprite.h"
#include "framework/module_api/display.h"
#include "performer/effect_host.h"
#include "performer/effect_object.h"
#include "performer/shake_wave.h"

// The parameters of a shake as its line node gives them.
struct VelaShakeSettings {
  VelaShakeTime time;
  VelaShakeAxis x;
  VelaShakeAxis y;
  double edge = 0;
  std::string target = "sc";
};
// engine: where malformed parameters are reported (none: quietly).
VelaShakeSettings VelaReadShakeSettings(IGCDBNode* line, VelaScenario* engine);

class VelaShakeEffect final : public VelaEffectObject {
 public:
  // continual: started with an id (without a length it runs until stopped).
  VelaShakeEffect(IGEffectHost& host, bool continual);

  // The first node starts the shake; a later one only renews the page's
  // "dynamic" mark while a sprite shakes.
  void Update(IGCDBNode* node, IGCDBNode* page) override;
  // Puts the screen or the sprite back.
  void Finish() override;
  bool IsBusy() const override { return started_ && !IsFinished() && duration_ != kVelaShakeEndless; }

  // The offset at t ms after the start (for tests).
  VelaPoint OffsetAt(int32_t t) const;

 protected:
  void Tick() override;

 private:
  void Start(IGCDBNode* node);
  void Place(VelaPoint offset);

  IGEffectHost& host_;
  bool continual_;
  bool started_ = false;
  VelaShakeSettings settings_;
  int32_t duration_ = 0;
  std::unique_ptr<VelaTimeCounter> clock_;
  ref_ptr<IGSprite> sprite_;  // null for the screen
  float home_[3] = {0, 0, 0};
  ref_ptr<IGDisplay> display_;
};
