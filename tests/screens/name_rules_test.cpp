/*
 * Table tests of the name rules. VelaCheckName reports one problem per name, the first found in
 * the order half-width, symbol, reserved name. VelaCutName shortens a name to a byte count without
 * splitting a double-byte character. VelaJudgeNames applies both to the family and given names,
 * each against its own list in kReserved. It returns a verdict: whether to accept, the cut or
 * restored names, and the messages to show. VelaNamesComplete tells whether both names are
 * non-empty.
 */
#include "screens/name_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The first list is read as the given names (kReserved.given at the check loop), the second as the
// family names; so "星見" passes VelaCheckName there but is refused as a family name by
// VelaJudgeNames.
const VelaReservedNames kReserved{{"七海", "栞", "ひかり"}, {"星見", "汐崎"}};

struct RuleCase {
  const char* what;
  std::string name;
  VelaNameProblem expected;
};

// The "goes before" rows fix the order of the checks: "a＜" reports half-width rather than the
// symbol, and "七海＠" the symbol rather than the reserved name.
TEST(NameRulesTest, CheckNameTable) {
  const std::vector<RuleCase> cases = {
      {"full-width kanji", "航", VelaNameProblem::kNone},
      {"full-width kana", "わたる", VelaNameProblem::kNone},
      {"full-width letters and digits", "ＡＢ１", VelaNameProblem::kNone},
      {"an ASCII letter", "航a", VelaNameProblem::kHalfWidth},
      {"an ASCII space", "航 ", VelaNameProblem::kHalfWidth},
      {"half-width katakana", "ｱｲ", VelaNameProblem::kHalfWidth},
      {"a lead byte without its trail", std::string("航") + "\x88", VelaNameProblem::kHalfWidth},
      {"half width goes before a symbol", "a＜", VelaNameProblem::kHalfWidth},
      {"＜", "あ＜", VelaNameProblem::kSymbol},
      {"＞", "＞", VelaNameProblem::kSymbol},
      {"＠", "＠あ", VelaNameProblem::kSymbol},
      {"＝", "あ＝い", VelaNameProblem::kSymbol},
      {"≪", "≪", VelaNameProblem::kSymbol},
      {"≫", "あ≫", VelaNameProblem::kSymbol},
      {"a symbol goes before a reserved name", "七海＠", VelaNameProblem::kSymbol},
      {"a reserved name whole", "七海", VelaNameProblem::kReserved},
      {"a reserved name inside", "大七海", VelaNameProblem::kReserved},
      {"a reserved name at the end", "あ栞", VelaNameProblem::kReserved},
      {"part of a reserved name", "七", VelaNameProblem::kNone},
      {"the other list's name", "星見", VelaNameProblem::kNone},
  };
  for (const RuleCase& c : cases) EXPECT_EQ(VelaCheckName(c.name, kReserved.given), c.expected) << c.what;
}

// Each reserved entry here straddles two characters of the name, so a plain byte search would find
// it; the check matches only from character starts.
TEST(NameRulesTest, AReservedNameMatchesOnlyAtCharacterBoundaries) {
  // "ア" is 83 41 and "Ａ" is 82 60; "ヂ" is 83 61. The bytes 60 83 inside
  // "Ａヂ" are no character of the name, nor are 41 82 inside "アＡ".
  const std::vector<std::string> reserved = {"\x60\x83", "\x41\x82"};
  EXPECT_EQ(VelaCheckName("Ａヂ", reserved), VelaNameProblem::kNone);
  EXPECT_EQ(VelaCheckName("アＡ", reserved), VelaNameProblem::kNone);
  // An empty entry would be in every name: it is ignored.
  EXPECT_EQ(VelaCheckName("あ", {""}), VelaNameProblem::kNone);
}

// The message has to list the same six symbols that the table above rejects one by one.
TEST(NameRulesTest, TheSymbolMessageNamesAllSix) {
  const VelaNameMessage message = VelaNameProblemMessage(VelaNameProblem::kSymbol);
  for (const char* symbol : {"＜", "＞", "＠", "＝", "≪", "≫"})
    EXPECT_NE(message.text.find(symbol), std::string::npos) << symbol;
  EXPECT_EQ(message.title, "使用できない記号です");
}

struct CutCase {
  std::string name;
  size_t max;
  std::string expected;
};

// The max is in bytes, not characters: "あ" needs two bytes, so a max of 1 leaves nothing, and 0x88
// with nothing after it counts as a one-byte character.
TEST(NameRulesTest, CutsAtCharacterBoundaries) {
  const std::vector<CutCase> cases = {
      {"あいうえ", 6, "あいう"},  // 8 bytes: three characters stay
      {"あいう", 6, "あいう"},
      {"aあいう", 6, "aあい"},  // 7 bytes: the last character would be split
      {"abcdefg", 6, "abcdef"},
      {"ab", 6, "ab"},
      {"", 6, ""},
      {"あ", 1, ""},
      {std::string("ab\x88"), 6, std::string("ab\x88")},  // a broken lead byte counts alone
  };
  for (const CutCase& c : cases) EXPECT_EQ(VelaCutName(c.name, c.max), c.expected) << c.name;
}

TEST(NameRulesTest, NamesPassingEveryRuleAreAccepted) {
  const VelaNameVerdict verdict = VelaJudgeNames("朝倉", "航", kReserved);
  EXPECT_TRUE(verdict.accepted);
  EXPECT_FALSE(verdict.cut);
  EXPECT_FALSE(verdict.restore);
  EXPECT_TRUE(verdict.messages.empty());
  EXPECT_EQ(verdict.family, "朝倉");
  EXPECT_EQ(verdict.given, "航");
}

// An empty field gives no message either, so the dialog is expected to refuse without telling.
TEST(NameRulesTest, AnEmptyNameIsNeverAcceptedNorTold) {
  for (auto [family, given] : {std::pair{"", "航"}, std::pair{"朝倉", ""}, std::pair{"", ""}}) {
    EXPECT_FALSE(VelaNamesComplete(family, given));
    const VelaNameVerdict verdict = VelaJudgeNames(family, given, kReserved);
    EXPECT_FALSE(verdict.accepted) << family << "/" << given;
    EXPECT_TRUE(verdict.messages.empty());
  }
  EXPECT_TRUE(VelaNamesComplete("朝", "航"));
}

// The family name's limit is six bytes: "あいうえ" is eight, so it is cut to "あいう". The verdict is not
// accepted, so the cut names are shown back rather than stored.
TEST(NameRulesTest, ATooLongNameIsCutAndNothingIsStoredEvenWhenItPassesTheRules) {
  const VelaNameVerdict verdict = VelaJudgeNames("あいうえ", "航", kReserved);
  EXPECT_FALSE(verdict.accepted);
  EXPECT_TRUE(verdict.cut);
  EXPECT_EQ(verdict.family, "あいう");
  EXPECT_EQ(verdict.given, "航");
  ASSERT_EQ(verdict.messages.size(), 1u);
  EXPECT_EQ(verdict.messages[0].text, "姓は3文字以内で入力してください");
  EXPECT_EQ(verdict.messages[0].title, "制限文字数を超えています");
  // Confirmed again as cut, they pass.
  EXPECT_TRUE(VelaJudgeNames(verdict.family, verdict.given, kReserved).accepted);
}

// Both fields are cut and both get their own message, family first.
TEST(NameRulesTest, BothTooLongAreBothTold) {
  const VelaNameVerdict verdict = VelaJudgeNames("あいうえ", "かきくけこ", kReserved);
  EXPECT_FALSE(verdict.accepted);
  ASSERT_EQ(verdict.messages.size(), 2u);
  EXPECT_EQ(verdict.messages[0].text, "姓は3文字以内で入力してください");
  EXPECT_EQ(verdict.messages[1].text, "名は3文字以内で入力してください");
  EXPECT_EQ(verdict.given, "かきく");
}

// On a broken rule only one message is given, and the fields are put back (restore) rather than
// cut. The last case shows the given name is checked before the family name.
TEST(NameRulesTest, ARuleBrokenRestoresTheFieldsAndTellsTheFirstProblem) {
  struct Case {
    const char* family;
    const char* given;
    const char* title;
  };
  const std::vector<Case> cases = {
      {"朝倉", "七海", "使用できない名前です"},  // a reserved given name
      {"星見", "航", "使用できない名前です"},    // a reserved family name
      {"朝倉", "あ≫", "使用できない記号です"},   {"Asa", "航", "半角文字が含まれています"},
      {"星見", "a", "半角文字が含まれています"},  // the given name is checked first
  };
  for (const Case& c : cases) {
    const VelaNameVerdict verdict = VelaJudgeNames(c.family, c.given, kReserved);
    EXPECT_FALSE(verdict.accepted) << c.family << c.given;
    EXPECT_TRUE(verdict.restore);
    ASSERT_EQ(verdict.messages.size(), 1u);
    EXPECT_EQ(verdict.messages[0].title, c.title) << c.family << c.given;
  }
}

}  // namespace
