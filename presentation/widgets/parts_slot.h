// The parts sprite a widget shows itself with: a child that the widget
// replaces as a whole and gives state names to.
#pragma once

#include <cstdint>

#include "framework/component/ref_ptr.h"
#include "presentation/sprite_parts.h"

class VelaPartsSlot {
 public:
  // Takes parts out of the owner's old one's place: the old one leaves the
  // owner, the new one (may be null) is added under it at priority and shows
  // the state "off".
  void Replace(IGJob* owner, IGSpriteParts* parts, int32_t priority) {
    if (parts_.get() == parts) return;
    if (parts_ && parts_->GetParent() == owner) parts_->Remove();
    parts_ = parts;
    if (!parts_) return;
    parts_->SetState("off");
    owner->AddChild(parts_.get(), priority);
  }
  IGSpriteParts* Get() const { return parts_.get(); }
  void SetState(const char* names) {
    if (parts_) parts_->SetState(names);
  }

 private:
  ref_ptr<IGSpriteParts> parts_;
};
