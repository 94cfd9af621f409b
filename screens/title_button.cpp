/*
 * Drives one title button from two time counters. The appearance counter takes it from hidden
 * through arriving to shown. Once it is shown and enabled, the focus counter drives the
 * grow-and-rise motion. The shapes come from the title motion functions; this code only places,
 * scales and fades the sprite.
 */
#include "screens/title_button.h"

#include <algorithm>

#include "presentation/sprite_matrix.h"
#include "screens/title_motion.h"

namespace {

// The focus motion starts long finished, at rest.
constexpr int32_t kFocusAtRest = 99990;

}  // namespace

VelaTitleButton::VelaTitleButton() { appearance_.Set(0, kHidden); }

void VelaTitleButton::SetTarget(int32_t x, int32_t y) { target_ = VelaPoint{x, y}; }

// The counter starts at -delay_ms, so Arrive keeps the button off-screen until the counter reaches
// 0.
void VelaTitleButton::StartArrival(int32_t delay_ms) { appearance_.Set(-delay_ms, kArriving); }

void VelaTitleButton::ApplyScale(double x, double y) {
  scale_x_ = x;
  scale_y_ = y;
  if (x == 1 && y == 1) {
    SetMatrix(nullptr);
    return;
  }
  VelaSpriteMatrix matrix;
  matrix.params[0].scale[0] = static_cast<float>(x);
  matrix.params[0].scale[1] = static_cast<float>(y);
  matrix.Update(this);
}

void VelaTitleButton::Arrive(int32_t t) {
  if (t < 0) {
    SetPos(800, target_.y, 0);  // waiting off-screen to the right
    return;
  }
  SetPos(target_.x, target_.y, 0);
  if (t < kVelaTitleArrivalMs) {
    const VelaTitleArrival arrival = VelaTitleButtonArrival(t);
    ApplyScale(arrival.scale_x, 1);
    SetAlpha(arrival.alpha);
    return;
  }
  // Once the arrival is done the button is at full size and opacity, and the focus counter starts
  // far past 400 ms in shrinking, so an unfocused button stays at rest.
  appearance_.Set(0, kShown);
  ApplyScale(1, 1);
  SetAlpha(255);
  focus_.Set(kFocusAtRest, kShrinking);
}

// The motion goes on from where it is when the focus comes or goes.
void VelaTitleButton::FollowFocus() {
  const int32_t f = focus_.Get();
  const bool growing = focus_.GetTag() == kGrowing;
  // u is the grow motion's progress in both directions. On a focus change the counter is reset so
  // that u goes on from the same value: losing focus at f 150 sets shrinking at 250, which gives u
  // 150 again, and a grow already past 400 shrinks from full size.
  const int32_t u = growing ? f : kVelaTitleFocusMs - f;
  const bool focused = IsFocused();
  if (growing && !focused) focus_.Set(std::max(kVelaTitleFocusMs - f, 0), kShrinking);
  if (!growing && focused) focus_.Set(std::max(u, 0), kGrowing);
  const VelaTitleFocusLook look = VelaTitleButtonFocus(u);
  ApplyScale(look.scale, look.scale);
  rise_ = look.rise;
  if (IGSpriteParts* parts = GetParts()) parts->SetPos(0, rise_, 0);
}

void VelaTitleButton::OnFrame() {
  switch (appearance_.GetTag()) {
    case kHidden:
      SetPos(800, 600, 0);
      SetAlpha(0);
      return;
    case kArriving:
      Arrive(appearance_.Get());
      return;
    default:
      // A disabled button stands still at its place.
      if (IsEnabled()) FollowFocus();
      return;
  }
}
