// Pictures of the graphics module, drawn onto one another: copies, source
// rectangles, opacity, alpha onto opaque and onto alpha pictures, bilinear
// stretching, tiling, clipping at the edges; sizes a picture may have.
#include "modules/graph/picture.h"

#include <gtest/gtest.h>

#include "storage/cdb_node.h"
#include "support/picture_files.h"

namespace {

using vela_test::Pixels;

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Builds a picture of the given format and copies the words in row after row, so p.words must hold
// at least width * height words, and the picture's rows must be packed with no padding (the test
// of sizes checks a pitch of 4 bytes a pixel).
ref_ptr<IGBg> Picture(const Pixels& p, int32_t format) {
  ref_ptr<IGBg> picture(new VelaPicture());
  EXPECT_EQ(picture->Create(p.width, p.height, format), S_OK);
  std::copy(p.words.begin(), p.words.end(), picture->GetPixels());
  return picture;
}

ref_ptr<IGBg> Filled(int32_t width, int32_t height, uint32_t pixel, int32_t format = kPixelOpaque) {
  return Picture(Pixels{width, height, std::vector<uint32_t>(size_t(width) * height, pixel)}, format);
}

// Reads width * height packed words straight from the pixel buffer, top row first; like Picture,
// this relies on rows having no padding.
std::vector<uint32_t> Words(IGBg* picture) {
  return std::vector<uint32_t>(picture->GetPixels(),
                               picture->GetPixels() + size_t(picture->GetWidth()) * picture->GetHeight());
}

std::vector<uint32_t> Row(IGBg* picture, int32_t y) {
  const uint32_t* row = picture->GetPixels() + size_t(y) * picture->GetWidth();
  return std::vector<uint32_t>(row, row + picture->GetWidth());
}

// The same picture object is created again for each case, so a failed Create must leave it usable
// for the next; a width or height of zero is allowed, 16384 is allowed on either side, and 16385
// is not.
TEST(Picture, SizesAPictureMayHave) {
  ref_ptr<IGBg> picture(new VelaPicture());
  struct Case {
    int32_t width, height;
    bool allowed;
  } cases[] = {{0, 0, true},       {1, 16384, true},    {16385, 1, false},
               {4096, 4096, true}, {5000, 5000, false}, {-1, 4, false}};
  for (const Case& c : cases)
    EXPECT_EQ(Succeeded(picture->Create(c.width, c.height, kPixelAlpha)), c.allowed) << c.width << "x" << c.height;
  // Pitch is in bytes: 3 pixels at 4 bytes each gives 12.
  ASSERT_EQ(picture->Create(3, 2, kPixelAlpha), S_OK);
  EXPECT_EQ(picture->GetPitch(), 12);
  EXPECT_EQ(Words(picture.get()), std::vector<uint32_t>(6, 0u));  // transparent black
}

// The information node is compared by pointer, so CopyFrom must hand the copy the same node rather
// than a new one.
TEST(Picture, CopyFromTakesSizeFormatPixelsAndSharesTheInformation) {
  ref_ptr<IGBg> source = Picture(vela_test::Pattern(3, 2, 7), kPixelAlpha);
  ref_ptr<IGCDBNode> info(new VelaCDBNode());
  source->SetInfo(info.get());
  ref_ptr<IGBg> copy(new VelaPicture());
  ASSERT_EQ(copy->CopyFrom(source.get()), S_OK);
  EXPECT_EQ(copy->GetFormat(), kPixelAlpha);
  EXPECT_EQ(Words(copy.get()), Words(source.get()));
  EXPECT_EQ(copy->GetInfo(), info.get());
  EXPECT_EQ(copy->CopyFrom(nullptr), E_FAIL);
}

TEST(PictureBlt, CopiesClipsAtTheEdgesAndTakesASourceRectangle) {
  ref_ptr<IGBg> source = Picture(Pixels{2, 2, {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u}}, kPixelOpaque);
  ref_ptr<IGBg> target = Filled(3, 3, kBlack);
  // Drawn at (2, -1), the source's top row falls above the target and its right column falls past
  // x = 3; only source pixel (0, 1), 0xFF000003, lands, at target (2, 0).
  ASSERT_EQ(target->Blt(source.get(), 2, -1, 255, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(Words(target.get()), (std::vector<uint32_t>{kBlack, kBlack, 0xFF000003u,  //
                                                        kBlack, kBlack, kBlack,       //
                                                        kBlack, kBlack, kBlack}));
  // Columns 1 to 2 and rows 0 to 2 of the source, right and bottom edges excluded: its right
  // column only, 0xFF000002 over 0xFF000004, drawn down column 0 from row 1.
  VelaRect right_column{1, 0, 2, 2};
  target->Blt(source.get(), 0, 1, 255, &right_column, nullptr, nullptr);
  EXPECT_EQ(Row(target.get(), 1)[0], 0xFF000002u);
  EXPECT_EQ(Row(target.get(), 2)[0], 0xFF000004u);
  EXPECT_EQ(target->Blt(nullptr, 0, 0, 255, nullptr, nullptr, nullptr), E_FAIL);
}

TEST(PictureBlt, OpacityAndAlphaOntoAnOpaquePicture) {
  struct Case {
    const char* name;
    uint32_t source;
    int32_t source_format;
    uint32_t target;
    uint8_t opacity;
    uint32_t expected;
  } cases[] = {
      // 200 * 128 / 255 = 100.4, 100 * 128 / 255 = 50.2, 50 * 128 / 255 = 25.1
      {"half opacity over black", 0xFFC86432u, kPixelOpaque, kBlack, 128, 0xFF643219u},
      {"alpha 128 red over white", 0x80FF0000u, kPixelAlpha, kWhite, 255, 0xFFFF7F7Fu},
      {"alpha of an opaque picture is ignored", 0x00FF0000u, kPixelOpaque, kWhite, 255, 0xFFFF0000u},
      {"nothing at opacity 0", 0xFFFF0000u, kPixelOpaque, kWhite, 0, kWhite},
      {"nothing where alpha is 0", 0x00FF0000u, kPixelAlpha, kWhite, 255, kWhite},
  };
  // Each case draws onto a fresh 1 x 1 target, so no case sees another's result.
  for (const Case& c : cases) {
    ref_ptr<IGBg> target = Filled(1, 1, c.target);
    target->Blt(Filled(1, 1, c.source, c.source_format).get(), 0, 0, c.opacity, nullptr, nullptr, nullptr);
    EXPECT_EQ(Words(target.get())[0], c.expected) << c.name;
  }
}

TEST(PictureBlt, StraightAlphaOverOntoAnAlphaPicture) {
  struct Case {
    const char* name;
    uint32_t source, target;
    uint8_t opacity;
    uint32_t expected;
  } cases[] = {
      {"onto transparent: a copy", 0x80FF0000u, 0x00000000u, 255, 0x80FF0000u},
      {"opacity scales the alpha", 0xFFFF0000u, 0x00123456u, 128, 0x80FF0000u},
      // out alpha 128 + 128 * 127 / 255 = 192; red (255 * 128) / 192, blue (255 * 64) / 192
      {"half red over half blue", 0x80FF0000u, 0x800000FFu, 255, 0xC0AA0055u},
      {"opaque covers", 0xFF00FF00u, 0x800000FFu, 255, 0xFF00FF00u},
  };
  // In the second case the target's colour 0x123456 has alpha 0, so it gives nothing and the
  // output takes the source colour with alpha 255 * 128 / 255 = 128.
  for (const Case& c : cases) {
    ref_ptr<IGBg> target = Filled(1, 1, c.target, kPixelAlpha);
    target->Blt(Filled(1, 1, c.source, kPixelAlpha).get(), 0, 0, c.opacity, nullptr, nullptr, nullptr);
    EXPECT_EQ(Words(target.get())[0], c.expected) << c.name;
  }
}

TEST(PictureBlt, StretchingIsBilinearInsideTheSourceRectangle) {
  ref_ptr<IGBg> target = Filled(4, 1, kBlack);
  VelaSize wide{4, 1};
  // Each target pixel x samples source position (x + 0.5) * 2 / 4 - 0.5; at 0.25 white weighs a
  // quarter, 255 / 4 = 63.75, giving 0x40, and at 0.75 it weighs 191.25, giving 0xBF.
  target->Blt(Picture(Pixels{2, 1, {kBlack, kWhite}}, kPixelOpaque).get(), 0, 0, 255, nullptr, &wide, nullptr);
  // Samples at -0.25 (held to the first pixel), 0.25, 0.75 and 1.25 (held to the last).
  EXPECT_EQ(Words(target.get()), (std::vector<uint32_t>{kBlack, 0xFF404040u, 0xFFBFBFBFu, kWhite}));

  // A part never borrows from pixels outside it.
  ref_ptr<IGBg> three = Picture(Pixels{3, 1, {kWhite, 0xFF102030u, kWhite}}, kPixelOpaque);
  VelaRect middle{1, 0, 2, 1};
  VelaSize five{5, 1};
  target = Filled(5, 1, kBlack);
  // With only source column 1 in the rectangle, every sample is clamped to that column, so the
  // white neighbours never blend in and all five pixels come out 0xFF102030.
  target->Blt(three.get(), 0, 0, 255, &middle, &five, nullptr);
  EXPECT_EQ(Words(target.get()), std::vector<uint32_t>(5, 0xFF102030u));
}

TEST(PictureBlt, TransparentPixelsLendNoColourWhenStretched) {
  ref_ptr<IGBg> target = Filled(4, 1, 0x00000000u, kPixelAlpha);
  VelaSize wide{4, 1};
  // Colours are weighted by their alpha while blending, so the green pixel with alpha 0 adds
  // nothing; only the alpha falls, 255, 191, 64, 0.
  target->Blt(Picture(Pixels{2, 1, {0xFFFF0000u, 0x0000FF00u}}, kPixelAlpha).get(), 0, 0, 255, nullptr, &wide, nullptr);
  // Red fading out, never turning green.
  EXPECT_EQ(Words(target.get()), (std::vector<uint32_t>{0xFFFF0000u, 0xBFFF0000u, 0x40FF0000u, 0x00000000u}));
}

TEST(PictureBlt, TilesRepeatFromTheStartPointAndStopAtTheRectangle) {
  const uint32_t a = 0xFF0000AAu, b = 0xFF0000BBu;
  ref_ptr<IGBg> tile = Picture(Pixels{2, 1, {a, b}}, kPixelOpaque);
  ref_ptr<IGBg> target = Filled(6, 3, kBlack);
  VelaRect area{0, 1, 5, 3};
  // Tiles are laid from (1, 1) in both directions, so column 0 takes the b that sits before the
  // first a; the area's right edge at 5 is excluded, leaving column 5 black, and row 0 lies
  // outside it.
  ASSERT_EQ(target->Blt(tile.get(), 1, 1, 255, nullptr, nullptr, &area), S_OK);
  EXPECT_EQ(Row(target.get(), 0), std::vector<uint32_t>(6, kBlack));
  for (int32_t y : {1, 2}) EXPECT_EQ(Row(target.get(), y), (std::vector<uint32_t>{b, a, b, a, b, kBlack}));
  // An empty part tiles nothing (and ends).
  VelaRect nothing{1, 0, 1, 1};
  // A source rectangle of width zero returns S_OK without drawing, so row 1 keeps its b.
  EXPECT_EQ(target->Blt(tile.get(), 0, 0, 255, &nothing, nullptr, &area), S_OK);
  EXPECT_EQ(Row(target.get(), 1)[0], b);
}

TEST(PictureBlt, ATileMayBeStretchedFirst) {
  ref_ptr<IGBg> target = Filled(6, 1, kBlack);
  ref_ptr<IGBg> dot = Filled(1, 1, kWhite);
  VelaSize two{2, 1};
  VelaRect area{0, 0, 6, 1};
  VelaRect none{0, 0, 0, 0};
  // The 1 x 1 dot is first stretched to 2 x 1, and that pair is then tiled over the six pixels.
  target->Blt(dot.get(), 0, 0, 255, nullptr, &two, &area);
  EXPECT_EQ(Words(target.get()), std::vector<uint32_t>(6, kWhite));
  target->Blt(dot.get(), 0, 0, 255, nullptr, nullptr, &none);  // nothing to cover
  EXPECT_EQ(Words(target.get()), std::vector<uint32_t>(6, kWhite));
}

TEST(PictureBlt, APictureDrawnOntoItselfReadsTheOldPixels) {
  ref_ptr<IGBg> picture = Picture(Pixels{3, 1, {1 | kBlack, 2 | kBlack, 3 | kBlack}}, kPixelOpaque);
  // Each source pixel must be read before any write lands on it: copying left to right in place
  // would give 1, 1, 1 instead of 1, 1, 2.
  picture->Blt(picture.get(), 1, 0, 255, nullptr, nullptr, nullptr);
  EXPECT_EQ(Words(picture.get()), (std::vector<uint32_t>{1 | kBlack, 1 | kBlack, 2 | kBlack}));
}

}  // namespace
