// The Shift-JIS scanner: characters of one and two bytes, literals matched
// whole characters at a time, reading up to a literal, blanks and integers.
#include "base/text_scanner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextScanner, StepsOverOneAndTwoByteCharacters) {
  VelaTextScanner scan("aあ\\");
  EXPECT_EQ(scan.Code(), 'a');
  scan.Advance();
  EXPECT_EQ(scan.Code(), 0x82A0);  // あ
  EXPECT_EQ(scan.Char(), "あ");
  scan.Advance();
  EXPECT_EQ(scan.Code(), '\\');
  scan.Advance();
  EXPECT_TRUE(scan.AtEnd());
  EXPECT_EQ(scan.Code(), 0);
  scan.Advance();  // never past the end
  EXPECT_EQ(scan.Position(), scan.Text().size());
}

TEST(TextScanner, ALeadByteAtTheEndIsOneCharacter) {
  const std::string text = "a\x82";
  VelaTextScanner scan(text);
  scan.Advance();
  EXPECT_EQ(scan.CharLength(), 1u);
  EXPECT_EQ(scan.Code(), 0x82);
}

TEST(TextScanner, MatchTakesWholeCharactersOnly) {
  // "ソ" is 0x83 0x5C: its trail byte is a backslash, which must not match.
  VelaTextScanner scan("ソ\\X");
  EXPECT_FALSE(scan.Match("\\"));
  scan.Advance();
  EXPECT_TRUE(scan.Match("\\"));
  EXPECT_FALSE(scan.Match("x"));
  EXPECT_TRUE(scan.Match("x", true));  // single-byte letters without case
  EXPECT_TRUE(scan.AtEnd());
}

TEST(TextScanner, CaseIsIgnoredForSingleBytesOnly) {
  VelaTextScanner scan("ＡB");
  EXPECT_FALSE(scan.Match("ａb", true));  // a two-byte letter keeps its case
  EXPECT_TRUE(scan.Match("Ａb", true));
}

TEST(TextScanner, ReadUntilStopsInFrontOfTheLiteralOrRestores) {
  VelaTextScanner scan("ソ>abc>rest");
  std::string out = "x";
  EXPECT_TRUE(scan.ReadUntil(">", &out));
  EXPECT_EQ(out, "xソ");
  EXPECT_TRUE(scan.Match(">"));
  out.clear();
  EXPECT_FALSE(scan.ReadUntil("＞", &out));
  EXPECT_EQ(out, "");
  EXPECT_EQ(scan.Rest(), "abc>rest");
  // A literal that only appears across a character boundary is not found.
  VelaTextScanner straddle("ソA");  // 0x83 0x5C 0x41
  EXPECT_FALSE(straddle.ReadUntil("\\A", &out));
}

TEST(TextScanner, BlanksIncludeLineEndsUnlessSingleLine) {
  VelaTextScanner multi(" \t\r\nx");
  multi.SkipBlanks();
  EXPECT_EQ(multi.Peek(), 'x');
  VelaTextScanner single(" \t\r\nx", VelaTextScanner::Storage::kBorrow, VelaTextScanner::Lines::kSingle);
  single.SkipBlanks();
  EXPECT_EQ(single.Peek(), '\r');
}

TEST(TextScanner, ReadsSignedIntegers) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
    const char* rest;
  };
  const Case cases[] = {
      {"42x", true, 42, "x"},
      {"+7", true, 7, ""},
      {"-12,", true, -12, ","},
      {"-", false, 0, "-"},
      {"+x", false, 0, "+x"},
      {"x1", false, 0, "x1"},
      {"99999999999", true, INT32_MAX, ""},
      {"-99999999999", true, INT32_MIN, ""},
  };
  for (const Case& c : cases) {
    VelaTextScanner scan(c.text);
    int32_t value = 0;
    EXPECT_EQ(scan.ReadInt(&value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(scan.Rest(), c.rest) << c.text;
  }
}

TEST(TextScanner, ACopyOutlivesTheCallersText) {
  auto text = std::make_unique<std::string>("かな");
  VelaTextScanner scan(*text, VelaTextScanner::Storage::kCopy);
  text.reset();
  EXPECT_EQ(scan.Code(), 0x82A9);  // か
}

}  // namespace
