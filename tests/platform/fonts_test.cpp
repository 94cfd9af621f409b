// Installed fonts: the faces the game names and the table that maps them,
// the code page's character codes, and 1-bit glyph rendering.
#include <gtest/gtest.h>

#include <string>

#include "platform/outline_font.h"
#include "platform/profile.h"
#include "platform/system_fonts.h"
#include "platform/text_codec.h"
#include "support/temp_folder.h"

namespace {

// A char8_t literal is reinterpreted as char bytes so it compares with std::string; the UTF-8
// bytes stay as they are.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Each face name, written in full-width letters, must resolve to its family. Only the file name is
// checked within the path, not the folder it sits in.
TEST(SystemFonts, TheGamesFacesAreTheInstalledIpaFonts) {
  const struct {
    const char8_t* face;
    const char* family;
    const char* file;
  } cases[] = {{u8"ＭＳ ゴシック", "IPAGothic", "ipag.ttf"},
               {u8"ＭＳ Ｐゴシック", "IPAPGothic", "ipagp.ttf"},
               {u8"ＭＳ Ｐ明朝", "IPAPMincho", "ipamp.ttf"}};
  for (const auto& c : cases) {
    platform::FontFileRef font;
    ASSERT_TRUE(platform::FindFontForFace(Utf8(c.face), &font)) << c.family;
    EXPECT_EQ(font.family, c.family);
    EXPECT_NE(font.path.find(c.file), std::string::npos) << font.path;
  }
}

// A lookup skips a family that is not installed and takes the next one in the list. Setting an
// empty list brings back the default, whose first family is IPAPMincho.
TEST(SystemFonts, TheTableCanBeChangedAndRestored) {
  const std::string face = Utf8(u8"ＭＳ Ｐ明朝");
  platform::SetFaceFamilies(face, {"No Such Family", "IPAMincho"});
  platform::FontFileRef font;
  ASSERT_TRUE(platform::FindFontForFace(face, &font));
  EXPECT_EQ(font.family, "IPAMincho");
  platform::SetFaceFamilies(face, {});
  EXPECT_EQ(platform::FaceFamilies(face).front(), "IPAPMincho");
}

// The family list of an unknown face is just its own name, which FindFontFamily cannot find;
// FindFontForFace still succeeds with a font that has kanji.
TEST(SystemFonts, AnUnknownFaceFallsBackToAJapaneseFont) {
  EXPECT_EQ(platform::FaceFamilies("Unknown Face"), std::vector<std::string>{"Unknown Face"});
  platform::FontFileRef font;
  EXPECT_FALSE(platform::FindFontFamily("Unknown Face", &font));
  ASSERT_TRUE(platform::FindFontForFace("Unknown Face", &font));
  platform::OutlineFont outline;
  ASSERT_TRUE(outline.Open(font.path, font.index)) << font.path;
  EXPECT_TRUE(outline.HasChar(U'漢'));
}

// A code below 0x100 is one byte, and a double-byte code is the lead byte times 256 plus the trail
// byte; 0xB1 is a half-width katakana. Zero means no character: an unassigned code or a lone lead
// byte.
TEST(TextCodec, CharacterCodesConvertToUnicode) {
  EXPECT_EQ(platform::Cp932CodeToUnicode('A'), U'A');
  EXPECT_EQ(platform::Cp932CodeToUnicode(0xB1), U'ｱ');
  EXPECT_EQ(platform::Cp932CodeToUnicode(0x82A0), U'あ');
  EXPECT_EQ(platform::Cp932CodeToUnicode(0x815C), U'―');
  EXPECT_EQ(platform::Cp932CodeToUnicode(0x8740), U'①');  // a vendor extension of CP932
  EXPECT_EQ(platform::Cp932CodeToUnicode(0x9880), 0u);    // unassigned: the pictograph codes
  EXPECT_EQ(platform::Cp932CodeToUnicode(0x82), 0u);      // a lone lead byte
}

// Every code from 0x8140 to 0xFCFC is tried, so the count proves that the set is exactly the 6879
// JIS X 0208 characters, without CP932's vendor extensions.
TEST(TextCodec, JisX0208HasItsSixThousandEightHundredSeventyNineCharacters) {
  int count = 0;
  for (uint32_t code = 0x8140; code <= 0xFCFC; ++code) count += platform::IsJisX0208Code(static_cast<uint16_t>(code));
  EXPECT_EQ(count, 6879);
  EXPECT_FALSE(platform::IsJisX0208Code(0x8740));  // ① is not in it
  EXPECT_FALSE(platform::IsJisX0208Code('A'));
}

// Counts the set pixels by reading each bit over width × rows.
int SetBits(const platform::MonoGlyph& glyph) {
  int set = 0;
  for (int32_t y = 0; y < glyph.rows; ++y)
    for (int32_t x = 0; x < glyph.width; ++x) set += glyph.Bit(x, y);
  return set;
}

// At a cell height of 64 the ascent lies strictly between 48 and 64. 口 must take a full 64-pixel
// advance, fill more than half the cell each way and leave some pixels clear; a space advances
// half of that and sets none.
TEST(OutlineFont, RendersOneBitGlyphsAtTheCellHeight) {
  platform::FontFileRef font;
  ASSERT_TRUE(platform::FindFontFamily("IPAGothic", &font));
  platform::OutlineFont outline;
  ASSERT_TRUE(outline.Open(font.path, font.index));
  ASSERT_TRUE(outline.SetCellHeight(64));
  EXPECT_GT(outline.Ascent(), 48);
  EXPECT_LT(outline.Ascent(), 64);
  platform::MonoGlyph glyph;
  ASSERT_TRUE(outline.RenderMono(U'口', &glyph));
  EXPECT_EQ(glyph.advance, 64);  // a full-width character of a fixed-pitch face
  EXPECT_GT(glyph.width, 32);
  EXPECT_GT(glyph.rows, 32);
  EXPECT_GT(SetBits(glyph), 0);
  EXPECT_LT(SetBits(glyph), glyph.width * glyph.rows);  // 口 is hollow
  ASSERT_TRUE(outline.RenderMono(U' ', &glyph));
  EXPECT_EQ(glyph.advance, 32);
  EXPECT_EQ(SetBits(glyph), 0);
}

// A failed Open leaves the font closed, and RenderMono then refuses.
TEST(OutlineFont, RefusesWhatIsNotAFont) {
  vela_test::TempFolder folder;
  platform::OutlineFont outline;
  EXPECT_FALSE(outline.Open(folder.File("missing.ttf"), 0));
  EXPECT_FALSE(outline.IsOpen());
  platform::MonoGlyph glyph;
  EXPECT_FALSE(outline.RenderMono(U'A', &glyph));
}

// Section names match without regard to case, so "font" and "FONT" are one section and are read
// back as "Font". Entries come in file order, b then a, with "1,2" kept whole, and a missing file
// gives no entries.
TEST(Profile, ASectionIsReadWholeInFileOrder) {
  vela_test::TempFolder folder;
  const std::string file = folder.File("config.cfg");
  platform::WriteProfileString(file, "font", "b", "2");
  platform::WriteProfileString(file, "other", "x", "9");
  platform::WriteProfileString(file, "FONT", "a", "1,2");
  const auto entries = platform::ReadProfileSection(file, "Font");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], std::make_pair(std::string("b"), std::string("2")));
  EXPECT_EQ(entries[1], std::make_pair(std::string("a"), std::string("1,2")));
  EXPECT_TRUE(platform::ReadProfileSection(folder.File("none.cfg"), "font").empty());
}

}  // namespace
