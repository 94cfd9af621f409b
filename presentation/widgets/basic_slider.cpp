/*
 * Keeps a value snapped to minimum + k*step (or to the maximum) and puts the knob's left edge at
 * the matching fraction of the track. PlaceKnob runs after every change to range, value, track,
 * bar or knob. UpdateUI runs once a frame: it clears status_, then lets go when disabled, follows
 * the pointer or cancels when held, and otherwise tries a grab before keys and wheel; it ends by
 * setting the held and focused bits and the look. Only ChangeValue sets kSliderChanged. A hold
 * owns the root job's capture until LetGo returns it.
 */
#include "presentation/widgets/basic_slider.h"

#include <algorithm>
#include <cmath>

#include "framework/input/input_device.h"

namespace {

constexpr int32_t kLeftButton = 0;
// A double click counts as a press, so a quick second click grabs the knob as well.
constexpr uint32_t kPointerPress = kButtonWentDown | kButtonDoubleClick;
constexpr int32_t kWheelNotch = 120;

}  // namespace

// ---- set-up ---------------------------------------------------------------------

void VelaBasicSlider::SetParts(IGSpriteParts* bar) {
  bar_.Replace(this, bar, 0);
  // The slider takes the bar's size, which moves the default track, so the knob is placed again.
  if (bar) SetSize(bar->GetSize());
  PlaceKnob();
}

void VelaBasicSlider::SetKnob(IGSpriteParts* knob) {
  knob_.Replace(this, knob, 1);
  PlaceKnob();
}

void VelaBasicSlider::SetTrack(const VelaRect* track) {
  has_track_ = track != nullptr;
  if (track) track_ = *track;
  PlaceKnob();
}

void VelaBasicSlider::SetRange(int32_t minimum, int32_t maximum, int32_t step) {
  minimum_ = minimum;
  // The maximum and step are fixed before value_ is snapped into them. For example, SetRange(10,
  // 5, 0) gives maximum 10 and step 1, and the value is snapped to 10.
  maximum_ = std::max(minimum, maximum);
  step_ = std::max(1, step);
  value_ = Snap(value_);
  PlaceKnob();
}

void VelaBasicSlider::SetValue(int32_t value) {
  value_ = Snap(value);
  PlaceKnob();
}

void VelaBasicSlider::SetNavigation(const VelaNavigation* navigation) {
  if (!navigation) {
    VelaUISpriteImpl<IGUISprite>::SetNavigation(nullptr);
    return;
  }
  // The change is made on a copy, so the caller's record keeps its left and right neighbours.
  VelaNavigation vertical_only = *navigation;
  vertical_only.left = VelaNavTarget{};
  vertical_only.right = VelaNavTarget{};
  VelaUISpriteImpl<IGUISprite>::SetNavigation(&vertical_only);
}

// ---- values and the knob ------------------------------------------------------

VelaRect VelaBasicSlider::Track() {
  // Without a track, the track is the slider's whole size starting at its origin.
  if (has_track_) return track_;
  VelaSize size = GetSize();
  return VelaRect{0, 0, size.width, size.height};
}

VelaSize VelaBasicSlider::KnobSize() const {
  IGSpriteParts* knob = knob_.Get();
  return knob ? knob->GetSize() : VelaSize{0, 0};
}

// The nearest value of the range: a whole number of steps from the minimum,
// or the maximum (ties go up).
int32_t VelaBasicSlider::Snap(int32_t value) const {
  // 64-bit arithmetic keeps value - minimum from overflowing. For range 0..10 with step 4: value 9
  // gives lower 8 and upper 10, the tie 1 against 1 goes up, and the result is 10; value 7 gives
  // lower 4 and upper 8, and the result is 8.
  int64_t offset = std::clamp<int64_t>(int64_t{value} - minimum_, 0, int64_t{maximum_} - minimum_);
  int64_t lower = minimum_ + offset / step_ * step_;
  int64_t upper = std::min<int64_t>(lower + step_, maximum_);
  int64_t wanted = minimum_ + offset;
  return static_cast<int32_t>(wanted - lower < upper - wanted ? lower : upper);
}

// The value whose knob stands nearest to a left edge at knob_x.
int32_t VelaBasicSlider::ValueAt(int32_t knob_x) {
  VelaRect track = Track();
  // travel is how far the knob's left edge can move inside the track.
  int32_t travel = track.Width() - KnobSize().width;
  // With no room to move, or a range of one value, the value stays as it is.
  if (travel <= 0 || maximum_ == minimum_) return value_;
  // Example: track left 10 and width 110 with a knob 10 wide gives travel 100; knob_x 60 gives
  // fraction 0.5, which is value 5 on a range 0..10.
  double fraction = std::clamp(static_cast<double>(knob_x - track.left) / travel, 0.0, 1.0);
  double raw = minimum_ + fraction * (static_cast<double>(maximum_) - minimum_);
  return Snap(static_cast<int32_t>(std::lround(raw)));
}

void VelaBasicSlider::PlaceKnob() {
  VelaRect track = Track();
  VelaSize knob = KnobSize();
  int32_t travel = std::max(0, track.Width() - knob.width);
  int64_t span = int64_t{maximum_} - minimum_;
  // Adding half the span before the integer division rounds to the nearest pixel. Value 1 of 0..3
  // with travel 100 gives (100 + 1) / 3 = 33.
  int64_t along = span > 0 ? ((int64_t{value_} - minimum_) * travel + span / 2) / span : 0;
  knob_x_ = track.left + static_cast<int32_t>(along);
  if (IGSpriteParts* sprite = knob_.Get()) sprite->SetPos(knob_x_, track.top + (track.Height() - knob.height) / 2, 0);
}

// A change the player made.
void VelaBasicSlider::ChangeValue(int32_t value) {
  value = Snap(value);
  // When the snapped value is unchanged, no change bit is set and the knob does not move.
  if (value == value_) return;
  value_ = value;
  status_ |= kSliderChanged;
  PlaceKnob();
}

// ---- input ----------------------------------------------------------------------

bool VelaBasicSlider::UpdateUI(int32_t flags, IGMouse* mouse, IGInput* input) {
  // status_ describes this frame only.
  status_ = 0;
  bool disabled = (flags & (kUIDisabled | kUIExcluded)) != 0;
  if (disabled) {
    LetGo();  // a slider that stops taking input lets the knob go where it is
  } else if (held_) {
    // Cancel restores the grabbed value through ChangeValue, so it is reported as a change when
    // the value had moved.
    if (input && (input->GetState(kCodeCancel) & kInputPressed)) {
      ChangeValue(grabbed_value_);
      LetGo();
    } else {
      FollowPointer(mouse);
    }
  } else {
    TryGrab(mouse);
    // Keys and the wheel are handled only when no grab started this frame.
    if (!held_) StepByKeys(input);
    if (!held_) StepByWheel(mouse);
  }
  if (held_) status_ |= kSliderHeld;
  if (IsFocused()) status_ |= kSliderFocused;
  // Only kUIDisabled gives the disabled look; kUIExcluded stops the input but keeps the normal
  // look.
  ShowLook((flags & kUIDisabled) != 0);
  return (status_ & (kSliderHeld | kSliderChanged)) != 0;
}

void VelaBasicSlider::OnDetached() {
  LetGo();
  // The slider lets go before the base handler runs.
  VelaUISpriteImpl<IGUISprite>::OnDetached();
}

bool VelaBasicSlider::LocalPointer(VelaPoint* local) {
  IGRootJob* root = GetRoot();
  VelaPoint screen;
  if (!root || !root->GetPointer(&screen)) return false;
  // floor rather than truncation sends points just left of or above the origin to -1, not 0.
  const float point[3] = {static_cast<float>(screen.x), static_cast<float>(screen.y), 0};
  float out[3];
  ToLocal(out, point);
  *local = VelaPoint{static_cast<int32_t>(std::floor(out[0])), static_cast<int32_t>(std::floor(out[1]))};
  return true;
}

// A press on the knob takes it where it is; a press beside it brings the
// knob's middle under the pointer first.
void VelaBasicSlider::TryGrab(IGMouse* mouse) {
  VelaPoint local;
  if (!mouse || !(mouse->GetButton(kLeftButton) & kPointerPress) || !IsHovered() || !LocalPointer(&local)) return;
  IGRootJob* root = GetRoot();
  // When the capture cannot be taken, the press is ignored and nothing is held.
  if (Failed(root->SetCapture(this))) return;
  held_ = true;
  grabbed_value_ = value_;
  VelaRect track = Track();
  VelaSize knob = KnobSize();
  int32_t knob_y = track.top + (track.Height() - knob.height) / 2;
  bool on_knob =
      local.x >= knob_x_ && local.x < knob_x_ + knob.width && local.y >= knob_y && local.y < knob_y + knob.height;
  // A press beside the knob uses half the knob's width as the offset, so the knob's middle lands
  // under the pointer.
  grab_offset_ = on_knob ? local.x - knob_x_ : knob.width / 2;
  // Following at once makes the jump happen on the same frame as the press.
  FollowPointer(mouse);
}

void VelaBasicSlider::FollowPointer(IGMouse* mouse) {
  uint32_t left = mouse ? mouse->GetButton(kLeftButton) : 0;
  VelaPoint local;
  // A lost button moves nothing.
  if (!(left & kButtonLost) && LocalPointer(&local)) ChangeValue(ValueAt(local.x - grab_offset_));
  bool released = (left & kButtonWentUp) && !(left & kButtonStillDown);
  // The slider lets go on a release with the button not down again, on a lost button, or when the
  // button is neither down nor just released. No mouse reads as 0, which also lets go.
  if (released || (left & kButtonLost) || !(left & (kButtonStillDown | kButtonWentUp))) LetGo();
}

void VelaBasicSlider::LetGo() {
  if (!held_) return;
  held_ = false;
  IGRootJob* root = GetRoot();
  // The capture is released only while this slider still holds it.
  if (root && root->GetCapture() == this) root->SetCapture(nullptr);
}

void VelaBasicSlider::StepByKeys(IGInput* input) {
  if (!input || !IsFocused()) return;
  int32_t steps = 0;
  // Left and right triggered in the same frame cancel out.
  if (input->GetState(kCodeLeft) & kInputTriggered) --steps;
  if (input->GetState(kCodeRight) & kInputTriggered) ++steps;
  if (steps != 0)
    ChangeValue(
        static_cast<int32_t>(std::clamp<int64_t>(int64_t{value_} + int64_t{steps} * step_, minimum_, maximum_)));
}

// Whole notches; a smooth wheel's smaller turns still count as one.
void VelaBasicSlider::StepByWheel(IGMouse* mouse) {
  if (!mouse || !IsHovered()) return;
  int32_t wheel = mouse->GetWheel();
  if (wheel == 0) return;
  // Example: wheel 240 gives 2 notches, 40 gives 1, and -40 gives -1; a positive turn moves the
  // value up.
  int64_t notches = wheel / kWheelNotch;
  if (notches == 0) notches = wheel > 0 ? 1 : -1;
  ChangeValue(static_cast<int32_t>(std::clamp<int64_t>(value_ + notches * step_, minimum_, maximum_)));
}

bool VelaBasicSlider::IsHovered() {
  IGRootJob* root = GetRoot();
  return root && root->GetHovered() == this;
}

// The bar: "off" unfocused, "focus|on" held, else "focus|off"; the knob
// "off|focus" or "off". A disabled slider shows "|disable" on both instead.
void VelaBasicSlider::ShowLook(bool disabled) {
  if (disabled) {
    bar_.SetState("off|disable");
    knob_.SetState("off|disable");
    return;
  }
  bool focused = (status_ & kSliderFocused) != 0;
  bar_.SetState(!focused ? "off" : held_ ? "focus|on" : "focus|off");
  knob_.SetState(focused ? "off|focus" : "off");
}
