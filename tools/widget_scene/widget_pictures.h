// The pictures of the widget scene, drawn in code: a background, button and
// slider cells in the order CellParts reads them, and text labels.
#pragma once

#include <cstdint>
#include <string>

#include "framework/component/ref_ptr.h"
#include "framework/module_api/picture.h"
#include "presentation/fonts/system_glyphs.h"

// Draws ASCII text with an installed font.
class LabelPainter {
 public:
  // False when no font can be found.
  bool Open(int32_t size);
  int32_t Height() const { return glyphs_.Size(); }
  int32_t Width(const std::string& text);
  // Text with its cell's top-left corner at (x, y), blended over the picture.
  void Draw(IGBg* picture, int32_t x, int32_t y, const std::string& text, uint32_t rgb);

 private:
  VelaSystemGlyphs glyphs_;
};

ref_ptr<IGBg> MakeBackground(int32_t width, int32_t height);
// Six cells of width x height with the label centred on each.
ref_ptr<IGBg> MakeButtonCells(LabelPainter& painter, const std::string& label, int32_t width, int32_t height);
// The slider's groove and its knob, six cells each.
ref_ptr<IGBg> MakeBarCells(int32_t width, int32_t height);
ref_ptr<IGBg> MakeKnobCells(int32_t width, int32_t height);
// A transparent picture just large enough for the text.
ref_ptr<IGBg> MakeLabel(LabelPainter& painter, const std::string& text, uint32_t rgb);
