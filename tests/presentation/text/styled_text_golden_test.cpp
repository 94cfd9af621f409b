// Styled text drawn with the installed IPA fonts, compared with golden
// pictures: gradients, edges, a shadow, ruby, a colour tag, a pictograph and
// line breaking, through the glyph maker, the layout and the text sprite's
// glyphs together.
//
// The pictures depend on the font packages (fonts-ipafont-gothic and
// fonts-ipafont-mincho 00303) and FreeType. After a deliberate change, run
// the test with VELA_UPDATE_GOLDEN=1 to write them anew, and look at them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "presentation/fonts/font_support.h"
#include "presentation/text/glyph_measure.h"
#include "presentation/text/style_string.h"
#include "presentation/text/text_glyph_sprite.h"
#include "presentation/text/text_layout.h"
#include "presentation/text/text_markup.h"
#include "support/png_image.h"

namespace {

using vela_test::RgbaImage;

// The body set is registered again for each case in Draw with that case's font and style; the ruby
// set is registered once in SetUp.
constexpr VelaGUID kBodySet{"{0F6B0A39-3E0B-4E44-9E4A-6F2C7C1B0201}"};
constexpr VelaGUID kRubySet{"{0F6B0A39-3E0B-4E44-9E4A-6F2C7C1B0202}"};
// The top byte is alpha, and 0xFF makes the background opaque, so DrawGlyph can always write alpha
// 0xFF.
constexpr uint32_t kBackground = 0xFF283048;

// name names the golden PNG; face and size pick the system font; style is the body set's style
// string; width and height size both the layout and the picture.
struct GoldenCase {
  const char* name;
  const char* face;
  int32_t size;
  const char* style;
  const char* markup;
  int32_t width;
  int32_t height;
};

class StyledTextGolden : public font_test::FontFixture {
 protected:
  void SetUp() override {
    font_test::FontFixture::SetUp();
    maker_ = Maker();
    // A 10-pixel face for ruby, kept in a member for as long as the fixture lives.
    ruby_font_ = SystemFont("ＭＳ Ｐゴシック", 10);
    ASSERT_EQ(VelaRegisterStyleString(maker_.get(), kRubySet, ruby_font_.get(),
                                      "<font color=FFFFFFFF><edge size=1 color=0000007F>"),
              S_OK);
  }

  // A round pictograph: a disc whose alpha falls off at its rim.
  ref_ptr<IGBg> Disc(int32_t size) {
    ref_ptr<IGBg> disc = Picture(size, size);
    const float r = size / 2.0f;
    for (int32_t y = 0; y < size; ++y)
      for (int32_t x = 0; x < size; ++x) {
        // Distances are taken from pixel centres, hence the 0.5.
        const float dx = x + 0.5f - r, dy = y + 0.5f - r;
        // Alpha is full more than one pixel inside the rim and falls linearly to 0. For size 24, r
        // is 12, and pixel (1,11) lies about 10.51 from the centre, so inside is about 0.49 and
        // alpha is 124 after truncation.
        const float inside = std::clamp(r - 1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
        disc->GetPixels()[y * size + x] = uint32_t(inside * 255) << 24 | 0x00FFFFFF;
      }
    return disc;
  }

  // Lays the markup out and draws its glyphs over the background.
  RgbaImage Draw(const GoldenCase& c) {
    ref_ptr<IGFont> font = SystemFont(c.face, c.size);
    // The disc is made at the case's font size so it replaces that character like a glyph.
    font->SetGaiji(0x81A5, Disc(c.size).get(), nullptr);  // ▼
    EXPECT_EQ(VelaRegisterStyleString(maker_.get(), kBodySet, font.get(), c.style), S_OK);
    VelaFontMakerMeasure measure(maker_.get());
    VelaTextLayout layout(&measure);
    VelaTextAttrib attrib;
    attrib.body_font_set = kBodySet;
    attrib.ruby_font_set = kRubySet;
    // A colour item changes attrib for the runs after it; text and ruby items become runs with the
    // current attrib.
    for (const VelaMarkupItem& item : VelaParseMarkup(c.markup).items) {
      if (item.kind == VelaMarkupItem::Kind::kColor) attrib.SetColor(item.color);
      if (item.kind != VelaMarkupItem::Kind::kColor) layout.AddRun(item.text, item.ruby, attrib);
    }
    VelaTextLayoutSpec spec;
    spec.width = c.width;
    spec.height = c.height;
    // These are the left, top, right and bottom margins. The top margin of 12 leaves room for a
    // ruby row, which sits above its line's top.
    spec.margins = {4, 12, 4, 0};
    // Only the placed characters are needed, so no result is requested.
    EXPECT_EQ(layout.Layout(spec, nullptr), S_OK);
    // The product is taken in size_t to size the pixel vector.
    RgbaImage image{c.width, c.height, std::vector<uint32_t>(static_cast<size_t>(c.width) * c.height, kBackground)};
    for (const VelaTextChar& ch : layout.Chars())
      if (!(ch.flags & kCharLineBreak)) DrawGlyph(measure, ch, &image);
    return image;
  }

  // Straight alpha over an opaque picture.
  void DrawGlyph(VelaFontMakerMeasure& glyphs, const VelaTextChar& c, RgbaImage* image) {
    IGBg* made = nullptr;
    EXPECT_EQ(VelaRealizeTextGlyph(glyphs, c, &made), S_OK);
    // Adopt takes over the reference that the out parameter handed back, so the picture is
    // released. When nothing was made, the glyph is skipped.
    ref_ptr<IGBg> glyph = ref_ptr<IGBg>::Adopt(made);
    if (!glyph) return;
    for (int32_t y = 0; y < glyph->GetHeight(); ++y)
      for (int32_t x = 0; x < glyph->GetWidth(); ++x) {
        const int32_t tx = c.glyph.left + x, ty = c.glyph.top + y;
        // Parts of a glyph past the picture's edges, such as an edge reaching out of the margins,
        // are clipped.
        if (tx < 0 || ty < 0 || tx >= image->width || ty >= image->height) continue;
        const uint32_t src = font_test::PixelAt(glyph.get(), x, y), a = src >> 24;
        uint32_t& dst = image->pixels[static_cast<size_t>(ty) * image->width + tx];
        uint32_t out = 0xFF000000;
        for (int shift = 0; shift < 24; shift += 8)
          out |= (((src >> shift & 0xFF) * a + (dst >> shift & 0xFF) * (255 - a)) / 255) << shift;
        dst = out;
      }
  }

  ref_ptr<IGFontMaker> maker_;
  ref_ptr<IGFont> ruby_font_;
};

// Together the cases cover ruby, a colour tag, a line feed, the pictograph and both gradient
// styles.
const GoldenCase kCases[] = {
    {"mincho_gradient_edge", "ＭＳ Ｐ明朝", 24, "<font color=FDFF32FF color2=FF83B5FF><edge size=2 color=49120BFF>",
     "<漢字=かんじ>の「かな」と▼、\n<#80FF80>色を変えた文字です。", 230, 110},
    {"gothic_gradient_shadow", "ＭＳ Ｐゴシック", 16,
     "<font color=FFFFFFFF color2=A5AAC5FF><edge size=1 color=969BB77F><shadow dx=1 dy=1 color=62769B7F>",
     "影つきのグラデーション文字です。ABC 123", 230, 60},
    {"gothic_default_edge", "ＭＳ ゴシック", 12, "<font color=FFFFFFFF><edge size=1 color=0000007F>",
     "ＭＳ ゴシック 12px: あいう漢字 ABC abc 0123", 280, 34},
};

TEST_F(StyledTextGolden, MatchesThePicturesDrawnWithThePinnedFonts) {
  // Only the variable's presence is checked, whatever its value.
  const bool update = std::getenv("VELA_UPDATE_GOLDEN") != nullptr;
  for (const GoldenCase& c : kCases) {
    const RgbaImage drawn = Draw(c);
    const std::string golden = std::string(VELA_TEST_DATA) + "/fonts/" + c.name + ".png";
    if (update) {
      // The data directory may not exist yet when pictures are first written.
      std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
      ASSERT_TRUE(vela_test::WritePng(golden, drawn)) << golden;
      continue;
    }
    RgbaImage expected;
    ASSERT_TRUE(vela_test::ReadPng(golden, &expected)) << golden;
    // The pictures must match pixel for pixel; there is no tolerance.
    if (drawn == expected) continue;
    const std::string actual = (std::filesystem::temp_directory_path() / (std::string(c.name) + ".png")).string();
    vela_test::WritePng(actual, drawn);
    // The failure does not stop the loop, so every case is still compared and a drawn picture is
    // written for each one that differs.
    ADD_FAILURE() << c.name << " differs from " << golden << "; drawn now: " << actual;
  }
}

}  // namespace
