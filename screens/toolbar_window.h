// The small windows that hang beside the toolbar: the auto-play window (a
// stop button and an indicator that turns while auto-play runs) and the
// history window (the history's buttons). Each is a picture with a row of
// buttons; it slides in from 150 pixels to the right when opened and out
// again when closed, then hides and leaves its parent.
//
// The window picture places its parts with layers: "%btn" entry i is where
// button i stands, "%mark" where the indicator turns; without them the
// buttons line up from the right edge and the indicator sits on the left.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "framework/jobs/counter.h"
#include "framework/module_api/picture_sprite.h"
#include "presentation/sprite_base.h"
#include "screen_kit/kit_button.h"

class VelaToolbarWindow : public VelaSprite {
 public:
  static constexpr int32_t kSlideMs = 200;
  static constexpr int32_t kSlideDistance = 150;
  static constexpr int32_t kMarkSize = 12;

  enum Tag : int32_t { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3 };

  // The window picture, the buttons' faces (entries 0 .. count - 1 of the
  // faces' button_layer) and where the window stands in its parent.
  bool Init(IGBg* picture, IGBg* faces, const char* button_layer, int32_t count, VelaPoint place);
  // What a confirmed button does (its index).
  void SetAction(std::function<void(int32_t)> action) { action_ = std::move(action); }
  // Shows the indicator, which turns once per the period's milliseconds (read
  // every frame).
  void ShowIndicator(std::function<int32_t()> period_ms);

  // Opening and closing go on from where a slide the other way stands.
  void Open();
  void Close();
  // Opening or open.
  bool IsOpen() const { return state_.GetTag() == kOpening || state_.GetTag() == kOpen; }
  int32_t GetTag() const { return state_.GetTag(); }
  // Where the window stands in its parent when open.
  VelaPoint Place() const { return place_; }
  VelaKitButton* Button(int32_t index) const { return buttons_[index].get(); }
  int32_t GetButtonCount() const { return static_cast<int32_t>(buttons_.size()); }
  IGSprite* Indicator() const { return mark_.get(); }
  // The indicator's angle now, in turns (0 to 1).
  double GetIndicatorTurn() const { return turn_; }

  void OnFrame() override;

 private:
  void SlideTo(int32_t offset);
  void Turn();

  VelaPoint place_{0, 0};
  VelaTimeCounter state_;
  std::vector<ref_ptr<VelaKitButton>> buttons_;
  ref_ptr<IGSpriteBg> picture_;
  ref_ptr<IGFillSprite> mark_;
  std::function<void(int32_t)> action_;
  std::function<int32_t()> period_ms_;
  VelaTimeCounter turn_clock_;
  double turn_ = 0;
};
