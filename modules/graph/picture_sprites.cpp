/*
 * Draws the picture sprite and the fill sprite through one shared routine, VelaDrawSpriteArea,
 * which picks one of three placements. A sprite with no matrix goes at its floored position. A
 * matrix that keeps the corners on an upright whole-pixel rectangle is drawn scaled onto that
 * rectangle. Any other matrix is drawn through a projective map, bounded by the corners. The
 * picture sprite keeps cells cut to its picture and sizes its base to the current cell; the fill
 * sprite stretches a one-pixel source of its colour.
 */
#include "modules/graph/picture_sprites.h"

#include <algorithm>
#include <cmath>

namespace {

// Floors rather than truncates, so -0.5 gives -1, not 0.
int32_t FloorPixel(float value) { return static_cast<int32_t>(std::floor(value)); }

// The 1e8 bound keeps the later conversion to int32_t in range; NaN fails the equality.
bool IsWhole(float value) { return value == std::floor(value) && std::fabs(value) < 1.0e8f; }

// A matrix that only moves (and scales by whole pixels) keeps the area an
// upright rectangle: it is drawn as one, pixel for pixel.
bool UprightRect(const SpriteState& s, VelaRect* out) {
  const float* m = s.matrix;
  // Nonzero entries 3, 7 or 11, or an entry 15 other than 1, send the sprite to the mapped path.
  if (m[3] != 0 || m[7] != 0 || m[11] != 0 || m[15] != 1) return false;
  const auto& c = s.corners;
  for (const auto& corner : c)
    if (!IsWhole(corner[0]) || !IsWhole(corner[1])) return false;
  // Taking corners 0 to 3 as top-left, top-right, bottom-left and bottom-right: the top and bottom
  // edges must be level and the left and right edges plumb.
  if (c[1][1] != c[0][1] || c[2][0] != c[0][0] || c[3][0] != c[1][0] || c[3][1] != c[2][1]) return false;
  // A mirrored or empty area, whose right side is not past its left or whose bottom is not below
  // its top, is not upright.
  if (c[1][0] <= c[0][0] || c[2][1] <= c[0][1]) return false;
  *out = VelaRect{FloorPixel(c[0][0]), FloorPixel(c[0][1]), FloorPixel(c[1][0]), FloorPixel(c[2][1])};
  return true;
}

// Where the corners fall, as the dirty rectangles count it.
VelaRect CornerBounds(const SpriteState& s) {
  float min_x = s.corners[0][0], max_x = min_x, min_y = s.corners[0][1], max_y = min_y;
  for (const auto& corner : s.corners) {
    min_x = std::min(min_x, corner[0]);
    max_x = std::max(max_x, corner[0]);
    min_y = std::min(min_y, corner[1]);
    max_y = std::max(max_y, corner[1]);
  }
  constexpr float kLimit = 1.0e8f;
  // NaN or corners beyond 1e8 fail these comparisons and give an empty rectangle.
  if (!(min_x > -kLimit && max_x < kLimit && min_y > -kLimit && max_y < kLimit)) return VelaRect{};
  // The +1 takes in the pixel holding the largest corner: corners from 2.5 to 7.2 give columns 2
  // up to 8.
  return VelaRect{FloorPixel(min_x), FloorPixel(min_y), FloorPixel(max_x) + 1, FloorPixel(max_y) + 1};
}

}  // namespace

void VelaDrawSpriteArea(IGBg* surface, const SpriteState& state, const VelaRect& rect, const VelaSource& source,
                        const VelaRect& part) {
  // A hidden, fully transparent or empty sprite draws nothing.
  if (!state.visible || state.alpha == 0 || state.width <= 0 || state.height <= 0) return;
  VelaSurface target = VelaSurfaceOf(surface);
  VelaRect clip = state.hasClip ? VelaIntersect(rect, state.clip) : rect;
  if (!target.pixels || clip.IsEmpty()) return;
  VelaRect upright;
  if (!state.hasMatrix) {
    // Without a matrix, the area is width x height at the floored position; pos 3.7 gives left 3.
    int32_t left = FloorPixel(state.pos[0]), top = FloorPixel(state.pos[1]);
    upright = VelaRect{left, top, left + state.width, top + state.height};
  } else if (!UprightRect(state, &upright)) {
    VelaQuadMap map;
    // A degenerate map draws nothing.
    if (!VelaMakeQuadMap(state.matrix, state.center, state.width, state.height, &map)) return;
    VelaDrawMapped(target, clip, source, part, map, CornerBounds(state), state.alpha);
    return;
  }
  // Both the unmatrixed and the upright cases stretch the part onto the whole-pixel rectangle; for
  // the fill sprite this spreads its single pixel.
  VelaDrawScaled(target, clip, source, part, upright, state.alpha);
}

// ---- picture sprite -------------------------------------------------------------

VelaResult VelaSpriteBg::SetBg(IGBg* picture, const VelaRect* cells, int32_t count) {
  picture_ = picture;
  cells_.clear();
  VelaRect whole = picture ? VelaRect{0, 0, picture->GetWidth(), picture->GetHeight()} : VelaRect{};
  if (cells && count > 0) {
    // Each given cell is cut to the picture's bounds.
    for (int32_t i = 0; i < count; ++i) cells_.push_back(VelaIntersect(cells[i], whole));
  } else {
    // With no cells, or a count not above zero, the whole picture is the only cell.
    cells_.push_back(whole);
  }
  cell_ = -1;
  // cells_ always holds at least one entry here, so SetCell(0) succeeds.
  return SetCell(0);
}

VelaResult VelaSpriteBg::SetCell(int32_t index) {
  if (index < 0 || index >= GetCellCount()) return E_FAIL;
  const VelaRect& cell = cells_[index];
  // A cell that became empty or inverted gives a zero size, not a negative one.
  base_.SetSize(std::max(cell.Width(), 0), std::max(cell.Height(), 0));
  cell_ = index;
  // The draw state does not see the picture: a change must be shown.
  base_.Invalidate();
  return S_OK;
}

void VelaSpriteBg::Draw(IGBg* surface, const SpriteState& state, const VelaRect& rect) {
  // Before any SetBg, cell_ is 0 but cells_ is empty; this check stops the draw.
  if (!picture_ || cell_ < 0 || cell_ >= GetCellCount()) return;
  VelaDrawSpriteArea(surface, state, rect, VelaSourceOf(picture_.get()), cells_[cell_]);
}

// ---- fill sprite -----------------------------------------------------------------

void VelaFillSprite::SetColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  // Alpha goes in the top byte and blue in the lowest, the layout the kernels take apart by
  // shifting.
  color_ = uint32_t{a} << 24 | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
  base_.Invalidate();
}

void VelaFillSprite::Draw(IGBg* surface, const SpriteState& state, const VelaRect& rect) {
  VelaSource source;
  // The source points at color_ itself, and alpha is set so that the colour's own alpha applies.
  source.pixels = &color_;
  source.width = 1;
  source.height = 1;
  source.stride = 1;
  source.alpha = true;
  VelaDrawSpriteArea(surface, state, rect, source, VelaRect{0, 0, 1, 1});
}
