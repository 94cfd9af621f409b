// The parts button: the look of a button taken from the cells of a parts
// picture. Each frame of the picture is one cell; the button shows the part
// of the cell that the picture's "%parts" entry marks, and picks the cell
// from its state names ("on", "off", "focus", "disable").
#pragma once

#include <cstdint>
#include <string_view>

#include "framework/component/ref_ptr.h"
#include "framework/module_api/picture.h"
#include "framework/module_api/picture_sprite.h"
#include "presentation/sprite_parts.h"

// The cell (frame index) of each look; -1 borrows another look's cell:
// off+focus, disable and on borrow off; disable+on and on+focus borrow on.
struct VelaPartsCells {
  int32_t off = 0;
  int32_t on = -1;
  int32_t off_focus = -1;
  int32_t on_focus = -1;
  int32_t disable = -1;
  int32_t disable_on = -1;

  // The six looks in the order of the game's button pictures.
  static VelaPartsCells Standard() { return VelaPartsCells{0, 1, 2, 3, 4, 5}; }
};

// The cell shown for a set of state names: with "disable", disable+on when
// "on" is there too, else disable; otherwise with "on", on+focus or on;
// otherwise off+focus or off.
int32_t VelaPartsCellFor(const VelaPartsCells& cells, bool disable, bool on, bool focus);

class VelaPartsButton : public VelaSpriteParts {
 public:
  // Shows the "%parts" entry of picture (a negative entry, or a picture
  // without one: the first frame). False without a picture or the graphics
  // module.
  bool Init(IGBg* picture, int32_t parts_entry, const VelaPartsCells& cells);
  // The same with another layer than "%parts".
  bool InitLayer(IGBg* picture, std::string_view layer, int32_t entry, const VelaPartsCells& cells);
  // The same, each cell stretched to width x height by the "%zoom" layer that
  // lies inside the "%parts" rectangle (a plain stretch without one).
  bool InitStretched(IGBg* picture, int32_t parts_entry, const VelaPartsCells& cells, int32_t width, int32_t height);

  void OnFrame() override;
  // The cell shown now, -1 before Init.
  int32_t ShownCell() const;

 private:
  bool Show(IGBg* picture, const VelaRect* rects, int32_t count);

  VelaPartsCells cells_;
  ref_ptr<IGSpriteBg> sprite_;
};
