#include "presentation/fades/quad_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "presentation/fades/fader_base.h"

namespace {

VelaRect Intersect(const VelaRect& a, const VelaRect& b) {
  return VelaRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom)};
}

VelaRect BoundsOf(IGBg* picture) { return VelaRect{0, 0, picture->GetWidth(), picture->GetHeight()}; }

// The pixel centres x + 0.5 where low <= a + slope * (x + 0.5) < high, as
// the columns [*from, *to).
bool SpanInside(double a, double slope, double low, double high, double* from, double* to) {
  if (slope == 0) return a >= low && a < high;
  double first = (low - a) / slope, second = (high - a) / slope;
  if (slope < 0) std::swap(first, second);
  *from = std::max(*from, first);
  *to = std::min(*to, second);
  return true;
}

// A sample position in 16.16 fixed point, held to the part.
struct Axis {
  int32_t first;
  int32_t last;  // the last pixel of the part
};

inline void Taps(int32_t fixed, const Axis& axis, int32_t* p0, int32_t* p1, uint32_t* f) {
  if (fixed < 0) {
    *p0 = *p1 = axis.first;
    *f = 0;
    return;
  }
  int32_t p = axis.first + (fixed >> 16);
  if (p >= axis.last) {
    *p0 = *p1 = axis.last;
    *f = 0;
    return;
  }
  *p0 = p;
  *p1 = p + 1;
  *f = (static_cast<uint32_t>(fixed) >> 8) & 0xFF;
}

}  // namespace

VelaParallelogram VelaTurnedRect(VelaPointF centre, double half_width, double half_height, double angle, double scale) {
  const double c = std::cos(angle) * scale, s = std::sin(angle) * scale;
  auto place = [&](double x, double y) { return VelaPointF{centre.x + x * c - y * s, centre.y + x * s + y * c}; };
  return VelaParallelogram{place(-half_width, -half_height), place(half_width, -half_height),
                           place(-half_width, half_height)};
}

void VelaDrawParallelogram(IGBg* destination, const VelaRect& clip, IGBg* source, const VelaRect& part_in,
                           const VelaParallelogram& where, uint8_t opacity) {
  if (!destination || !source || !destination->GetPixels() || !source->GetPixels() || opacity == 0) return;
  const VelaRect part = Intersect(part_in, BoundsOf(source));
  const VelaRect area = Intersect(clip, BoundsOf(destination));
  if (part.IsEmpty() || area.IsEmpty()) return;
  const double w = part.Width(), h = part.Height();
  const VelaPointF o = where.top_left;
  const double ax = (where.top_right.x - o.x) / w, ay = (where.top_right.y - o.y) / w;
  const double bx = (where.bottom_left.x - o.x) / h, by = (where.bottom_left.y - o.y) / h;
  const double det = ax * by - ay * bx;
  if (!std::isfinite(det) || std::fabs(det) < 1e-9) return;
  // Source position (u, v) of a screen point: du/dx, du/dy, dv/dx, dv/dy.
  const double ux = by / det, uy = -bx / det, vx = -ay / det, vy = ax / det;
  // The rows the parallelogram covers.
  const double ys[4] = {o.y, where.top_right.y, where.bottom_left.y, where.top_right.y + where.bottom_left.y - o.y};
  const int32_t top = std::max(area.top, static_cast<int32_t>(std::floor(*std::min_element(ys, ys + 4))));
  const int32_t bottom = std::min(area.bottom, static_cast<int32_t>(std::ceil(*std::max_element(ys, ys + 4))));
  const Axis axis_x{part.left, part.right - 1}, axis_y{part.top, part.bottom - 1};
  const uint32_t weight = VelaOpacityWeight(opacity);
  const int32_t stride = source->GetPitch() / 4;
  const uint32_t* pixels = source->GetPixels();
  for (int32_t y = top; y < bottom; ++y) {
    const double dy = y + 0.5 - o.y;
    // u and v along the row, at x = 0.
    const double u0 = -o.x * ux + dy * uy, v0 = -o.x * vx + dy * vy;
    double from = area.left, to = area.right;
    if (!SpanInside(u0, ux, 0, w, &from, &to) || !SpanInside(v0, vx, 0, h, &from, &to)) continue;
    const int32_t first = std::max(area.left, static_cast<int32_t>(std::ceil(from - 0.5)));
    const int32_t end = std::min(area.right, static_cast<int32_t>(std::ceil(to - 0.5)));
    if (first >= end) continue;
    // Samples fall between pixel centres: half a pixel back.
    const double start = first + 0.5;
    auto fixed_u = static_cast<int32_t>(std::lround((u0 + ux * start - 0.5) * 65536));
    auto fixed_v = static_cast<int32_t>(std::lround((v0 + vx * start - 0.5) * 65536));
    const auto step_u = static_cast<int32_t>(std::lround(ux * 65536)),
               step_v = static_cast<int32_t>(std::lround(vx * 65536));
    uint32_t* out = VelaRowOf(destination, y);
    for (int32_t x = first; x < end; ++x, fixed_u += step_u, fixed_v += step_v) {
      int32_t x0, x1, y0, y1;
      uint32_t fx, fy;
      Taps(fixed_u, axis_x, &x0, &x1, &fx);
      Taps(fixed_v, axis_y, &y0, &y1, &fy);
      const uint32_t* row0 = pixels + static_cast<size_t>(y0) * stride;
      const uint32_t* row1 = pixels + static_cast<size_t>(y1) * stride;
      uint32_t sample = VelaLerpPixel(VelaLerpPixel(row0[x0], row0[x1], fx), VelaLerpPixel(row1[x0], row1[x1], fx), fy);
      out[x] = weight == 256 ? sample | 0xFF000000u : VelaLerpPixel(out[x], sample, weight) | 0xFF000000u;
    }
  }
}

void VelaDrawUpright(IGBg* destination, const VelaRect& clip, IGBg* source, const VelaRect& part_in, int32_t x,
                     int32_t y, uint8_t opacity) {
  if (!destination || !source || !destination->GetPixels() || !source->GetPixels() || opacity == 0) return;
  const VelaRect part = Intersect(part_in, BoundsOf(source));
  const VelaRect to{x, y, x + part.Width(), y + part.Height()};
  const VelaRect area = Intersect(Intersect(to, clip), BoundsOf(destination));
  if (part.IsEmpty() || area.IsEmpty()) return;
  const int32_t dx = part.left - x, dy = part.top - y, count = area.Width();
  const uint32_t weight = VelaOpacityWeight(opacity);
  for (int32_t row = area.top; row < area.bottom; ++row) {
    uint32_t* out = VelaRowOf(destination, row) + area.left;
    const uint32_t* in = VelaRowOf(source, row + dy) + area.left + dx;
    if (weight == 256) {
      std::memcpy(out, in, static_cast<size_t>(count) * 4);
      continue;
    }
    for (int32_t i = 0; i < count; ++i) out[i] = VelaLerpPixel(out[i], in[i], weight) | 0xFF000000u;
  }
}
