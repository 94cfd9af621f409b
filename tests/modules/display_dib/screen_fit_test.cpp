// Where the game's 800 x 600 screen goes in windows of other sizes, and how
// pointer positions map between the window and the game.
#include "modules/display_dib/screen_fit.h"

#include <gtest/gtest.h>

namespace {

// A zero window width makes the window the output's own size, so window and output points
// coincide; only the double-density case passes a smaller window.
VelaScreenFit FitIn(int32_t width, int32_t height, VelaSize window = {}) {
  VelaScreenFit fit;
  fit.game = {800, 600};
  fit.output = {width, height};
  fit.window = window.width ? window : fit.output;
  return fit;
}

// For 1280 x 720 the scale is the smaller of 1280 / 800 and 720 / 600, which is 1.2, so the
// picture is 960 x 720 with (1280 - 960) / 2 = 160 on each side. Whole is expected only where that
// scale is a whole number, such as 1 for 800 x 800 and 2 for 1600 x 1200.
TEST(ScreenFit, TheScreenIsScaledToFitWithBarsOnTheRest) {
  struct Case {
    int32_t width, height;
    VelaRect expected;
    bool whole;
  } cases[] = {
      {800, 600, {0, 0, 800, 600}, true},        {1280, 720, {160, 0, 1120, 720}, false},
      {1600, 1200, {0, 0, 1600, 1200}, true},    {800, 800, {0, 100, 800, 700}, true},
      {1920, 1080, {240, 0, 1680, 1080}, false}, {400, 300, {0, 0, 400, 300}, false},
  };
  for (const Case& c : cases) {
    VelaScreenFit fit = FitIn(c.width, c.height);
    EXPECT_EQ(fit.Fit(), c.expected) << c.width << "x" << c.height;
    EXPECT_EQ(fit.WholeScale(), c.whole) << c.width << "x" << c.height;
  }
}

TEST(ScreenFit, AShakeMovesThePictureByScaledPixels) {
  // At scale 1.2 the shake of 4 and -4 becomes 4.8 and -4.8, so 160 + 4.8 is expected as 165, -4.8
  // as -5, and 160 + 804 x 1.2 as 1125.
  EXPECT_EQ(FitIn(1280, 720).Place(VelaRect{4, -4, 804, 596}), (VelaRect{165, -5, 1125, 715}));
  EXPECT_EQ(FitIn(800, 600).Place(VelaRect{0, 0, 800, 600}), (VelaRect{0, 0, 800, 600}));
}

TEST(ScreenFit, WindowPointsMapToGamePoints) {
  struct Case {
    const char* name;
    VelaScreenFit fit;
    VelaPoint window, game;
  } cases[] = {
      {"same size", FitIn(800, 600), {123, 456}, {123, 456}},
      {"centre of a wide window", FitIn(1280, 720), {640, 360}, {400, 300}},
      {"first pixel after the bar", FitIn(1280, 720), {160, 0}, {0, 0}},
      {"last pixel before the bar", FitIn(1280, 720), {1119, 719}, {799, 599}},
      {"on the left bar", FitIn(1280, 720), {100, 10}, {-50, 8}},
      {"on the right bar", FitIn(1280, 720), {1200, 10}, {867, 8}},
      {"a window the system draws at double density", FitIn(1280, 720, {640, 360}), {320, 180}, {400, 300}},
  };
  // On the right bar, (1200 - 160) / 1.2 is about 866.7, and the expected game x is 867. In the
  // last case the window point 320 is doubled to output 640, and the same mapping then gives 400.
  for (const Case& c : cases) EXPECT_EQ(c.fit.WindowToGame(c.window), c.game) << c.name;
}

// Wherever a window point is no larger than a game pixel.
TEST(ScreenFit, GamePointsMapBackIntoTheirPixels) {
  // The last fit puts an 800 x 600 window over a 1600 x 1200 output, so each window point spans
  // exactly one game pixel.
  for (VelaScreenFit fit : {FitIn(800, 600), FitIn(1280, 720), FitIn(1600, 1200), FitIn(1600, 1200, {800, 600})}) {
    for (VelaPoint game : {VelaPoint{0, 0}, VelaPoint{400, 300}, VelaPoint{799, 599}, VelaPoint{17, 523}}) {
      VelaPoint window = fit.GameToWindow(game);
      EXPECT_EQ(fit.WindowToGame(window), game) << fit.output.width << " (" << game.x << "," << game.y << ")";
    }
  }
  EXPECT_EQ(FitIn(1600, 1200).GameToWindow({10, 20}), (VelaPoint{21, 41}));  // the middle of the 2 x 2 block
}

TEST(ScreenFit, NoUsableSizeMapsNothing) {
  VelaScreenFit fit = FitIn(0, 0);
  EXPECT_EQ(fit.WindowToGame({5, 6}), (VelaPoint{5, 6}));
  EXPECT_EQ(fit.GameToWindow({5, 6}), (VelaPoint{5, 6}));
}

}  // namespace
