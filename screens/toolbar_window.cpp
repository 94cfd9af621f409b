/*
 * Builds a window from a picture and a row of buttons, then slides it in and out along x and hands
 * confirmed button presses to the action callback. Init must run first; it leaves the window
 * hidden and closed until Open. The tag of state_ drives OnFrame, which eases the offset from
 * place_ for the elapsed time. When a close finishes, the window hides and takes itself out of its
 * parent. Buttons are polled and the indicator turns only while the window is opening or open.
 */
#include "screens/toolbar_window.h"

#include <algorithm>
#include <cmath>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "presentation/bg_info.h"
#include "presentation/ease.h"
#include "presentation/sprite_matrix.h"

namespace {
constexpr int32_t kButtonGap = 4;
constexpr int32_t kEdgeGap = 10;
}  // namespace

bool VelaToolbarWindow::Init(IGBg* picture, IGBg* faces, const char* button_layer, int32_t count, VelaPoint place) {
  picture_ = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  if (!picture || !faces || !picture_) return false;
  picture_->SetBg(picture);
  AddChild(picture_.get(), 0);
  const VelaBgInfo info(picture);
  const VelaRect frame = info.GetFrameRect(0);
  const int32_t width = frame.Width(), height = frame.Height();
  SetSize(width, height);
  place_ = place;
  for (int32_t i = 0; i < count; ++i) {
    ref_ptr<VelaKitButton> button(new VelaKitButton());
    if (!button->InitLayer(faces, button_layer, i)) return false;
    const VelaSize size = button->GetSize();
    VelaRect at;
    if (Failed(info.GetLayerRect("%btn", i, &at))) {
      // Without a "%btn" entry the buttons line up so the last one ends kEdgeGap from the right
      // edge. For example, with width 300, count 2 and buttons 40 wide, the lefts are 206 and 250,
      // and the row ends at 290.
      at.left = width - kEdgeGap - (count - i) * (size.width + kButtonGap) + kButtonGap;
      at.top = (height - size.height) / 2;
    }
    button->SetPos(at.left, at.top, 0);
    AddChild(button.get(), 10);
    buttons_.push_back(button);
  }
  SetVisible(false);
  // The window starts closed, so OnFrame does nothing until Open is called.
  state_.Set(0, kClosed);
  return true;
}

void VelaToolbarWindow::ShowIndicator(std::function<int32_t()> period_ms) {
  period_ms_ = std::move(period_ms);
  // A second call only swaps the period; the indicator is made once.
  if (mark_) return;
  mark_ = VelaCreate<IGFillSprite>(vela_id::kFillSpriteClass);
  if (!mark_) return;
  mark_->SetColor(255, 215, 102, 255);
  mark_->SetSize(kMarkSize, kMarkSize);
  // Centred in the "%mark" place, or left of the window's middle.
  VelaRect at;
  const VelaSize size = GetSize();
  if (Failed(VelaBgInfo(picture_ ? picture_->GetBg() : nullptr).GetLayerRect("%mark", 0, &at)))
    at = VelaRect{size.width / 2 - kMarkSize, (size.height - kMarkSize) / 2, size.width / 2,
                  (size.height + kMarkSize) / 2};
  // Centres the mark in the rectangle. The fallback rectangle is kMarkSize wide and ends at the
  // middle, so the mark sits just left of centre.
  mark_->SetPos((at.left + at.right - kMarkSize) / 2, (at.top + at.bottom - kMarkSize) / 2, 0);
  AddChild(mark_.get(), 5);
  turn_clock_.Set(0, 0);
}

void VelaToolbarWindow::Open() {
  switch (state_.GetTag()) {
    case kOpening:
    case kOpen:
      return;
    case kClosing:
      // Reverses a close part way through. For example, 50 ms into closing, opening restarts at
      // 150 of its 200 ms. The max keeps the time from going below zero once a slide has run past
      // kSlideMs.
      state_.Set(std::max(kSlideMs - state_.Get(), 0), kOpening);
      break;
    default:
      state_.Set(0, kOpening);
      // Only a fresh open restarts the indicator's turn.
      turn_clock_.Set(0, 0);
      break;
  }
  SetVisible(true);
  SlideTo(kSlideDistance);
}

void VelaToolbarWindow::Close() {
  switch (state_.GetTag()) {
    case kOpening:
      state_.Set(std::max(kSlideMs - state_.Get(), 0), kClosing);
      break;
    case kOpen:
      state_.Set(0, kClosing);
      break;
    default:
      return;
  }
}

void VelaToolbarWindow::SlideTo(int32_t offset) { SetPos(place_.x + offset, place_.y, 0); }

void VelaToolbarWindow::Turn() {
  if (!mark_ || !period_ms_) return;
  // The period is clamped to at least 1 so the modulo never divides by zero. For example, a period
  // of 1000 with 2500 ms on the clock gives a turn of 0.5, which is π radians.
  const int32_t period = std::max(period_ms_(), 1);
  turn_ = static_cast<double>(turn_clock_.Get() % period) / period;
  VelaSpriteMatrix matrix;
  matrix.params[0].angles[2] = static_cast<float>(2 * M_PI * turn_);
  matrix.Update(mark_.get());
}

void VelaToolbarWindow::OnFrame() {
  const int32_t t = state_.Get();
  switch (state_.GetTag()) {
    case kOpening:
      SlideTo(Ease(kEaseOut, kSlideMs, t, kSlideDistance, 0));
      if (t >= kSlideMs) state_.Set(0, kOpen);
      break;
    case kOpen:
      SlideTo(0);
      break;
    case kClosing:
      SlideTo(Ease(kEaseOut, kSlideMs, t, 0, kSlideDistance));
      if (t < kSlideMs) break;
      state_.Set(0, kClosed);
      SetVisible(false);
      // The return skips button polling and Turn for a window that has just left its parent.
      Remove();
      return;
    default:
      return;
  }
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (!buttons_[i]->IsOn()) continue;
    // Clearing the on state makes each press fire the action once.
    buttons_[i]->SetOn(false);
    if (action_) action_(static_cast<int32_t>(i));
  }
  Turn();
}
