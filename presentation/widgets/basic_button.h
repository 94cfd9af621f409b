// The button that shows itself with a parts sprite: its state names follow
// the button's status every frame ("on" or "off", then "|disable" or
// "|focus").
#pragma once

#include "presentation/widgets/parts_slot.h"
#include "presentation/widgets/ui_button.h"

class VelaBasicButton : public VelaUIButton {
 public:
  // Replaces the picture: the parts sprite shows "off", becomes the child
  // at priority 0, and the button takes its size.
  void SetParts(IGSpriteParts* parts);
  IGSpriteParts* GetParts() const { return parts_.Get(); }

 protected:
  // Subclasses that add to the hook call this one.
  void OnAfterUpdate() override;

 private:
  VelaPartsSlot parts_;
};
