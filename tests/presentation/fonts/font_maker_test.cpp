// Fonts and the glyph maker with the real graphics module: system glyphs and
// their levels, pictographs, font sets and their indexes, the glyph cache,
// and glyphs a font file lacks.
#include "presentation/fonts/font_maker.h"

#include <gtest/gtest.h>

#include <set>

#include "presentation/fonts/font_support.h"
#include "presentation/fonts/glyph_styler.h"
#include "presentation/fonts/vela_font.h"
#include "storage/classes.h"

namespace {

using font_test::FontFileBytes;
using font_test::LoadedFont;
using font_test::PixelAt;

// The two set identifiers serve only as keys, so all that matters is that they differ.
constexpr VelaGUID kSetA{"{0F6B0A39-3E0B-4E44-9E4A-6F2C7C1B0001}"};
constexpr VelaGUID kSetB{"{0F6B0A39-3E0B-4E44-9E4A-6F2C7C1B0002}"};
constexpr uint16_t kKan = 0x8ABF;  // 漢

// Both fill colours get the same value. An opaque black edge of the given size is added only when
// edge is non-zero; 0 leaves kStyleEdge off.
VelaFontStyle FillStyle(VelaColor color, int32_t edge = 0) {
  VelaFontStyle style;
  style.flags = kStyleFill | (edge ? kStyleEdge : 0);
  style.fill_color = style.fill_color2 = color;
  style.edge_size = edge;
  style.edge_color = style.edge_color2 = {0, 0, 0, 255};
  return style;
}

// The fixture provides the SystemFont, Picture and Maker helpers and the captured output_ used by
// these tests.
class SystemFontTest : public font_test::FontFixture {};

// Every coverage value must be a multiple of 16 or exactly 255, so at most 17 levels. More than 8
// distinct values show that stroke edges keep intermediate levels. The full-width character
// advances the whole 24-pixel cell, and 'A' only half of it.
TEST_F(SystemFontTest, GlyphsAreReducedToSeventeenLevels) {
  ref_ptr<IGFont> font = SystemFont("ＭＳ ゴシック", 24);
  EXPECT_TRUE(font->IsSystemFont());
  EXPECT_STREQ(font->GetFaceName(), "ＭＳ ゴシック");
  EXPECT_TRUE(font->CanSystemDraw(kKan));
  EXPECT_EQ(font->GetCellSize().height, 24);
  VelaGlyphCoverage coverage;
  VelaGlyphMetrics metrics;
  ASSERT_EQ(font->GetGlyphMask(kKan, &coverage, &metrics), S_OK);
  EXPECT_EQ(metrics.advance, 24);
  EXPECT_EQ(metrics.cell_height, 24);
  EXPECT_GT(metrics.ascent, 16);
  EXPECT_LT(metrics.ascent, 24);
  EXPECT_EQ(coverage.width, 24);
  EXPECT_EQ(coverage.height, 24);
  std::set<int> levels(coverage.values.begin(), coverage.values.end());
  for (int level : levels) EXPECT_TRUE(level % 16 == 0 || level == 255) << level;
  EXPECT_GT(levels.size(), 8u);  // edges of strokes fall between the cells
  ASSERT_EQ(font->GetGlyphMask('A', &coverage, &metrics), S_OK);
  EXPECT_EQ(metrics.advance, 12);  // half width
}

// A null face name takes the face that GetFaceName then reports. Each picture pixel is white, with
// alpha equal to the coverage byte at index y * width + x.
TEST_F(SystemFontTest, TheGlyphPictureIsWhiteWithTheCoverageAsAlpha) {
  ref_ptr<IGFont> font = SystemFont(nullptr, 16);
  EXPECT_STREQ(font->GetFaceName(), "ＭＳ ゴシック");
  VelaGlyphCoverage coverage;
  ASSERT_EQ(font->GetGlyphMask(kKan, &coverage, nullptr), S_OK);
  IGBg* picture = nullptr;
  ASSERT_EQ(font->GetGlyphPicture(kKan, &picture, nullptr), S_OK);
  // Adopt takes over the reference GetGlyphPicture returned, so it is released at the end of
  // scope.
  ref_ptr<IGBg> held = ref_ptr<IGBg>::Adopt(picture);
  ASSERT_EQ(picture->GetWidth(), coverage.width);
  for (int32_t y = 0; y < coverage.height; ++y)
    for (int32_t x = 0; x < coverage.width; ++x)
      ASSERT_EQ(PixelAt(picture, x, y), 0x00FFFFFFu | uint32_t{coverage.values[y * coverage.width + x]} << 24);
}

// Code 0x8140 yields a cell-high mask of zeros. Create fails with a quality of 0 or a size of 0,
// and the failed font is left not a system font.
TEST_F(SystemFontTest, ASpaceIsAnEmptyCellAndBadRequestsFail) {
  ref_ptr<IGFont> font = SystemFont("ＭＳ Ｐゴシック", 16);
  VelaGlyphCoverage coverage;
  VelaGlyphMetrics metrics;
  ASSERT_EQ(font->GetGlyphMask(0x8140, &coverage, &metrics), S_OK);  // the full-width space
  EXPECT_EQ(coverage.height, 16);
  EXPECT_EQ(coverage.values, std::vector<uint8_t>(coverage.values.size(), 0));
  ref_ptr<IGFont> other(new VelaFont());
  EXPECT_EQ(other->Create(16, nullptr, 0), E_FAIL);  // no quality
  EXPECT_EQ(other->Create(0, nullptr, 4), E_FAIL);   // no size
  EXPECT_FALSE(other->IsSystemFont());
  VelaFontDesc desc = VelaFont::DefaultDesc();
  desc.char_set = 0;  // not Shift-JIS: only single bytes are drawn
  ASSERT_EQ(other->CreateIndirect(16, &desc, 4), S_OK);
  EXPECT_TRUE(other->CanSystemDraw('A'));
  EXPECT_FALSE(other->CanSystemDraw(kKan));
}

// ---- pictographs ------------------------------------------------------------------

class PictographTest : public font_test::FontFixture {};

// A picture set with SetGaiji replaces the glyph of 0x81A5, and its alpha becomes the coverage.
// GetGlyphPicture hands back that same picture with a reference the test releases. The maker
// styles it like any glyph, and clearing it brings back the font's own glyph.
TEST_F(PictographTest, ItsAlphaIsTheCoverageAndItIsStyledLikeAnyGlyph) {
  ref_ptr<IGFont> font = SystemFont("ＭＳ ゴシック", 16);
  ref_ptr<IGBg> heart = Picture(4, 3);
  // Only the top row of the 4 x 3 picture gets alpha x * 80 (0, 80, 160, 240); the expected
  // coverage shows the other rows at alpha 0.
  for (int32_t x = 0; x < 4; ++x) heart->GetPixels()[x] = uint32_t(x * 80) << 24 | 0x123456;  // top row only
  ASSERT_EQ(font->SetGaiji(0x81A5, heart.get(), nullptr), S_OK);
  VelaGlyphCoverage coverage;
  VelaGlyphMetrics metrics;
  ASSERT_EQ(font->GetGlyphMask(0x81A5, &coverage, &metrics), S_OK);
  EXPECT_EQ(metrics, (VelaGlyphMetrics{4, 3, 1, 1, 2}));
  EXPECT_EQ(coverage.values, (std::vector<uint8_t>{0, 80, 160, 240, 0, 0, 0, 0, 0, 0, 0, 0}));
  IGBg* same = nullptr;
  ASSERT_EQ(font->GetGlyphPicture(0x81A5, &same, nullptr), S_OK);
  EXPECT_EQ(same, heart.get());
  same->Release();

  ref_ptr<IGFontMaker> maker = Maker();
  IGBg* glyph = nullptr;
  VelaGlyphRect rect;
  // An edge of 1 shifts the glyph by one pixel on each side, giving the rectangle {1, 1, 4, 3}.
  ASSERT_EQ(maker->MakeGlyph(0x81A5, font.get(), FillStyle({255, 0, 0, 255}, 1), &glyph, &rect, nullptr), S_OK);
  ref_ptr<IGBg> held = ref_ptr<IGBg>::Adopt(glyph);
  EXPECT_EQ(rect, (VelaGlyphRect{1, 1, 4, 3}));
  // Pixel (4, 1) is the top-right picture pixel shifted by the edge. With alpha 240 the red fill
  // covers the black edge almost fully, so red is at least 230 and green and blue stay 0.
  const uint32_t filled = PixelAt(glyph, 1 + 3, 1);  // red over the black edge, by the alpha 240
  EXPECT_GE(filled >> 16 & 0xFF, 230u);
  EXPECT_EQ(filled & 0xFFFF, 0u);
  EXPECT_EQ(PixelAt(glyph, 1 + 1, 1 + 2), 0u);    // transparent below
  EXPECT_GT(PixelAt(glyph, 1 + 3, 0) >> 24, 0u);  // the edge around it

  // Passing null removes the picture, so the system font's own glyph, 16 pixels high, answers
  // again.
  ASSERT_EQ(font->SetGaiji(0x81A5, nullptr, nullptr), S_OK);
  ASSERT_EQ(font->GetGlyphMask(0x81A5, nullptr, &metrics), S_OK);  // the font's own ▼ again
  EXPECT_EQ(metrics.cell_height, 16);
}

// ---- font sets and the cache ----------------------------------------------------

class FontMakerTest : public font_test::FontFixture {
 protected:
  // The base SetUp runs first, and each test then shares one maker and one 16-pixel system font.
  void SetUp() override {
    font_test::FontFixture::SetUp();
    maker_ = Maker();
    font_ = SystemFont("ＭＳ ゴシック", 16);
  }
  // GetFont returns a referenced picture; adopting it keeps each glyph alive while tests compare
  // picture addresses.
  ref_ptr<IGBg> Glyph(uint16_t code, const VelaGUID& set) {
    IGBg* picture = nullptr;
    EXPECT_EQ(maker_->GetFont(code, set, &picture, nullptr, nullptr), S_OK) << code;
    return ref_ptr<IGBg>::Adopt(picture);
  }
  ref_ptr<IGFontMaker> maker_;
  ref_ptr<IGFont> font_;
};

// Lookups fail before registration. GetFontSet returns the registered font with a reference,
// released here, plus an equal style. After RemoveFontSet both GetFontSet and GetFont fail.
TEST_F(FontMakerTest, FontSetsAreRegisteredFoundAndRemoved) {
  EXPECT_EQ(maker_->GetFontSet(kSetA, nullptr, nullptr), E_FAIL);
  const VelaFontStyle style = FillStyle({1, 2, 3, 255}, 2);
  ASSERT_EQ(maker_->RegisterFontSet(kSetA, font_.get(), style), S_OK);
  IGFont* font = nullptr;
  VelaFontStyle found;
  ASSERT_EQ(maker_->GetFontSet(kSetA, &font, &found), S_OK);
  EXPECT_EQ(font, font_.get());
  font->Release();
  EXPECT_EQ(found, style);
  EXPECT_EQ(maker_->RemoveFontSet(kSetA), S_OK);
  EXPECT_EQ(maker_->GetFontSet(kSetA, nullptr, nullptr), E_FAIL);
  EXPECT_EQ(maker_->GetFont(kKan, kSetA, nullptr, nullptr, nullptr), E_FAIL);
}

// An edge of 2 pads each side, giving a width of 16 + 2 * 2 = 20 and the rectangle {2, 2, 16, 16}.
// A repeated GetFont returns the cached picture. MakeGlyph with the same font and style makes a
// new picture with equal rectangle and metrics.
TEST_F(FontMakerTest, CachedGlyphsAreSharedAndMetricsAloneMatch) {
  maker_->RegisterFontSet(kSetA, font_.get(), FillStyle({255, 255, 255, 255}, 2));
  ref_ptr<IGBg> first = Glyph(kKan, kSetA);
  EXPECT_EQ(first->GetWidth(), 16 + 4);
  EXPECT_EQ(Glyph(kKan, kSetA).get(), first.get());
  VelaGlyphRect rect, made_rect;
  VelaGlyphMetrics metrics, made_metrics;
  ASSERT_EQ(maker_->GetFont(kKan, kSetA, nullptr, &rect, &metrics), S_OK);
  IGBg* made = nullptr;
  ASSERT_EQ(maker_->MakeGlyph(kKan, font_.get(), FillStyle({255, 255, 255, 255}, 2), &made, &made_rect, &made_metrics),
            S_OK);
  ref_ptr<IGBg> held = ref_ptr<IGBg>::Adopt(made);
  EXPECT_NE(made, first.get());  // not cached
  EXPECT_EQ(rect, made_rect);
  EXPECT_EQ(metrics, made_metrics);
  EXPECT_EQ(rect, (VelaGlyphRect{2, 2, 16, 16}));
}

// Registering the set again with blue must yield a different glyph with no red anywhere, so the
// red glyph cached under the earlier registration is not returned.
TEST_F(FontMakerTest, RegisteringAgainGivesANewIndexSoOldGlyphsAreNotReused) {
  maker_->RegisterFontSet(kSetA, font_.get(), FillStyle({255, 0, 0, 255}));
  ref_ptr<IGBg> red = Glyph(kKan, kSetA);
  maker_->RegisterFontSet(kSetA, font_.get(), FillStyle({0, 0, 255, 255}));
  ref_ptr<IGBg> blue = Glyph(kKan, kSetA);
  ASSERT_NE(blue.get(), red.get());
  bool red_seen = false, blue_seen = false;
  for (int32_t y = 0; y < blue->GetHeight(); ++y)
    for (int32_t x = 0; x < blue->GetWidth(); ++x) {
      red_seen |= (PixelAt(red.get(), x, y) & 0x00FF0000) != 0;
      blue_seen |= (PixelAt(blue.get(), x, y) & 0x000000FF) != 0;
      EXPECT_EQ(PixelAt(blue.get(), x, y) & 0x00FF0000, 0u);
    }
  EXPECT_TRUE(red_seen && blue_seen);
}

// With a limit of 2, fetching a again makes b the least recently used, so adding c drops b. Since
// the test holds a and b, a dropped glyph made again is a new picture, never the old address.
// ClearCache drops everything.
TEST_F(FontMakerTest, TheCacheKeepsItsLimitOfGlyphs) {
  EXPECT_EQ(maker_->GetCacheLimit(), VelaFontMaker::kDefaultCacheLimit);
  maker_->RegisterFontSet(kSetA, font_.get(), FillStyle({255, 255, 255, 255}));
  maker_->SetCacheLimit(2);
  // The pictures are held here, so a glyph made again is a new picture.
  ref_ptr<IGBg> a = Glyph(0x82A0, kSetA), b = Glyph(0x82A2, kSetA);
  EXPECT_EQ(Glyph(0x82A0, kSetA).get(), a.get());  // now the most recently used
  ref_ptr<IGBg> c = Glyph(0x82A4, kSetA);          // the least recently used goes
  EXPECT_EQ(Glyph(0x82A0, kSetA).get(), a.get());
  EXPECT_NE(Glyph(0x82A2, kSetA).get(), b.get());
  maker_->ClearCache();
  EXPECT_NE(Glyph(0x82A0, kSetA).get(), a.get());
}

// A 4 x 4 mask with only 3 values is refused, and the output pointer stays null. GetPadding gives
// the same result as VelaStylePadding for the same arguments.
TEST_F(FontMakerTest, ApplyStyleRefusesAMaskThatDoesNotMatchItsSize) {
  VelaGlyphCoverage broken{4, 4, std::vector<uint8_t>(3, 0)};
  IGBg* picture = nullptr;
  EXPECT_EQ(maker_->ApplyStyle(broken, FillStyle({255, 255, 255, 255}), &picture, nullptr), E_FAIL);
  EXPECT_EQ(picture, nullptr);
  VelaFontStyle edge = FillStyle({255, 255, 255, 255}, 2);
  EXPECT_EQ(maker_->GetPadding(10, 20, edge), VelaStylePadding(10, 20, edge));
}

// ---- glyphs a font file lacks -------------------------------------------------

TEST_F(FontMakerTest, AMissingGlyphIsReportedOncePerSetAndDrawnFromTheSystemFont) {
  // The file font holds only 'A', 8 wide and 16 high, and both sets share it.
  ref_ptr<IGFont> file = LoadedFont(FontFileBytes({{'A', 8, 16, 0xFF}}));
  maker_->RegisterFontSet(kSetA, file.get(), FillStyle({255, 255, 255, 255}));
  maker_->RegisterFontSet(kSetB, file.get(), FillStyle({255, 255, 255, 255}));
  VelaGlyphMetrics metrics;
  // The cache is cleared so the missing 'B' is made twice, yet set A reports it once. The fallback
  // glyph comes from a system font of the file's 16-pixel height, with a half-width advance of 8.
  for (int i = 0; i < 2; ++i) {
    maker_->ClearCache();
    IGBg* picture = nullptr;
    ASSERT_EQ(maker_->GetFont('B', kSetA, &picture, nullptr, &metrics), S_OK);
    ref_ptr<IGBg>::Adopt(picture);
  }
  EXPECT_EQ(metrics.cell_height, 16);  // a system font of the file's size
  EXPECT_EQ(metrics.advance, 8);
  // The message names the missing code in four hex digits: 'B' is 0x0042.
  const std::string message = "VelaFontMaker::GetFont フォントにない文字です(0042)。システムフォントで表示します";
  EXPECT_EQ(output_.Count(message), 1) << output_.AllTexts();
  // The same missing 'B' through set B logs a second message, so the once-only report is kept per
  // set.
  ASSERT_EQ(maker_->GetFont('B', kSetB, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(output_.Count(message), 2);
  // 'A' exists in the file, so its own metrics are used, with an ascent of 14.
  ASSERT_EQ(maker_->GetFont('A', kSetB, nullptr, nullptr, &metrics), S_OK);  // the file's own
  EXPECT_EQ(metrics.ascent, 14);
  // MakeGlyph takes no set, accepts null outputs and reports the missing 'C' (0x0043) only once
  // over two calls.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(maker_->MakeGlyph('C', file.get(), {}, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(output_.Count("VelaFontMaker::MakeGlyph フォントにない文字です(0043)。システムフォントで表示します"), 1);
}

// A font whose file never loaded has no size: its glyphs still come from a
// system font (of the default size), never from one of size 0.
TEST_F(FontMakerTest, AFontFileThatNeverLoadedDrawsWithTheDefaultSize) {
  // The font is created by class identifier and its file fails to load, so it has no size; the
  // fallback glyph uses kFallbackSize for its cell height.
  ref_ptr<IGFont> empty = VelaCreate<IGFont>(vela_id::kFontClass);
  ASSERT_TRUE(Failed(empty->LoadFile("no such file.ft")));
  maker_->RegisterFontSet(kSetA, empty.get(), FillStyle({255, 255, 255, 255}));
  VelaGlyphMetrics metrics;
  ASSERT_EQ(maker_->GetFont(0x82A0, kSetA, nullptr, nullptr, &metrics), S_OK);  // あ
  EXPECT_EQ(metrics.cell_height, VelaFontMaker::kFallbackSize);
}

// With only the graphics module loaded, the maker's constructor logs its cache-building failure
// once. GetFont still makes a 12-pixel full-width glyph with no edge, so its width is 12.
TEST(FontMakerWithoutCache, SaysSoAndStillMakesGlyphs) {
  vela_test::CapturedOutput output;
  VelaInterfaceMngScope manager;  // no storage classes: no interface caches
  ASSERT_EQ(GetInterfaceMng()->LoadModule(VELA_MODULE_DIR "/graph_sse.so"), S_OK);
  ref_ptr<IGFontMaker> maker(new VelaFontMaker());
  EXPECT_EQ(output.Count("VelaFontMaker::VelaFontMaker　インターフェイスキャッシュの構築失敗"), 1);
  ref_ptr<IGFont> font(new VelaFont());
  ASSERT_EQ(font->Create(12, nullptr, 4), S_OK);
  maker->RegisterFontSet(kSetA, font.get(), FillStyle({255, 255, 255, 255}));
  IGBg* picture = nullptr;
  ASSERT_EQ(maker->GetFont(kKan, kSetA, &picture, nullptr, nullptr), S_OK);
  ref_ptr<IGBg> held = ref_ptr<IGBg>::Adopt(picture);
  EXPECT_EQ(picture->GetWidth(), 12);
}

}  // namespace
