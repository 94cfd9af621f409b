// Where the game screen sits in a window of another size, and points mapped
// both ways.
#include "modules/display_dib/letterbox.h"

#include <gtest/gtest.h>

namespace {

TEST(Letterbox, TheScreenIsScaledToFitCentredWithBars) {
  struct Case {
    int32_t out_w, out_h;
    VelaRect view;
  };
  const Case cases[] = {
      {800, 600, {0, 0, 800, 600}},      // the game's own size
      {1280, 720, {160, 0, 1120, 720}},  // wider: bars left and right
      {800, 800, {0, 100, 800, 700}},    // taller: bars above and below
      {1600, 1200, {0, 0, 1600, 1200}},  // twice the size
      {0, 0, {0, 0, 800, 600}},          // no output yet
  };
  for (const Case& c : cases) EXPECT_EQ(FitScreen(800, 600, c.out_w, c.out_h), c.view) << c.out_w << "x" << c.out_h;
}

TEST(Letterbox, PointsMapToTheGameAndBack) {
  VelaRect view = FitScreen(800, 600, 1280, 720);
  EXPECT_EQ(OutputToGame({160, 0}, view, 800, 600), (VelaPoint{0, 0}));
  EXPECT_EQ(OutputToGame({1119, 719}, view, 800, 600), (VelaPoint{799, 599}));
  EXPECT_EQ(OutputToGame({100, 360}, view, 800, 600), (VelaPoint{-50, 300}));  // on the bar, off the screen
  EXPECT_EQ(GameToOutput({400, 300}, view, 800, 600), (VelaPoint{640, 360}));
  for (VelaPoint game : {VelaPoint{0, 0}, VelaPoint{123, 456}, VelaPoint{799, 599}})
    EXPECT_EQ(OutputToGame(GameToOutput(game, view, 800, 600), view, 800, 600), game);
}

}  // namespace
