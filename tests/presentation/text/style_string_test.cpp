// Style strings: the start-up table's strings, defaults, the gradient bit,
// quoting and escapes, ignored tags, and strings that fail whole.
#include "presentation/text/style_string.h"

#include <gtest/gtest.h>

#include "presentation/fonts/font_support.h"

namespace {

// Black at alpha 0x7F, which the parser gives the edge and the second shadow when their tags carry
// no color attribute.
constexpr VelaColor kHalfBlack{0, 0, 0, 0x7F};

// With only one fill colour, fill_color2 copies it and the flags lack kStyleFillGradient.
TEST(StyleString, ASpeakerRowGivesFillAndEdge) {
  VelaFontStyle style;
  ASSERT_EQ(VelaParseStyleString("<font color=F2F8F9FF><edge size=2 color=1D3663FF>", &style), S_OK);
  EXPECT_EQ(style.flags, kStyleFill | kStyleEdge);
  EXPECT_EQ(style.fill_color, (VelaColor{0xF2, 0xF8, 0xF9, 0xFF}));
  EXPECT_EQ(style.fill_color2, style.fill_color);
  EXPECT_EQ(style.edge_size, 2);
  EXPECT_EQ(style.edge_color, (VelaColor{0x1D, 0x36, 0x63, 0xFF}));
}

// Since color2 differs from color here, the flags gain kStyleFillGradient beside the three tags'
// own bits.
TEST(StyleString, TwoDifferentColoursSetTheGradientBit) {
  VelaFontStyle style;
  ASSERT_EQ(VelaParseStyleString("<font color=FFFFFFFF color2=A5AAC5FF><edge size=1 color=969BB77F>"
                                 "<shadow dx=1 dy=1 color=62769B7F>",
                                 &style),
            S_OK);
  EXPECT_EQ(style.flags, kStyleFill | kStyleFillGradient | kStyleEdge | kStyleShadow);
  EXPECT_EQ(style.fill_color2, (VelaColor{0xA5, 0xAA, 0xC5, 0xFF}));
  EXPECT_EQ(style.shadow_dx, 1);
  EXPECT_EQ(style.shadow_dy, 1);
  EXPECT_EQ(style.shadow_color, (VelaColor{0x62, 0x76, 0x9B, 0x7F}));
}

// Bare tags still set their flag bits: the fill becomes opaque white, unset offsets and the edge
// size become 0, and unset colours become kHalfBlack; a given dx=-2 is kept.
TEST(StyleString, AttributesTakeTheirDefaults) {
  VelaFontStyle style;
  ASSERT_EQ(VelaParseStyleString("<font><shadow2 dx=-2><edge>", &style), S_OK);
  EXPECT_EQ(style.flags, kStyleFill | kStyleShadow2 | kStyleEdge);
  EXPECT_EQ(style.fill_color, (VelaColor{255, 255, 255, 255}));
  EXPECT_EQ(style.shadow2_dx, -2);
  EXPECT_EQ(style.shadow2_dy, 0);
  EXPECT_EQ(style.shadow2_color, kHalfBlack);
  EXPECT_EQ(style.edge_size, 0);
  EXPECT_EQ(style.edge_color, kHalfBlack);
}

TEST(StyleString, ValuesMayBeQuotedOrEscaped) {
  struct Case {
    const char* text;
    int32_t edge;
  };
  // Spaces around "=" keep the value from reaching size, so it stays 0. A backslash makes the next
  // character plain, a word without "=" is skipped, and the quoted value 8" still reads as 8.
  for (const Case& c : {Case{"<edge size=\"3\">", 3}, Case{"<edge size='4' >", 4}, Case{"<edge  size = 5>", 0},
                        Case{"<edge size=\\6>", 6}, Case{"<edge flag size=7>", 7}, Case{"<edge size=\"8\\\"\">", 8}}) {
    VelaFontStyle style;
    ASSERT_EQ(VelaParseStyleString(c.text, &style), S_OK) << c.text;
    EXPECT_EQ(style.edge_size, c.edge) << c.text;
  }
}

TEST(StyleString, OtherTagsAndTextBetweenAreIgnored) {
  VelaFontStyle style;
  // Text outside tags, the capitalised "Font" and the unknown "bold" tag are all skipped; only the
  // last tag sets the fill.
  ASSERT_EQ(VelaParseStyleString("x<Font color=00000000><bold> <font color=112233FF>", &style), S_OK);
  EXPECT_EQ(style.flags, kStyleFill);  // tag names are compared exactly
  EXPECT_EQ(style.fill_color, (VelaColor{0x11, 0x22, 0x33, 0xFF}));
}

TEST(StyleString, AnUnclosedTagOrQuoteFailsTheWholeString) {
  for (const char* text :
       {"<font color=FFFFFFFF", "<font color=\"FFFFFFFF>", "<font><edge size='2>", "<font color=\\"}) {
    VelaFontStyle style;
    // A value the parser never writes, so the next check shows the style is left untouched when a
    // string fails.
    style.edge_size = 99;
    EXPECT_EQ(VelaParseStyleString(text, &style), E_FAIL) << text;
    EXPECT_EQ(style.edge_size, 99) << text;
  }
}

// The font fixture supplies Maker() and SystemFont() for the registration test.
class StyleStringMaker : public font_test::FontFixture {};

TEST_F(StyleStringMaker, RegistersOnlyAStringThatParses) {
  constexpr VelaGUID kSet{"{0F6B0A39-3E0B-4E44-9E4A-6F2C7C1B0101}"};
  ref_ptr<IGFontMaker> maker = Maker();
  ref_ptr<IGFont> font = SystemFont("ＭＳ ゴシック", 10);
  // A failed parse registers nothing, so the set stays unknown to GetFontSet.
  EXPECT_EQ(VelaRegisterStyleString(maker.get(), kSet, font.get(), "<font color=FFFFFFFF"), E_FAIL);
  EXPECT_EQ(maker->GetFontSet(kSet, nullptr, nullptr), E_FAIL);
  ASSERT_EQ(VelaRegisterStyleString(maker.get(), kSet, font.get(), "<edge size=1>"), S_OK);
  VelaFontStyle style;
  // Once the set is registered, GetFontSet accepts nullptr for the second argument and still fills
  // the style.
  ASSERT_EQ(maker->GetFontSet(kSet, nullptr, &style), S_OK);
  EXPECT_EQ(style.flags, kStyleEdge);
}

}  // namespace
