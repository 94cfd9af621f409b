// The button: an interactive sprite that is pressed by the pointer or by the
// confirm key while focused, and confirmed when released on it. Each frame
// it reports what happened in a status word; subclasses react through hooks.
#pragma once

#include <cstdint>

#include "presentation/widgets/ui_sprite.h"

// What a button's push does to its on bit.
enum VelaUIButtonType : int32_t {
  kUIButtonPush = 0,    // a confirmation sets the on bit; the screen clears it after acting
  kUIButtonToggle = 1,  // a confirmation flips the on bit
  kUIButtonPush2 = 2,   // acts as a push button
};

// The status word of one frame.
enum VelaUIButtonStatus : int32_t {
  kUIButtonOn = 0x0001,
  kUIButtonPressed = 0x0002,  // a press is in progress
  kUIButtonDisabled = 0x0004,
  kUIButtonExcluded = 0x0008,
  kUIButtonFocused = 0x0010,
  kUIButtonPressBegan = 0x0100,
  kUIButtonConfirmed = 0x0200,  // released on the button
  // A press that ended without a confirmation (released elsewhere, cancelled,
  // or cut off) is reported with both this bit and kUIButtonConfirmed, as
  // 0x600: test a confirmation with IsConfirmed, never with 0x200 alone.
  kUIButtonReleasedElsewhere = 0x0400,
  kUIButtonFocusGained = 0x1000,
  kUIButtonFocusLost = 0x2000,
  kUIButtonOnChanged = 0x4000,
};

class VelaUIButton : public VelaUISpriteImpl<IGUISprite> {
 public:
  // A type other than 0, 1 or 2 is kept, and reported when a confirmation
  // needs it. Silent buttons make no sound in the hooks of the game screens.
  void SetType(int32_t type, bool silent);
  int32_t GetType() const { return type_; }
  bool IsSilent() const { return silent_; }
  // The screens clear the on bit of a push button once they have acted on it.
  bool IsOn() const { return on_; }
  void SetOn(bool on) { on_ = on; }
  bool IsPressed() const { return pressed_; }
  int32_t GetStatus() const { return status_; }
  int32_t GetPrevStatus() const { return prev_status_; }
  // This frame's press ended on the button.
  bool IsConfirmed() const {
    return (status_ & (kUIButtonConfirmed | kUIButtonReleasedElsewhere)) == kUIButtonConfirmed;
  }
  // The last confirmation came from the confirm key (the button held the
  // focus), not from the pointer.
  bool ConfirmedByKey() const { return confirmed_by_key_; }

  bool UpdateUI(int32_t flags, IGMouse* mouse, IGInput* input) override;
  // A button that leaves the tree in the middle of a press forgets it.
  void OnDetached() override;

 protected:
  // Hooks for subclasses, called from UpdateUI; the button itself leaves
  // them empty.
  virtual void OnGainFocus() {}
  virtual void OnLoseFocus() {}
  virtual void OnPress() {}
  virtual void OnConfirm() {}
  // Last in every UpdateUI, with the frame's status complete.
  virtual void OnAfterUpdate() {}

 private:
  bool TryStartPress(IGMouse* mouse, IGInput* input);
  bool StartPress(bool by_key);
  bool FollowPress(IGMouse* mouse, IGInput* input);
  void EndPress(bool confirmed);
  void DropPress();
  void ApplyConfirmation();
  void UpdateFocusBits();
  bool IsHovered();

  int32_t type_ = kUIButtonPush;
  bool silent_ = false;
  bool pressed_ = false;
  bool pressed_by_key_ = false;
  bool confirmed_by_key_ = false;
  bool on_ = false;
  int32_t status_ = 0;
  int32_t prev_status_ = 0;
};
