/*
 * Collects dirty rectangles inside bounds over a grid of cells set up by Setup, which must run
 * before anything is added. Each added rectangle is clipped to bounds and split over the cells it
 * touches. Each cell widens one bounding union of its parts. The output is built lazily when read
 * and cached until the next change. The all_ flag stands for the whole bounds and short-circuits
 * both merging and output.
 */
#include "framework/root/multi_rects.h"

#include <algorithm>
#include <cmath>

#include "framework/jobs/sprite.h"

namespace {

// Reserved up front so that pushing output rectangles seldom reallocates.
constexpr size_t kOutputRoom = 10000;

// Sprite coordinates are floats; far-off or undefined values are held to a
// range whose conversion to int32_t is defined.
int32_t ToPixel(float value) {
  // NaN has no ordered clamp, so it maps to 0.
  if (std::isnan(value)) return 0;
  constexpr float kLimit = 1.0e9f;
  // 1e9 lies within int32_t, so the cast after clamping is defined.
  return static_cast<int32_t>(std::clamp(value, -kLimit, kLimit));
}

// Floor goes toward minus infinity: -0.5 gives -1, while 2.3 gives 2 (and 3 with CeilPixel).
int32_t FloorPixel(float value) { return ToPixel(std::floor(value)); }
int32_t CeilPixel(float value) { return ToPixel(std::ceil(value)); }

// The result may be empty (left >= right or top >= bottom); callers test IsEmpty.
VelaRect Intersect(const VelaRect& a, const VelaRect& b) {
  return VelaRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom)};
}

VelaRect Union(const VelaRect& a, const VelaRect& b) {
  return VelaRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom)};
}

// The pixels covered by points: their bounding box, right and bottom
// extended by one so that the last column and row count.
template <class Point>
VelaRect PointBounds(const Point* points, int count) {
  // count must be at least 1, since points[0] is read unconditionally.
  float min_x = points[0][0], max_x = points[0][0];
  float min_y = points[0][1], max_y = points[0][1];
  for (int i = 1; i < count; ++i) {
    min_x = std::min(min_x, points[i][0]);
    max_x = std::max(max_x, points[i][0]);
    min_y = std::min(min_y, points[i][1]);
    max_y = std::max(max_y, points[i][1]);
  }
  // For example, x from 10.2 to 20.7 gives left 10 and right 21.
  return VelaRect{FloorPixel(min_x), FloorPixel(min_y), FloorPixel(max_x) + 1, FloorPixel(max_y) + 1};
}

}  // namespace

VelaMultiRects::VelaMultiRects() { output_.reserve(kOutputRoom); }

void VelaMultiRects::Setup(const VelaRect& bounds, int32_t cell_width, int32_t cell_height) {
  bounds_ = bounds;
  // Cell sizes below 1 become 1, which keeps the divisions below from dividing by zero.
  cell_width_ = std::max(cell_width, 1);
  cell_height_ = std::max(cell_height, 1);
  int32_t width = std::max(bounds.Width(), 0);
  int32_t height = std::max(bounds.Height(), 0);
  // Rounds up. A width of 100 with 16-pixel cells gives 7 columns; the last one spans 96..112
  // before clipping.
  columns_ = (width + cell_width_ - 1) / cell_width_;
  rows_ = (height + cell_height_ - 1) / cell_height_;
  // The assign resets every cell's used flag and union.
  cells_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), Cell{});
  for (int32_t row = 0; row < rows_; ++row) {
    for (int32_t column = 0; column < columns_; ++column) {
      int32_t left = bounds.left + column * cell_width_;
      int32_t top = bounds.top + row * cell_height_;
      VelaRect grid{left, top, left + cell_width_, top + cell_height_};
      // Clipping makes edge cells narrower: the last cell above becomes 96..100.
      cells_[static_cast<size_t>(row) * columns_ + column].rect = Intersect(grid, bounds);
    }
  }
  all_ = false;
  changed_ = true;
}

void VelaMultiRects::Clear() {
  // Most frames of a still screen add nothing: then no cell needs clearing.
  if (any_used_)
    for (Cell& cell : cells_) cell.used = false;
  any_used_ = false;
  all_ = false;
  changed_ = true;
}

bool VelaMultiRects::AddRect(const VelaRect* rect) {
  // A null rect means the whole bounds.
  if (!rect) {
    all_ = true;
    changed_ = true;
    return true;
  }
  VelaRect piece = Intersect(*rect, bounds_);
  // Returns false when nothing of the rect lies inside bounds.
  if (piece.IsEmpty()) return false;
  if (piece == bounds_) {
    all_ = true;
  } else if (!all_) {
    MergeIntoCells(piece);
  }
  changed_ = true;
  return true;
}

void VelaMultiRects::MergeIntoCells(const VelaRect& piece) {
  // piece is non-empty and inside bounds, so every index is in range. With bounds.left 0 and
  // 16-pixel cells, left 10 and right 40 give columns 0 through 39/16 = 2.
  int32_t first_column = (piece.left - bounds_.left) / cell_width_;
  int32_t last_column = (piece.right - 1 - bounds_.left) / cell_width_;
  int32_t first_row = (piece.top - bounds_.top) / cell_height_;
  int32_t last_row = (piece.bottom - 1 - bounds_.top) / cell_height_;
  for (int32_t row = first_row; row <= last_row; ++row) {
    for (int32_t column = first_column; column <= last_column; ++column) {
      Cell& cell = cells_[static_cast<size_t>(row) * columns_ + column];
      VelaRect part = Intersect(cell.rect, piece);
      // The union is a bounding box, so it may cover pixels that were never added.
      cell.uni = cell.used ? Union(cell.uni, part) : part;
      cell.used = true;
    }
  }
  any_used_ = true;
}

void VelaMultiRects::AddRects(IGMultiRects* other) {
  if (!other) return;
  int32_t count = other->GetCount();
  const VelaRect* rects = other->GetRects();
  // Copies the other set's output rectangles; an other set with all_ hands over its bounds.
  for (int32_t i = 0; i < count; ++i) AddRect(&rects[i]);
}

void VelaMultiRects::AddQuad(const float points[4][2]) {
  VelaRect rect = PointBounds(points, 4);
  AddRect(&rect);
}

void VelaMultiRects::AddSpriteState(const SpriteState& state) {
  if (!state.visible) return;
  VelaRect rect;
  if (state.hasMatrix) {
    // With a matrix, the box of the transformed corners is used; otherwise the position plus size,
    // rounded outward.
    rect = PointBounds(state.corners, 4);
  } else {
    rect = VelaRect{FloorPixel(state.pos[0]), FloorPixel(state.pos[1]), CeilPixel(state.pos[0] + state.width),
                    CeilPixel(state.pos[1] + state.height)};
  }
  if (state.hasClip) rect = Intersect(rect, state.clip);
  if (rect.IsEmpty()) return;
  AddRect(&rect);
}

int32_t VelaMultiRects::GetCount() {
  // In the all_ state there is one output rectangle, the bounds themselves.
  if (all_) return 1;
  BuildOutput();
  return static_cast<int32_t>(output_.size());
}

const VelaRect* VelaMultiRects::GetRects() {
  if (all_) return &bounds_;
  BuildOutput();
  return output_.data();
}

const VelaRect* VelaMultiRects::GetBounds() {
  if (all_) return &bounds_;
  BuildOutput();
  // Null when nothing is dirty.
  return output_.empty() ? nullptr : &output_bounds_;
}

// Row by row, a union that starts where the previous one of the row ended,
// with the same top and bottom, extends it.
void VelaMultiRects::BuildOutput() {
  // Output is rebuilt only after a change, and never in the all_ state.
  if (!changed_ || all_) return;
  output_.clear();
  for (int32_t row = 0; row < rows_; ++row) {
    bool pending = false;
    VelaRect run;
    for (int32_t column = 0; column < columns_; ++column) {
      const Cell& cell = cells_[static_cast<size_t>(row) * columns_ + column];
      if (!cell.used) continue;
      const VelaRect& uni = cell.uni;
      // For example, cell 0 with a union of 0..16 and cell 1 with 16..32, both with the same top
      // and bottom, become one rectangle 0..32. A union starting at 20 would start a new
      // rectangle.
      if (pending && run.right == uni.left && run.top == uni.top && run.bottom == uni.bottom) {
        run.right = uni.right;
        continue;
      }
      if (pending) Emit(run);
      run = uni;
      pending = true;
    }
    if (pending) Emit(run);
  }
  changed_ = false;
}

void VelaMultiRects::Emit(const VelaRect& rect) {
  // output_bounds_ stays the union of everything emitted since the clear.
  output_bounds_ = output_.empty() ? rect : Union(output_bounds_, rect);
  output_.push_back(rect);
}
