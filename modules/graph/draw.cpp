/*
 * Draws 32-bit pictures onto surfaces in four ways: straight, bilinearly scaled, tiled, or through
 * a projective 3x3 map. Each draw is clipped to the clip rectangle and the surface, and each
 * finishes every row with VelaBlendRow at the given opacity. Pictures first become plain pixel
 * views through VelaSurfaceOf and VelaSourceOf; any format other than kPixelAlpha is treated as
 * opaque. Rows are built in a per-thread buffer that only grows. VelaMakeQuadMap must return true
 * before its map is handed to VelaDrawMapped.
 */
#include "modules/graph/draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "modules/graph/pixel_kernels.h"

namespace {

// A row of pixels to blend, kept between calls.
uint32_t* RowBuffer(int32_t count) {
  // thread_local gives each thread its own buffer, and the buffer is never shrunk, so the pointer
  // stays valid only until the next call that grows it.
  thread_local std::vector<uint32_t> row;
  if (row.size() < static_cast<size_t>(count)) row.resize(count);
  return row.data();
}

const uint32_t* SourceRow(const VelaSource& s, int32_t y) { return s.pixels + static_cast<size_t>(y) * s.stride; }
uint32_t* SurfaceRow(const VelaSurface& s, int32_t y) { return s.pixels + static_cast<size_t>(y) * s.stride; }

VelaRect Bounds(int32_t width, int32_t height) { return VelaRect{0, 0, width, height}; }

// The remainder stays in [0, modulus) for negative values too: FloorMod(-3, 16) is 13.
int32_t FloorMod(int64_t value, int32_t modulus) {
  int64_t r = value % modulus;
  return static_cast<int32_t>(r < 0 ? r + modulus : r);
}

// ---- bilinear sampling ------------------------------------------------------------

// The two source columns (or rows) a sample falls between and the weight of
// the second (0..255), held inside [low, high).
struct Tap {
  int32_t first;
  int32_t second;
  uint32_t weight;
};

// position: where the sample falls in source pixels, pixel centres at
// whole numbers; taken to 1/256 of a pixel so that exact positions stay
// exact.
Tap MakeTap(double position, int32_t low, int32_t high) {
  // Example: position 2.5 gives fixed 640, so first is 2, second is 3 and weight is 128. Position
  // 3.0 gives weight 0, so only column 3 counts.
  double fixed = std::nearbyint(position * 256.0);
  // Positions before the first centre, or at or past the last one, are held at that edge pixel
  // with no blending, which keeps both taps inside [low, high).
  if (fixed < static_cast<double>(low) * 256.0) return Tap{low, low, 0};
  if (fixed >= static_cast<double>(high - 1) * 256.0) return Tap{high - 1, high - 1, 0};
  auto whole = static_cast<int64_t>(fixed);
  auto first = static_cast<int32_t>(whole >> 8);
  return Tap{first, first + 1, static_cast<uint32_t>(whole & 255)};
}

// Colours are weighted by their alpha, so that transparent pixels lend no
// colour to their neighbours.
uint32_t Sample(const VelaSource& s, const Tap& x, const Tap& y) {
  const uint32_t* row0 = SourceRow(s, y.first);
  // Exact positions need no blending; an opaque source gets its alpha forced to full.
  if (x.weight == 0 && y.weight == 0) return s.alpha ? row0[x.first] : row0[x.first] | 0xFF000000u;
  const uint32_t* row1 = SourceRow(s, y.second);
  const uint32_t p[4] = {row0[x.first], row0[x.second], row1[x.first], row1[x.second]};
  // The four weights are products of 1/256 fractions and always sum to 65536, hence the 32768 for
  // rounding and the shift by 16.
  const uint32_t w[4] = {(256 - x.weight) * (256 - y.weight), x.weight * (256 - y.weight), (256 - x.weight) * y.weight,
                         x.weight * y.weight};
  uint32_t out = 0;
  if (!s.alpha) {
    for (int shift = 0; shift < 24; shift += 8) {
      uint32_t sum = 32768;
      for (int i = 0; i < 4; ++i) sum += ((p[i] >> shift) & 0xFF) * w[i];
      out |= (sum >> 16) << shift;
    }
    return out | 0xFF000000u;
  }
  uint64_t weights[4];
  uint64_t total = 0;
  // Each weight is the pixel's alpha times its bilinear weight. Colour is averaged over these
  // weights, and the output alpha is their sum divided by 65536, rounded.
  for (int i = 0; i < 4; ++i) total += weights[i] = uint64_t{p[i] >> 24} * w[i];
  // When all four pixels are fully transparent, the result is transparent black.
  if (total == 0) return 0;
  for (int shift = 0; shift < 24; shift += 8) {
    uint64_t sum = total / 2;
    for (int i = 0; i < 4; ++i) sum += ((p[i] >> shift) & 0xFF) * weights[i];
    out |= static_cast<uint32_t>(sum / total) << shift;
  }
  return out | static_cast<uint32_t>((total + 32768) >> 16) << 24;
}

// Sample positions of the destination pixels [from, to) of a span of
// to_size pixels that shows source_size pixels starting at source_start.
void MakeTaps(int32_t from, int32_t to, int32_t span_start, int32_t span_size, int32_t source_start,
              int32_t source_size, std::vector<Tap>* taps) {
  taps->clear();
  double scale = static_cast<double>(source_size) / span_size;
  for (int32_t i = from; i < to; ++i) {
    // Pixel centres are mapped to pixel centres so that scaling does not shift the picture. In a
    // 2x enlargement, destination pixel 0 samples position -0.25, which MakeTap holds at the first
    // pixel.
    double position = source_start + (i - span_start + 0.5) * scale - 0.5;
    taps->push_back(MakeTap(position, source_start, source_start + source_size));
  }
}

}  // namespace

VelaSurface VelaSurfaceOf(IGBg* picture) {
  VelaSurface s;
  if (!picture || !picture->GetPixels()) return s;
  s.pixels = picture->GetPixels();
  s.width = picture->GetWidth();
  s.height = picture->GetHeight();
  s.stride = picture->GetPitch() / 4;
  s.alpha = picture->GetFormat() == kPixelAlpha;
  return s;
}

VelaSource VelaSourceOf(IGBg* picture) {
  VelaSource s;
  if (!picture || !picture->GetPixels()) return s;
  s.pixels = picture->GetPixels();
  s.width = picture->GetWidth();
  s.height = picture->GetHeight();
  s.stride = picture->GetPitch() / 4;
  s.alpha = picture->GetFormat() == kPixelAlpha;
  return s;
}

VelaRect VelaIntersect(const VelaRect& a, const VelaRect& b) {
  return VelaRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom)};
}

void VelaBlendRow(const VelaSurface& surface, uint32_t* destination, const uint32_t* source, int32_t count,
                  uint32_t opacity, bool source_alpha) {
  // Opaque surfaces use the kernel's opaque blend. Surfaces with alpha are blended pixel by pixel
  // with VelaOverPixel.
  if (!surface.alpha) {
    VelaKernels().blend_opaque(destination, source, count, opacity, source_alpha);
    return;
  }
  for (int32_t i = 0; i < count; ++i) destination[i] = VelaOverPixel(destination[i], source[i], opacity, source_alpha);
}

void VelaDrawScaled(const VelaSurface& surface, const VelaRect& clip, const VelaSource& source, const VelaRect& part,
                    const VelaRect& to, uint8_t opacity) {
  VelaRect from = VelaIntersect(part, Bounds(source.width, source.height));
  // Nothing is drawn for a null surface or source, an empty part or destination, or zero opacity.
  if (!surface.pixels || !source.pixels || from.IsEmpty() || to.IsEmpty() || opacity == 0) return;
  VelaRect area = VelaIntersect(VelaIntersect(to, clip), Bounds(surface.width, surface.height));
  if (area.IsEmpty()) return;
  int32_t count = area.Width();
  // When the sizes match both ways, rows are blended straight from the source, offset by the shift
  // between the part and the destination.
  if (from.Width() == to.Width() && from.Height() == to.Height()) {
    int32_t dx = from.left - to.left, dy = from.top - to.top;
    for (int32_t y = area.top; y < area.bottom; ++y)
      VelaBlendRow(surface, SurfaceRow(surface, y) + area.left, SourceRow(source, y + dy) + area.left + dx, count,
                   opacity, source.alpha);
    return;
  }
  if (from.Width() == 1 && from.Height() == 1) {
    // One pixel stretched: the same colour everywhere.
    uint32_t* row = RowBuffer(count);
    std::fill(row, row + count, SourceRow(source, from.top)[from.left]);
    for (int32_t y = area.top; y < area.bottom; ++y)
      VelaBlendRow(surface, SurfaceRow(surface, y) + area.left, row, count, opacity, source.alpha);
    return;
  }
  // Taps are worked out once per column and once per row, so each destination pixel costs only one
  // four-pixel sample.
  thread_local std::vector<Tap> columns, rows;
  MakeTaps(area.left, area.right, to.left, to.Width(), from.left, from.Width(), &columns);
  MakeTaps(area.top, area.bottom, to.top, to.Height(), from.top, from.Height(), &rows);
  uint32_t* row = RowBuffer(count);
  for (int32_t y = area.top; y < area.bottom; ++y) {
    // Rows are indexed from the area's top because MakeTaps started at area.top; columns likewise
    // start at area.left.
    const Tap& tap_y = rows[y - area.top];
    for (int32_t i = 0; i < count; ++i) row[i] = Sample(source, columns[i], tap_y);
    VelaBlendRow(surface, SurfaceRow(surface, y) + area.left, row, count, opacity, source.alpha);
  }
}

void VelaDrawTiled(const VelaSurface& surface, const VelaRect& clip, const VelaSource& source, const VelaRect& part,
                   int32_t x, int32_t y, uint8_t opacity) {
  VelaRect from = VelaIntersect(part, Bounds(source.width, source.height));
  if (!surface.pixels || !source.pixels || from.IsEmpty() || opacity == 0) return;
  // Tiles fill the whole clip inside the surface; part only chooses which piece of the source
  // forms the tile.
  VelaRect area = VelaIntersect(clip, Bounds(surface.width, surface.height));
  if (area.IsEmpty()) return;
  int32_t count = area.Width(), width = from.Width(), height = from.Height();
  uint32_t* row = RowBuffer(count);
  for (int32_t dy = area.top; dy < area.bottom; ++dy) {
    // The tile's origin is (x, y), and FloorMod makes tiles repeat left of and above it as well.
    // Example: with height 32, y 10 and dy 0, the source row is row 22 of the part.
    const uint32_t* source_row = SourceRow(source, from.top + FloorMod(int64_t{dy} - y, height)) + from.left;
    int32_t filled = 0;
    int32_t column = FloorMod(int64_t{area.left} - x, width);
    // The first run starts partway into a tile at column; every later run starts at the tile's
    // left edge.
    while (filled < count) {
      int32_t run = std::min(width - column, count - filled);
      std::copy(source_row + column, source_row + column + run, row + filled);
      filled += run;
      column = 0;
    }
    VelaBlendRow(surface, SurfaceRow(surface, dy) + area.left, row, count, opacity, source.alpha);
  }
}

bool VelaMakeQuadMap(const float matrix[16], const float center[3], int32_t width, int32_t height, VelaQuadMap* map) {
  const float* m = matrix;
  double cx = center[0], cy = center[1], cz = center[2];
  double* h = map->forward;
  // The map takes (x, y, 1) as a row vector to (X, Y, W). A point on the plane z = 0 is first
  // moved by minus the centre and then transformed by the matrix, using row m[12..15] as the
  // translation, with the matrix's z output column dropped.
  h[0] = m[0];
  h[1] = m[1];
  h[2] = m[3];
  h[3] = m[4];
  h[4] = m[5];
  h[5] = m[7];
  h[6] = m[12] - cx * m[0] - cy * m[4] - cz * m[8];
  h[7] = m[13] - cx * m[1] - cy * m[5] - cz * m[9];
  h[8] = m[15] - cx * m[3] - cy * m[7] - cz * m[11];
  // The determinant is expanded by cofactors; a non-finite or near-zero determinant returns false
  // and leaves the map unfinished.
  double det =
      h[0] * (h[4] * h[8] - h[5] * h[7]) - h[1] * (h[3] * h[8] - h[5] * h[6]) + h[2] * (h[3] * h[7] - h[4] * h[6]);
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
  double* inv = map->inverse;
  // The inverse is the adjugate divided by the determinant, and it maps surface points back to
  // picture points in the same row-vector form.
  inv[0] = (h[4] * h[8] - h[5] * h[7]) / det;
  inv[1] = (h[2] * h[7] - h[1] * h[8]) / det;
  inv[2] = (h[1] * h[5] - h[2] * h[4]) / det;
  inv[3] = (h[5] * h[6] - h[3] * h[8]) / det;
  inv[4] = (h[0] * h[8] - h[2] * h[6]) / det;
  inv[5] = (h[2] * h[3] - h[0] * h[5]) / det;
  inv[6] = (h[3] * h[7] - h[4] * h[6]) / det;
  inv[7] = (h[1] * h[6] - h[0] * h[7]) / det;
  inv[8] = (h[0] * h[4] - h[1] * h[3]) / det;
  map->width = width;
  map->height = height;
  return true;
}

void VelaDrawMapped(const VelaSurface& surface, const VelaRect& clip, const VelaSource& source, const VelaRect& part,
                    const VelaQuadMap& map, const VelaRect& bounds, uint8_t opacity) {
  VelaRect from = VelaIntersect(part, Bounds(source.width, source.height));
  if (!surface.pixels || !source.pixels || from.IsEmpty() || opacity == 0 || map.width <= 0 || map.height <= 0) return;
  VelaRect area = VelaIntersect(VelaIntersect(bounds, clip), Bounds(surface.width, surface.height));
  if (area.IsEmpty()) return;
  const double* inv = map.inverse;
  double scale_x = from.Width() / map.width, scale_y = from.Height() / map.height;
  int32_t count = area.Width();
  uint32_t* row = RowBuffer(count);
  for (int32_t y = area.top; y < area.bottom; ++y) {
    double sy = y + 0.5;
    for (int32_t i = 0; i < count; ++i) {
      double sx = area.left + i + 0.5;
      // w is the homogeneous coordinate of the surface pixel's centre mapped back; when w is not
      // positive, the pixel stays transparent.
      double w = sx * inv[2] + sy * inv[5] + inv[8];
      row[i] = 0;
      if (!(w > 0)) continue;  // behind the viewer
      double u = (sx * inv[0] + sy * inv[3] + inv[6]) / w;
      double v = (sx * inv[1] + sy * inv[4] + inv[7]) / w;
      // Points outside the map's width x height stay transparent, so the picture ends at its edge
      // rather than repeating its border.
      if (!(u >= 0 && u < map.width && v >= 0 && v < map.height)) continue;
      Tap tap_x = MakeTap(from.left + u * scale_x - 0.5, from.left, from.right);
      Tap tap_y = MakeTap(from.top + v * scale_y - 0.5, from.top, from.bottom);
      row[i] = Sample(source, tap_x, tap_y) | (source.alpha ? 0 : 0xFF000000u);
    }
    // The row is blended as having alpha because pixels outside the map are transparent zeros,
    // even when the source is opaque.
    VelaBlendRow(surface, SurfaceRow(surface, y) + area.left, row, count, opacity, true);
  }
}
