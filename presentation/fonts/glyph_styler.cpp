/*
 * Turns a glyph's coverage into a styled picture. VelaDrawStyledGlyph takes the glyph's place from
 * VelaStylePadding and builds one grown edge mask with VelaBuildEdgeMask when a shadow or edge
 * needs it. It then hands each layer to VelaBlendMask, which clips the mask and blends it row by
 * row. Folding and blending each have a plain loop and an SSE2 twin that compute the same integer
 * formulas, chosen through the shared use_vector flag. Edge sizes and offsets are clamped first so
 * that the sums stay in 32-bit range.
 */
#include "presentation/fonts/glyph_styler.h"

#include <algorithm>
#include <array>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// An edge wider than this is taken as this wide: the fold's cost grows with
// the square of the edge, and no text uses more than a few pixels.
constexpr int32_t kMaxEdge = 64;
// Offsets beyond this make a picture too large for any use anyway; bounding
// them keeps the sums in range.
constexpr int64_t kMaxOffset = 1 << 16;

// Set at static initialisation; VelaSetStyleVector can lower it, but it is true only in an SSE2
// build.
bool use_vector = VelaStyleVectorAvailable();

// A negative edge size counts as 0.
int32_t EdgeOf(const VelaFontStyle& style) { return std::clamp(style.edge_size, 0, kMaxEdge); }

// Also turns a negative side into 0, so no padding is ever negative.
int32_t Side(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, 0, kMaxOffset)); }
int32_t Offset(int32_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, -kMaxOffset, kMaxOffset)); }

// floor(n / a) == (n * kReciprocal[a]) >> 31 for every n below 2^17 and a in
// 1..256: kReciprocal[a] = ceil(2^31 / a), and n times its excess over 2^31/a
// stays below 1/a.
const std::array<uint32_t, 257> kReciprocal = [] {
  std::array<uint32_t, 257> table{};
  // Rounds up through (2^31 + a - 1) / a; for a = 3 that is 715827883, and 5 * 715827883 >> 31
  // gives 1 = floor(5 / 3). Entry 0 stays 0 and is never a divisor.
  for (uint32_t a = 1; a <= 256; ++a) table[a] = static_cast<uint32_t>(((uint64_t{1} << 31) + a - 1) / a);
  return table;
}();

// Callers keep a in 1..256 and n below 2^17: the largest blend numerator is 255 * 255 * 255 / 256
// + 255 * 256, about 130050.
inline uint32_t DivideBy(uint32_t n, uint32_t a) { return static_cast<uint32_t>((uint64_t{n} * kReciprocal[a]) >> 31); }

// The colour as four channels in memory order (B, G, R) and its alpha.
struct Paint {
  // Index c is the channel in byte c of a pixel word, so the blend can shift by 8 * c.
  uint32_t channel[3];
  uint32_t alpha;
};

Paint PaintOf(VelaColor color) { return {{color.b, color.g, color.r}, color.a}; }

// The colour of a gradient's row.
VelaColor RowColor(VelaColor top, VelaColor bottom, int32_t row, int32_t rows) {
  auto channel = [&](uint8_t from, uint8_t to) {
    // The step is kept in 1/128 units and truncated. From 0 to 255 over 10 rows, step = 3264; row
    // 5 gives 16320 / 128 = 127 and row 9 gives 229, so the last row stops short of bottom. rows
    // is never 0 here because VelaBlendMask returns on empty masks.
    int32_t step = (static_cast<int32_t>(to) - from) * 128 / rows;
    return static_cast<uint8_t>(std::clamp((from * 128 + step * row) / 128, 0, 255));
  };
  return {channel(top.r, bottom.r), channel(top.g, bottom.g), channel(top.b, bottom.b), channel(top.a, bottom.a)};
}

// One pixel under the "over" operator; s > 0.
inline uint32_t BlendPixel(uint32_t pixel, const Paint& paint, uint32_t s) {
  const uint32_t pa = pixel >> 24;
  // s is at most 254 (255 * 255 / 256), and s >= 1 keeps this at least 1, so the division below
  // never sees 0.
  const uint32_t out_alpha = s + pa - s * pa / 256;  // 1..256
  uint32_t out = std::min<uint32_t>(out_alpha, 255) << 24;
  for (int c = 0; c < 3; ++c) {
    uint32_t p = (pixel >> (8 * c)) & 0xFF;
    // Example: over a transparent pixel (pa = 0) with s = 128 and channel 200, out alpha is 128
    // and the value is 200 * 128 / 128 = 200.
    uint32_t value = DivideBy(p * pa * (256 - s) / 256 + paint.channel[c] * s, out_alpha);
    out |= std::min<uint32_t>(value, 255) << (8 * c);
  }
  return out;
}

void BlendRowPlain(uint32_t* row, const uint8_t* mask, int32_t count, const Paint& paint) {
  for (int32_t i = 0; i < count; ++i) {
    // Even full alpha and full coverage give s = 254, never 256.
    uint32_t s = paint.alpha * mask[i] / 256;
    if (s != 0) row[i] = BlendPixel(row[i], paint, s);
  }
}

// The coverage with 2e zero columns and rows around it, and room on the right
// for whole vector loads.
std::vector<uint8_t> PaddedCoverage(const VelaGlyphCoverage& coverage, int32_t edge, int32_t* pitch) {
  const int32_t border = 2 * edge;
  *pitch = coverage.width + 2 * border + 16;
  const int32_t rows = coverage.height + 2 * border;
  // Zero-filled, so the border and the slack read as no coverage.
  std::vector<uint8_t> padded(static_cast<size_t>(*pitch) * rows, 0);
  for (int32_t y = 0; y < coverage.height; ++y)
    std::copy_n(coverage.values.data() + static_cast<size_t>(y) * coverage.width, coverage.width,
                padded.data() + static_cast<size_t>(y + border) * *pitch + border);
  return padded;
}

void FoldRowPlain(const uint8_t* padded, int32_t pitch, int32_t edge, int32_t width, uint8_t* out) {
  const int32_t span = 2 * edge + 1;
  // Output column x reads padded columns x..x+2e. With the coverage starting at column 2e, that
  // window is centred on coverage column x - e.
  for (int32_t x = 0; x < width; ++x) {
    uint32_t a = 0;
    for (int32_t j = 0; j < span; ++j) {
      const uint8_t* source = padded + static_cast<size_t>(j) * pitch + x;
      // The window is visited row by row, left to right. The vector fold keeps this order so that
      // its truncating shifts give the same result.
      for (int32_t i = 0; i < span; ++i) a = source[i] + (((255u - source[i]) * a) >> 8);
    }
    out[x] = static_cast<uint8_t>(std::min<uint32_t>(a, 255));
  }
}

#if defined(__SSE2__)

// Eight mask values at once, in 16-bit lanes: (255 - c) * a stays below 2^16.
void FoldRowVector(const uint8_t* padded, int32_t pitch, int32_t edge, int32_t width, uint8_t* out) {
  const int32_t span = 2 * edge + 1;
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(255);
  int32_t x = 0;
  // Lanes 0..7 are the output columns x..x+7, each with its own running value.
  for (; x + 8 <= width; x += 8) {
    __m128i a = zero;
    for (int32_t j = 0; j < span; ++j) {
      const uint8_t* source = padded + static_cast<size_t>(j) * pitch + x;
      for (int32_t i = 0; i < span; ++i) {
        // Eight bytes widened to 16-bit lanes; the pitch slack keeps this load inside the buffer.
        __m128i c = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + i)), zero);
        a = _mm_add_epi16(c, _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, c), a), 8));
      }
    }
    // packus saturates each lane to a byte; only the low eight bytes are stored.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(a, zero));
  }
  // The last width % 8 columns go through the plain fold, shifted to start at x.
  if (x < width) FoldRowPlain(padded + x, pitch, edge, width - x, out + x);
}

// Four 32-bit numerators divided by one out alpha.
inline __m128i DivideLanes(__m128i n, uint32_t out_alpha) {
  const __m128i reciprocal = _mm_set1_epi32(static_cast<int>(kReciprocal[out_alpha]));
  // mul_epu32 multiplies only lanes 0 and 2. The shift right by 32 below brings lanes 1 and 3 into
  // those places. Each quotient is below 2^17, so it fits the low 32 bits of its 64-bit half.
  __m128i even = _mm_srli_epi64(_mm_mul_epu32(n, reciprocal), 31);
  __m128i odd = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(n, 32), reciprocal), 31);
  // The odd quotients move back up into lanes 1 and 3.
  return _mm_or_si128(even, _mm_slli_epi64(odd, 32));
}

// Two pixels at once: the channels in 16-bit lanes, widened to 32 bits for the
// sum and the division.
void BlendRowVector(uint32_t* row, const uint8_t* mask, int32_t count, const Paint& paint) {
  const __m128i zero = _mm_setzero_si128();
  const auto k = [&](int c) { return static_cast<int16_t>(paint.channel[c]); };
  // The fourth lane of each pixel is 0, so the summed alpha lane carries no colour; the alpha is
  // written separately below.
  const __m128i colour = _mm_setr_epi16(k(0), k(1), k(2), 0, k(0), k(1), k(2), 0);
  int32_t i = 0;
  for (; i + 2 <= count; i += 2) {
    const uint32_t s0 = paint.alpha * mask[i] / 256, s1 = paint.alpha * mask[i + 1] / 256;
    // A pair in which both pixels are uncovered is left untouched.
    if ((s0 | s1) == 0) continue;
    const uint32_t old0 = row[i], old1 = row[i + 1];
    const uint32_t pa0 = old0 >> 24, pa1 = old1 >> 24;
    // The out alphas are computed in scalars exactly as in BlendPixel.
    const uint32_t out0 = s0 + pa0 - s0 * pa0 / 256, out1 = s1 + pa1 - s1 * pa1 / 256;
    __m128i p = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + i)), zero);
    // Copies lane 3 (first pixel's alpha) and lane 7 (second pixel's alpha) across their pixel's
    // four lanes.
    __m128i pa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    const auto lane = [](uint32_t v) { return static_cast<int16_t>(v); };
    __m128i s = _mm_setr_epi16(lane(s0), lane(s0), lane(s0), lane(s0), lane(s1), lane(s1), lane(s1), lane(s1));
    // (P * Pa) * ((256 - s) << 8) >> 16 is P * Pa * (256 - s) / 256 exactly.
    __m128i kept = _mm_mulhi_epu16(_mm_mullo_epi16(p, pa), _mm_slli_epi16(_mm_sub_epi16(_mm_set1_epi16(256), s), 8));
    // At most 255 * 254, so the 16-bit product is exact.
    __m128i added = _mm_mullo_epi16(colour, s);
    __m128i n0 = _mm_add_epi32(_mm_unpacklo_epi16(kept, zero), _mm_unpacklo_epi16(added, zero));
    __m128i n1 = _mm_add_epi32(_mm_unpackhi_epi16(kept, zero), _mm_unpackhi_epi16(added, zero));
    // An out alpha is 0 only when its s and old alpha are both 0; that pixel is not stored, and 1
    // keeps the table index valid.
    __m128i q0 = DivideLanes(n0, out0 ? out0 : 1), q1 = DivideLanes(n1, out1 ? out1 : 1);
    // Signed saturation to 16 bits and then unsigned saturation to bytes clamp values above 255 to
    // 255, as std::min does in the plain path.
    __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(q0, q1), zero);
    uint32_t pair[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pair), bytes);
    // The packed alpha byte comes from the zero colour lane, so it is replaced by the clamped out
    // alpha.
    if (s0) row[i] = (pair[0] & 0x00FFFFFF) | std::min<uint32_t>(out0, 255) << 24;
    if (s1) row[i + 1] = (pair[1] & 0x00FFFFFF) | std::min<uint32_t>(out1, 255) << 24;
  }
  // An odd last pixel is blended alone.
  if (i < count) BlendRowPlain(row + i, mask + i, count - i, paint);
}

#endif

void FoldRow(const uint8_t* padded, int32_t pitch, int32_t edge, int32_t width, uint8_t* out) {
#if defined(__SSE2__)
  if (use_vector) return FoldRowVector(padded, pitch, edge, width, out);
#endif
  FoldRowPlain(padded, pitch, edge, width, out);
}

void BlendRow(uint32_t* row, const uint8_t* mask, int32_t count, const Paint& paint) {
#if defined(__SSE2__)
  if (use_vector) return BlendRowVector(row, mask, count, paint);
#endif
  BlendRowPlain(row, mask, count, paint);
}

}  // namespace

// Decided at compile time; there is no run-time processor check.
bool VelaStyleVectorAvailable() {
#if defined(__SSE2__)
  return true;
#else
  return false;
#endif
}

void VelaSetStyleVector(bool use) { use_vector = use && VelaStyleVectorAvailable(); }

VelaRect VelaStylePadding(int32_t width, int32_t height, const VelaFontStyle& style) {
  // The edge widens the padding only when kStyleEdge is set.
  const int64_t e = (style.flags & kStyleEdge) ? EdgeOf(style) : 0;
  int64_t left = e, top = e, right = e, bottom = e;
  if (style.flags & kStyleShadow) {
    const int64_t dx = Offset(style.shadow_dx), dy = Offset(style.shadow_dy);
    left = std::max<int64_t>(0, e - dx);
    top = std::max<int64_t>(0, e - dy);
    // Example: e = 2, dx = 3, dy = -1 gives left 0, top 3, right 5, bottom 1. After the final max
    // with e, the result is 2, 3, 5 and 2.
    right = std::max<int64_t>(0, dx + e);
    bottom = std::max<int64_t>(0, dy + e);
  }
  // The second shadow is drawn from the plain coverage, so its offsets are not widened by e.
  if (style.flags & kStyleShadow2) {
    const int64_t dx = Offset(style.shadow2_dx), dy = Offset(style.shadow2_dy);
    left = std::max(left, -dx);
    top = std::max(top, -dy);
    right = std::max(right, dx);
    bottom = std::max(bottom, dy);
  }
  // The right and bottom fields hold width + right and height + bottom, not the bare sides.
  return {Side(std::max(left, e)), Side(std::max(top, e)), width + Side(std::max(right, e)),
          height + Side(std::max(bottom, e))};
}

void VelaBuildEdgeMask(const VelaGlyphCoverage& coverage, int32_t edge, VelaGlyphCoverage* mask) {
  edge = std::clamp(edge, 0, kMaxEdge);
  // No growth: the mask is a copy of the coverage.
  if (edge == 0) {
    *mask = coverage;
    return;
  }
  mask->width = coverage.width + 2 * edge;
  mask->height = coverage.height + 2 * edge;
  mask->values.assign(static_cast<size_t>(mask->width) * mask->height, 0);
  int32_t pitch = 0;
  std::vector<uint8_t> padded = PaddedCoverage(coverage, edge, &pitch);
  // Output row y folds padded rows y..y+2e, which the 2e zero rows above and below make readable
  // for every row.
  for (int32_t y = 0; y < mask->height; ++y)
    FoldRow(padded.data() + static_cast<size_t>(y) * pitch, pitch, edge, mask->width,
            mask->values.data() + static_cast<size_t>(y) * mask->width);
}

void VelaBlendMask(const VelaPixelView& target, int32_t x, int32_t y, const VelaGlyphCoverage& mask, VelaColor top,
                   VelaColor bottom, bool gradient) {
  const int32_t rows = mask.height;
  if (rows <= 0 || mask.width <= 0 || !target.pixels) return;
  // Example: x = -3, mask width 10, target width 5 gives columns 3..8 of the mask drawn at target
  // columns 0..4.
  const int32_t first_col = std::max(0, -x), last_col = std::min(mask.width, target.width - x);
  const int32_t first_row = std::max(0, -y), last_row = std::min(rows, target.height - y);
  if (first_col >= last_col) return;
  for (int32_t row = first_row; row < last_row; ++row) {
    // The gradient uses the row of the whole mask, so clipped rows keep their colour.
    const Paint paint = PaintOf(gradient ? RowColor(top, bottom, row, rows) : top);
    // A fully transparent row would change nothing and is skipped.
    if (paint.alpha == 0) continue;
    // target.pitch counts pixels, not bytes.
    uint32_t* pixels = target.pixels + static_cast<size_t>(y + row) * target.pitch + x + first_col;
    const uint8_t* values = mask.values.data() + static_cast<size_t>(row) * mask.width + first_col;
    BlendRow(pixels, values, last_col - first_col, paint);
  }
}

VelaGlyphRect VelaDrawStyledGlyph(const VelaGlyphCoverage& coverage, const VelaFontStyle& style,
                                  const VelaPixelView& target) {
  const VelaRect padding = VelaStylePadding(coverage.width, coverage.height, style);
  const int32_t left = padding.left, top = padding.top;
  const int32_t e = EdgeOf(style);
  VelaGlyphCoverage edge_mask;
  // The grown mask is built once and shared by the shadow and the edge. It is built whenever
  // edge_size is positive, even when kStyleEdge is off.
  const bool needs_mask = e > 0 && (style.flags & (kStyleShadow | kStyleEdge));
  if (needs_mask) VelaBuildEdgeMask(coverage, e, &edge_mask);
  const VelaGlyphCoverage& mask = needs_mask ? edge_mask : coverage;
  // The grown mask is e larger on each side, so it is drawn e up and left to stay centred on the
  // glyph.
  const int32_t shift = needs_mask ? e : 0;
  auto gradient = [&](int32_t flag) { return (style.flags & flag) != 0; };
  // Layers are blended back to front, so each later one covers the earlier ones: shadow, second
  // shadow, edge, then fill.
  if (style.flags & kStyleShadow)
    VelaBlendMask(target, left + Offset(style.shadow_dx) - shift, top + Offset(style.shadow_dy) - shift, mask,
                  style.shadow_color, style.shadow_color2, gradient(kStyleShadowGradient));
  if (style.flags & kStyleShadow2)
    VelaBlendMask(target, left + Offset(style.shadow2_dx), top + Offset(style.shadow2_dy), coverage,
                  style.shadow2_color, style.shadow2_color2, gradient(kStyleShadow2Gradient));
  if (style.flags & kStyleEdge)
    VelaBlendMask(target, left - shift, top - shift, mask, style.edge_color, style.edge_color2,
                  gradient(kStyleEdgeGradient));
  if (style.flags & kStyleFill)
    VelaBlendMask(target, left, top, coverage, style.fill_color, style.fill_color2, gradient(kStyleFillGradient));
  // The glyph's own cell starts at the top-left padding.
  return {left, top, coverage.width, coverage.height};
}
