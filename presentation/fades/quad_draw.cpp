#include "presentation/fades/quad_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "presentation/fades/fader_base.h"

namespace {

bool g_vectorised = true;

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

// The weights of the four pixels around a sample at (fx, fy) / 256 between
// them; they add up to 256.
struct Weights {
  uint32_t top_left, top_right, bottom_left, bottom_right;
};
inline Weights WeightsAt(uint32_t fx, uint32_t fy) {
  const uint32_t both = (fx * fy) >> 8;
  return Weights{256 - fx - fy + both, fx - both, fy - both, both};
}

// The sample between four pixels: a (left, top), b (right, top), c (left,
// bottom), d (right, bottom), each channel the weighted sum >> 8. The
// vectorised rows below give the same bytes.
inline uint32_t Bilinear(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t fx, uint32_t fy) {
  const Weights w = WeightsAt(fx, fy);
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t sum = ((a >> shift) & 0xFF) * w.top_left + ((b >> shift) & 0xFF) * w.top_right +
                   ((c >> shift) & 0xFF) * w.bottom_left + ((d >> shift) & 0xFF) * w.bottom_right;
    out |= (sum >> 8) << shift;
  }
  return out;
}

inline uint32_t Put(uint32_t under, uint32_t sample, uint32_t weight) {
  return (weight == 256 ? sample : VelaLerpPixel(under, sample, weight)) | 0xFF000000u;
}

struct Source {
  const uint32_t* pixels;
  int32_t stride;
  Axis x;
  Axis y;
};

// A sample anywhere: positions outside the part take its edge pixels.
inline uint32_t SampleHeld(const Source& source, int32_t u, int32_t v) {
  int32_t x0, x1, y0, y1;
  uint32_t fx, fy;
  Taps(u, source.x, &x0, &x1, &fx);
  Taps(v, source.y, &y0, &y1, &fy);
  const uint32_t* row0 = source.pixels + static_cast<size_t>(y0) * source.stride;
  const uint32_t* row1 = source.pixels + static_cast<size_t>(y1) * source.stride;
  return Bilinear(row0[x0], row0[x1], row1[x0], row1[x1], fx, fy);
}

// A sample whose four pixels all lie inside the part.
inline uint32_t SampleInside(const Source& source, int32_t u, int32_t v) {
  const uint32_t* p =
      source.pixels + static_cast<size_t>(source.y.first + (v >> 16)) * source.stride + source.x.first + (u >> 16);
  return Bilinear(p[0], p[1], p[source.stride], p[source.stride + 1], (static_cast<uint32_t>(u) >> 8) & 0xFF,
                  (static_cast<uint32_t>(v) >> 8) & 0xFF);
}

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// Narrows [*from, *to) to the steps k where 0 <= start + k * step < limit.
void InsideSteps(int64_t start, int64_t step, int64_t limit, int32_t* from, int32_t* to) {
  int64_t lo = *from, hi = *to;
  if (step > 0) {
    lo = std::max(lo, CeilDiv(-start, step));
    hi = std::min(hi, CeilDiv(limit - start, step));
  } else if (step < 0) {
    lo = std::max(lo, FloorDiv(start - limit, -step) + 1);
    hi = std::min(hi, FloorDiv(start, -step) + 1);
  } else if (start < 0 || start >= limit) {
    hi = lo;
  }
  *from = static_cast<int32_t>(lo);
  *to = static_cast<int32_t>(std::max(lo, hi));
}

#if defined(__SSE2__)
inline __m128i LoadPair(const uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

// The two pixels at p as 16-bit lanes, interleaved: [l0 r0 l1 r1 l2 r2 l3 r3].
inline __m128i Interleaved(const uint32_t* p) {
  const __m128i pair = LoadPair(p);
  return _mm_unpacklo_epi8(_mm_unpacklo_epi8(pair, _mm_srli_si128(pair, 4)), _mm_setzero_si128());
}

// One sample: the channels' weighted sums >> 8 in four 32-bit lanes.
// top_weights and bottom_weights hold each pixel's pair of weights
// (left | right << 16); lane picks the pixel.
template <int kLane>
inline __m128i SampleOne(const uint32_t* p, int32_t stride, __m128i top_weights, __m128i bottom_weights) {
  const __m128i top = _mm_madd_epi16(Interleaved(p), _mm_shuffle_epi32(top_weights, kLane * 0x55));
  const __m128i bottom = _mm_madd_epi16(Interleaved(p + stride), _mm_shuffle_epi32(bottom_weights, kLane * 0x55));
  return _mm_srli_epi32(_mm_add_epi32(top, bottom), 8);
}

// Four samples inside the part at (u, v) + k (du, dv), k = 0..3, over
// four pixels of out.
template <bool kBlend>
inline void SampleFour(const Source& source, const uint32_t* origin, __m128i u, __m128i v, uint32_t* out,
                       __m128i weight, __m128i keep) {
  const __m128i byte = _mm_set1_epi32(0xFF);
  const __m128i fx = _mm_and_si128(_mm_srli_epi32(u, 8), byte);
  const __m128i fy = _mm_and_si128(_mm_srli_epi32(v, 8), byte);
  // fx * fy fits in the low 16 bits of each lane (the high halves are 0).
  const __m128i both = _mm_srli_epi32(_mm_mullo_epi16(fx, fy), 8);
  const __m128i top_left = _mm_add_epi32(_mm_sub_epi32(_mm_sub_epi32(_mm_set1_epi32(256), fx), fy), both);
  const __m128i top_weights = _mm_or_si128(top_left, _mm_slli_epi32(_mm_sub_epi32(fx, both), 16));
  const __m128i bottom_weights = _mm_or_si128(_mm_sub_epi32(fy, both), _mm_slli_epi32(both, 16));
  // Offsets x + y * stride, through one multiply-add of (x, y) by (1, stride).
  const __m128i xy = _mm_or_si128(_mm_srli_epi32(u, 16), _mm_slli_epi32(_mm_srli_epi32(v, 16), 16));
  alignas(16) int32_t at[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(at),
                  _mm_madd_epi16(xy, _mm_set1_epi32(1 | static_cast<int32_t>(source.stride) << 16)));
  const int32_t stride = source.stride;
  const __m128i first = _mm_packs_epi32(SampleOne<0>(origin + at[0], stride, top_weights, bottom_weights),
                                        SampleOne<1>(origin + at[1], stride, top_weights, bottom_weights));
  const __m128i second = _mm_packs_epi32(SampleOne<2>(origin + at[2], stride, top_weights, bottom_weights),
                                         SampleOne<3>(origin + at[3], stride, top_weights, bottom_weights));
  __m128i lo = first, hi = second;
  if (kBlend) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    lo = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(under, zero), keep), _mm_mullo_epi16(lo, weight)), 8);
    hi = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(under, zero), keep), _mm_mullo_epi16(hi, weight)), 8);
  }
  const __m128i packed = _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(static_cast<int>(0xFF000000u)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), packed);
}

template <bool kBlend>
int32_t SampleFours(const Source& source, uint32_t* out, int32_t k, int32_t to, int32_t u, int32_t v, int32_t du,
                    int32_t dv, uint32_t weight) {
  const __m128i w = _mm_set1_epi16(static_cast<int16_t>(weight));
  const __m128i keep = _mm_set1_epi16(static_cast<int16_t>(256 - weight));
  const uint32_t* origin = source.pixels + static_cast<size_t>(source.y.first) * source.stride + source.x.first;
  // start + i * step in lane i.
  auto lanes = [](int32_t start, int32_t step) {
    return _mm_add_epi32(_mm_set1_epi32(start), _mm_set_epi32(3 * step, 2 * step, step, 0));
  };
  for (; k + 4 <= to; k += 4)
    SampleFour<kBlend>(source, origin, lanes(u + k * du, du), lanes(v + k * dv, dv), out + k, w, keep);
  return k;
}
#endif

// Samples for count pixels of out from (u, v), stepping (du, dv).
void SampleRow(const Source& source, uint32_t* out, int32_t count, int32_t u, int32_t v, int32_t du, int32_t dv,
               uint32_t weight) {
  int32_t from = 0, to = count;
  InsideSteps(u, du, int64_t{source.x.last - source.x.first} << 16, &from, &to);
  InsideSteps(v, dv, int64_t{source.y.last - source.y.first} << 16, &from, &to);
  int32_t k = 0;
  for (; k < from; ++k) out[k] = Put(out[k], SampleHeld(source, u + k * du, v + k * dv), weight);
#if defined(__SSE2__)
  if (g_vectorised) {
    k = weight == 256 ? SampleFours<false>(source, out, k, to, u, v, du, dv, weight)
                      : SampleFours<true>(source, out, k, to, u, v, du, dv, weight);
  }
#endif
  for (; k < to; ++k) out[k] = Put(out[k], SampleInside(source, u + k * du, v + k * dv), weight);
  for (; k < count; ++k) out[k] = Put(out[k], SampleHeld(source, u + k * du, v + k * dv), weight);
}

}  // namespace

void VelaUseVectorisedQuads(bool on) { g_vectorised = on; }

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
  const Source source_rows{source->GetPixels(), source->GetPitch() / 4, Axis{part.left, part.right - 1},
                           Axis{part.top, part.bottom - 1}};
  const uint32_t weight = VelaOpacityWeight(opacity);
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
    SampleRow(source_rows, VelaRowOf(destination, y) + first, end - first, fixed_u, fixed_v, step_u, step_v, weight);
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
