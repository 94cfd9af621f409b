// The PGX form: pixels stored or LZSS-coded with the information tree, read
// back exactly; and headers and data that do not hold together refused.
#include "storage/pgx_format.h"

#include <gtest/gtest.h>

#include <random>

#include "base/byte_order.h"
#include "framework/module_api/picture.h"
#include "storage/cdb_node.h"
#include "storage/cdb_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Every pixel is 0x80FFFFFF except every seventh, which is 0xFF000000 | index. The long runs
// compress well, while the indexed pixels catch any misplaced copy.
std::vector<uint32_t> FlatPixels(uint32_t count) {
  std::vector<uint32_t> pixels(count, 0x80FFFFFFu);
  for (uint32_t i = 0; i < count; i += 7) pixels[i] = 0xFF000000u | i;
  return pixels;
}

// ok becomes true only when header, pixels and information have all been read. info stays null
// when the file carries no tree.
struct Decoded {
  bool ok = false;
  VelaPgxHeader header;
  std::vector<uint32_t> pixels;
  ref_ptr<IGCDBNode> info;
};

// Header, pixels and information are read in that order from the same stream, each step starting
// where the last one stopped.
Decoded Read(const Bytes& file) {
  Decoded d;
  VectorStream stream(file);
  if (!VelaPgxReadHeader(stream, &d.header)) return d;
  // The vector holds PixelBytes / 4 four-byte pixels, sized from the header just read.
  d.pixels.resize(d.header.PixelBytes() / 4);
  if (!VelaPgxReadPixels(stream, d.header, reinterpret_cast<uint8_t*>(d.pixels.data()))) return d;
  // ok is set only here, so a failure in either earlier step leaves it false.
  d.info = VelaPgxReadInfo(stream, d.header, &d.ok);
  return d;
}

class PgxFormat : public ::testing::Test {
 protected:
  VelaInterfaceMngScope scope{VelaRegisterStorageClasses};
};

// 40 × 30 pixels with a stride of 160 = 40 × 4 bytes, so rows have no gap. Each coding is tried
// with and without an information tree.
TEST_F(PgxFormat, PicturesComeBackExactlyStoredOrCoded) {
  std::vector<uint32_t> pixels = FlatPixels(40 * 30);
  ref_ptr<IGCDBNode> info(new VelaCDBNode());
  info->GetLong("PgxInfo/num")->Set(4);
  info->GetString("LayerInfo/%text/0/option")->Set("true;false");
  for (VelaPgxCoding coding : {kPgxStored, kPgxLzss}) {
    for (IGCDBNode* tree : {info.get(), static_cast<IGCDBNode*>(nullptr)}) {
      Bytes file;
      ASSERT_TRUE(VelaPgxEncode(pixels.data(), 40, 30, 160, kPixelAlpha, tree, coding, &file));
      Decoded d = Read(file);
      ASSERT_TRUE(d.ok);
      EXPECT_EQ(d.header.coding, static_cast<uint32_t>(coding));
      EXPECT_EQ(d.header.format, uint32_t{kPixelAlpha});
      EXPECT_EQ(d.pixels, pixels);
      // A file written without a tree must read back with no tree at all, not an empty one.
      ASSERT_EQ(d.info != nullptr, tree != nullptr);
      if (tree) {
        EXPECT_EQ(d.info->GetLong("PgxInfo/num")->Get(), 4);
        EXPECT_STREQ(d.info->GetString("LayerInfo/%text/0/option")->Get(), "true;false");
      }
    }
  }
  Bytes stored, coded;
  VelaPgxEncode(pixels.data(), 40, 30, 160, kPixelAlpha, nullptr, kPgxStored, &stored);
  VelaPgxEncode(pixels.data(), 40, 30, 160, kPixelAlpha, nullptr, kPgxLzss, &coded);
  // The coded file must be less than half the size of the stored one.
  EXPECT_LT(coded.size() * 2, stored.size());
}

// Random pixels cannot be shrunk, so asking for kPgxLzss yields a file marked kPgxStored. Rows of
// 17 × 4 = 68 bytes hold 16 used pixels, and the read-back pixels come out packed 16 per row.
TEST_F(PgxFormat, PixelsThatDoNotShrinkAreStoredAndRowsMayHaveGaps) {
  std::mt19937 random(3);
  std::vector<uint32_t> noise(16 * 16 + 16);  // rows of 17 pixels, 16 used
  for (uint32_t& p : noise) p = random();
  Bytes file;
  ASSERT_TRUE(VelaPgxEncode(noise.data(), 16, 16, 17 * 4, kPixelOpaque, nullptr, kPgxLzss, &file));
  Decoded d = Read(file);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.header.coding, uint32_t{kPgxStored});
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 16; ++x) ASSERT_EQ(d.pixels[y * 16 + x], noise[y * 17 + x]);
}

// Each case breaks one thing in an otherwise valid file, and each must make Read fail.
TEST_F(PgxFormat, HeadersAndDataThatDoNotHoldTogetherAreRefused) {
  std::vector<uint32_t> pixels = FlatPixels(8 * 8);
  ref_ptr<IGCDBNode> info(new VelaCDBNode());
  info->GetLong("PgxInfo/num")->Set(1);
  Bytes stored, coded;
  VelaPgxEncode(pixels.data(), 8, 8, 32, kPixelAlpha, info.get(), kPgxStored, &stored);
  VelaPgxEncode(pixels.data(), 8, 8, 32, kPixelAlpha, nullptr, kPgxLzss, &coded);
  // with writes a little-endian 32-bit value at a byte offset into a copy, leaving the original
  // file intact.
  auto with = [](Bytes file, size_t at, uint32_t value) {
    vela_bytes::WriteLE32(&file[at], value);
    return file;
  };
  Bytes short_info(stored.begin(), stored.end() - 1);
  Bytes bad_info = stored;
  // Flips a byte 20 from the end, inside the information that follows the stored pixels.
  bad_info[bad_info.size() - 20] ^= 0xFF;
  // The data size at offset 24 grows by one and one byte is appended, so sizes and file length
  // still agree. The coded pixels then leave a byte over.
  Bytes trailing = with(coded, 24, vela_bytes::ReadLE32(&coded[24]) + 1);
  trailing.push_back(0);
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"another magic", with(stored, 0, 0x31584750u ^ 1)},
      {"another header size", with(stored, 4, 40)},
      {"an unknown pixel format", with(stored, 16, 2)},
      {"an unknown coding", with(stored, 20, 2)},
      {"a side too long", with(stored, 8, 16385)},
      {"more pixels than a picture may have", with(with(stored, 8, 16384), 12, 16384)},
      {"stored pixels of the wrong size", with(stored, 24, 8 * 8 * 4 - 4)},
      {"data beyond the file", with(coded, 24, 100000)},
      {"information cut short", short_info},
      {"information damaged", bad_info},
      {"coded pixels with bytes left over", trailing},
      {"only a header", Bytes(stored.begin(), stored.begin() + 32)},
      {"less than a header", Bytes(stored.begin(), stored.begin() + 20)},
  };
  // The case name is printed with any failure, so a case that is wrongly accepted can be
  // identified.
  for (const Case& c : cases) EXPECT_FALSE(Read(c.file).ok) << c.name;
}

}  // namespace
