#include "presentation/widgets/basic_button.h"

void VelaBasicButton::SetParts(IGSpriteParts* parts) {
  parts_.Replace(this, parts, 0);
  if (parts) SetSize(parts->GetSize());
}

// A disabled button shows it whatever its focus; the press shows as "on".
void VelaBasicButton::OnAfterUpdate() {
  int32_t status = GetStatus();
  bool on = (status & (kUIButtonOn | kUIButtonPressed)) != 0;
  const char* look = nullptr;
  if (status & kUIButtonDisabled) {
    look = on ? "on|disable" : "off|disable";
  } else if (status & kUIButtonFocused) {
    look = on ? "on|focus" : "off|focus";
  } else {
    look = on ? "on" : "off";
  }
  parts_.SetState(look);
}
