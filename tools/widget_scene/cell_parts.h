// A parts sprite that shows one cell of a picture for its state names: six
// cells side by side, off, on, off+focus, on+focus, disable, disable+on.
#pragma once

#include "framework/component/ref_ptr.h"
#include "framework/module_api/picture_sprite.h"
#include "presentation/sprite_parts.h"

class CellParts final : public VelaSpriteParts {
 public:
  enum Cell { kOff, kOn, kOffFocus, kOnFocus, kDisable, kDisableOn, kCellCount };

  // picture holds kCellCount cells of equal width; false without the
  // graphics module.
  bool Init(IGBg* picture);
  // Picks the cell of the state names set by the widget.
  void OnFrame() override;

 private:
  ref_ptr<IGSpriteBg> cells_;
};
