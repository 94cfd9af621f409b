// The slider: a bar (the slider's own parts sprite) with a knob (a second
// parts sprite) that moves along a track inside it and stands for a value
// from a range, in steps.
//
// The player moves it
// - with the pointer: pressing on the knob grabs it, pressing elsewhere on
//   the slider makes the knob jump there and grabs it; while the left button
//   stays down the knob follows the pointer (the slider holds the root job's
//   capture); releasing lets go;
// - with the left and right keys (the gamepad's d-pad and stick as well)
//   while it holds the focus: one step per press and per repeat; the slider
//   keeps these keys for itself, so its navigation record has no left or
//   right neighbour;
// - with the wheel over it: one step per notch, forward to the right;
// - the cancel key while the knob is held puts it back where it was grabbed.
// The values grow from left to right.
#pragma once

#include <cstdint>

#include "presentation/widgets/parts_slot.h"
#include "presentation/widgets/ui_sprite.h"

enum VelaSliderStatus : int32_t {
  kSliderHeld = 0x0020,     // the knob is held by the pointer
  kSliderFocused = 0x0100,  //
  kSliderChanged = 0x4000,  // the player changed the value this frame
};

class VelaBasicSlider : public VelaUISpriteImpl<IGUISprite> {
 public:
  // The bar: shows "off", "focus|off" or "focus|on" (held), becomes the
  // child at priority 0, and the slider takes its size.
  void SetParts(IGSpriteParts* bar);
  IGSpriteParts* GetParts() const { return bar_.Get(); }
  // The knob: shows "off" or "off|focus", child at priority 1.
  void SetKnob(IGSpriteParts* knob);
  IGSpriteParts* GetKnob() const { return knob_.Get(); }
  // Where the knob may stand, in the slider's own pixels: the knob stays
  // inside it and is centred on it vertically. Null: the whole slider.
  void SetTrack(const VelaRect* track);
  // The values minimum, minimum + step, ... up to maximum (the last one may
  // be a shorter step). A maximum below the minimum is taken as the minimum,
  // a step below 1 as 1. The value is brought into the new range.
  void SetRange(int32_t minimum, int32_t maximum, int32_t step);
  // Brought into the range and onto a step; not reported as a change.
  void SetValue(int32_t value);
  int32_t GetValue() const { return value_; }
  // The knob's left edge in the slider's pixels.
  int32_t GetKnobPos() const { return knob_x_; }
  int32_t GetStatus() const { return status_; }
  bool IsHeld() const { return held_; }
  bool IsChanged() const { return (status_ & kSliderChanged) != 0; }

  // Keeps the record without its left and right neighbours.
  void SetNavigation(const VelaNavigation* navigation) override;
  bool UpdateUI(int32_t flags, IGMouse* mouse, IGInput* input) override;
  // A slider that leaves the tree while held lets the knob go.
  void OnDetached() override;

 private:
  VelaRect Track();
  VelaSize KnobSize() const;
  int32_t Snap(int32_t value) const;
  int32_t ValueAt(int32_t knob_x);
  void PlaceKnob();
  void ChangeValue(int32_t value);
  bool LocalPointer(VelaPoint* local);
  void TryGrab(IGMouse* mouse);
  void FollowPointer(IGMouse* mouse);
  void LetGo();
  void StepByKeys(IGInput* input);
  void StepByWheel(IGMouse* mouse);
  bool IsHovered();
  void ShowLook(bool disabled);

  VelaPartsSlot bar_;
  VelaPartsSlot knob_;
  bool has_track_ = false;
  VelaRect track_;
  int32_t minimum_ = 0;
  int32_t maximum_ = 100;
  int32_t step_ = 1;
  int32_t value_ = 0;
  int32_t knob_x_ = 0;
  bool held_ = false;
  int32_t grab_offset_ = 0;  // from the knob's left edge to the pointer
  int32_t grabbed_value_ = 0;
  int32_t status_ = 0;
};
