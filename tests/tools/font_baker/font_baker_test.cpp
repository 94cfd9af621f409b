// The font baker (vela-font-baker) run as a game author runs it: a font file
// baked from an installed font holds the same glyphs the game draws from that
// font; listing; the character sets; wrong command lines and damaged files.
#include "tools/font_baker/font_baker.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/system_fonts.h"
#include "presentation/fonts/font_file.h"
#include "presentation/fonts/system_glyphs.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

#ifdef VELA_FONT_BAKER

namespace {

vela_test::CommandRun RunBaker(const std::string& arguments) {
  return vela_test::RunProgram(VELA_FONT_BAKER, arguments);
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every test needs the IPAGothic family installed, and SetUp fails the test when it is not found.
// font_ supplies the font's path and face index.
class FontBakerTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(platform::FindFontFamily("IPAGothic", &font_)); }
  // Wraps the path in single quotes for the shell command line.
  std::string Quote(const std::string& path) { return "'" + path + "'"; }
  platform::FontFileRef font_;
  vela_test::TempFolder folder_;
};

// The text file adds six distinct characters (the CRLF is not counted) to the 95 of ascii, giving
// 101 glyphs. For each checked code, the baked metrics and coverage must equal what the game's own
// renderer produces from the same font at the same size, 18.
TEST_F(FontBakerTest, BakedGlyphsAreThoseTheGameDrawsFromTheSameFont) {
  const std::string text = folder_.File("lines.txt"), baked = folder_.File("text.ft");
  std::ofstream(text, std::ios::binary) << "漢字かな\r\nカナ";
  vela_test::CommandRun run =
      RunBaker("bake --size 18 --chars ascii --text " + Quote(text) + " " + Quote(font_.path) + " " + Quote(baked));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("101 glyphs written"), std::string::npos) << run.output;  // 95 + 6

  std::vector<uint8_t> bytes = FileBytes(baked);
  VelaFontFileData file;
  ASSERT_TRUE(file.Parse(bytes.data(), bytes.size()));
  EXPECT_EQ(file.Entries().size(), 101u);
  VelaSystemGlyphs system;
  // Opened at size 18, the same size the bake used, so the two glyph sets can be compared value
  // for value.
  ASSERT_TRUE(system.OpenFile(font_.path, font_.index, 18, 4));
  for (uint16_t code : {uint16_t{'A'}, uint16_t{' '}, uint16_t{0x8ABF}, uint16_t{0x834A}}) {
    const VelaFontFileIndex* entry = file.Find(code);
    ASSERT_NE(entry, nullptr) << code;
    VelaGlyphCoverage from_file, drawn;
    VelaGlyphMetrics metrics;
    ASSERT_TRUE(file.Decode(*entry, &from_file));
    ASSERT_TRUE(system.Render(code, &drawn, &metrics));
    EXPECT_EQ(entry->metrics, metrics) << code;
    EXPECT_EQ(from_file.values, drawn.values) << code;
  }
}

// The listing reports the glyph count and a cell height equal to the --size given, then one line
// per glyph with its four-digit hex code and the character.
TEST_F(FontBakerTest, ListsEveryGlyph) {
  const std::string baked = folder_.File("ascii.ft");
  ASSERT_EQ(RunBaker("bake --size 12 --chars ascii " + Quote(font_.path) + " " + Quote(baked)).status, 0);
  vela_test::CommandRun run = RunBaker("list " + Quote(baked));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("95 glyphs, cell height 12"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("0041  A"), std::string::npos) << run.output;
}

// Sets accumulate into one std::set: ascii gives 95, kana adds 63 more, and jis0208 adds 6879 not
// already present. An unknown set name returns false.
TEST(FontBakerSets, NamedSetsHoldTheirCharacters) {
  std::set<uint16_t> codes;
  ASSERT_TRUE(AddCharacterSet("ascii", &codes));
  EXPECT_EQ(codes.size(), 95u);
  ASSERT_TRUE(AddCharacterSet("kana", &codes));
  EXPECT_EQ(codes.size(), 95u + 63u);
  ASSERT_TRUE(AddCharacterSet("jis0208", &codes));
  EXPECT_EQ(codes.size(), 95u + 63u + 6879u);
  EXPECT_FALSE(AddCharacterSet("latin1", &codes));
  std::set<uint16_t> text;
  // Tab and 0x7F are left out, the repeated 'a' is kept once, and the kana is stored as its
  // two-byte code 0x82A0.
  AddTextCharacters("a\tあa\x7F", &text);
  EXPECT_EQ(text, (std::set<uint16_t>{'a', 0x82A0}));
}

// Command-line mistakes exit 2, missing or damaged files exit 1, and --help exits 0. The damaged
// file begins with "GFNT" but has nothing valid after it.
TEST_F(FontBakerTest, WrongCommandLinesAndDamagedFilesAreRefused) {
  const std::string baked = folder_.File("bad.ft");
  std::ofstream(baked, std::ios::binary) << "GFNT and then nothing that fits";
  struct Case {
    std::string arguments;
    int status;
  };
  const Case cases[] = {
      {"", 2},
      {"shrink x", 2},
      {"bake " + Quote(font_.path) + " out.ft", 2},  // no size
      {"bake --size 12 --chars greek " + Quote(font_.path) + " out.ft", 2},
      {"bake --size 12 --quality 0 " + Quote(font_.path) + " out.ft", 2},
      {"bake --size 12 " + Quote(folder_.File("missing.ttf")) + " " + Quote(folder_.File("o.ft")), 1},
      {"list " + Quote(baked), 1},
      {"list " + Quote(folder_.File("missing.ft")), 1},
      {"--help", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(RunBaker(c.arguments).status, c.status) << c.arguments;
  // The help text must open its usage with the bake command.
  EXPECT_NE(RunBaker("--help").output.find("usage: vela-font-baker bake"), std::string::npos);
}

}  // namespace

#endif
