// The sprites of the graphics module that draw pixels: the picture sprite
// and the fill sprite. Both are sprites (jobs with a draw state) whose kind
// makes the root job track and draw them.
#pragma once

#include <cstdint>

#include "framework/jobs/sprite.h"
#include "framework/module_api/picture.h"

// Shows one cell of a picture at the sprite's size: a cell drawn at its own
// size is copied, at another size stretched; the draw state's opacity,
// matrix and clip apply.
class IGSpriteBg : public IGSprite {
 public:
  // Shows picture with a table of count cell rectangles (picture pixels, cut
  // to the picture) and selects cell 0. Null cells or a count of 0: one cell,
  // the whole picture. A null picture shows nothing.
  virtual VelaResult SetBg(IGBg* picture, const VelaRect* cells, int32_t count) = 0;
  // The whole picture as the one cell.
  virtual VelaResult SetBg(IGBg* picture) = 0;
  // Selects a cell of the table; E_FAIL (nothing changes) out of range.
  // Selecting a cell, like setting the picture, sets the sprite's size to the
  // cell's; a SetSize after it stretches the cell.
  virtual VelaResult SetCell(int32_t index) = 0;
  virtual int32_t GetCell() = 0;
  virtual int32_t GetCellCount() = 0;
  virtual IGBg* GetBg() = 0;
};

// Fills the sprite's size with one colour (its alpha and the draw state's
// opacity both apply).
class IGFillSprite : public IGSprite {
 public:
  virtual void SetColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) = 0;
};
