// The vertical scroll bar: a track (the bar's own parts sprite) and a knob
// (a second parts sprite) that moves down a slide inside it as the content
// it stands for scrolls. The list it is attached to sets where it stands;
// the player drags the knob (the bar holds the root job's capture while the
// left button stays down), or presses on the track beside it to scroll a
// view's height towards the pointer. It takes no keys: the keys scroll the
// list itself.
#pragma once

#include <cstdint>

#include "presentation/widgets/parts_slot.h"
#include "presentation/widgets/ui_sprite.h"

class VelaScrollBar : public VelaUISpriteImpl<IGUISprite> {
 public:
  // The track: shows "off" (or "off|disable" when nothing scrolls), becomes
  // the child at priority 0, and the bar takes its size.
  void SetParts(IGSpriteParts* track);
  // The knob: shows "off" ("on" while held), child at priority 1.
  void SetKnob(IGSpriteParts* knob);
  // Where the knob may stand, in the bar's own pixels (null: the whole bar).
  void SetSlide(const VelaRect* slide);

  // The content's height, the view's, and the scroll (0 .. content - view).
  void SetView(int32_t content, int32_t view, int32_t scroll);
  int32_t GetScroll() const { return scroll_; }
  // The player moved the knob this frame: the scroll they asked for.
  bool IsChanged() const { return changed_; }
  bool IsHeld() const { return held_; }
  int32_t GetKnobPos() const { return knob_y_; }

  bool UpdateUI(int32_t flags, IGMouse* mouse, IGInput* input) override;
  void OnDetached() override;

 private:
  VelaRect Slide();
  int32_t KnobHeight() const;
  int32_t MaxScroll() const { return content_ > view_ ? content_ - view_ : 0; }
  int32_t ScrollAt(int32_t knob_y);
  void PlaceKnob();
  void Change(int32_t scroll);
  bool LocalPointer(VelaPoint* local);
  void TryPress(IGMouse* mouse);
  void Follow(IGMouse* mouse);
  void LetGo();

  VelaPartsSlot track_;
  VelaPartsSlot knob_;
  bool has_slide_ = false;
  VelaRect slide_;
  int32_t content_ = 0;
  int32_t view_ = 0;
  int32_t scroll_ = 0;
  int32_t knob_y_ = 0;
  bool held_ = false;
  int32_t grab_offset_ = 0;
  bool changed_ = false;
};
