// Styling glyphs on hand-made masks: the padding a style needs, the edge
// mask, the "over" operator and its transparent pixels, gradients, the order
// of the groups, clipping, and the vector paths against the plain ones.
#include "presentation/fonts/glyph_styler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "presentation/fonts/font_support.h"

namespace {

using font_test::Coverage;
using font_test::Filled;

// Colours are written red, green, blue, alpha, so all four here are fully opaque; the "over"
// formula still turns a full mask of them into an alpha of 254, which is why the expected pixels
// below read 0xFE.
constexpr VelaColor kWhite{255, 255, 255, 255};
constexpr VelaColor kBlack{0, 0, 0, 255};
constexpr VelaColor kRed{255, 0, 0, 255};
constexpr VelaColor kGreen{0, 255, 0, 255};

// A picture's pixels held by the test.
struct Canvas {
  Canvas(int32_t w, int32_t h, uint32_t fill = 0) : pixels(static_cast<size_t>(w) * h, fill), width(w), height(h) {}
  // The last value is the row pitch in pixels, equal to the width because the vector holds the
  // rows packed with no gap; At uses the same row-major layout.
  VelaPixelView View() { return {pixels.data(), width, height, width}; }
  uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  std::vector<uint32_t> pixels;
  int32_t width, height;
};

// Both the plain and the vector paths, whatever the test leaves behind.
class StylePaths : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // Skipping here leaves the switch untouched, so TearDown still puts it back.
    if (GetParam() && !VelaStyleVectorAvailable()) GTEST_SKIP() << "no vector paths on this processor";
    VelaSetStyleVector(GetParam());
  }
  // The switch is global, so it is set back to the vector path after every test, including the
  // plain ones, and no later test inherits the plain path.
  void TearDown() override { VelaSetStyleVector(true); }
};

// ---- the formulas, written out again ----------------------------------------------

uint32_t OverByTheFormula(uint32_t pixel, VelaColor color, uint32_t m) {
  // The mask scales the colour's alpha with a division by 256, not 255: alpha 255 under mask 255
  // gives s = 65025 / 256 = 254.
  const uint32_t s = color.a * m / 256;
  // With s = 0 the pixel is returned as it is, which also keeps a transparent pixel (pa = 0) from
  // a division by an out alpha of 0.
  if (s == 0) return pixel;
  const uint32_t pa = pixel >> 24;
  // Out alpha is left unclamped here because the channels below divide by it; for opaque over
  // opaque it is 254 + 255 - 253 = 256, and only the stored alpha is clamped to 255.
  const uint32_t out_alpha = s + pa - s * pa / 256;
  // Ordered blue, green, red so that index c matches the byte at shift 8 * c, blue being the
  // lowest byte.
  const uint32_t k[3] = {color.b, color.g, color.r};
  uint32_t out = std::min<uint32_t>(out_alpha, 255) << 24;
  for (int c = 0; c < 3; ++c) {
    const uint32_t p = (pixel >> (8 * c)) & 0xFF;
    // Each channel mixes the old value weighted by its alpha and by 256 - s with the colour
    // weighted by s, then divides by the unclamped out alpha; opaque blue under green keeps 255 *
    // 255 * 2 / 256 = 508, and 508 / 256 = 1 of blue.
    out |= std::min<uint32_t>((p * pa * (256 - s) / 256 + k[c] * s) / out_alpha, 255) << (8 * c);
  }
  return out;
}

VelaGlyphCoverage EdgeByTheFormula(const VelaGlyphCoverage& coverage, int32_t e) {
  // The mask grows by e on every side, so an edge of 2 around a 10 x 20 glyph gives 14 x 24.
  VelaGlyphCoverage mask{coverage.width + 2 * e, coverage.height + 2 * e, {}};
  for (int32_t y = 0; y < mask.height; ++y)
    for (int32_t x = 0; x < mask.width; ++x) {
      uint32_t a = 0;
      // The (2e + 1) squared window is folded row by row, left to right; the order matters because
      // each fold rounds down.
      for (int32_t dy = -e; dy <= e; ++dy)
        for (int32_t dx = -e; dx <= e; ++dx) {
          // The mask's origin sits e pixels up and left of the glyph's, hence the shift by e.
          const int32_t gx = x - e + dx, gy = y - e + dy;
          const bool inside = gx >= 0 && gy >= 0 && gx < coverage.width && gy < coverage.height;
          // Pixels outside the glyph count as empty coverage.
          const uint32_t c = inside ? coverage.values[static_cast<size_t>(gy) * coverage.width + gx] : 0;
          // A full pixel folded under later zeros loses a level each time: (255 * 255) >> 8 = 254,
          // then 253, which is the sequence the one-pixel test expects.
          a = c + (((255 - c) * a) >> 8);
        }
      mask.values.push_back(static_cast<uint8_t>(std::min<uint32_t>(a, 255)));
    }
  return mask;
}

VelaFontStyle Style(int32_t flags) {
  // Every field but the flags keeps VelaFontStyle's defaults, so the shadow offsets and edge size
  // start as the struct sets them.
  VelaFontStyle style;
  style.flags = flags;
  return style;
}

// ---- padding ------------------------------------------------------------------------

TEST(StylePadding, FollowsTheEdgeAndBothShadows) {
  struct Case {
    const char* name;
    VelaFontStyle style;
    // Read from the cases: left and top are how far the style reaches left of and above the glyph,
    // right and bottom how far it reaches from the glyph's top-left; shadow -3,2 with edge 1 gives
    // left 1 + 3 = 4, top 1, right 10 + 1 = 11, bottom 20 + 1 + 2 = 23.
    VelaRect expected;  // for a 10 x 20 glyph
  };
  auto with = [](int32_t flags, int32_t edge, int32_t dx, int32_t dy, int32_t dx2, int32_t dy2) {
    VelaFontStyle style = Style(flags);
    style.edge_size = edge;
    style.shadow_dx = dx;
    style.shadow_dy = dy;
    style.shadow2_dx = dx2;
    style.shadow2_dy = dy2;
    return style;
  };
  // The edge widens the shadow as well, and an edge size without kStyleEdge adds no room at all.
  const Case cases[] = {
      {"nothing", with(kStyleFill, 0, 0, 0, 0, 0), {0, 0, 10, 20}},
      {"edge 2: four pixels wider and higher", with(kStyleEdge, 2, 0, 0, 0, 0), {2, 2, 12, 22}},
      {"edge size without its group", with(kStyleFill, 2, 0, 0, 0, 0), {0, 0, 10, 20}},
      {"shadow 1,1", with(kStyleShadow, 0, 1, 1, 0, 0), {0, 0, 11, 21}},
      {"shadow 1,1 and edge 1", with(kStyleShadow | kStyleEdge, 1, 1, 1, 0, 0), {1, 1, 12, 22}},
      {"shadow -3,2 and edge 1", with(kStyleShadow | kStyleEdge, 1, -3, 2, 0, 0), {4, 1, 11, 23}},
      {"second shadow -2,-2", with(kStyleShadow2, 0, 0, 0, -2, -2), {2, 2, 10, 20}},
      {"second shadow beyond the first", with(kStyleShadow | kStyleShadow2, 0, 1, 1, 3, -1), {0, 1, 13, 21}},
  };
  for (const Case& c : cases) EXPECT_EQ(VelaStylePadding(10, 20, c.style), c.expected) << c.name;
  // The styled size is left plus right by top plus bottom: 2 + 12 by 2 + 22 gives 14 x 24.
  EXPECT_EQ(VelaStyledSize(VelaStylePadding(10, 20, with(kStyleEdge, 2, 0, 0, 0, 0))), (VelaSize{14, 24}));
}

// ---- the edge mask --------------------------------------------------------------

TEST_P(StylePaths, EdgeMaskOfOnePixelFoldsTheZerosAfterIt) {
  VelaGlyphCoverage mask;
  VelaBuildEdgeMask(Coverage(1, 1, {255}), 1, &mask);
  // One pixel plus an edge of 1 on each side: 1 + 2 * 1 = 3.
  ASSERT_EQ(mask.width, 3);
  ASSERT_EQ(mask.height, 3);
  // The pixel comes last in the top-left square and first in the bottom-right
  // one; each zero folded after it takes one level off.
  EXPECT_EQ(mask.values, (std::vector<uint8_t>{255, 254, 253, 252, 251, 250, 249, 248, 247}));
}

TEST_P(StylePaths, EdgeMaskFollowsTheFormula) {
  // A fixed seed makes every run draw the same masks, so a failure can be repeated.
  std::mt19937 random(7);
  // Edge 0 is included: a window of one pixel folds to the coverage itself, so the mask must be a
  // plain copy.
  for (int32_t edge : {0, 1, 2, 3}) {
    for (auto [w, h] : {std::pair{3, 3}, std::pair{17, 5}, std::pair{24, 24}}) {
      VelaGlyphCoverage coverage{w, h, {}};
      // Coverage values are only 0, 127 and 254: empty, partial and nearly full pixels, mixed at
      // random.
      for (int32_t i = 0; i < w * h; ++i) coverage.values.push_back(static_cast<uint8_t>(random() % 3 * 127));
      VelaGlyphCoverage mask;
      VelaBuildEdgeMask(coverage, edge, &mask);
      VelaGlyphCoverage expected = EdgeByTheFormula(coverage, edge);
      EXPECT_EQ(mask.width, expected.width);
      EXPECT_EQ(mask.values, expected.values) << "edge " << edge << ", " << w << "x" << h;
    }
  }
}

// ---- the "over" operator --------------------------------------------------------

TEST_P(StylePaths, BlendFollowsTheOverOperator) {
  struct Case {
    const char* name;
    uint32_t pixel;
    VelaColor color;
    uint8_t mask;
    uint32_t expected;
  };
  const Case cases[] = {
      {"over a transparent pixel: the colour itself", 0x00000000, kRed, 255, 0xFEFF0000},
      {"nothing over a transparent pixel: unchanged, no division", 0x00123456, kRed, 0, 0x00123456},
      {"a transparent colour changes nothing", 0x80102030, {255, 255, 255, 0}, 255, 0x80102030},
      // s = 254: the sum of the alphas (256) is clamped, a trace of blue stays.
      {"opaque over opaque: alpha stays 255", 0xFF0000FF, kGreen, 255, 0xFF00FD01},
      // s = 127, out alpha 127 + 128 - 63 = 192.
      {"half over half", 0x800000FF, {255, 0, 0, 128}, 255, 0xC0A80055},
  };
  for (const Case& c : cases) {
    // Each expected value is first checked against the written-out formula, so the hand-worked
    // numbers are proved too, and then against VelaBlendMask on one pixel.
    EXPECT_EQ(OverByTheFormula(c.pixel, c.color, c.mask), c.expected) << c.name << " (the formula)";
    Canvas canvas(1, 1, c.pixel);
    // The same colour is passed as both gradient ends and the gradient is off, so only the plain
    // blend is under test.
    VelaBlendMask(canvas.View(), 0, 0, Coverage(1, 1, {c.mask}), c.color, c.color, false);
    EXPECT_EQ(canvas.At(0, 0), c.expected) << c.name;
  }
}

TEST_P(StylePaths, BlendMatchesTheFormulaOnEveryKindOfPixel) {
  std::mt19937 random(11);
  const int32_t width = 61;  // odd: the vector path's pairs and its last single pixel
  for (int round = 0; round < 200; ++round) {
    Canvas canvas(width, 1);
    VelaGlyphCoverage mask{width, 1, {}};
    for (int32_t x = 0; x < width; ++x) {
      // Every fifth pixel is transparent and every seventh that is not a multiple of five is
      // opaque, so both ends of the destination alpha are met in every round.
      const uint32_t alpha = x % 5 == 0 ? 0 : x % 7 == 0 ? 255 : random() & 0xFF;
      canvas.pixels[x] = alpha << 24 | (random() & 0xFFFFFF);
      // Every third mask value is full; the rest are random, zero included.
      mask.values.push_back(static_cast<uint8_t>(x % 3 == 0 ? 255 : random()));
    }
    const VelaColor color{static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                          static_cast<uint8_t>(random()), static_cast<uint8_t>(round % 4 == 0 ? 255 : random())};
    std::vector<uint32_t> expected = canvas.pixels;
    for (int32_t x = 0; x < width; ++x) expected[x] = OverByTheFormula(expected[x], color, mask.values[x]);
    VelaBlendMask(canvas.View(), 0, 0, mask, color, color, false);
    // ASSERT stops at the first round that differs, instead of printing all 200.
    ASSERT_EQ(canvas.pixels, expected) << "round " << round;
  }
}

TEST_P(StylePaths, GradientStepsEachRowInHundredTwentyEighths) {
  Canvas canvas(1, 4);
  // Row y takes y * 8160 / 128 of red, giving 63, 127 and 191, so the last row never reaches the
  // second colour's 255; green steps by exactly 32.
  VelaBlendMask(canvas.View(), 0, 0, Filled(1, 4, 255), {0, 0, 0, 255}, {255, 128, 0, 255}, true);
  // Red steps 255 * 128 / 4 = 8160, green 128 * 128 / 4 = 4096 per row.
  const uint32_t expected[] = {0xFE000000, 0xFE3F2000, 0xFE7F4000, 0xFEBF6000};
  for (int32_t y = 0; y < 4; ++y) EXPECT_EQ(canvas.At(0, y), expected[y]) << "row " << y;
}

TEST_P(StylePaths, MasksAreClippedToThePicture) {
  Canvas canvas(3, 3);
  // The 4 x 4 mask placed at (-2, 1) covers columns -2 to 1 and rows 1 to 4, so only columns 0 and
  // 1 of rows 1 and 2 fall inside the 3 x 3 canvas.
  VelaBlendMask(canvas.View(), -2, 1, Filled(4, 4, 255), kWhite, kWhite, false);
  const uint32_t on = 0xFEFFFFFF;
  EXPECT_EQ(canvas.pixels, (std::vector<uint32_t>{0, 0, 0, on, on, 0, on, on, 0}));
}

// ---- whole glyphs ---------------------------------------------------------------

TEST_P(StylePaths, EdgeTwoSurroundsTheFillAndTheGroupsDrawInOrder) {
  VelaFontStyle style = Style(kStyleFill | kStyleEdge | kStyleShadow);
  style.fill_color = style.fill_color2 = kGreen;
  style.edge_size = 2;
  style.edge_color = style.edge_color2 = kBlack;
  style.shadow_color = style.shadow_color2 = kRed;  // under the edge and the fill
  const VelaGlyphCoverage coverage = Filled(2, 2, 255);
  const VelaRect padding = VelaStylePadding(2, 2, style);
  const VelaSize size = VelaStyledSize(padding);
  // The 2 x 2 glyph plus an edge of 2 on every side gives 6 x 6.
  ASSERT_EQ(size, (VelaSize{6, 6}));
  Canvas canvas(size.width, size.height);
  // The returned rectangle places the glyph 2 pixels in from the top-left, just past the edge, and
  // gives its 2 x 2 size.
  EXPECT_EQ(VelaDrawStyledGlyph(coverage, style, canvas.View()), (VelaGlyphRect{2, 2, 2, 2}));
  auto channel = [&](int32_t x, int32_t y, int shift) { return canvas.At(x, y) >> shift & 0xFF; };
  // The fill on top.
  EXPECT_EQ(channel(2, 2, 24), 255u);
  // The checks allow a few levels of tolerance because the fill is blended with a coverage of 254,
  // not 255, over the red and black beneath it.
  EXPECT_GE(channel(2, 2, 8), 250u);
  EXPECT_LE(channel(2, 2, 16), 5u);
  // The edge over the shadow, out to the corner.
  EXPECT_GE(channel(0, 2, 24), 250u);
  EXPECT_LE(channel(0, 2, 16), 8u);
  // The corner is reached by the edge window of 2 from the glyph's first pixel, so it is only
  // partly covered.
  EXPECT_GT(channel(0, 0, 24), 0u);
}

TEST_P(StylePaths, ShadowAndSecondShadowTakeTheirOffsets) {
  VelaFontStyle style = Style(kStyleShadow | kStyleShadow2);
  style.shadow_dx = 2;
  style.shadow_dy = 1;
  style.shadow_color = style.shadow_color2 = kRed;
  style.shadow2_dx = -1;
  style.shadow2_dy = 0;
  style.shadow2_color = style.shadow2_color2 = kGreen;
  const VelaSize size = VelaStyledSize(VelaStylePadding(1, 1, style));
  // The second shadow's -1 makes one pixel of room on the left, and the first shadow's offset (2,
  // 1) reaches to x 3 and y 1: 4 x 2.
  ASSERT_EQ(size, (VelaSize{4, 2}));
  Canvas canvas(size.width, size.height);
  const VelaGlyphRect rect = VelaDrawStyledGlyph(Coverage(1, 1, {255}), style, canvas.View());
  EXPECT_EQ(rect, (VelaGlyphRect{1, 0, 1, 1}));
  EXPECT_EQ(canvas.At(3, 1), 0xFEFF0000u);  // (left + 2, top + 1)
  EXPECT_EQ(canvas.At(0, 0), 0xFE00FF00u);  // (left - 1, top)
  EXPECT_EQ(canvas.At(1, 0), 0u);           // no fill group
}

TEST_P(StylePaths, AnEdgeSizeWithoutItsGroupStillWidensTheShadowWithinThePicture) {
  VelaFontStyle style = Style(kStyleShadow | kStyleFill);
  style.edge_size = 3;  // no edge group: no room is made for it
  style.shadow_color = style.shadow_color2 = kRed;
  style.fill_color = style.fill_color2 = kWhite;
  const VelaSize size = VelaStyledSize(VelaStylePadding(2, 2, style));
  ASSERT_EQ(size, (VelaSize{2, 2}));
  Canvas canvas(size.width, size.height);
  // The shadow, widened by 3, would spread past the 2 x 2 picture; only the part inside it is
  // drawn and nothing is written outside.
  VelaDrawStyledGlyph(Filled(2, 2, 255), style, canvas.View());
  for (uint32_t pixel : canvas.pixels) {
    // The red shadow at 254 with the white fill at 254 over it adds up past 255 and is clamped to
    // 255.
    EXPECT_EQ(pixel >> 24, 255u);        // the shadow under it all
    EXPECT_GE(pixel >> 8 & 0xFF, 250u);  // the white fill over it
  }
}

// Both paths run every test, named "Plain" for false and "Vector" for true.
INSTANTIATE_TEST_SUITE_P(PlainAndVector, StylePaths, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Vector" : "Plain"; });

}  // namespace
