// Dirty-rectangle sets: clipping to the bounds, one union per cell, merging
// along rows and the whole-area shortcut.
#include "framework/root/multi_rects.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "framework/jobs/sprite.h"

namespace {

// Copies the GetCount() rectangles from GetRects() in the set's own order, so a whole output list
// compares with one EXPECT_EQ.
std::vector<VelaRect> RectsOf(IGMultiRects& rects) {
  const VelaRect* list = rects.GetRects();
  return std::vector<VelaRect>(list, list + rects.GetCount());
}

class MultiRectsTest : public ::testing::Test {
 protected:
  // Every set here clips to an 800 by 600 area; the cases bear out cells 16 wide and 32 tall, so
  // {8,8,40,40} splits at y=32 only.
  MultiRectsTest() { rects.Setup(VelaRect{0, 0, 800, 600}, 16, 32); }
  bool Add(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    VelaRect rect{left, top, right, bottom};
    // The result is what the tests read as whether anything was added: false for an empty or
    // wholly outside rectangle, true for the whole-area mark.
    return rects.AddRect(&rect);
  }

  VelaMultiRects rects;
};

TEST_F(MultiRectsTest, StartsEmpty) {
  EXPECT_EQ(rects.GetCount(), 0);
  // GetBounds gives null, not an empty rectangle, while nothing is stored.
  EXPECT_EQ(rects.GetBounds(), nullptr);
}

TEST_F(MultiRectsTest, TheWholeAreaIsOneRectangle) {
  const VelaRect whole{0, 0, 800, 600};
  EXPECT_TRUE(Add(0, 0, 800, 600));
  EXPECT_EQ(RectsOf(rects), std::vector<VelaRect>{whole});
  EXPECT_EQ(*rects.GetBounds(), whole);

  rects.Clear();
  EXPECT_EQ(rects.GetCount(), 0);
  EXPECT_TRUE(Add(-50, -50, 900, 700));  // covers the bounds once clipped
  EXPECT_EQ(RectsOf(rects), std::vector<VelaRect>{whole});

  rects.Clear();
  Add(0, 0, 4, 4);
  // A null rectangle marks the whole area and replaces what was stored before, here the 4 by 4
  // rectangle.
  EXPECT_TRUE(rects.AddRect(nullptr));
  EXPECT_EQ(RectsOf(rects), std::vector<VelaRect>{whole});
}

TEST_F(MultiRectsTest, MergesAlongRowsOnlyWhatTouchesWithTheSameExtent) {
  struct Case {
    const char* name;
    std::vector<VelaRect> added;
    std::vector<VelaRect> expected;
  };
  // {4,2,16,20} sits in column 0 and {16,2,30,20} in column 1 with the same top and bottom, so
  // they join as {4,2,30,20}; a top of 3, or a gap from 10 to 20, keeps two; two rectangles in one
  // cell become their union however far apart; row 0 and row 1 stay apart.
  const Case cases[] = {
      {"adjacent cells, same extent", {{4, 2, 16, 20}, {16, 2, 30, 20}}, {{4, 2, 30, 20}}},
      {"adjacent cells, other extent", {{4, 2, 16, 20}, {16, 3, 30, 20}}, {{4, 2, 16, 20}, {16, 3, 30, 20}}},
      {"same row, a gap between", {{4, 2, 10, 20}, {20, 2, 30, 20}}, {{4, 2, 10, 20}, {20, 2, 30, 20}}},
      {"one cell keeps one union", {{1, 1, 3, 3}, {10, 20, 12, 22}}, {{1, 1, 12, 22}}},
      {"split along the grid", {{8, 8, 40, 40}}, {{8, 8, 40, 32}, {8, 32, 40, 40}}},
      {"rows are not merged", {{0, 0, 16, 32}, {0, 32, 16, 64}}, {{0, 0, 16, 32}, {0, 32, 16, 64}}},
  };
  for (const Case& c : cases) {
    rects.Clear();
    for (const VelaRect& rect : c.added) rects.AddRect(&rect);
    EXPECT_EQ(RectsOf(rects), c.expected) << c.name;
  }
}

TEST_F(MultiRectsTest, BoundsCoverTheOutput) {
  Add(10, 10, 12, 12);
  Add(700, 500, 720, 530);
  ASSERT_NE(rects.GetBounds(), nullptr);
  EXPECT_EQ(*rects.GetBounds(), (VelaRect{10, 10, 720, 530}));
}

TEST_F(MultiRectsTest, RectanglesOutsideTheBoundsAddNothing) {
  EXPECT_FALSE(Add(800, 0, 900, 10));
  EXPECT_FALSE(Add(-10, -10, 0, 0));
  EXPECT_FALSE(Add(5, 5, 5, 20));  // empty
  EXPECT_EQ(rects.GetCount(), 0);
  // Only the part inside the bounds is kept: {790,590,900,700} becomes {790,590,800,600}.
  EXPECT_TRUE(Add(790, 590, 900, 700));
  EXPECT_EQ(RectsOf(rects), std::vector<VelaRect>{(VelaRect{790, 590, 800, 600})});
}

TEST_F(MultiRectsTest, CellsAtTheEdgeAreClippedToTheBounds) {
  VelaMultiRects small;
  // Rows start at the bounds' top, so the row border lies at 100+32=132; the 20-pixel width spans
  // a full 16-pixel column and a 4-pixel one cut at 120, joined as one.
  small.Setup(VelaRect{100, 100, 120, 140}, 16, 32);
  VelaRect everything_but_a_pixel{100, 100, 120, 139};
  small.AddRect(&everything_but_a_pixel);
  EXPECT_EQ(RectsOf(small), (std::vector<VelaRect>{{100, 100, 120, 132}, {100, 132, 120, 139}}));
}

TEST_F(MultiRectsTest, AddsTheRectanglesOfAnotherSet) {
  VelaMultiRects other;
  other.Setup(VelaRect{0, 0, 800, 600}, 16, 32);
  VelaRect rect{20, 40, 30, 50};
  other.AddRect(&rect);
  rects.AddRects(&other);
  EXPECT_EQ(RectsOf(rects), std::vector<VelaRect>{rect});

  other.AddRect(nullptr);
  rects.AddRects(&other);
  EXPECT_EQ(RectsOf(rects), std::vector<VelaRect>{(VelaRect{0, 0, 800, 600})});
}

TEST_F(MultiRectsTest, QuadsAddTheirBoundingBoxWithTheLastPixel) {
  const float quad[4][2] = {{10.5f, 20.f}, {30.f, 15.f}, {12.f, 40.2f}, {31.f, 35.f}};
  rects.AddQuad(quad);
  // Corners run x 10.5 to 31 and y 15 to 40.2; low edges round down to 10 and 15, high edges take
  // the pixel holding the maximum, 32 and 41, and the row border at 32 splits the box.
  EXPECT_EQ(RectsOf(rects), (std::vector<VelaRect>{{10, 15, 32, 32}, {10, 32, 32, 41}}));
}

TEST_F(MultiRectsTest, SpriteStatesAddTheirArea) {
  SpriteState plain;
  plain.pos[0] = 40;
  plain.pos[1] = 64;
  plain.width = 16;
  plain.height = 32;
  SpriteState hidden = plain;
  hidden.visible = 0;
  SpriteState clipped = plain;
  clipped.hasClip = 1;
  clipped.clip = VelaRect{44, 70, 100, 90};
  SpriteState clipped_away = plain;
  clipped_away.hasClip = 1;
  clipped_away.clip = VelaRect{0, 0, 10, 10};
  SpriteState turned = plain;
  turned.hasMatrix = 1;
  const float corners[4][2] = {{40, 64}, {50, 60}, {36, 70}, {47, 75}};
  for (int i = 0; i < 4; ++i) {
    turned.corners[i][0] = corners[i][0];
    turned.corners[i][1] = corners[i][1];
  }
  struct Case {
    const char* name;
    SpriteState state;
    std::vector<VelaRect> expected;
  };
  // plain covers {40,64,56,96}; clipped is that box cut by {44,70,100,90}; the matrix case uses
  // only the corners, x 36 to 50 and y 60 to 75, so {36,60,51,76} splits at y=64 where row 2
  // starts.
  const Case cases[] = {
      {"plain", plain, {{40, 64, 56, 96}}},
      {"hidden", hidden, {}},
      {"clipped", clipped, {{44, 70, 56, 90}}},
      {"clipped away", clipped_away, {}},
      {"matrix corners", turned, {{36, 60, 51, 64}, {36, 64, 51, 76}}},
  };
  for (const Case& c : cases) {
    rects.Clear();
    rects.AddSpriteState(c.state);
    EXPECT_EQ(RectsOf(rects), c.expected) << c.name;
  }
}

TEST_F(MultiRectsTest, FarOffAndUndefinedCoordinatesAddNothing) {
  SpriteState state;
  state.pos[0] = 3.0e38f;
  state.pos[1] = -3.0e38f;
  state.width = 10;
  state.height = 10;
  rects.AddSpriteState(state);
  state.pos[0] = std::numeric_limits<float>::quiet_NaN();
  state.pos[1] = 0;
  rects.AddSpriteState(state);
  // Neither the state at plus and minus 3e38 nor the one with a NaN x adds a rectangle.
  EXPECT_EQ(rects.GetCount(), 0);
}

}  // namespace
