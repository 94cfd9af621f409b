#include "presentation/widgets/ui_button.h"

#include "framework/component/output.h"
#include "framework/input/input_device.h"

namespace {

constexpr uint32_t kLeftButton = 0;
// A double click's second press comes as its own flag, not as "went down".
constexpr uint32_t kPointerPress = kButtonWentDown | kButtonDoubleClick;

}  // namespace

void VelaUIButton::SetType(int32_t type, bool silent) {
  type_ = type;
  silent_ = silent;
}

bool VelaUIButton::UpdateUI(int32_t flags, IGMouse* mouse, IGInput* input) {
  prev_status_ = status_;
  status_ = 0;
  if (flags & kUIDisabled) status_ |= kUIButtonDisabled;
  if (flags & kUIExcluded) status_ |= kUIButtonExcluded;
  bool handled = false;
  if (flags & (kUIDisabled | kUIExcluded)) {
    // A button that stops taking input cannot finish its press: it ends
    // here, and the capture with it, or the capture would stay forever.
    if (pressed_) EndPress(false);
  } else {
    if (!pressed_) handled = TryStartPress(mouse, input);
    // A press and its release may come in the same frame.
    if (pressed_) handled = FollowPress(mouse, input) || handled;
  }
  if (pressed_) status_ |= kUIButtonPressed;
  if (on_) status_ |= kUIButtonOn;
  UpdateFocusBits();
  OnAfterUpdate();
  return handled;
}

void VelaUIButton::OnDetached() {
  DropPress();
  VelaUISpriteImpl<IGUISprite>::OnDetached();
}

// A pointer press on the button, or the confirm key going down while it
// holds the focus.
bool VelaUIButton::TryStartPress(IGMouse* mouse, IGInput* input) {
  if (mouse && (mouse->GetButton(kLeftButton) & kPointerPress) && IsHovered()) return StartPress(false);
  if (input && (input->GetState(kCodeDecide) & kInputPressed) && IsFocused()) return StartPress(true);
  return false;
}

// The press holds the root job's capture, so that the focus stays on the
// button until the release. Without the capture (another sprite holds it)
// there is no press.
bool VelaUIButton::StartPress(bool by_key) {
  IGRootJob* root = GetRoot();
  if (!root || Failed(root->SetCapture(this))) return false;
  pressed_ = true;
  pressed_by_key_ = by_key;
  status_ |= kUIButtonPressBegan;
  OnPress();
  return true;
}

bool VelaUIButton::FollowPress(IGMouse* mouse, IGInput* input) {
  if (input && (input->GetState(kCodeCancel) & kInputPressed)) {
    EndPress(false);
    return true;
  }
  if (pressed_by_key_) {
    // Without the keyboard (its navigation record was removed) the release
    // can never be seen.
    if (!input) {
      EndPress(false);
      return true;
    }
    if (!(input->GetState(kCodeDecide) & kInputReleased)) return false;
    EndPress(true);
    return true;
  }
  uint32_t left = mouse ? mouse->GetButton(kLeftButton) : 0;
  if (left & kButtonLost) {
    EndPress(false);
    return true;
  }
  // Released and not down again in the same frame.
  if (!(left & kButtonWentUp) || (left & kButtonStillDown)) return false;
  EndPress(IsHovered());
  return true;
}

void VelaUIButton::EndPress(bool confirmed) {
  const bool by_key = pressed_by_key_;
  DropPress();
  if (!confirmed) {
    status_ |= kUIButtonConfirmed | kUIButtonReleasedElsewhere;
    return;
  }
  status_ |= kUIButtonConfirmed;
  confirmed_by_key_ = by_key;
  ApplyConfirmation();
  OnConfirm();
}

// Forgets the press and gives the capture back.
void VelaUIButton::DropPress() {
  if (!pressed_) return;
  pressed_ = false;
  pressed_by_key_ = false;
  IGRootJob* root = GetRoot();
  if (root && root->GetCapture() == this) root->SetCapture(nullptr);
}

// The on bit is latched: a push button's stays set until the screen clears
// it, a toggle's flips.
void VelaUIButton::ApplyConfirmation() {
  bool on = on_;
  switch (type_) {
    case kUIButtonPush:
    case kUIButtonPush2:
      on = true;
      break;
    case kUIButtonToggle:
      on = !on_;
      break;
    default:
      ShowSystemError("ボタンタイプが異常");
      return;
  }
  if (on == on_) return;
  on_ = on;
  status_ |= kUIButtonOnChanged;
}

void VelaUIButton::UpdateFocusBits() {
  bool focused = IsFocused();
  bool was_focused = (prev_status_ & kUIButtonFocused) != 0;
  if (focused) status_ |= kUIButtonFocused;
  if (focused && !was_focused) {
    status_ |= kUIButtonFocusGained;
    OnGainFocus();
  } else if (!focused && was_focused) {
    status_ |= kUIButtonFocusLost;
    OnLoseFocus();
  }
}

// The pointer is over this button and over nothing above it.
bool VelaUIButton::IsHovered() {
  IGRootJob* root = GetRoot();
  return root && root->GetHovered() == this;
}
