// The reduction used for thumbnails and the 8-bit maps used as fade rules.
#include <gtest/gtest.h>

#include "presentation/alpha_map.h"
#include "presentation/bg_mng.h"
#include "presentation/reduce.h"
#include "storage/stream_mng.h"
#include "support/picture_support.h"
#include "support/temp_folder.h"

namespace {

using vela_test::MakePicture;
using vela_test::Pixels;
using vela_test::PixelsOf;

// A grey pixel: the same value in red, green and blue, with the given alpha.
uint32_t Gray(uint32_t v, uint32_t a = 255) { return a << 24 | v << 16 | v << 8 | v; }

class ReduceTest : public vela_test::PictureTest {};

TEST_F(ReduceTest, EachPixelAveragesItsBox) {
  // 4 x 2 to 2 x 1: boxes of 2 x 2.
  Pixels source{4, 2, {Gray(0), Gray(10), Gray(100), Gray(200), Gray(20), Gray(30), Gray(0), Gray(1)}};
  // The boxes hold (0 + 10 + 20 + 30) / 4 = 15 and (100 + 200 + 0 + 1) / 4 = 75.25, which comes
  // out as 75.
  ref_ptr<IGBg> small = VelaReduceBg(MakePicture(source, kPixelOpaque).get(), 2, 1);
  ASSERT_TRUE(small);
  EXPECT_EQ(PixelsOf(small.get()).words, (std::vector<uint32_t>{Gray(15), Gray(75)}));
  EXPECT_EQ(small->GetFormat(), kPixelOpaque);
}

TEST_F(ReduceTest, AlphaIsAveragedOnlyForAlphaPictures) {
  Pixels source{2, 1, {Gray(0, 0), Gray(100, 200)}};
  ref_ptr<IGBg> alpha = VelaReduceBg(MakePicture(source, kPixelAlpha).get(), 1, 1);
  ref_ptr<IGBg> opaque = VelaReduceBg(MakePicture(source, kPixelOpaque).get(), 1, 1);
  // Colour and alpha are averaged each on its own, with no weighting by alpha: the transparent
  // black still pulls the grey down to 50.
  EXPECT_EQ(PixelsOf(alpha.get()).words[0], Gray(50, 100));
  // An opaque picture keeps alpha 255, whatever the alpha bytes of its pixels hold.
  EXPECT_EQ(PixelsOf(opaque.get()).words[0], Gray(50, 255));
}

TEST_F(ReduceTest, EnlargingNeverAveragesAnEmptyBox) {
  Pixels source{2, 1, {Gray(40), Gray(80)}};
  // Enlarging takes a source pixel for each output pixel, so no box is empty; the single source
  // row is repeated in all three output rows.
  ref_ptr<IGBg> large = VelaReduceBg(MakePicture(source, kPixelOpaque).get(), 5, 3);
  ASSERT_TRUE(large);
  // Output column i takes source column floor(i * 2 / 5).
  std::vector<uint32_t> row{Gray(40), Gray(40), Gray(40), Gray(80), Gray(80)};
  Pixels out = PixelsOf(large.get());
  for (int32_t y = 0; y < 3; ++y)
    EXPECT_EQ(std::vector<uint32_t>(out.words.begin() + y * 5, out.words.begin() + y * 5 + 5), row);
}

TEST_F(ReduceTest, NothingToReduce) {
  // A null picture, a picture of 0 x 0 and a target width of 0 each give no picture.
  EXPECT_FALSE(VelaReduceBg(nullptr, 2, 2));
  ref_ptr<IGBg> empty = MakePicture(Pixels{0, 0, {}}, kPixelOpaque);
  EXPECT_FALSE(VelaReduceBg(empty.get(), 2, 2));
  EXPECT_FALSE(VelaReduceBg(MakePicture(Pixels{1, 1, {Gray(1)}}, kPixelOpaque).get(), 0, 2));
}

TEST_F(ReduceTest, AlphaMapValuesAreBrightnessAndCoverage) {
  // White, red, green, blue; the same at half alpha in the alpha picture.
  Pixels opaque{4, 1, {0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}};
  Pixels half{4, 1, {0x80FFFFFFu, 0x80FF0000u, 0x8000FF00u, 0x800000FFu}};
  ref_ptr<VelaAlphaMap> map(new VelaAlphaMap());
  ASSERT_EQ(map->CreateFromBg(MakePicture(opaque, kPixelOpaque).get()), S_OK);
  ASSERT_EQ(map->GetWidth(), 4);
  // Brightness weights red 306, green 600 and blue 117, 1023 in all, shifted down by 10, so white
  // comes out at 254, not 255.
  EXPECT_EQ(std::vector<uint8_t>(map->GetBits(), map->GetBits() + 4),
            (std::vector<uint8_t>{(255 * 1023) >> 10, (255 * 306) >> 10, (255 * 600) >> 10, (255 * 117) >> 10}));
  ASSERT_EQ(map->CreateFromBg(MakePicture(half, kPixelAlpha).get()), S_OK);
  // In an alpha picture the brightness is also multiplied by the alpha and shifted down by 8 more
  // bits: a red pixel at alpha 128 gives (255 * 306 * 128) >> 18 = 38.
  EXPECT_EQ(std::vector<uint8_t>(map->GetBits(), map->GetBits() + 4),
            (std::vector<uint8_t>{(255 * 1023 * 128) >> 18, (255 * 306 * 128) >> 18, (255 * 600 * 128) >> 18,
                                  (255 * 117 * 128) >> 18}));
  EXPECT_EQ(map->CreateFromBg(nullptr), E_FAIL);
}

TEST_F(ReduceTest, AlphaMapFromAFileThroughThePictureManager) {
  ref_ptr<IGBgMng> manager = VelaCreate<IGBgMng>(vela_id::kBgMngClass);
  // LoadFile reads the picture through this manager, so it is made the singleton first and cleared
  // at the end for the tests that follow.
  GetInterfaceMng()->SetSingleton(vela_id::kBgMng, manager.get());
  vela_test::TempFolder folder;
  vela_test::WriteFile(folder.File("rule.png"),
                       vela_test::EncodePng(Pixels{2, 1, {Gray(0), Gray(255)}}, vela_test::PngKind::kRgb));
  ref_ptr<IGAlphaMap> map = VelaCreate<IGAlphaMap>(vela_id::kAlphaMapClass);
  ASSERT_TRUE(map);
  // "rule" becomes a folder name the stream manager resolves to the temporary folder, so
  // "rule/rule.png" finds the file just written.
  VelaGetStreamMng()->SetFolder("rule", folder.Path());
  ASSERT_EQ(map->LoadFile("rule/rule.png"), S_OK);
  EXPECT_EQ(map->GetBits()[0], 0);
  EXPECT_EQ(map->GetBits()[1], 254);  // an opaque picture: 255 * 1023 >> 10
  // A missing file fails the load.
  EXPECT_EQ(map->LoadFile("rule/none.png"), E_FAIL);
  GetInterfaceMng()->SetSingleton(vela_id::kBgMng, nullptr);
}

}  // namespace
