// Character metrics from the glyph maker: the font set's glyph, the padding
// of its style, and face overrides, which count only when they name a size.
#include "presentation/text/glyph_measure.h"

#include <gtest/gtest.h>

#include "presentation/fonts/font_support.h"
#include "presentation/text/style_string.h"

namespace {

constexpr VelaGUID kSet{"{0F6B0A39-3E0B-4E44-9E4A-6F2C7C1B0301}"};
constexpr uint16_t kKan = 0x8ABF;  // 漢

class GlyphMeasureTest : public font_test::FontFixture {
 protected:
  void SetUp() override {
    font_test::FontFixture::SetUp();
    maker_ = Maker();
    font_ = SystemFont("ＭＳ ゴシック", 16);
    ASSERT_EQ(VelaRegisterStyleString(maker_.get(), kSet, font_.get(), "<font><edge size=2>"), S_OK);
    attrib_.body_font_set = attrib_.ruby_font_set = kSet;
  }
  ref_ptr<IGFontMaker> maker_;
  ref_ptr<IGFont> font_;
  VelaTextAttrib attrib_;
};

TEST_F(GlyphMeasureTest, TheFontSetsGlyphWithItsPadding) {
  VelaFontMakerMeasure measure(maker_.get());
  VelaCharMetrics m;
  ASSERT_TRUE(measure.Measure(kKan, attrib_, false, &m));
  EXPECT_EQ(m.advance, 16);
  EXPECT_EQ(m.glyph_x, -2);
  EXPECT_EQ(m.glyph_y, -2);
  EXPECT_EQ(m.glyph_width, 20);
  EXPECT_EQ(m.glyph_height, 20);
  EXPECT_EQ(m.ascent + m.descent, 16);
  attrib_.body_font_set = {};
  EXPECT_FALSE(measure.Measure(kKan, attrib_, false, &m));  // not registered
}

TEST_F(GlyphMeasureTest, AFaceOverrideCountsOnlyWithASize) {
  VelaFontMakerMeasure measure(maker_.get());
  attrib_.flags = kAttribBodyFace;
  attrib_.body_face = "ＭＳ Ｐ明朝";
  EXPECT_FALSE(VelaUsesFaceOverride(attrib_, false));
  VelaCharMetrics m;
  ASSERT_TRUE(measure.Measure(kKan, attrib_, false, &m));
  EXPECT_EQ(m.ascent + m.descent, 16);  // the set's own font
  attrib_.body_size = 30;
  EXPECT_TRUE(VelaUsesFaceOverride(attrib_, false));
  EXPECT_FALSE(VelaUsesFaceOverride(attrib_, true));  // the ruby has no override
  ASSERT_TRUE(measure.Measure(kKan, attrib_, false, &m));
  EXPECT_EQ(m.ascent + m.descent, 30);
  EXPECT_EQ(m.glyph_x, -2);                                                             // in the set's style
  EXPECT_EQ(measure.FaceFont("ＭＳ Ｐ明朝", 30), measure.FaceFont("ＭＳ Ｐ明朝", 30));  // made once
}

}  // namespace
