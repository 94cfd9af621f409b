// Picture and fill sprites drawn by the root job through the display's frame
// renderer: cells, opacity, clips, turning, repainting what a move uncovers;
// a composed scene against its golden image; the plain and vectorised
// kernels giving the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/jobs/root_job.h"
#include "framework/module_api/display.h"
#include "framework/module_api/draw_target.h"
#include "game/program_classes.h"
#include "modules/graph/picture.h"
#include "modules/graph/picture_sprites.h"
#include "modules/graph/pixel_kernels.h"
#include "presentation/matrix.h"
#include "presentation/sprite_matrix.h"
#include "support/picture_files.h"

namespace {

using vela_test::Pixels;

constexpr uint32_t kBackground = 0xFF204060u;

// Unlike the picture tests, Create is not checked here; every caller passes a small, valid size.
ref_ptr<IGBg> Picture(const Pixels& p, int32_t format) {
  ref_ptr<IGBg> picture(new VelaPicture());
  picture->Create(p.width, p.height, format);
  std::copy(p.words.begin(), p.words.end(), picture->GetPixels());
  return picture;
}

// The display without a window, drawing with the graphics code linked into
// this test (so that its kernels can be switched).
class SpriteDrawTest : public ::testing::Test {
 protected:
  // Plain kernels are chosen first so every test starts from the same drawing code; the picture
  // classes are registered before the display module is loaded so that it makes pictures and
  // sprites with the graphics code linked into this test.
  void SetUp() override {
    VelaUseKernels(VelaPlainKernels());
    IGInterfaceMng* manager = GetInterfaceMng();
    manager->RegisterFactory(vela_id::kBgClass, new VelaFactory<VelaPicture>());
    manager->RegisterFactory(vela_id::kSpriteBgClass, new VelaFactory<VelaSpriteBg>());
    manager->RegisterFactory(vela_id::kFillSpriteClass, new VelaFactory<VelaFillSprite>());
    ASSERT_EQ(manager->LoadModule(VELA_MODULE_DIR "/display_dib.so"), S_OK);
    display = VelaCreate<IGDisplay>(vela_id::kDisplayClass);
    ASSERT_TRUE(display);
    // No window handle is passed; the display draws only into its renderer's surface, which Frame
    // reads.
    ASSERT_EQ(display->Init(nullptr, kWidth, kHeight, 32, false, kWidth, kHeight, 32), S_OK);
    root = display->GetRootJob();
    // Priority -100 places the background below every sprite the tests add, at priority 0 or more.
    background = Fill(VelaRect{0, 0, kWidth, kHeight}, kBackground, root, -100);
  }
  // Sprites are released before the display and its root job shut down, and the plain kernels are
  // restored because the kernel test of the scene switches to the vectorised ones.
  void TearDown() override {
    sprites.clear();
    if (display) {
      display->Shutdown();
      if (display->GetRootJob()) display->GetRootJob()->Shutdown();
    }
    display = nullptr;
    VelaUseKernels(VelaPlainKernels());
  }

  // Sprites go under the root unless a parent is given; the reference kept in sprites keeps each
  // one alive until TearDown.
  ref_ptr<IGSpriteBg> PictureSprite(IGBg* picture, int32_t x, int32_t y, IGJob* parent = nullptr,
                                    int32_t priority = 0) {
    ref_ptr<IGSpriteBg> sprite = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
    sprite->SetBg(picture);
    sprite->SetPos(x, y, 0);
    (parent ? parent : root)->AddChild(sprite.get(), priority);
    sprites.push_back(sprite);
    return sprite;
  }

  ref_ptr<IGFillSprite> Fill(const VelaRect& area, uint32_t argb, IGJob* parent, int32_t priority = 0) {
    ref_ptr<IGFillSprite> sprite = VelaCreate<IGFillSprite>(vela_id::kFillSpriteClass);
    // SetColor takes red, green, blue, alpha, so ARGB 0x80000000 becomes (0, 0, 0, 128).
    sprite->SetColor(argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF, argb >> 24);
    sprite->SetPos(area.left, area.top, 0);
    sprite->SetSize(area.Width(), area.Height());
    parent->AddChild(sprite.get(), priority);
    sprites.push_back(sprite);
    return sprite;
  }

  // Update(1) draws one frame; the surface's words are then read as kWidth * kHeight packed
  // pixels.
  Pixels Frame() {
    display->Update(1);
    IGBg* surface = display->GetRenderer()->GetSurface();
    const uint32_t* p = surface->GetPixels();
    return Pixels{kWidth, kHeight, std::vector<uint32_t>(p, p + kWidth * kHeight)};
  }

  static constexpr int32_t kWidth = 96;
  static constexpr int32_t kHeight = 64;
  // Declared before display, so the interface manager scope is built before it and, members being
  // destroyed in reverse order, torn down after it.
  VelaInterfaceMngScope scope{VelaRegisterProgramClasses};
  ref_ptr<IGDisplay> display;
  IGRootJob* root = nullptr;
  ref_ptr<IGFillSprite> background;
  std::vector<ref_ptr<IGSprite>> sprites;
};

TEST_F(SpriteDrawTest, APictureSpriteShowsItsCellAtItsPlace) {
  Pixels two = vela_test::Pattern(4, 2);
  VelaRect cells[2] = {{0, 0, 2, 2}, {2, 0, 4, 2}};
  ref_ptr<IGSpriteBg> sprite = PictureSprite(Picture(two, kPixelOpaque).get(), 3, 5);
  // Cell 1 is {2, 0, 4, 2}, the right half of the 4 x 2 pattern, so screen (3 + x, 5 + y) shows
  // pattern (2 + x, y).
  ASSERT_EQ(sprite->SetBg(sprite->GetBg(), cells, 2), S_OK);
  ASSERT_EQ(sprite->SetCell(1), S_OK);
  // With two cells, index 2 is out of range: SetCell fails and cell 1 stays selected.
  EXPECT_EQ(sprite->SetCell(2), E_FAIL);
  EXPECT_EQ(sprite->GetCell(), 1);
  EXPECT_EQ(sprite->GetSize(), (VelaSize{2, 2}));
  Pixels screen = Frame();
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 2; ++x) EXPECT_EQ(screen.At(3 + x, 5 + y), two.At(2 + x, y));
  // (5, 5) lies just right of the 2 x 2 cell at x 3 to 4, and (2, 5) just left of it.
  EXPECT_EQ(screen.At(5, 5), kBackground);
  EXPECT_EQ(screen.At(2, 5), kBackground);
}

TEST_F(SpriteDrawTest, OpacityComesFromTheSpriteAndItsParents) {
  ref_ptr<IGSprite> group(new VelaSprite());
  root->AddChild(group.get(), 0);
  group->SetAlpha(128);
  ref_ptr<IGFillSprite> white = Fill(VelaRect{0, 0, 2, 2}, 0xFFFFFFFFu, group.get());
  Pixels screen = Frame();
  // White at 128 over (32, 64, 96): 128 + c * 127 / 255 = (144, 160, 176).
  EXPECT_EQ(screen.At(0, 0), 0xFF90A0B0u);
  // Alpha 0 on the fill hides it fully, whatever the group's opacity.
  white->SetColor(255, 255, 255, 0);
  EXPECT_EQ(Frame().At(0, 0), kBackground);
}

TEST_F(SpriteDrawTest, ClipsCutTheArea) {
  ref_ptr<IGFillSprite> red = Fill(VelaRect{10, 10, 30, 30}, 0xFFFF0000u, root);
  VelaRect clip{5, 5, 10, 10};  // relative to the parent (the root: no origin)
  red->SetClipRect(&clip);
  Pixels screen = Frame();
  // The first clip spans 5 to 9, short of the fill's area, which starts at 10, so nothing of the
  // fill shows.
  EXPECT_EQ(screen.At(10, 10), kBackground);
  clip = VelaRect{0, 0, 15, 12};
  red->SetClipRect(&clip);
  screen = Frame();
  // The clip's right and bottom edges are excluded: x runs 10 to 14 and y 10 to 11.
  EXPECT_EQ(screen.At(14, 11), 0xFFFF0000u);
  EXPECT_EQ(screen.At(15, 11), kBackground);
  EXPECT_EQ(screen.At(14, 12), kBackground);
}

TEST_F(SpriteDrawTest, AQuarterTurnMovesEveryPixelExactly) {
  Pixels source = vela_test::Pattern(3, 2);
  ref_ptr<IGSpriteBg> sprite = PictureSprite(Picture(source, kPixelOpaque).get(), 20, 10);
  VelaMatrix quarter = vela_matrix::RotationZ(std::numbers::pi_v<float> / 2);
  sprite->SetMatrix(quarter.data());
  Pixels screen = Frame();
  // (u, v) turns to (-v, u): source (i, j) lands at (19 - j, 10 + i).
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t j = 0; j < 2; ++j) EXPECT_EQ(screen.At(19 - j, 10 + i), source.At(i, j)) << i << "," << j;
  // Source (0, 0) lands at (19, 10), so the sprite's own place at (20, 10) stays background, and
  // (17, 10) lies left of the two columns 18 and 19 that the turned picture fills.
  EXPECT_EQ(screen.At(20, 10), kBackground);
  EXPECT_EQ(screen.At(17, 10), kBackground);
}

TEST_F(SpriteDrawTest, PerspectiveMakesTheNearSideTallerThanTheFarSide) {
  ref_ptr<IGFillSprite> card = Fill(VelaRect{28, 12, 68, 52}, 0xFFFFFFFFu, root);
  // Turned about the vertical axis through its middle, seen in perspective:
  // the right half comes nearer (z < 0, so w < 1) and the left half recedes.
  VelaMatrix m = vela_matrix::Multiply(vela_matrix::Translation(-20, -20, 0), vela_matrix::RotationY(0.9f));
  VelaMatrix perspective = vela_matrix::Identity();
  perspective[11] = 0.01f;
  m = vela_matrix::Multiply(vela_matrix::Multiply(m, perspective), vela_matrix::Translation(20, 20, 0));
  card->SetMatrix(m.data());
  Pixels screen = Frame();
  std::vector<int32_t> heights;
  // Counts the white pixels in each column that shows any, left to right: fewer than 40 columns
  // and a rise of at least 8 from the leftmost to the rightmost show the narrowing and the taller
  // near side.
  for (int32_t x = 0; x < kWidth; ++x) {
    int32_t height = 0;
    for (int32_t y = 0; y < kHeight; ++y) height += screen.At(x, y) == 0xFFFFFFFFu;
    if (height > 0) heights.push_back(height);
  }
  ASSERT_GE(heights.size(), 10u);
  EXPECT_LT(heights.size(), 40u);  // foreshortened
  EXPECT_GE(heights.back() - heights.front(), 8);
  EXPECT_LT(heights.front(), 40);
  EXPECT_GT(heights.back(), 40);
}

TEST_F(SpriteDrawTest, AMoveRepaintsWhatItUncovers) {
  ref_ptr<IGFillSprite> red = Fill(VelaRect{0, 0, 8, 8}, 0xFFFF0000u, root);
  EXPECT_EQ(Frame().At(1, 1), 0xFFFF0000u);
  // The old area at (0, 0) must be redrawn with the background, not left red.
  red->SetPos(40, 40, 0);
  Pixels screen = Frame();
  EXPECT_EQ(screen.At(1, 1), kBackground);
  EXPECT_EQ(screen.At(41, 41), 0xFFFF0000u);
  red->SetVisible(false);
  EXPECT_EQ(Frame().At(41, 41), kBackground);
}

// ---- a composed scene -------------------------------------------------------------

Pixels Disc(int32_t size) {
  Pixels p{size, size, {}};
  double r = size / 2.0;
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) {
      // d is the distance of the pixel's centre from the disc's middle, as a fraction of the
      // radius.
      double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
      // The disc is opaque wherever (1 - d) * 3 reaches 1, i.e. d up to 2/3, and fades linearly to
      // alpha 0 at the rim; a pixel at d = 5/6 gets 255 * 0.5, rounding to 128.
      uint32_t a = d >= 1 ? 0 : static_cast<uint32_t>(std::lround(255 * std::min(1.0, (1 - d) * 3)));
      p.words.push_back(a << 24 | 0xFFC040u);
    }
  return p;
}

Pixels Gradient(int32_t width, int32_t height) {
  Pixels p{width, height, {}};
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      p.words.push_back(0xFF000000u | uint32_t(y * 255 / height) << 16 | uint32_t(x * 255 / width) << 8 | 0x80);
  return p;
}

class SceneTest : public SpriteDrawTest {
 protected:
  // A background, two overlapping alpha sprites (one turned, at an
  // opacity), a stretched picture and a translucent panel cut by its
  // parent's clip.
  Pixels Compose() {
    // Priorities 0, 10, 20, 30 and 40 set the stacking from bottom to top; all sprites are drawn
    // over the fixture's background at -100.
    PictureSprite(Picture(Gradient(kWidth, kHeight), kPixelOpaque).get(), 0, 0, root, 0);
    PictureSprite(Picture(Disc(32), kPixelAlpha).get(), 10, 8, root, 10);
    ref_ptr<IGSpriteBg> card =
        PictureSprite(Picture(vela_test::Pattern(40, 20, 3), kPixelAlpha).get(), 26, 14, root, 20);
    card->SetAlpha(200);
    VelaSpriteMatrix turn;
    // Only the third angle of the first parameter set is given, pi / 6, and turn.Update applies it
    // to the card.
    turn.params[0].angles[2] = std::numbers::pi_v<float> / 6;
    turn.Update(card.get());
    ref_ptr<IGSpriteBg> stretched =
        PictureSprite(Picture(vela_test::Pattern(8, 8), kPixelOpaque).get(), 72, 4, root, 30);
    // The 8 x 8 pattern is shown at 20 x 12, so it is stretched.
    stretched->SetSize(20, 12);
    ref_ptr<IGSprite> panel(new VelaSprite());
    sprites.push_back(panel);
    VelaRect clip{0, 0, 60, 64};
    // The panel's clip stops at x = 60, so the 80-pixel-wide translucent fill it holds, from 8 to
    // 88, shows only from 8 to 59.
    panel->SetClipRect(&clip);
    root->AddChild(panel.get(), 40);
    Fill(VelaRect{8, 46, 88, 60}, 0x80000000u, panel.get());
    return Frame();
  }
};

TEST_F(SceneTest, MatchesItsGoldenImage) {
  Pixels scene = Compose();
  std::string golden = std::string(VELA_TEST_DATA) + "/golden/scene.png";
  // With VELA_UPDATE_GOLDEN set, the scene is written first and then read back, so that run
  // compares the image with itself.
  if (std::getenv("VELA_UPDATE_GOLDEN")) {
    ASSERT_TRUE(vela_test::WritePngFile(golden, scene));
  }
  Pixels expected = vela_test::ReadPngFile(golden);
  ASSERT_EQ(expected.width, kWidth) << golden;
  int different = 0;
  // Pixels are compared exactly, with no tolerance.
  for (size_t i = 0; i < scene.words.size(); ++i) different += scene.words[i] != expected.words[i];
  EXPECT_EQ(different, 0) << "pixels unlike " << golden;
}

TEST_F(SceneTest, ThePlainAndVectorisedKernelsDrawTheSameBytes) {
  Pixels plain = Compose();
  VelaUseKernels(VelaSseKernels());
  // Nothing in the scene has changed, so the whole screen is marked and the background
  // invalidated; the second frame is then drawn afresh by the vectorised kernels rather than
  // keeping the plain kernels' pixels.
  root->GetRenderer()->ResetRects(1);  // everything again
  background->Invalidate();
  Pixels vectorised = Frame();
  EXPECT_TRUE(plain == vectorised);
}

TEST(PixelKernels, OpaqueBlendsAgreeOnEveryLengthAndOpacity) {
  // A fixed seed keeps the random pixels the same from run to run.
  std::mt19937 random(7);
  std::uniform_int_distribution<uint32_t> any;
  // Lengths 0 to 36 include empty runs and lengths that are not whole multiples of a vector's
  // width, so leftover pixels are covered too.
  for (int32_t count = 0; count < 37; ++count) {
    std::vector<uint32_t> source(count), target(count);
    for (auto& p : source) p = any(random);
    for (auto& p : target) p = any(random);
    for (uint32_t opacity : {0u, 1u, 127u, 128u, 200u, 254u, 255u}) {
      for (bool source_alpha : {false, true}) {
        // Both kernels start from the same copy of the target, so any difference comes from the
        // blend alone.
        std::vector<uint32_t> plain = target, vectorised = target;
        VelaPlainKernels().blend_opaque(plain.data(), source.data(), count, opacity, source_alpha);
        VelaSseKernels().blend_opaque(vectorised.data(), source.data(), count, opacity, source_alpha);
        ASSERT_EQ(plain, vectorised) << count << " pixels, opacity " << opacity << ", alpha " << source_alpha;
      }
    }
  }
}

}  // namespace
