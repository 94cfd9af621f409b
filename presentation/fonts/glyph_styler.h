// Styling a glyph: its coverage mask drawn in the colours of a style (fill,
// edge, two shadows, vertical gradients) into a transparent picture, with the
// non-premultiplied "over" operator.
//
// Drawing a mask value m in colour K (alpha Ka) over a pixel P (alpha Pa):
// s = Ka * m / 256; out alpha = s + Pa - s * Pa / 256; each colour channel =
// (P * Pa * (256 - s) / 256 + K * s) / out alpha, clamped to 0..255. A pixel
// where s is 0 is left as it is (it would not change, and over a transparent
// pixel the division would be by zero).
#pragma once

#include <cstdint>

#include "framework/component/vela_types.h"
#include "framework/fonts/font.h"

// Pixels as the pictures hold them: 32-bit words 0xAARRGGBB (B, G, R, A in
// memory), straight alpha. The pitch counts pixels.
struct VelaPixelView {
  uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;
};

// The room a style needs around a width x height glyph: (left, top,
// width + right, height + bottom). The edge counts only when its group is set;
// every side is at least that edge.
VelaRect VelaStylePadding(int32_t width, int32_t height, const VelaFontStyle& style);
// The size of the finished picture for that padding.
inline VelaSize VelaStyledSize(const VelaRect& padding) {
  return {padding.left + padding.right, padding.top + padding.bottom};
}

// The edge mask of a coverage: (w + 2e) x (h + 2e), each value folding the
// (2e + 1)^2 coverage values around it (outside the glyph counts as 0) with
// a = c + ((255 - c) * a) >> 8, starting from 0. With e = 0 the coverage
// itself.
void VelaBuildEdgeMask(const VelaGlyphCoverage& coverage, int32_t edge, VelaGlyphCoverage* mask);

// Draws a mask with its top-left at (x, y), clipped to the target, in one
// colour or (gradient) from top at its first row towards bottom, each channel
// stepping (bottom - top) / rows per row in 1/128 steps.
void VelaBlendMask(const VelaPixelView& target, int32_t x, int32_t y, const VelaGlyphCoverage& mask, VelaColor top,
                   VelaColor bottom, bool gradient);

// Draws the styled glyph into a transparent target of VelaStyledSize and
// returns where the glyph's cell lies in it: shadow, second shadow, edge,
// fill, in that order.
VelaGlyphRect VelaDrawStyledGlyph(const VelaGlyphCoverage& coverage, const VelaFontStyle& style,
                                  const VelaPixelView& target);

// The vector paths (SSE2) are used when the processor has them; tests and
// benchmarks switch them off to compare with the plain code.
bool VelaStyleVectorAvailable();
void VelaSetStyleVector(bool use);
