/*
 * Keeps the knob's place in step with the scroll it is given, and turns the player's presses and
 * drags into a new scroll. SetParts, SetKnob, SetSlide and SetView each end in PlaceKnob, which
 * maps scroll 0 .. MaxScroll onto the slide's top .. top + travel; ScrollAt maps a knob position
 * back the other way. UpdateUI first clears changed_, then lets go (disabled or excluded), follows
 * a held knob, or tries a new press; Change raises changed_ only when the clamped scroll really
 * differs from the old one.
 */
#include "presentation/widgets/scroll_bar.h"

#include <algorithm>
#include <cmath>

#include "framework/input/input_device.h"

namespace {

constexpr int32_t kLeftButton = 0;
constexpr uint32_t kPointerPress = kButtonWentDown | kButtonDoubleClick;

}  // namespace

void VelaScrollBar::SetParts(IGSpriteParts* track) {
  track_.Replace(this, track, 0);
  // The bar takes the track's size, so that without a slide of its own the knob moves over the
  // whole track.
  if (track) SetSize(track->GetSize());
  PlaceKnob();
}

void VelaScrollBar::SetKnob(IGSpriteParts* knob) {
  knob_.Replace(this, knob, 1);
  PlaceKnob();
}

void VelaScrollBar::SetSlide(const VelaRect* slide) {
  has_slide_ = slide != nullptr;
  if (slide) slide_ = *slide;
  PlaceKnob();
}

void VelaScrollBar::SetView(int32_t content, int32_t view, int32_t scroll) {
  content_ = std::max(0, content);
  view_ = std::max(0, view);
  // Clamped only after content_ and view_ are stored, since MaxScroll is computed from them.
  scroll_ = std::clamp(scroll, 0, MaxScroll());
  PlaceKnob();
}

VelaRect VelaScrollBar::Slide() {
  if (has_slide_) return slide_;
  VelaSize size = GetSize();
  return VelaRect{0, 0, size.width, size.height};
}

int32_t VelaScrollBar::KnobHeight() const {
  IGSpriteParts* knob = knob_.Get();
  return knob ? knob->GetSize().height : 0;
}

int32_t VelaScrollBar::ScrollAt(int32_t knob_y) {
  VelaRect slide = Slide();
  // The knob's top can range over the slide's height less its own height.
  const int32_t travel = slide.Height() - KnobHeight();
  // A knob that fills the slide, or nothing to scroll, leaves the scroll where it is.
  if (travel <= 0 || MaxScroll() == 0) return scroll_;
  // Example: slide top 10, height 110, knob 10 gives travel 100; knob_y 60 gives fraction 0.5, and
  // with MaxScroll 400 the scroll is 200.
  const double fraction = std::clamp(static_cast<double>(knob_y - slide.top) / travel, 0.0, 1.0);
  return static_cast<int32_t>(std::lround(fraction * MaxScroll()));
}

void VelaScrollBar::PlaceKnob() {
  VelaRect slide = Slide();
  const int32_t travel = std::max(0, slide.Height() - KnobHeight());
  const int32_t range = MaxScroll();
  // Adding range / 2 rounds to the nearest pixel; the 64-bit product keeps scroll x travel from
  // overflowing. Example: scroll 200, travel 100, range 400 gives (20000 + 200) / 400 = 50, so
  // knob_y_ is 60, the inverse of ScrollAt.
  knob_y_ = slide.top + (range > 0 ? static_cast<int32_t>((int64_t{scroll_} * travel + range / 2) / range) : 0);
  IGSpriteParts* knob = knob_.Get();
  if (!knob) return;
  // Centred across the slide's width.
  knob->SetPos(slide.left + (slide.Width() - knob->GetSize().width) / 2, knob_y_, 0);
  // Hidden when nothing scrolls; knob_y_ then stays at the slide's top.
  knob->SetVisible(range > 0);
}

void VelaScrollBar::Change(int32_t scroll) {
  scroll = std::clamp(scroll, 0, MaxScroll());
  if (scroll == scroll_) return;
  scroll_ = scroll;
  changed_ = true;
  PlaceKnob();
}

bool VelaScrollBar::UpdateUI(int32_t flags, IGMouse* mouse, IGInput*) {
  // Reset each frame so that IsChanged reports only this frame's move.
  changed_ = false;
  if (flags & (kUIDisabled | kUIExcluded))
    LetGo();
  else if (held_)
    Follow(mouse);
  else
    TryPress(mouse);
  track_.SetState(MaxScroll() > 0 ? "off" : "off|disable");
  knob_.SetState(held_ ? "on" : "off");
  // True while the knob is held or the scroll moved, telling the caller the input was used.
  return held_ || changed_;
}

void VelaScrollBar::OnDetached() {
  LetGo();
  VelaUISpriteImpl<IGUISprite>::OnDetached();
}

bool VelaScrollBar::LocalPointer(VelaPoint* local) {
  IGRootJob* root = GetRoot();
  VelaPoint screen;
  // Without a root job or a pointer position there is no local point, and the callers do nothing.
  if (!root || !root->GetPointer(&screen)) return false;
  const float point[3] = {static_cast<float>(screen.x), static_cast<float>(screen.y), 0};
  float out[3];
  ToLocal(out, point);
  *local = VelaPoint{static_cast<int32_t>(std::floor(out[0])), static_cast<int32_t>(std::floor(out[1]))};
  return true;
}

// A press on the knob grabs it; a press on the track above or below it
// scrolls a view's height that way.
void VelaScrollBar::TryPress(IGMouse* mouse) {
  VelaPoint local;
  IGRootJob* root = GetRoot();
  if (!mouse || !(mouse->GetButton(kLeftButton) & kPointerPress) || !root || root->GetHovered() != this ||
      MaxScroll() == 0 || !LocalPointer(&local))
    return;
  const int32_t height = KnobHeight();
  // A press above the knob pages up by a view's height, one below it pages down; Change clamps
  // both.
  if (local.y < knob_y_) return Change(scroll_ - view_);
  if (local.y >= knob_y_ + height) return Change(scroll_ + view_);
  // If another sprite holds the capture there is no drag.
  if (Failed(root->SetCapture(this))) return;
  held_ = true;
  // The offset keeps the point of the knob that was pressed under the pointer while it is dragged.
  grab_offset_ = local.y - knob_y_;
}

void VelaScrollBar::Follow(IGMouse* mouse) {
  const uint32_t left = mouse ? mouse->GetButton(kLeftButton) : 0;
  VelaPoint local;
  if (!(left & kButtonLost) && LocalPointer(&local)) Change(ScrollAt(local.y - grab_offset_));
  const bool released = (left & kButtonWentUp) && !(left & kButtonStillDown);
  // Lets go on a release not followed by a new press, on a lost button, or when the button is
  // reported neither down nor going up.
  if (released || (left & kButtonLost) || !(left & (kButtonStillDown | kButtonWentUp))) LetGo();
}

void VelaScrollBar::LetGo() {
  if (!held_) return;
  held_ = false;
  IGRootJob* root = GetRoot();
  // The capture is given back only while this bar still holds it.
  if (root && root->GetCapture() == this) root->SetCapture(nullptr);
}
