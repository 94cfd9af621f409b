// The loader module's decoders as the picture manager uses them: each
// format's layouts decode to the right pixels and pixel format, CanLoad
// knows its own files, and cut, damaged or oversized files fail without
// making a picture.
#include <gtest/gtest.h>

#include <cstring>

#include "presentation/bg_info.h"
#include "presentation/bg_mng.h"
#include "storage/cdb_node.h"
#include "storage/mem_stream.h"
#include "storage/pgx_format.h"
#include "support/picture_support.h"

namespace {

using vela_test::EncodeBmp;
using vela_test::EncodeJpeg;
using vela_test::EncodePng;
using vela_test::Pattern;
using vela_test::Pixels;
using vela_test::PixelsOf;
using vela_test::PngKind;
using Bytes = std::vector<uint8_t>;

class LoaderTest : public vela_test::PictureTest {
 protected:
  // The picture the kind's decoder makes of the bytes, or null.
  ref_ptr<IGBg> Decode(int32_t kind, Bytes bytes) {
    // The stream is built from a pointer into held_, which keeps the bytes until the next Decode
    // replaces them.
    held_ = std::move(bytes);
    ref_ptr<IGStream> stream(new VelaMemStream(held_.data(), static_cast<uint32_t>(held_.size())));
    ref_ptr<IGBgLoader> loader = VelaCreateBgLoader(kind);
    EXPECT_TRUE(loader);
    // A non-null marker: Load must itself set the output to null on failure and to a picture on
    // success, which the next check requires.
    IGBg* raw = reinterpret_cast<IGBg*>(1);
    VelaResult result = loader->Load(stream.get(), &raw, 0);
    EXPECT_EQ(Succeeded(result), raw != nullptr);
    // Adopt takes over the reference Load returned; on failure it is given null, so the marker is
    // never adopted.
    return ref_ptr<IGBg>::Adopt(Succeeded(result) ? raw : nullptr);
  }

 private:
  Bytes held_;
};

// Sets alpha to 255 on every word, the pixels a decoder yields for a layout with no alpha.
Pixels Opaque(Pixels p) {
  for (uint32_t& w : p.words) w |= 0xFF000000u;
  return p;
}

// The green channel is taken as the gray value for all three colours; the alpha is kept or set to
// 255.
Pixels GrayOf(const Pixels& p, bool keep_alpha) {
  Pixels g = p;
  for (uint32_t& w : g.words) {
    uint32_t v = (w >> 8) & 0xFF;
    w = (keep_alpha ? w & 0xFF000000u : 0xFF000000u) | v << 16 | v << 8 | v;
  }
  return g;
}

TEST_F(LoaderTest, PngLayoutsDecodeToTheirPixels) {
  Pixels pixels = Pattern(7, 5, 11);
  Pixels few{3, 2, {0xFF112233u, 0x00000000u, 0x80FF0000u, 0xFF112233u, 0x80FF0000u, 0x00000000u}};
  struct Case {
    const char* name;
    PngKind kind;
    const Pixels& source;
    Pixels expected;
    int32_t format;
  } cases[] = {
      {"rgba", PngKind::kRgba, pixels, pixels, kPixelAlpha},
      {"rgb", PngKind::kRgb, pixels, Opaque(pixels), kPixelOpaque},
      {"gray", PngKind::kGray, pixels, GrayOf(pixels, false), kPixelOpaque},
      {"gray and alpha", PngKind::kGrayAlpha, pixels, GrayOf(pixels, true), kPixelAlpha},
      {"palette with transparency", PngKind::kPaletteWithTransparency, few, few, kPixelAlpha},
      {"16 bits", PngKind::kRgba16, pixels, pixels, kPixelAlpha},
      {"interlaced", PngKind::kInterlacedRgba, pixels, pixels, kPixelAlpha},
  };
  for (const Case& c : cases) {
    // Each case's pixels are encoded in the given PNG layout, then decoded and compared word for
    // word with what that layout can hold.
    ref_ptr<IGBg> picture = Decode(kPicturePng, EncodePng(c.source, c.kind));
    ASSERT_TRUE(picture) << c.name;
    EXPECT_EQ(picture->GetFormat(), c.format) << c.name;
    EXPECT_TRUE(PixelsOf(picture.get()) == c.expected) << c.name;
  }
}

TEST_F(LoaderTest, JpegDecodesOpaqueAndCloseToTheOriginal) {
  Pixels smooth{16, 16, {}};
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x)
      smooth.words.push_back(0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8 | 100);
  for (bool gray : {false, true}) {
    ref_ptr<IGBg> picture = Decode(kPictureJpeg, EncodeJpeg(smooth, 95, gray));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetFormat(), kPixelOpaque);
    Pixels out = PixelsOf(picture.get());
    Pixels expected = gray ? GrayOf(smooth, false) : smooth;
    ASSERT_EQ(out.width, 16);
    // JPEG is lossy, so each channel may differ by up to 6; alpha must always be 255.
    for (size_t i = 0; i < out.words.size(); ++i) {
      EXPECT_EQ(out.words[i] >> 24, 0xFFu);
      for (int shift = 0; shift < 24; shift += 8)
        EXPECT_NEAR(int((out.words[i] >> shift) & 0xFF), int((expected.words[i] >> shift) & 0xFF), 6) << i;
    }
  }
}

TEST_F(LoaderTest, BitmapLayoutsDecodeToTheirPixels) {
  Pixels pixels = Pattern(5, 3, 13);  // rows of 5: padding in 24-bit rows
  struct Case {
    const char* name;
    Bytes bytes;
    Pixels expected;
    int32_t format;
  } cases[] = {
      {"24 bits, bottom-up", EncodeBmp(pixels, 24), Opaque(pixels), kPixelOpaque},
      {"24 bits, top-down", EncodeBmp(pixels, 24, true), Opaque(pixels), kPixelOpaque},
      {"32 bits, no alpha mask", EncodeBmp(pixels, 32), Opaque(pixels), kPixelOpaque},
      {"32 bits with alpha", EncodeBmp(pixels, 32, false, true), pixels, kPixelAlpha},
  };
  for (const Case& c : cases) {
    // Both row orders, and 32-bit files with and without alpha, are expected to decode to the same
    // top-first words.
    ref_ptr<IGBg> picture = Decode(kPictureBmp, c.bytes);
    ASSERT_TRUE(picture) << c.name;
    EXPECT_EQ(picture->GetFormat(), c.format) << c.name;
    EXPECT_TRUE(PixelsOf(picture.get()) == c.expected) << c.name;
  }
}

TEST_F(LoaderTest, PalettedBitmaps) {
  // 3 x 2 at 4 bits: rows of 2 bytes padded to 4, bottom-up.
  Bytes bmp{'B', 'M'};
  auto put = [&bmp](uint32_t v, int n) { vela_test::PutLE(&bmp, v, n); };
  // File size 70 is the 14-byte header, the 40-byte information header, two 4-byte palette entries
  // and two 4-byte rows; the pixels start at 62.
  put(14 + 40 + 8 + 8, 4), put(0, 4), put(14 + 40 + 8, 4);
  // Width 3, height 2 (positive, so rows are stored bottom-up), one plane, 4 bits a pixel, no
  // compression, 8 bytes of image.
  put(40, 4), put(3, 4), put(2, 4), put(1, 2), put(4, 2), put(0, 4), put(8, 4);
  for (int i = 0; i < 4; ++i) put(0, 4);
  put(2, 4);  // colours used: 2
  bmp.resize(14 + 40);
  // Written little-endian, 0x00FF0000 reads as blue 0, green 0, red 255, and 0x000000FF as blue
  // 255.
  put(0x00FF0000u, 4), put(0x000000FFu, 4);  // palette: red, blue
  // The bottom row (indexes 1 0 0), then the top row (0 1 1).
  for (uint8_t b : {0x10, 0x00, 0, 0, 0x01, 0x10, 0, 0}) bmp.push_back(b);
  // The high nibble is the left pixel: 0x10, 0x00 give indexes 1, 0, 0 (the last nibble and two
  // bytes are padding), so the top row, stored second, is red, blue, blue.
  ref_ptr<IGBg> picture = Decode(kPictureBmp, bmp);
  ASSERT_TRUE(picture);
  const uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu;
  EXPECT_EQ(PixelsOf(picture.get()).words, (std::vector<uint32_t>{red, blue, blue, blue, red, red}));
}

TEST_F(LoaderTest, PgxKeepsItsPixelsFormatAndInformation) {
  Pixels pixels = Pattern(6, 4, 5);
  ref_ptr<IGCDBNode> info(new VelaCDBNode());
  // Two frames, and a layer rect for "%text" set to 1, 2, 3, 4, which the decoded picture's
  // information must give back.
  info->GetLong("PgxInfo/num")->Set(2);
  for (int i = 0; i < 4; ++i) info->GetLongArray("LayerInfo/%text/0/rect")->SetAt(i + 1, i);
  // The same pixels, format and information must come back from a stored and from an LZSS-coded
  // file.
  for (VelaPgxCoding coding : {kPgxStored, kPgxLzss}) {
    Bytes file;
    ASSERT_TRUE(VelaPgxEncode(pixels.words.data(), 6, 4, 24, kPixelAlpha, info.get(), coding, &file));
    ref_ptr<IGBg> picture = Decode(kPicturePgx, file);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetFormat(), kPixelAlpha);
    EXPECT_TRUE(PixelsOf(picture.get()) == pixels);
    VelaBgInfo read(picture.get());
    EXPECT_EQ(read.GetFrameCount(), 2);
    EXPECT_EQ(read.GetLayerRectOrFrame("%text", 0), (VelaRect{1, 2, 3, 4}));
  }
}

TEST_F(LoaderTest, EachDecoderKnowsItsOwnFilesAndPutsThePositionBack) {
  Pixels pixels = Pattern(4, 4);
  Bytes pgx;
  VelaPgxEncode(pixels.words.data(), 4, 4, 16, kPixelOpaque, nullptr, kPgxStored, &pgx);
  // The files are in the order of the picture kinds, so file index equals the kind that should
  // accept it.
  const Bytes files[kPictureKindCount] = {pgx, EncodeBmp(pixels, 24), EncodeJpeg(pixels), EncodePng(pixels)};
  for (int32_t kind = 0; kind < kPictureKindCount; ++kind) {
    ref_ptr<IGBgLoader> loader = VelaCreateBgLoader(kind);
    for (int32_t file = 0; file < kPictureKindCount; ++file) {
      Bytes bytes = files[file];
      ref_ptr<IGStream> stream(new VelaMemStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
      // Only the matching decoder may accept a file, and every CanLoad must leave the stream at
      // position 0 so the real load starts at the beginning.
      EXPECT_EQ(Succeeded(loader->CanLoad(stream.get())), kind == file) << kind << " on " << file;
      EXPECT_EQ(stream->Tell(), 0u);
    }
  }
}

// ---- damaged files -------------------------------------------------------------------

uint32_t Crc32(const uint8_t* bytes, size_t size) {
  // The CRC-32 that PNG chunks carry, computed bit by bit, so a changed header still passes its
  // checksum.
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void PutBE32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (24 - 8 * i));
}

// A PNG whose header claims another size (with a correct checksum).
Bytes PngClaiming(uint32_t width, uint32_t height) {
  Bytes png = EncodePng(Pattern(4, 4));
  // Past the 8-byte signature, the IHDR chunk's length sits at 8, its type at 12 and its data from
  // 16: width at 16 and height at 20, big-endian, and the CRC over type plus 13 data bytes (17 in
  // all) at 29.
  PutBE32(&png[16], width);
  PutBE32(&png[20], height);
  PutBE32(&png[29], Crc32(&png[12], 17));
  return png;
}

// A JPEG whose frame header claims another size.
Bytes JpegClaiming(uint16_t width, uint16_t height) {
  Bytes jpeg = EncodeJpeg(Pattern(16, 16));
  // i + 9 < size keeps i + 8 in range; after the FF C0 marker come a 2-byte length and a 1-byte
  // precision, then height at i + 5 and width at i + 7, each big-endian.
  for (size_t i = 0; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = uint8_t(height >> 8), jpeg[i + 6] = uint8_t(height);
      jpeg[i + 7] = uint8_t(width >> 8), jpeg[i + 8] = uint8_t(width);
      break;
    }
  }
  return jpeg;
}

Bytes Cut(Bytes bytes, double part) {
  // Keeps the given fraction of the bytes, rounded down: 0.5 of 1001 bytes keeps 500.
  bytes.resize(static_cast<size_t>(bytes.size() * part));
  return bytes;
}

TEST_F(LoaderTest, CutDamagedAndOversizedFilesFail) {
  Pixels pixels = Pattern(32, 32, 7);
  Bytes pgx_lzss, pgx_huge;
  VelaPgxEncode(pixels.words.data(), 32, 32, 128, kPixelAlpha, nullptr, kPgxLzss, &pgx_lzss);
  VelaPgxEncode(pixels.words.data(), 32, 32, 128, kPixelAlpha, nullptr, kPgxStored, &pgx_huge);
  // The second byte of each of the two 4-byte words at 8 and 12 becomes 0x40, the rest 0:
  // little-endian, 0x4000 = 16384 each.
  for (int i = 0; i < 4; ++i) pgx_huge[8 + i] = pgx_huge[12 + i] = uint8_t(i == 1 ? 0x40 : 0);  // 16384 x 16384
  Bytes bmp_huge = EncodeBmp(pixels, 24);
  // The width field at 18 becomes little-endian 0x000FFFFF = 1048575, since the fourth byte is 0
  // for a width of 32.
  bmp_huge[18] = 0xFF, bmp_huge[19] = 0xFF, bmp_huge[20] = 0x0F;  // a width of a million
  Bytes bmp_rle = EncodeBmp(pixels, 24);
  // Offset 30 is the compression field of the information header; 1 marks 8-bit run-length coding,
  // which the decoder is expected to refuse.
  bmp_rle[30] = 1;  // run-length coded
  struct Case {
    const char* name;
    int32_t kind;
    Bytes bytes;
  } cases[] = {
      {"png cut in half", kPicturePng, Cut(EncodePng(pixels), 0.5)},
      {"png without its end", kPicturePng, Cut(EncodePng(pixels), 0.97)},
      {"png wider than any picture", kPicturePng, PngClaiming(20000, 4)},
      {"png larger than its data could be", kPicturePng, PngClaiming(4000, 4000)},
      {"jpeg cut in half", kPictureJpeg, Cut(EncodeJpeg(pixels), 0.5)},
      {"jpeg taller than any picture", kPictureJpeg, JpegClaiming(16, 65000)},
      {"bmp cut short", kPictureBmp, Cut(EncodeBmp(pixels, 24), 0.9)},
      {"bmp wider than any picture", kPictureBmp, bmp_huge},
      {"bmp run-length coded", kPictureBmp, bmp_rle},
      {"pgx cut short", kPicturePgx, Cut(pgx_lzss, 0.8)},
      {"pgx larger than any picture", kPicturePgx, pgx_huge},
      {"empty file", kPicturePng, Bytes{}},
  };
  // Each case must fail and give no picture; Decode also checks that the loader set its output to
  // null.
  for (Case& c : cases) EXPECT_FALSE(Decode(c.kind, c.bytes)) << c.name;
}

}  // namespace
