// A button of the title screen. It waits hidden, flies in from the right
// stretched three times wide and settles with a fading wobble, and then
// grows by a tenth while focused, its face rising 4 pixels.
//
// Its appearance counter's tag: 2 hidden, 0 arriving (waiting off-screen
// while its time is negative), 1 shown; the focus counter's tag: 1 growing,
// 0 shrinking.
#pragma once

#include <cstdint>

#include "framework/jobs/counter.h"
#include "screen_kit/kit_button.h"

class VelaTitleButton : public VelaKitButton {
 public:
  enum Appearance : int32_t { kArriving = 0, kShown = 1, kHidden = 2 };
  enum Focus : int32_t { kShrinking = 0, kGrowing = 1 };

  VelaTitleButton();

  // Where the button settles (800, 600 until set).
  void SetTarget(int32_t x, int32_t y);
  VelaPoint GetTarget() const { return target_; }
  // Starts the flight after delay_ms.
  void StartArrival(int32_t delay_ms);
  int32_t GetAppearanceTag() const { return appearance_.GetTag(); }
  int32_t GetFocusTag() const { return focus_.GetTag(); }
  // The face's rise of the focus motion (the parts sprite's y).
  int32_t GetRise() const { return rise_; }
  double GetScaleX() const { return scale_x_; }
  double GetScaleY() const { return scale_y_; }

  void OnFrame() override;

 private:
  void Arrive(int32_t t);
  void FollowFocus();
  void ApplyScale(double x, double y);

  VelaPoint target_{800, 600};
  VelaTimeCounter appearance_;
  VelaTimeCounter focus_;
  int32_t rise_ = 0;
  double scale_x_ = 1, scale_y_ = 1;
};
