// The blur, panel and rotate fades: their set-up and timing worked out by
// hand, and that short fades end at once.
#include <gtest/gtest.h>

#include <cmath>

#include "presentation/fades/box_blur.h"
#include "presentation/fades/fade_support.h"
#include "presentation/fades/panel_fade.h"
#include "presentation/fades/quad_draw.h"
#include "presentation/fades/rotate_fade.h"
#include "presentation/fades/shading_off_fade.h"

namespace {

using fadetest::FadeTest;
using fadetest::Paint;
using fadetest::Pixels;

// ---- blur -------------------------------------------------------------------------

class BoxBlurTest : public FadeTest {
 protected:
  Pixels Blur(const Pixels& p) {
    ref_ptr<IGBg> picture = Picture(p);
    return vela_test::PixelsOf(VelaBoxBlur11(picture.get()).get());
  }
  static uint32_t Blue(uint32_t pixel) { return pixel & 0xFF; }
};

TEST_F(BoxBlurTest, EachPixelIsTheBlocksSumTimes541Over65536) {
  // 200 * 121 * 541 >> 16 = 199.
  Pixels flat = Blur(Paint(12, 9, [](int32_t, int32_t) { return 200u; }));
  for (uint32_t pixel : flat.words) EXPECT_EQ(Blue(pixel), 199u);

  // One bright pixel spreads over the 11 x 11 block around it: 255 * 541 >> 16 = 2.
  Pixels dot = Blur(Paint(21, 21, [](int32_t x, int32_t y) { return x == 10 && y == 10 ? 255u : 0u; }));
  EXPECT_EQ(Blue(dot.At(5, 5)), 2u);
  EXPECT_EQ(Blue(dot.At(15, 15)), 2u);
  EXPECT_EQ(Blue(dot.At(4, 10)), 0u);
  EXPECT_EQ(Blue(dot.At(10, 16)), 0u);
}

TEST_F(BoxBlurTest, TheEdgeIsRepeatedOutwards) {
  Pixels edge = Blur(Paint(20, 20, [](int32_t x, int32_t) { return x == 0 ? 242u : 0u; }));
  EXPECT_EQ(Blue(edge.At(0, 7)), 131u);  // six columns of 242 (five repeated): 66 * 242 * 541 >> 16
  EXPECT_EQ(Blue(edge.At(5, 7)), 21u);   // the column once: 11 * 242 * 541 >> 16
  EXPECT_EQ(Blue(edge.At(6, 7)), 0u);
}

struct ShadeCase {
  int32_t mode, duration, elapsed;
  int32_t stage, progress, share;
};

TEST(ShadeTiming, StagesFollowTheEasedTime) {
  const ShadeCase cases[] = {
      // h = 900 (1 - cos(0.785398)) = 263: stage 0 of 300, 263 * 255 / 300; share 255 * 0.5
      {kShadeEaseIn, 900, 450, 0, 223, 127},
      // h = 900 * 0.75 = 675: stage 2, 75 * 255 / 300; share 255 * 0.75
      {kShadeEaseOut, 900, 450, 2, 63, 191},
      // h = 500 of four stages of 250; no share
      {kShadeEaseInOut, 1000, 500, 2, 0, 0},
      {kShadeEaseOut, 900, 0, 0, 0, 0},
      {kShadeEaseOut, 900, 900, 3, 0, 255},
  };
  for (const ShadeCase& c : cases) {
    VelaShadeTiming timing;
    ASSERT_TRUE(VelaShadeTimingAt(c.mode, c.duration, c.elapsed, &timing)) << c.mode;
    EXPECT_EQ(timing.stage, c.stage) << c.mode << " at " << c.elapsed;
    EXPECT_EQ(timing.stage_progress, c.progress) << c.mode << " at " << c.elapsed;
    EXPECT_EQ(timing.new_share, c.share) << c.mode << " at " << c.elapsed;
  }
}

// Stages of D / 3 or D / 4 ms: a fade too short to have them ends at once
// rather than dividing by zero.
TEST(ShadeTiming, UnknownModesAndTooShortFadesHaveNoStages) {
  VelaShadeTiming timing;
  EXPECT_FALSE(VelaShadeTimingAt(3, 900, 100, &timing));
  EXPECT_FALSE(VelaShadeTimingAt(kShadeEaseIn, 2, 1, &timing));
  EXPECT_FALSE(VelaShadeTimingAt(kShadeEaseInOut, 3, 1, &timing));
  EXPECT_TRUE(VelaShadeTimingAt(kShadeEaseIn, 3, 1, &timing));
}

// ---- panels ----------------------------------------------------------------------

TEST(PanelGrid, PanelsOfTheScreenAndThePlaceOfTheOldPicture) {
  const struct {
    VelaSize screen;
    int32_t size, columns, rows;
    VelaPoint offset;
  } cases[] = {
      {{800, 600}, 100, 8, 6, {0, 0}},
      {{80, 60}, 10, 8, 6, {0, 0}},
      {{75, 60}, 10, 8, 6, {2, 0}},  // the work picture is 80 wide: the screen sits in its middle
      {{1280, 720}, 160, 8, 5, {0, 40}},
  };
  for (const auto& c : cases) {
    VelaPanelGrid grid = VelaPanelGridFor(c.screen);
    EXPECT_EQ(grid.size, c.size) << c.screen.width;
    EXPECT_EQ(grid.columns, c.columns) << c.screen.width;
    EXPECT_EQ(grid.rows, c.rows) << c.screen.width;
    EXPECT_EQ(grid.offset, c.offset) << c.screen.width;
  }
}

TEST(PanelOrder, PatternsOutsideTheEightMeanTheFirst) {
  EXPECT_EQ(&VelaPanelOrder(9), &VelaPanelOrder(0));
  EXPECT_EQ(&VelaPanelOrder(-1), &VelaPanelOrder(0));
  EXPECT_EQ(VelaPanelOrder(4)[1], 7);   // by columns: row 1, column 2
  EXPECT_EQ(VelaPanelOrder(5)[0], 6);   // by columns from the bottom
  EXPECT_EQ(VelaPanelOrder(6)[47], 1);  // backwards
  EXPECT_EQ(VelaPanelOrder(2)[26], 0);  // a spiral from the middle
}

class PanelFadeTest : public FadeTest {
 protected:
  // Sets a fade up on an 800 x 600 screen.
  ref_ptr<SfPanelFade> SetUp800(int32_t pattern) {
    ref_ptr<SfPanelFade> fade(new SfPanelFade(pattern));
    old_picture = Picture(fadetest::OldScene(800, 600));
    EXPECT_EQ(fade->Setup(VelaSize{800, 600}, old_picture.get()), S_OK);
    return fade;
  }
  static const VelaPanel& At(const SfPanelFade& fade, int32_t row, int32_t column) {
    for (const VelaPanel& panel : fade.Panels())
      if (panel.row == row && panel.column == column) return panel;
    static VelaPanel none;
    ADD_FAILURE() << "no panel " << row << "," << column;
    return none;
  }
  ref_ptr<IGBg> old_picture;
};

TEST_F(PanelFadeTest, PanelsStartByRankAndTurnGrowAndFadeOverHalfTheTime) {
  ref_ptr<SfPanelFade> fade = SetUp800(0);
  ASSERT_EQ(fade->Panels().size(), 48u);
  EXPECT_EQ(fade->Panels().front().rank, 48);  // later panels lie below
  const VelaPanel& first = At(*fade, 0, 0);
  EXPECT_EQ(first.square, (VelaRect{0, 0, 100, 100}));
  EXPECT_DOUBLE_EQ(At(*fade, 2, 3).centre.x, 350);
  EXPECT_DOUBLE_EQ(At(*fade, 2, 3).centre.y, 250);

  // D = 1000: panels take T = 500 ms, spread over E = 500 ms by rank:
  // delay = rank * 500 / 49.
  fade->Update(1000, 260);
  EXPECT_EQ(At(*fade, 0, 0).delay, 10);
  EXPECT_EQ(At(*fade, 5, 7).delay, 489);
  const VelaPanel& moving = At(*fade, 0, 0);  // 250 ms in: half its time
  EXPECT_NEAR(moving.angle, 0.5235987 * 0.75, 1e-9);
  EXPECT_NEAR(moving.scale, 1 + 0.2 * std::sin(0.785398), 1e-9);
  EXPECT_EQ(moving.alpha, 63);  // 255 * 0.25
  const VelaPanel& waiting = At(*fade, 5, 7);
  EXPECT_EQ(waiting.alpha, 255);
  EXPECT_EQ(waiting.angle, 0);
  EXPECT_EQ(waiting.scale, 1);

  fade->Update(1000, 600);
  EXPECT_EQ(At(*fade, 0, 0).alpha, 0);  // past its time
}

// Pattern 2 counts from 0: its highest rank is 47.
TEST_F(PanelFadeTest, TheDelaySpreadDependsOnTheHighestRank) {
  ref_ptr<SfPanelFade> fade = SetUp800(2);
  fade->Update(2000, 0);
  EXPECT_EQ(At(*fade, 3, 2).delay, 0);
  EXPECT_EQ(At(*fade, 0, 0).delay, 47 * 1000 / 48);
}

// ---- rotation --------------------------------------------------------------------

TEST(RotatePose, ThePicturesTurnAndZoomAsTheirLettersSay) {
  const double g = 0.5 * 6.283184;
  VelaRotatePose start = VelaRotatePoseAt(0, 0.5, kRotateOldTurns | kRotateNewTurns);
  EXPECT_DOUBLE_EQ(start.old_angle, 0);
  EXPECT_DOUBLE_EQ(start.old_scale, 1);
  EXPECT_DOUBLE_EQ(start.new_angle, g);
  EXPECT_DOUBLE_EQ(start.new_scale, 2);
  VelaRotatePose end = VelaRotatePoseAt(1, 0.5, kRotateOldTurns | kRotateNewTurns);
  EXPECT_NEAR(end.old_angle, g * (1 - std::cos(1000.0 / 1200 * 1.570796)), 1e-12);  // about 0.74 g
  EXPECT_NEAR(end.old_scale, 2, 1e-6);
  EXPECT_DOUBLE_EQ(end.new_angle, 0);
  EXPECT_DOUBLE_EQ(end.new_scale, 1);

  VelaRotatePose reversed = VelaRotatePoseAt(0, 0.5, kRotateNewTurns | kRotateReverse);
  EXPECT_DOUBLE_EQ(reversed.new_angle, -g);
  VelaRotatePose zoom = VelaRotatePoseAt(0.5, 0.5, kRotateOldZooms | kRotateNewZooms);
  EXPECT_EQ(zoom.old_angle, 0);
  EXPECT_EQ(zoom.new_angle, 0);
  EXPECT_GT(zoom.old_scale, 1);
  EXPECT_GT(zoom.new_scale, 1);
  VelaRotatePose still = VelaRotatePoseAt(0.5, 0.5, 0);
  EXPECT_EQ(still.old_scale, 1);
  EXPECT_EQ(still.new_scale, 1);
}

TEST(RotateFade, ProgressIsAQuadraticEaseOut) {
  SfRotateFade fade(kRotateNewTurns, 0.5);
  fade.Update(1000, 500);
  EXPECT_DOUBLE_EQ(fade.Progress(), 0.75);
  fade.Update(1000, -3);
  EXPECT_DOUBLE_EQ(fade.Progress(), 0);
  fade.Update(1000, 1000);
  EXPECT_DOUBLE_EQ(fade.Progress(), 1);
}

// ---- turned pictures ---------------------------------------------------------------

// Samples taken two at a time give the bytes of samples taken one by one,
// inside the picture and at its edges, at any turn, scale and opacity.
TEST_F(FadeTest, VectorisedAndPlainSamplesAreTheSame) {
  ref_ptr<IGBg> picture = Picture(vela_test::Pattern(37, 23));
  const struct {
    double angle, scale;
    uint8_t opacity;
  } poses[] = {{0.3, 1.0, 255}, {-1.2, 1.7, 255}, {2.5, 0.6, 130}, {0, 1.25, 77}, {3.14159, 2.0, 255}};
  for (const auto& pose : poses) {
    Pixels drawn[2];
    for (int vectorised = 0; vectorised < 2; ++vectorised) {
      VelaUseVectorisedQuads(vectorised != 0);
      ref_ptr<IGBg> out = Picture(fadetest::NewScene(64, 48));
      VelaDrawParallelogram(out.get(), VelaRect{0, 0, 64, 48}, picture.get(), VelaRect{2, 1, 35, 22},
                            VelaTurnedRect(VelaPointF{31.5, 24.2}, 16.5, 10.5, pose.angle, pose.scale), pose.opacity);
      drawn[vectorised] = vela_test::PixelsOf(out.get());
    }
    EXPECT_EQ(drawn[0], drawn[1]) << pose.angle << " " << pose.scale;
    EXPECT_NE(drawn[0], fadetest::NewScene(64, 48)) << pose.angle << " " << pose.scale;
  }
  VelaUseVectorisedQuads(true);
}

// An upright parallelogram of the part's own size copies it.
TEST_F(FadeTest, AnUprightUnscaledPartIsCopied) {
  const Pixels pattern = vela_test::Pattern(10, 8);
  ref_ptr<IGBg> picture = Picture(pattern);
  ref_ptr<IGBg> out = Picture(Paint(20, 20, [](int32_t, int32_t) { return 0u; }));
  VelaDrawParallelogram(out.get(), VelaRect{0, 0, 20, 20}, picture.get(), VelaRect{0, 0, 10, 8},
                        VelaTurnedRect(VelaPointF{8, 9}, 5, 4, 0, 1), 255);
  const Pixels drawn = vela_test::PixelsOf(out.get());
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(drawn.At(3 + x, 5 + y), pattern.At(x, y) | 0xFF000000u) << x << "," << y;
  EXPECT_EQ(drawn.At(2, 5), 0xFF000000u);
  EXPECT_EQ(drawn.At(13, 5), 0xFF000000u);
}

// ---- every shaped fade ------------------------------------------------------------

// Durations under 3 ms are instant (the blur divides its time by 3 or 4,
// the panels by half of it); at and past the end the new scene shows.
TEST_F(FadeTest, ShortFadesAndTheEndShowTheNewScene) {
  const Pixels old_scene = fadetest::OldScene(40, 30), new_scene = fadetest::NewScene(40, 30);
  auto fades = [] {
    return std::vector<ref_ptr<IGFaderPlugin>>{ref_ptr<IGFaderPlugin>(new SfShadingOffFade(kShadeEaseIn, false)),
                                               ref_ptr<IGFaderPlugin>(new SfShadingOffFade(kShadeEaseInOut, true)),
                                               ref_ptr<IGFaderPlugin>(new SfPanelFade(3)),
                                               ref_ptr<IGFaderPlugin>(new SfRotateFade(0x33, 0.5))};
  };
  for (int32_t duration : {0, 1, 2}) {
    for (const ref_ptr<IGFaderPlugin>& fade : fades())
      EXPECT_EQ(Frame(fade.get(), old_scene, new_scene, duration, 0), new_scene) << duration;
  }
  for (const ref_ptr<IGFaderPlugin>& fade : fades()) {
    EXPECT_EQ(Frame(fade.get(), old_scene, new_scene, 500, 500), new_scene);
    EXPECT_NE(Frame(fade.get(), old_scene, new_scene, 500, 250), new_scene);
  }
}

}  // namespace
