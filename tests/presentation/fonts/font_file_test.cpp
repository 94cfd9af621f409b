// Font files: written and read back raw and coded, and refused when their
// magic, identifier, counts, offsets, sizes or heights are wrong; a font
// loaded from one.
#include "presentation/fonts/font_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "base/byte_order.h"
#include "presentation/fonts/font_support.h"
#include "presentation/fonts/vela_font.h"
#include "storage/mem_stream.h"

namespace {

using font_test::FontFileBytes;
using font_test::LoadedFont;

// The seeded Mersenne Twister gives the same mask for the same seed on every run; each 32-bit draw
// keeps only its low 8 bits through the cast.
VelaGlyphCoverage Noise(int32_t w, int32_t h, uint32_t seed) {
  std::mt19937 random(seed);
  VelaGlyphCoverage coverage{w, h, {}};
  for (int32_t i = 0; i < w * h; ++i) coverage.values.push_back(static_cast<uint8_t>(random()));
  return coverage;
}

// Each glyph is written, parsed back and decoded to its original bytes. The flat mask is stored
// coded and the noise raw. CellHeight 24 and MaxAdvance 12 are the larger values across the two
// glyphs (12 x 24 against 8 x 8).
TEST(FontFile, GlyphsComeBackRawOrCoded) {
  VelaFontFileWriter writer;
  const VelaGlyphCoverage flat = font_test::Filled(12, 24, 0x80), noise = Noise(8, 8, 3);
  ASSERT_TRUE(writer.Add('A', {12, 24, 21, 1, 10}, flat));
  ASSERT_TRUE(writer.Add(0x82A0, {8, 8, 7, 0, 8}, noise));
  const std::vector<uint8_t> bytes = writer.Bytes();
  VelaFontFileData file;
  ASSERT_TRUE(file.Parse(bytes.data(), bytes.size()));
  const VelaFontFileIndex* a = file.Find('A');
  const VelaFontFileIndex* kana = file.Find(0x82A0);
  ASSERT_TRUE(a && kana);
  EXPECT_TRUE(a->flags & kFontFileCompressed);      // a flat mask codes short
  EXPECT_FALSE(kana->flags & kFontFileCompressed);  // noise does not
  EXPECT_EQ(a->metrics, (VelaGlyphMetrics{12, 24, 21, 1, 10}));
  VelaGlyphCoverage read;
  ASSERT_TRUE(file.Decode(*a, &read));
  EXPECT_EQ(read.values, flat.values);
  ASSERT_TRUE(file.Decode(*kana, &read));
  EXPECT_EQ(read.values, noise.values);
  EXPECT_EQ(file.Find('B'), nullptr);
  EXPECT_EQ(file.CellHeight(), 24);
  EXPECT_EQ(file.MaxAdvance(), 12);
}

// A refused Add leaves the writer as it was, so only the one accepted 'A' is counted. 300 x 300
// noise is 90000 bytes, more than a 16-bit length can hold.
TEST(FontFile, TheWriterRefusesWhatItCannotStore) {
  VelaFontFileWriter writer;
  EXPECT_FALSE(writer.Add(0, {1, 1, 1, 0, 1}, font_test::Filled(1, 1, 1)));    // code 0 means absent
  EXPECT_FALSE(writer.Add('A', {2, 1, 1, 0, 1}, font_test::Filled(1, 1, 1)));  // mask and metrics differ
  EXPECT_TRUE(writer.Add('A', {1, 1, 1, 0, 1}, font_test::Filled(1, 1, 1)));
  EXPECT_FALSE(writer.Add('A', {1, 1, 1, 0, 1}, font_test::Filled(1, 1, 1)));  // twice
  EXPECT_FALSE(writer.Add('B', {300, 300, 1, 0, 1}, Noise(300, 300, 1)));      // beyond 16 bits of length
  EXPECT_EQ(writer.Count(), 1u);
}

// Layout of the bytes: header 28, entries of 20 from 28.
constexpr size_t kCountAt = 20, kSizeAt = 24, kEntry = 28;
// The field offsets are counted from the first entry, so each damage case alters only that entry,
// which belongs to 'A'.
constexpr size_t kAdvanceAt = kEntry + 2, kHeightAt = kEntry + 4, kOffsetAt = kEntry + 12, kLengthAt = kEntry + 16,
                 kFlagsAt = kEntry + 18;

// The single file object is reused, and each case damages a copy of the good bytes. Every failed
// Parse must also leave the object empty, even though it earlier held a good file.
TEST(FontFile, DamagedFilesAreRefused) {
  const std::vector<uint8_t> good = FontFileBytes({{'A', 4, 4, 0x40}, {'B', 4, 4, 0x41}});
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  // A count of 0xFFFFFFFF times 20-byte entries overflows 32 bits. pop_back shortens the file by
  // one byte so the declared data size no longer fits.
  const Case cases[] = {
      {"bad magic", [](auto& b) { b[0] = 'X'; }},
      {"another class identifier", [](auto& b) { b[4] ^= 1; }},
      {"shorter than a header", [](auto& b) { b.resize(27); }},
      {"more entries than the file holds", [](auto& b) { vela_bytes::WriteLE32(&b[kCountAt], 1000); }},
      {"a count that overflows 32 bits", [](auto& b) { vela_bytes::WriteLE32(&b[kCountAt], 0xFFFFFFFF); }},
      {"a data block beyond the file", [](auto& b) { vela_bytes::WriteLE32(&b[kSizeAt], 100000); }},
      {"a cut data block", [](auto& b) { b.pop_back(); }},
      {"data beyond the block", [](auto& b) { vela_bytes::WriteLE32(&b[kOffsetAt], 0xFFFFFFF0); }},
      {"an advance of 0", [](auto& b) { vela_bytes::WriteLE16(&b[kAdvanceAt], 0); }},
      {"a negative height", [](auto& b) { vela_bytes::WriteLE16(&b[kHeightAt], 0xFFFF); }},
      {"a height beyond any font", [](auto& b) { vela_bytes::WriteLE16(&b[kHeightAt], 5000); }},
      {"a length of 0", [](auto& b) { vela_bytes::WriteLE16(&b[kLengthAt], 0); }},
      {"raw data shorter than the mask",
       [](auto& b) {
         // With the flags cleared the entry counts as raw, so a length of 3 bytes is short of the
         // 4 x 4 = 16 the mask needs.
         vela_bytes::WriteLE16(&b[kFlagsAt], 0);
         vela_bytes::WriteLE16(&b[kLengthAt], 3);
       }},
  };
  VelaFontFileData file;
  ASSERT_TRUE(file.Parse(good.data(), good.size()));
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    EXPECT_FALSE(file.Parse(bytes.data(), bytes.size())) << c.name;
    EXPECT_TRUE(file.Empty()) << c.name;
    EXPECT_EQ(file.Find('A'), nullptr) << c.name;
  }
}

// A code of 0 at the first entry marks it absent. Its advance of 0, refused elsewhere, is then not
// checked, and only 'B' remains.
TEST(FontFile, AnEntryOfCodeZeroIsSkippedWhateverItHolds) {
  std::vector<uint8_t> bytes = FontFileBytes({{'A', 4, 4, 0x40}, {'B', 4, 4, 0x41}});
  vela_bytes::WriteLE16(&bytes[kEntry], 0);
  vela_bytes::WriteLE16(&bytes[kAdvanceAt], 0);  // nonsense that is never used
  VelaFontFileData file;
  ASSERT_TRUE(file.Parse(bytes.data(), bytes.size()));
  EXPECT_EQ(file.Entries().size(), 1u);
  EXPECT_NE(file.Find('B'), nullptr);
}

// The shortened length still lies inside the data block, so Parse succeeds; the failure shows up
// only when that one glyph is decoded.
TEST(FontFile, CodedDataThatDoesNotDecodeFailsThatGlyphOnly) {
  std::vector<uint8_t> bytes = FontFileBytes({{'A', 16, 16, 0x40}, {'B', 16, 16, 0x41}});
  VelaFontFileData file;
  ASSERT_TRUE(file.Parse(bytes.data(), bytes.size()));
  // The length is read from the parse of the undamaged bytes, and the shortened value is written
  // into the first entry, which is 'A'.
  const uint32_t length = file.Find('A')->length;
  vela_bytes::WriteLE16(&bytes[kLengthAt], static_cast<uint16_t>(length - 1));  // cut: too few bytes to decode
  ASSERT_TRUE(file.Parse(bytes.data(), bytes.size()));
  VelaGlyphCoverage coverage;
  EXPECT_FALSE(file.Decode(*file.Find('A'), &coverage));
  EXPECT_TRUE(file.Decode(*file.Find('B'), &coverage));
}

// A font from a file is not a system font and draws nothing through the system. Its cell of 12 x
// 12 is the widest and tallest across the 6 x 12 and 12 x 12 glyphs. The mask of 0x82A0 is 12 x 12
// = 144 bytes of 0xFF.
TEST(FontFile, AFontLoadsFromAStream) {
  ref_ptr<IGFont> font = LoadedFont(FontFileBytes({{'A', 6, 12, 0x80}, {0x82A0, 12, 12, 0xFF}}));
  EXPECT_FALSE(font->IsSystemFont());
  EXPECT_FALSE(font->CanSystemDraw('A'));
  EXPECT_EQ(font->GetCellSize(), (VelaSize{12, 12}));
  VelaGlyphCoverage coverage;
  VelaGlyphMetrics metrics;
  ASSERT_EQ(font->GetGlyphMask(0x82A0, &coverage, &metrics), S_OK);
  EXPECT_EQ(metrics, (VelaGlyphMetrics{12, 12, 10, 0, 12}));
  EXPECT_EQ(coverage.values, std::vector<uint8_t>(144, 0xFF));
  EXPECT_EQ(font->GetGlyphMask('B', &coverage, &metrics), E_FAIL);  // absent
}

// Flipping a bit of byte 4, the class identifier in the damage table, makes Load fail. The font
// then holds no glyph, so GetGlyphMask fails before any output is needed. Load of a null stream
// fails as well.
TEST(FontFile, AFontRefusesADamagedStreamAndStaysEmpty) {
  std::vector<uint8_t> bytes = FontFileBytes({{'A', 6, 12, 0x80}});
  bytes[4] ^= 1;
  ref_ptr<IGFont> font(new VelaFont());
  ref_ptr<VelaMemStream> stream(new VelaMemStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
  EXPECT_EQ(font->Load(stream.get()), E_FAIL);
  EXPECT_EQ(font->GetGlyphMask('A', nullptr, nullptr), E_FAIL);
  EXPECT_EQ(font->Load(nullptr), E_FAIL);
}

}  // namespace
