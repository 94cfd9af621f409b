// The text layout with a fake glyph maker of fixed metrics: line breaking
// under the kinsoku rules, ruby groups, justification and alignment,
// overflow, the cursor, auto size, fixed pitch and the reveal timing.
#include "presentation/text/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/component/interface_mng.h"
#include "support/captured_output.h"

namespace {

// Full-width characters are 20 pixels wide, half-width ones 10; ruby is 10
// wide and 10 high. Glyph pictures reach one pixel beyond the cell.
class FixedMeasure final : public VelaCharMeasure {
 public:
  bool Measure(uint16_t code, const VelaTextAttrib&, bool ruby, VelaCharMetrics* out) override {
    if (ruby)
      *out = {10, -1, -1, 12, 12, 8, 2};
    else
      *out = {code > 0xFF ? 20 : 10, -1, -1, code > 0xFF ? 22 : 12, 22, 16, 4};
    return true;
  }
};

class TextLayoutTest : public testing::Test {
 protected:
  // Adds marked-up runs: "<base=ruby>" groups, anything else plain text.
  void Add(std::string_view text, const VelaTextAttrib& attrib = {}) {
    while (!text.empty()) {
      size_t open = text.find('<');
      if (open != 0) {
        layout_.AddRun(text.substr(0, open), "", attrib);
        text.remove_prefix(open == std::string_view::npos ? text.size() : open);
        continue;
      }
      size_t equals = text.find('='), close = text.find('>');
      layout_.AddRun(text.substr(1, equals - 1), text.substr(equals + 1, close - equals - 1), attrib);
      text.remove_prefix(close + 1);
    }
  }
  VelaTextLayoutResult Lay(int32_t width, int32_t height = 1000) {
    spec_.width = width;
    spec_.height = height;
    VelaTextLayoutResult result;
    EXPECT_EQ(layout_.Layout(spec_, &result), S_OK);
    return result;
  }
  // The body text of each line, ruby left out.
  std::vector<std::string> LineTexts() {
    std::vector<std::string> lines;
    for (const VelaTextChar& c : layout_.Chars()) {
      if (!c.IsBody() || (c.flags & kCharLineBreak)) continue;
      if (c.line >= static_cast<int32_t>(lines.size())) lines.resize(c.line + 1);
      if (c.code > 0xFF) lines[c.line].push_back(static_cast<char>(c.code >> 8));
      lines[c.line].push_back(static_cast<char>(c.code & 0xFF));
    }
    return lines;
  }
  std::vector<int32_t> Xs() {
    std::vector<int32_t> xs;
    for (const VelaTextChar& c : layout_.Chars())
      if (c.IsBody() && !(c.flags & kCharLineBreak)) xs.push_back(c.cell.x);
    return xs;
  }
  const VelaTextChar& At(size_t i) { return layout_.Chars()[i]; }

  vela_test::CapturedOutput output_;
  VelaInterfaceMngScope manager_;  // for the messages
  FixedMeasure measure_;
  VelaTextLayout layout_{&measure_};
  VelaTextLayoutSpec spec_;
};

using Lines = std::vector<std::string>;

// ---- line breaking ------------------------------------------------------------

TEST_F(TextLayoutTest, KinsokuMovesAnOpeningBracketDownAndAFullStopsPredecessorToo) {
  struct Case {
    const char* text;
    Lines expected;
  };
  const Case cases[] = {
      {"あいうえ「お」", {"あいうえ", "「お」"}},  // 「 would end the line
      {"あいうえお。か", {"あいうえ", "お。か"}},  // 。 would begin it
      {"あいうえおかき", {"あいうえお", "かき"}},
      {"あいうえおっか", {"あいうえ", "おっか"}},  // small kana
  };
  for (const Case& c : cases) {
    layout_.Clear();
    Add(c.text);
    Lay(100);
    EXPECT_EQ(LineTexts(), c.expected) << c.text;
  }
}

TEST_F(TextLayoutTest, ARubyGroupMovesDownWhole) {
  Add("あいうえ<漢字=かんじ>");
  Lay(100);
  EXPECT_EQ(LineTexts(), (Lines{"あいうえ", "漢字"}));
  // The ruby follows its base to the second line, centred over it.
  for (size_t i = 6; i < 9; ++i) EXPECT_EQ(At(i).line, 1) << i;
  EXPECT_EQ(At(6).cell.x, 5);  // the base spans 0..40, the ruby 30 wide
  EXPECT_EQ(At(8).cell.x, 25);
  EXPECT_EQ(At(6).cell.y, 20 - 10);  // its row's bottom is the line's top
}

TEST_F(TextLayoutTest, AGroupWiderThanTheLineStaysWholeAndOverflowsTheWidth) {
  Add("<漢字漢字=かんじかんじ>あ");
  const VelaTextLayoutResult result = Lay(50);
  EXPECT_EQ(LineTexts(), (Lines{"漢字漢字", "あ"}));
  EXPECT_EQ(result.content.width, 80);
  EXPECT_EQ(result.line_count, 2);
}

TEST_F(TextLayoutTest, ACharacterWiderThanTheLineStillTakesALineOfItsOwn) {
  Add("あい「う");
  Lay(15);
  EXPECT_EQ(LineTexts(), (Lines{"あ", "い", "「", "う"}));  // no break opportunity can stop it
}

TEST_F(TextLayoutTest, LineFeedsBreakAndCarriageReturnsAreDropped) {
  Add("あ\r\nい\n\nう");
  const VelaTextLayoutResult result = Lay(100);
  EXPECT_EQ(result.line_count, 4);
  EXPECT_EQ(LineTexts(), (Lines{"あ", "い", "", "う"}));
  EXPECT_EQ(result.count, 3);
  EXPECT_EQ(At(4).cell.y, 40);  // the empty line's break
  EXPECT_EQ(At(5).cell.y, 60);  // an empty line is as high as a full one
}

TEST_F(TextLayoutTest, WithoutAWidthNothingIsPlaced) {
  Add("あい");
  VelaTextLayoutResult result;
  spec_.width = 0;
  EXPECT_EQ(layout_.Layout(spec_, &result), E_FAIL);
  EXPECT_EQ(output_.Count("テキストスプライトの幅が設定されていません"), 1);
  for (const VelaTextChar& c : layout_.Chars()) EXPECT_FALSE(c.laid_out);
  spec_.auto_width = spec_.auto_height = true;
  spec_.margins = {3, 4, 5, 6};
  result = Lay(0, 0);
  EXPECT_EQ(result.line_count, 1);
  EXPECT_EQ(result.size, (VelaSize{3 + 40 + 5, 4 + 20 + 6}));
}

// ---- placement ------------------------------------------------------------------

TEST_F(TextLayoutTest, JustifiedLinesSpreadTheirFreeSpaceOverTheGaps) {
  struct Case {
    int32_t width;
    std::vector<int32_t> xs;
  };
  // Five characters (100 pixels) close the line; "か" goes to the next one,
  // which ends the text and is not spread.
  const Case cases[] = {{105, {0, 21, 42, 63, 84, 0}}, {107, {0, 22, 44, 65, 86, 0}}};
  spec_.justify = true;
  for (const Case& c : cases) {
    layout_.Clear();
    Add("あいうえおか");
    Lay(c.width);
    EXPECT_EQ(Xs(), c.xs) << c.width;
  }
  layout_.Clear();
  Add("あい\nう");  // closed by a line feed: aligned, not spread
  Lay(100);
  EXPECT_EQ(Xs(), (std::vector<int32_t>{0, 20, 0}));
}

TEST_F(TextLayoutTest, LinesAlignByTheirLastCharactersAttribute) {
  for (auto [alignment, x] : {std::pair{kAlignLeft, 7}, std::pair{kAlignCenter, 37}, std::pair{kAlignRight, 67}}) {
    layout_.Clear();
    VelaTextAttrib attrib;
    attrib.alignment = alignment;
    spec_.margins = {7, 0, 0, 0};
    Add("あい", attrib);
    Lay(107);
    EXPECT_EQ(At(0).cell.x, x) << alignment;
  }
}

TEST_F(TextLayoutTest, GlyphsSitOnTheBaselineAndLinesKeepTheirGap) {
  VelaTextAttrib attrib;
  attrib.line_gap = 5;
  spec_.margins = {2, 3, 0, 0};
  Add("あ\nい", attrib);
  Lay(100);
  EXPECT_EQ(At(0).cell, (VelaPoint{2, 3}));
  EXPECT_EQ(At(0).glyph, (VelaRect{1, 2, 23, 24}));
  EXPECT_EQ(At(2).cell, (VelaPoint{2, 3 + 20 + 5}));
}

TEST_F(TextLayoutTest, AFixedPitchCentresTheGlyphUnlessAColourOverridesIt) {
  VelaTextAttrib attrib;
  attrib.pitch = 24;
  Add("あa", attrib);
  Lay(100);
  EXPECT_EQ(At(0).metrics.advance, 24);
  EXPECT_EQ(At(0).metrics.glyph_x, -1 + 2);
  EXPECT_EQ(At(1).metrics.advance, 12);
  EXPECT_EQ(At(1).cell.x, 24);
  attrib.SetColor({255, 0, 0, 255});
  Add("い", attrib);
  EXPECT_EQ(At(2).metrics.advance, 20);
}

TEST_F(TextLayoutTest, RunsWithTheSameAttributeShareIt) {
  VelaTextAttrib attrib;
  Add("あ", attrib);
  Add("い", attrib);
  attrib.speed = 10;
  Add("う", attrib);
  EXPECT_EQ(At(0).attrib.get(), At(1).attrib.get());
  EXPECT_NE(At(1).attrib.get(), At(2).attrib.get());
  EXPECT_EQ(At(2).attrib->speed, 10);
}

// ---- overflow, counts and the cursor ------------------------------------------

TEST_F(TextLayoutTest, LinesBelowTheHeightOverflowButAreStillLaidOut) {
  Add("あ\nい\nう");
  VelaTextLayoutResult result = Lay(100, 45);
  EXPECT_TRUE(result.overflow);
  EXPECT_EQ(result.count, 3);
  EXPECT_EQ(result.count_within, 2);
  EXPECT_TRUE(At(4).laid_out);
  spec_.auto_height = true;
  result = Lay(100, 45);
  EXPECT_FALSE(result.overflow);
  EXPECT_EQ(result.count_within, 3);
  EXPECT_EQ(result.size.height, 60);
}

TEST_F(TextLayoutTest, TheCursorFollowsTheLastCharacter) {
  struct Case {
    const char* text;
    int32_t width;
    VelaPoint cursor;
  };
  const Case cases[] = {
      {"", 100, {4, 6}},
      {"あい", 100, {4 + 40, 6}},
      {"あい\n", 100, {4, 6 + 20}},
      {"あいうえお", 100, {4 + 100, 6}},             // exactly at the right margin
      {"<漢字漢字=かんじかんじ>", 50, {4, 6 + 20}},  // beyond it: the next line
      {"あいうえおか", 100, {4 + 20, 6 + 20}},
  };
  spec_.margins = {4, 6, 0, 0};
  for (const Case& c : cases) {
    layout_.Clear();
    Add(c.text);
    EXPECT_EQ(Lay(c.width + 4).cursor, c.cursor) << c.text;
  }
}

// ---- reveal timing --------------------------------------------------------------

TEST_F(TextLayoutTest, WithoutSpeedOrFadeEverythingShowsAtOnce) {
  Add("あい<漢=かん>");
  Lay(100);
  for (const VelaTextChar& c : layout_.Chars()) {
    EXPECT_TRUE(c.done);
    EXPECT_EQ(VelaTextLayout::Reveal(c, 0).alpha, 255);
  }
}

TEST_F(TextLayoutTest, ACharacterAfterATwentyPixelOneShowsSpeedMillisecondsLater) {
  VelaTextAttrib attrib;
  attrib.speed = 40;
  Add("あいa", attrib);
  Lay(100);
  EXPECT_EQ(At(1).delay, 40);
  EXPECT_EQ(At(2).delay, 80);
  EXPECT_FALSE(VelaTextLayout::Reveal(At(1), 39).visible);
  const VelaRevealState shown = VelaTextLayout::Reveal(At(1), 40);
  EXPECT_TRUE(shown.visible && shown.done);
  EXPECT_EQ(shown.alpha, 255);
}

TEST_F(TextLayoutTest, CharactersFadeInAndRubyStartsMidGroup) {
  VelaTextAttrib attrib;
  attrib.speed = 20;
  attrib.fade = 100;
  Add("あ<漢字=かん>", attrib);
  Lay(100);
  // あ 0, 漢 20, 字 40; the ruby at the middle of its group's delays.
  EXPECT_EQ(At(2).delay, 40);
  EXPECT_EQ(At(3).delay, 30);
  EXPECT_EQ(At(4).delay, 30);
  struct Step {
    int32_t elapsed;
    bool visible;
    int32_t alpha;
    bool done;
  };
  for (const Step& s : {Step{19, false, 0, false}, Step{20, true, 0, false}, Step{70, true, 127, false},
                        Step{119, true, 252, false}, Step{120, true, 255, true}}) {
    const VelaRevealState state = VelaTextLayout::Reveal(At(1), s.elapsed);
    EXPECT_EQ(state.visible, s.visible) << s.elapsed;
    EXPECT_EQ(state.alpha, s.alpha) << s.elapsed;
    EXPECT_EQ(state.done, s.done) << s.elapsed;
  }
}

}  // namespace
