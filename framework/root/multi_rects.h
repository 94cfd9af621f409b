// A set of dirty rectangles over a grid of cells: each cell keeps one union of
// what was added inside it, and the output merges neighbouring unions of a
// row, so a frame with many small changes still yields few rectangles.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/module_api/draw_target.h"

class VelaMultiRects : public VelaTracked<IGMultiRects> {
 public:
  VelaMultiRects();

  void Clear() override;
  bool AddRect(const VelaRect* rect) override;
  void AddRects(IGMultiRects* other) override;
  void AddQuad(const float points[4][2]) override;
  void AddSpriteState(const SpriteState& state) override;
  int32_t GetCount() override;
  const VelaRect* GetRects() override;
  const VelaRect* GetBounds() override;
  void Setup(const VelaRect& bounds, int32_t cell_width, int32_t cell_height) override;

 private:
  struct Cell {
    VelaRect rect;
    bool used = false;
    VelaRect uni;
  };

  void MergeIntoCells(const VelaRect& piece);
  void BuildOutput();
  void Emit(const VelaRect& rect);

  VelaRect bounds_;
  int32_t cell_width_ = 1;
  int32_t cell_height_ = 1;
  int32_t columns_ = 0;
  int32_t rows_ = 0;
  std::vector<Cell> cells_;
  bool all_ = false;
  bool any_used_ = false;  // some cell is used
  bool changed_ = false;
  std::vector<VelaRect> output_;
  VelaRect output_bounds_;
};
