// The text sprite in a job tree: the reveal over simulated time, the glyph
// sprites it places and colours, its settings and relayout, text that is
// never a format, and the fatal errors of missing font sets.
#include "presentation/text/text_sprite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "presentation/text/text_sprite_support.h"

namespace {

using text_test::kBodySet;
using text_test::kRubySet;
using text_test::TextSpriteTest;

// -1: hidden, else the alpha it shows with.
std::vector<int> Alphas(const VelaTextSprite& sprite) {
  std::vector<int> alphas;
  for (size_t i = 0; i < sprite.Chars().size(); ++i) {
    const VelaTextSpriteContainer* glyph = sprite.GlyphSprite(i);
    if (glyph) alphas.push_back(const_cast<VelaTextSpriteContainer*>(glyph)->IsVisible() ? glyph->RevealAlpha() : -1);
  }
  return alphas;
}

// ---- reveal ----------------------------------------------------------------------

TEST_F(TextSpriteTest, CharactersFadeInOneAfterAnotherFromAClockStandingAtZero) {
  ref_ptr<VelaTextSprite> sprite = Sprite();
  sprite->SetSpeed(40);  // a 20-pixel character: 40 ms
  sprite->SetFade(100);
  ASSERT_EQ(sprite->SetText("%s", "あいう"), S_OK);
  struct Step {
    uint32_t ms;
    std::vector<int> alphas;
    bool done;
  };
  // Starts at 0, 40 and 80 ms; alpha = (elapsed - start) * 255 / 100.
  const Step steps[] = {
      {0, {0, -1, -1}, false},      {20, {51, -1, -1}, false},     {50, {127, 25, -1}, false},
      {100, {255, 153, 51}, false}, {179, {255, 255, 252}, false}, {180, {255, 255, 255}, true},
  };
  for (const Step& step : steps) {
    FrameAt(step.ms);
    EXPECT_EQ(Alphas(*sprite), step.alphas) << step.ms;
    EXPECT_EQ(sprite->IsRevealDone(), step.done) << step.ms;
  }
}

TEST_F(TextSpriteTest, TextAddedAfterTheRevealStartsAtOnceAndDuringItFollowsOn) {
  ref_ptr<VelaTextSprite> sprite = Sprite();
  sprite->SetSpeed(40);
  sprite->SetText("%s", "あい");
  FrameAt(1000);
  FrameAt(1040);
  EXPECT_TRUE(sprite->IsRevealDone());
  // Everything was shown: "う" does not wait 80 ms for the two before it.
  sprite->SetText("%s", "う");
  EXPECT_FALSE(sprite->IsRevealDone());
  FrameAt(2000);
  EXPECT_EQ(Alphas(*sprite), (std::vector<int>{255, 255, 255}));
  // Text added while the reveal runs continues it: "かき" start 40 and 80 ms
  // after "え" (at 3000), not at once.
  sprite->SetFade(100);
  sprite->SetText("%s", "え");
  FrameAt(3000);
  sprite->SetText("%s", "かき");
  FrameAt(3039);
  EXPECT_EQ(Alphas(*sprite), (std::vector<int>{255, 255, 255, 99, -1, -1}));
  FrameAt(3040);
  EXPECT_EQ(Alphas(*sprite), (std::vector<int>{255, 255, 255, 102, 0, -1}));
  FrameAt(3179);
  EXPECT_FALSE(sprite->IsRevealDone());
  FrameAt(3180);
  EXPECT_TRUE(sprite->IsRevealDone());
}

TEST_F(TextSpriteTest, FinishRevealShowsEverythingRubyIncluded) {
  ref_ptr<VelaTextSprite> sprite = Sprite();
  sprite->SetSpeed(1000);
  sprite->SetText("%s", "あ<漢字=かん>\nい");
  EXPECT_FALSE(sprite->IsRevealDone());  // not even laid out yet
  FrameAt(0);
  EXPECT_EQ(Alphas(*sprite), (std::vector<int>{255, -1, -1, -1, -1, -1}));
  sprite->FinishReveal();
  EXPECT_TRUE(sprite->IsRevealDone());
  FrameAt(10);
  EXPECT_EQ(Alphas(*sprite), (std::vector<int>(6, 255)));
}

// ---- glyph sprites ----------------------------------------------------------------

// Whether the middle of a character's glyph picture has the colour
// 0xAARRGGBB, give or take the rounding of the blend.
bool MiddleIs(VelaTextSpriteContainer* glyph, uint32_t colour) {
  IGBg* picture = glyph->Picture()->GetBg();
  const uint32_t middle = font_test::PixelAt(picture, picture->GetWidth() / 2, picture->GetHeight() / 2);
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(int(middle >> shift & 0xFF) - int(colour >> shift & 0xFF)) > 2) return false;
  return true;
}

TEST_F(TextSpriteTest, GlyphSpritesSitOnTheirCellsInTheirSetsOrOverrideColours) {
  ref_ptr<VelaTextSprite> sprite = Sprite();
  sprite->SetMargins(5, 15, 0, 0);
  sprite->SetText("%s", "あ<漢=かん><#FF000080>い");
  FrameAt(0);
  // あ, 漢, か, ん, い: the ruby's row ends at the line's top.
  const VelaPoint cells[] = {{5, 15}, {25, 15}, {25, 5}, {35, 5}, {45, 15}};
  const VelaSize sizes[] = {{22, 22}, {22, 22}, {10, 10}, {10, 10}, {22, 22}};
  // The set's white, the ruby set's yellow, and the half-transparent red of
  // the colour tag over the body set's black edge.
  const uint32_t colours[] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFF00, 0xFFFFFF00, 0xFF800000};
  for (size_t i = 0; i < 5; ++i) {
    VelaTextSpriteContainer* glyph = sprite->GlyphSprite(i);
    ASSERT_TRUE(glyph && glyph->Picture()) << i;
    EXPECT_EQ(glyph->GetPos()[0], cells[i].x) << i;
    EXPECT_EQ(glyph->GetPos()[1], cells[i].y) << i;
    EXPECT_EQ(glyph->GetSize(), sizes[i]) << i;
    // The edge of the body sets reaches one pixel out of the cell.
    const float offset = sizes[i].width == 22 ? -1.0f : 0.0f;
    EXPECT_EQ(glyph->Picture()->GetPos()[0], offset) << i;
    EXPECT_EQ(glyph->Picture()->GetPos()[1], offset) << i;
    EXPECT_TRUE(MiddleIs(glyph, colours[i])) << i;
  }
}

TEST_F(TextSpriteTest, AFaceOverrideWithASizeDrawsWithThatSystemFont) {
  ref_ptr<VelaTextSprite> sprite = Sprite();
  VelaTextFonts spec;
  spec.body_font_set = kBodySet;
  spec.ruby_font_set = kRubySet;
  spec.body_face = "ＭＳ ゴシック";
  sprite->SetFonts(spec);
  sprite->SetText("%s", "あ");  // a face without a size: the set's own font
  spec.body_size = 16;
  sprite->SetFonts(spec);
  sprite->SetText("%s", "あ");
  FrameAt(0);
  EXPECT_EQ(sprite->GlyphSprite(0)->GetSize(), (VelaSize{22, 22}));
  EXPECT_EQ(sprite->GlyphSprite(1)->GetSize().height, 16 + 2);  // in the set's style, edge 1
}

TEST_F(TextSpriteTest, ACharacterTheFontFileLacksIsDrawnFromASystemFontAndReportedOnce) {
  ref_ptr<VelaTextSprite> sprite = Sprite();
  sprite->SetText("%s", "さあさ");  // さ is not in the test's font file
  FrameAt(0);
  EXPECT_EQ(output_.Count("VelaFontMaker::GetFont フォントにない文字です(82B3)。システムフォントで表示します"), 1)
      << output_.AllTexts();
  for (size_t i : {0, 2}) {
    ASSERT_TRUE(sprite->GlyphSprite(i)->Picture()) << i;
    EXPECT_EQ(sprite->GlyphSprite(i)->GetSize().height, 20 + 2) << i;  // the font file's size, edge 1
  }
}

// ---- settings and layout ------------------------------------------------------------

TEST_F(TextSpriteTest, ANewSizeLaysTheTextOutAgainAndANarrowOneStillEnds) {
  ref_ptr<VelaTextSprite> sprite = Sprite(100, 100);
  sprite->SetText("%s", "あいうえお");
  FrameAt(0);
  EXPECT_EQ(sprite->Chars()[4].line, 0);
  EXPECT_EQ(sprite->GetCursorPos(), (VelaPoint{100, 0}));
  sprite->SetSize(60, 100);
  FrameAt(10);
  EXPECT_EQ(sprite->Chars()[4].line, 1);
  EXPECT_EQ(sprite->GlyphSprite(3)->GetPos()[0], 0.0f);
  EXPECT_EQ(sprite->GlyphSprite(3)->GetPos()[1], 20.0f);
  // Narrower than one character: one character a line, and lines beyond the
  // height are laid out but not counted within it.
  sprite->SetSize(5, 50);
  FrameAt(20);
  EXPECT_EQ(sprite->Chars()[4].line, 4);
  EXPECT_TRUE(sprite->IsOverflow());
  EXPECT_EQ(sprite->GetCharCount(), 5);
  EXPECT_EQ(sprite->GetCharCountWithin(), 2);
}

TEST_F(TextSpriteTest, WithoutAWidthTheTextIsReportedOnceAndStaysHidden) {
  ref_ptr<VelaTextSprite> sprite = Sprite(0, 100);
  sprite->SetText("%s", "あい");
  for (uint32_t ms : {0, 10, 20}) FrameAt(ms);
  EXPECT_EQ(output_.Count("テキストスプライトの幅が設定されていません"), 1);
  EXPECT_EQ(Alphas(*sprite), (std::vector<int>{-1, -1}));
  EXPECT_EQ(sprite->GetCharCount(), 0);
}

TEST_F(TextSpriteTest, AutoSizeFollowsTheTextAndClearReturnsToTheBaseAttribute) {
  ref_ptr<VelaTextSprite> sprite = Sprite(0, 0);
  sprite->SetAutoSize(true, true);
  sprite->SetMargins(1, 2, 3, 4);
  sprite->SetColor({0, 0, 255, 255});
  sprite->SetText("%s", "あい\nう");
  FrameAt(0);
  EXPECT_EQ(sprite->GetSize(), (VelaSize{1 + 40 + 3, 2 + 40 + 4}));
  EXPECT_EQ(sprite->GetAttrib().flags & kAttribBodyColor, kAttribBodyColor);
  sprite->Clear();
  EXPECT_EQ(sprite->GetAttrib().flags & kAttribBodyColor, 0);
  EXPECT_EQ(sprite->Chars().size(), 0u);
  FrameAt(10);
  VelaJobEnum* children = sprite->BeginEnum();
  EXPECT_EQ(sprite->EnumNext(children), nullptr);  // the glyph sprites left the tree
  sprite->EndEnum(children);
}

TEST_F(TextSpriteTest, TextIsNeverAFormatAndMarkupErrorsKeepWhatCameBefore) {
  ref_ptr<VelaTextSprite> sprite = Sprite();
  EXPECT_EQ(sprite->SetText("%s", "100%d%s%n"), S_OK);
  EXPECT_EQ(sprite->Chars().size(), 9u);
  EXPECT_EQ(sprite->Chars()[3].code, '%');
  sprite->Clear();
  EXPECT_EQ(sprite->SetText("%d%%", 5), S_OK);
  EXPECT_EQ(sprite->Chars().size(), 2u);
  sprite->Clear();
  EXPECT_EQ(sprite->SetText("%s", "あい<う"), E_FAIL);
  EXPECT_EQ(output_.Count("タグの閉じ忘れです"), 1);
  EXPECT_EQ(sprite->Chars().size(), 2u);
}

// ---- fatal errors -------------------------------------------------------------------

// Writes a marker to stderr when the fatal box shows the expected text.
void ExpectFatal(const char* expected) {
  platform::SetMessageBoxHook([expected](std::string_view title, std::string_view text, platform::BoxKind) {
    std::fprintf(stderr, "%s\n", title == "致命的エラー" && text == expected ? "fatal-as-expected" : "other");
    return platform::BoxAnswer::kOk;
  });
}

TEST_F(TextSpriteTest, MissingFontSetsAndMakersAreFatal) {
  constexpr VelaGUID kUnknown{"{5B2E8C1D-0A4F-4E7B-9C3D-2F6A1B8E0CFF}"};
  struct Case {
    const char* text;
    const char* message;
    VelaGUID body;
    VelaGUID ruby;
    const char* face;
    int32_t size;
  };
  const Case cases[] = {
      {"あ", "VelaTextSprite::RealizeBg 定義されていないフォントセットです(0)", kUnknown, kRubySet, "", 0},
      {"<#FF0000>あ", "VelaTextSprite::RealizeBg 定義されていないフォントセットです(1)", kUnknown, kRubySet, "", 0},
      {"<#FF0000><あ=い>", "VelaTextSprite::RealizeBg 定義されていないフォントセットです(2)", kBodySet, kUnknown, "",
       0},
      {"あ", "VelaTextSprite::RealizeBg 定義されていないフォントセットです(3)", kBodySet, kRubySet, "ＭＳ ゴシック",
       100000},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          ExpectFatal(c.message);
          ref_ptr<VelaTextSprite> sprite = Sprite();
          VelaTextFonts spec;
          spec.body_font_set = c.body;
          spec.ruby_font_set = c.ruby;
          spec.body_face = c.face;
          spec.body_size = c.size;
          sprite->SetFonts(spec);
          sprite->SetText("%s", c.text);
          FrameAt(0);
        },
        testing::ExitedWithCode(255), "fatal-as-expected")
        << c.message;
  }
  GetInterfaceMng()->SetSingleton(vela_id::kFontMaker1, nullptr);
  EXPECT_EXIT(
      {
        ExpectFatal("IGFontMakerの取得に失敗しました。");
        ref_ptr<VelaTextSprite> sprite(new VelaTextSprite());
      },
      testing::ExitedWithCode(255), "fatal-as-expected");
}

}  // namespace
