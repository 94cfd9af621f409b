// Text markup: escapes, colour tags, ruby tags in either width, control
// characters and the two errors.
#include "presentation/text/text_markup.h"

#include <gtest/gtest.h>

#include "framework/component/interface_mng.h"
#include "support/captured_output.h"

namespace {

using Kind = VelaMarkupItem::Kind;

VelaMarkupItem Text(const char* text) { return {Kind::kText, text, "", {}}; }
VelaMarkupItem Ruby(const char* base, const char* ruby) { return {Kind::kRuby, base, ruby, {}}; }
VelaMarkupItem Color(VelaColor color) { return {Kind::kColor, "", "", color}; }

class TextMarkupTest : public testing::Test {
 protected:
  vela_test::CapturedOutput output_;
  VelaInterfaceMngScope manager_;  // for the messages
};

TEST_F(TextMarkupTest, ReadsTextTagsAndEscapes) {
  struct Case {
    const char* markup;
    std::vector<VelaMarkupItem> items;
  };
  const Case cases[] = {
      {"\\<b>", {Text("<b>")}},  // an escaped "<" is text
      {"a\\\\b", {Text("a\\b")}},
      {"<#FF0000>赤", {Color({255, 0, 0, 255}), Text("赤")}},
      {"<#ff000080>", {Color({255, 0, 0, 0x80})}},
      {"＜＃00FF00＞", {Color({0, 255, 0, 255})}},
      {"<#F00>x", {Text("x")}},     // three digits change nothing
      {"<#GG0000>x", {Text("x")}},  // nor do letters that are not digits
      {"前<漢字=かんじ>後", {Text("前"), Ruby("漢字", "かんじ"), Text("後")}},
      {"＜漢字＝かんじ＞", {Ruby("漢字", "かんじ")}},  // the same in full width
      {"<漢字＝かんじ>", {Ruby("漢字", "かんじ")}},
      {"<a=b=c>", {Ruby("a", "b=c")}},  // split at the first
      {"ソ\\表", {Text("ソ表")}},       // a trail byte 0x5C is no escape
      {"a\r\nb\tc\x7F", {Text("a\nbc")}},
  };
  for (const Case& c : cases) {
    const VelaMarkupParse parse = VelaParseMarkup(c.markup);
    EXPECT_EQ(parse.result, S_OK) << c.markup;
    EXPECT_EQ(parse.items, c.items) << c.markup;
  }
  EXPECT_TRUE(output_.texts.empty()) << output_.AllTexts();
}

TEST_F(TextMarkupTest, AnUnclosedTagOrTrailingBackslashKeepsTheTextBefore) {
  for (const char* markup : {"前<漢字=かんじ", "前＜漢字=かんじ>", "前\\"}) {
    output_.Clear();
    const VelaMarkupParse parse = VelaParseMarkup(markup);
    EXPECT_EQ(parse.result, E_FAIL) << markup;
    EXPECT_EQ(parse.items, std::vector<VelaMarkupItem>{Text("前")}) << markup;
    EXPECT_EQ(output_.boxes, std::vector<std::string>{"[SystemError]|タグの閉じ忘れです"}) << markup;
  }
}

TEST_F(TextMarkupTest, ARubyTagWithoutEqualsIsDroppedAndReadingGoesOn) {
  const VelaMarkupParse parse = VelaParseMarkup("前<漢字>後%s");
  EXPECT_EQ(parse.result, S_OK);
  EXPECT_EQ(parse.items, (std::vector<VelaMarkupItem>{Text("前"), Text("後%s")}));
  EXPECT_EQ(output_.Count("ルビ指定が異常です"), 1);
}

}  // namespace
