// The sprites of the graphics module that draw pixels: the picture sprite
// (one cell of a picture) and the fill sprite (one colour). Both draw their
// area with the draw state's opacity, matrix and clip into each dirty
// rectangle the root job hands them.
#pragma once

#include <vector>

#include "framework/component/ref_ptr.h"
#include "framework/module_api/picture_sprite.h"
#include "modules/graph/draw.h"
#include "presentation/sprite_base.h"

// Draws part of source over the sprite's area as the state places it,
// inside rect (and the state's clip).
void VelaDrawSpriteArea(IGBg* surface, const SpriteState& state, const VelaRect& rect, const VelaSource& source,
                        const VelaRect& part);

class VelaSpriteBg final : public VelaSpriteImpl<IGSpriteBg> {
 public:
  VelaSpriteBg() { base_.SetKind(kJobHasState | kJobDrawn); }

  VelaResult SetBg(IGBg* picture, const VelaRect* cells, int32_t count) override;
  VelaResult SetBg(IGBg* picture) override { return SetBg(picture, nullptr, 0); }
  VelaResult SetCell(int32_t index) override;
  int32_t GetCell() override { return cell_; }
  int32_t GetCellCount() override { return static_cast<int32_t>(cells_.size()); }
  IGBg* GetBg() override { return picture_.get(); }
  void Draw(IGBg* surface, const SpriteState& state, const VelaRect& rect) override;

 private:
  ref_ptr<IGBg> picture_;
  std::vector<VelaRect> cells_;
  int32_t cell_ = 0;
};

class VelaFillSprite final : public VelaSpriteImpl<IGFillSprite> {
 public:
  VelaFillSprite() { base_.SetKind(kJobHasState | kJobDrawn); }

  void SetColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) override;
  void Draw(IGBg* surface, const SpriteState& state, const VelaRect& rect) override;

 private:
  uint32_t color_ = 0xFF000000u;
};
