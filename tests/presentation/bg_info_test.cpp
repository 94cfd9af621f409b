// A picture's information (frames and named layers) and the nine-slice
// resize driven by its "%zoom" layer.
#include "presentation/bg_info.h"

#include <gtest/gtest.h>

#include <limits>

#include "storage/cdb_node.h"
#include "support/picture_support.h"

namespace {

using vela_test::MakePicture;
using vela_test::Pattern;
using vela_test::Pixels;
using vela_test::PixelsOf;

// Each case builds its own tree through this, so values written for one case never reach the next.
ref_ptr<IGCDBNode> NewInfo() { return ref_ptr<IGCDBNode>(new VelaCDBNode()); }

// Writes the frame count and the size of one frame; the frame tests set all three, even as 0,
// because a width and height of 0 and a count of 0 are the cases under test.
void SetFrames(IGCDBNode* info, int32_t num, int32_t width, int32_t height) {
  info->GetLong("PgxInfo/num")->Set(num);
  info->GetLong("PgxInfo/width")->Set(width);
  info->GetLong("PgxInfo/height")->Set(height);
}

// The rect values are written one index at a time, so a vector of three gives a rect of three
// entries, as the %short layer needs. The option is written only when one is given, so a null
// option leaves the entry without one.
void AddLayer(IGCDBNode* info, const std::string& entry, std::vector<int32_t> rect, const char* option = nullptr) {
  IGCDBNode* node = info->GetNode("LayerInfo/" + entry);
  for (size_t i = 0; i < rect.size(); ++i) node->GetLongArray("rect")->SetAt(rect[i], static_cast<int32_t>(i));
  if (option) node->GetString("option")->Set(option);
}

class BgInfoTest : public vela_test::PictureTest {
 protected:
  // A null tree gives a picture with no information, which the bare cases below use.
  ref_ptr<IGBg> Picture(int32_t width, int32_t height, IGCDBNode* info) {
    ref_ptr<IGBg> picture = MakePicture(Pattern(width, height), kPixelAlpha);
    picture->SetInfo(info);
    return picture;
  }
};

// Frames lie side by side along x, and the index is held to 0..num-1: index 7 of 3 frames of 10
// reads frame 2, x 20 to 30. With width and height 0, a frame is the picture width over the count
// (30 / 3 = 10) and the whole picture height. With no frames there is one frame, the whole
// picture.
TEST_F(BgInfoTest, FrameRectanglesAreHeldToTheFrames) {
  struct Case {
    const char* name;
    int32_t num, width, height, index;
    VelaRect expected;
  } cases[] = {
      {"frame 7 of 3 is the last", 3, 10, 8, 7, {20, 0, 30, 8}},
      {"a negative index is the first", 3, 10, 8, -2, {0, 0, 10, 8}},
      {"the middle one", 3, 10, 8, 1, {10, 0, 20, 8}},
      {"no frame width shares the picture out", 3, 0, 0, 2, {20, 0, 30, 8}},
      {"no frames: the whole picture", 0, 10, 8, 1, {0, 0, 30, 8}},
  };
  for (const Case& c : cases) {
    ref_ptr<IGCDBNode> info = NewInfo();
    SetFrames(info.get(), c.num, c.width, c.height);
    VelaBgInfo bg(Picture(30, 8, info.get()).get());
    EXPECT_EQ(bg.GetFrameRect(c.index), c.expected) << c.name;
    EXPECT_EQ(bg.GetFrameCount(), std::max(c.num, 1)) << c.name;
  }
  // Without any info tree the picture is one frame, whatever index is asked for.
  VelaBgInfo bare(Picture(30, 8, nullptr).get());
  EXPECT_EQ(bare.GetFrameCount(), 1);
  EXPECT_EQ(bare.GetFrameRect(3), (VelaRect{0, 0, 30, 8}));
}

// A layer's count runs from entry 0 up to the first missing number, so %btn/3, after the missing
// %btn/2, is never reached. A rect needs four values, so %short with three and %flat with a single
// number both fail, and GetLayerRectOrFrame falls back to the frame, here the whole 10 x 10
// picture.
TEST_F(BgInfoTest, LayersCountTheirConsecutiveEntries) {
  ref_ptr<IGCDBNode> info = NewInfo();
  AddLayer(info.get(), "%btn/0", {1, 2, 3, 4}, "first");
  AddLayer(info.get(), "%btn/1", {5, 6, 7, 8});
  AddLayer(info.get(), "%btn/3", {9, 9, 9, 9});  // after a gap: not counted
  AddLayer(info.get(), "%short/0", {1, 2, 3});
  // A single number where the rect array belongs, so the layer exists but its rect is of the wrong
  // kind.
  info->GetLong("LayerInfo/%flat/0/rect")->Set(5);
  ref_ptr<IGBg> picture = Picture(10, 10, info.get());
  VelaBgInfo bg(picture.get());

  EXPECT_EQ(bg.GetLayerCount("%btn"), 2);
  EXPECT_EQ(bg.GetLayerCount("%none"), 0);
  VelaRect rect;
  EXPECT_EQ(bg.GetLayerRect("%btn", 1, &rect), S_OK);
  EXPECT_EQ(rect, (VelaRect{5, 6, 7, 8}));
  EXPECT_EQ(bg.GetLayerRect("%btn", -1, &rect), S_OK);  // a negative index reads entry 0
  EXPECT_EQ(rect, (VelaRect{1, 2, 3, 4}));
  for (auto [layer, index] : {std::pair{"%btn", 2}, std::pair{"%short", 0}, std::pair{"%flat", 0}})
    EXPECT_EQ(bg.GetLayerRect(layer, index, &rect), E_FAIL) << layer << " " << index;
  EXPECT_EQ(bg.GetLayerRectOrFrame("%short", 0), (VelaRect{0, 0, 10, 10}));
  // Only entry 0 was given an option; entry 1 has none and entry 5 does not exist, and both give
  // null.
  EXPECT_STREQ(bg.GetLayerOption("%btn", 0), "first");
  EXPECT_EQ(bg.GetLayerOption("%btn", 1), nullptr);
  EXPECT_EQ(bg.GetLayerOption("%btn", 5), nullptr);
  // Reading creates nothing in the picture's (shared) tree.
  EXPECT_EQ(info->FindNode("LayerInfo/%btn/2"), nullptr);
  // PgxInfo/num is checked as well because frame lookups read the same tree, and this tree never
  // had frames written.
  EXPECT_EQ(info->FindData("PgxInfo/num"), nullptr);

  // With no tree at all there are no layers, and a rect read fails.
  VelaBgInfo bare(Picture(10, 10, nullptr).get());
  EXPECT_EQ(bare.GetLayerRect("%btn", 0, &rect), E_FAIL);
  EXPECT_EQ(bare.GetLayerCount("%btn"), 0);
}

// The first word sets the edges and the second the middle, compared without regard to case, and a
// missing or empty word counts as true. Everything after the first semicolon is the second word,
// so "false;x" is not false and the middle stretches, while the space in "true; false" is passed
// over.
TEST(ZoomOption, TwoWordsSplitAtTheSemicolon) {
  struct Case {
    const char* option;
    bool edges, middle;
  } cases[] = {{"false;false", false, false},
               {"FALSE;true", false, true},
               {"true;False", true, false},
               {"false", false, true},
               {"", true, true},
               {nullptr, true, true},
               {"true; false", true, false},
               {";false", true, false},
               {"false;false;x", false, true}};
  for (const Case& c : cases) {
    VelaZoomOption option = VelaParseZoomOption(c.option);
    EXPECT_EQ(option.stretch_edges, c.edges) << (c.option ? c.option : "(null)");
    EXPECT_EQ(option.stretch_middle, c.middle) << (c.option ? c.option : "(null)");
  }
}

// ---- the nine-slice resize ----------------------------------------------------------

// 9 x 9 in nine blocks of 3 x 3, each of one colour.
Pixels Blocks() {
  // The block number (y / 3) * 3 + x / 3 runs 0..8, and the + 1 keeps block 0 off black. Times
  // 0x101010 puts one level in all three colour bytes over an opaque alpha: (4, 7) lies in block
  // 7, level 8, giving 0xFF808080.
  Pixels p{9, 9, {}};
  for (int32_t y = 0; y < 9; ++y)
    for (int32_t x = 0; x < 9; ++x) p.words.push_back(0xFF000000u | uint32_t((y / 3) * 3 + x / 3 + 1) * 0x101010u);
  return p;
}

// Which block (0..2) a result coordinate falls in, for margins of 3.
int32_t BlockOf(int32_t v, int32_t size) { return v < 3 ? 0 : v >= size - 3 ? 2 : 1; }

class ZoomedBgTest : public BgInfoTest {
 protected:
  // An empty zoom vector leaves out the %zoom layer altogether, which is how the plain-stretch
  // test reaches that path.
  ref_ptr<IGBg> Source(const Pixels& pixels, std::vector<int32_t> zoom, const char* option) {
    ref_ptr<IGBg> picture = MakePicture(pixels, kPixelAlpha);
    ref_ptr<IGCDBNode> info = NewInfo();
    if (!zoom.empty()) AddLayer(info.get(), "%zoom/0", zoom, option);
    picture->SetInfo(info.get());
    return picture;
  }
};

// The zoom rect 3..6 leaves margins of 3 on each side of the 9 x 9 source. Every block is one
// colour, so each result pixel must match the first pixel of its block: x 10 of 20 lies in the
// middle and matches source x 3.
TEST_F(ZoomedBgTest, StretchedEdgesAndMiddleKeepEachBlockWhole) {
  Pixels source = Blocks();
  ref_ptr<IGBg> result = MakeZoomedBg(Source(source, {3, 3, 6, 6}, "true;true").get(), nullptr, 20, 14);
  ASSERT_TRUE(result);
  Pixels out = PixelsOf(result.get());
  ASSERT_EQ(out.width, 20);
  for (int32_t y = 0; y < 14; ++y)
    for (int32_t x = 0; x < 20; ++x)
      ASSERT_EQ(out.At(x, y), source.At(BlockOf(x, 20) * 3, BlockOf(y, 14) * 3)) << x << "," << y;
}

TEST_F(ZoomedBgTest, TiledEdgesAndMiddleRepeatFromTheirStart) {
  Pixels source = Pattern(9, 9);
  ref_ptr<IGBg> result = MakeZoomedBg(Source(source, {3, 3, 6, 6}, "false;false").get(), nullptr, 13, 11);
  ASSERT_TRUE(result);
  Pixels out = PixelsOf(result.get());
  // The first margin copies as it is. The far margin is shifted by the growth (width 13: x 12
  // reads 12 - 4 = 8). The middle repeats source columns 3..5 from 3, so x 7 reads 3 + 4 % 3 = 4.
  auto from = [](int32_t v, int32_t size) { return v < 3 ? v : v >= size - 3 ? v - (size - 9) : 3 + (v - 3) % 3; };
  for (int32_t y = 0; y < 11; ++y)
    for (int32_t x = 0; x < 13; ++x) ASSERT_EQ(out.At(x, y), source.At(from(x, 13), from(y, 11))) << x << "," << y;
}

TEST_F(ZoomedBgTest, WithoutAZoomLayerAPlainStretch) {
  Pixels flat{3, 3, std::vector<uint32_t>(9, 0xFF336699u)};
  // With no zoom layer and one colour, all 10 x 7 = 70 result pixels must carry that colour.
  ref_ptr<IGBg> result = MakeZoomedBg(Source(flat, {}, nullptr).get(), nullptr, 10, 7);
  ASSERT_TRUE(result);
  Pixels out = PixelsOf(result.get());
  EXPECT_EQ(out.words, std::vector<uint32_t>(70, 0xFF336699u));
}

TEST_F(ZoomedBgTest, AnEmptyMiddleAndMarginsLargerThanTheResultAreHeldInside) {
  // A middle of no width: nothing to tile, and no endless loop.
  ref_ptr<IGBg> result = MakeZoomedBg(Source(Pattern(9, 9), {4, 3, 4, 6}, "false;false").get(), nullptr, 20, 9);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->GetWidth(), 20);
  // Margins of 3 + 3 in a result of 4: the first corner keeps 3, the last
  // gets the 1 pixel left.
  result = MakeZoomedBg(Source(Blocks(), {3, 3, 6, 6}, nullptr).get(), nullptr, 4, 4);
  ASSERT_TRUE(result);
  Pixels out = PixelsOf(result.get());
  EXPECT_EQ(out.At(2, 2), Blocks().At(2, 2));
  EXPECT_EQ(out.At(3, 3), Blocks().At(8, 8));
  EXPECT_EQ(out.At(3, 0), Blocks().At(8, 0));
  // Margins from the file beyond the picture are held to it.
  result = MakeZoomedBg(Source(Blocks(), {-5, -5, 40, 40}, nullptr).get(), nullptr, 12, 12);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->GetHeight(), 12);
}

// Edges at the ends of the 32-bit range (a damaged or hostile file): the
// margins are worked out in 64 bits and held inside the picture, so a right
// edge of -2^31 makes the right margin the whole room after the left one.
TEST_F(ZoomedBgTest, ZoomEdgesAtTheEndsOfTheRangeAreHeldInside) {
  constexpr int32_t kLow = std::numeric_limits<int32_t>::min();
  constexpr int32_t kHigh = std::numeric_limits<int32_t>::max();
  Pixels source = Pattern(9, 9);
  // With right and bottom edges of -2^31 on a 9-wide picture, the margin 9 - (-2^31) only fits in
  // 64 bits. Held to the 6 left after the first margin of 3, it fills result 9..14.
  ref_ptr<IGBg> result = MakeZoomedBg(Source(source, {3, 3, kLow, kLow}, nullptr).get(), nullptr, 15, 15);
  ASSERT_TRUE(result);
  Pixels out = PixelsOf(result.get());
  // Left and top corners of 3, the rest of the picture (6) unscaled at the
  // far end, and nothing to stretch between.
  EXPECT_EQ(out.At(2, 2), source.At(2, 2));
  EXPECT_EQ(out.At(9, 9), source.At(3, 3));
  EXPECT_EQ(out.At(14, 14), source.At(8, 8));
  // Each pairing of edges at opposite ends of the range must still give a 12-wide result.
  for (const std::vector<int32_t>& zoom : std::vector<std::vector<int32_t>>{
           {kLow, kLow, kHigh, kHigh}, {kHigh, kHigh, kLow, kLow}, {kLow, kHigh, kLow, kHigh}}) {
    ref_ptr<IGBg> held = MakeZoomedBg(Source(source, zoom, nullptr).get(), nullptr, 12, 5);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->GetWidth(), 12);
  }
}

// No info is set here: the rectangle picks the right 3 x 3 frame, and a plain stretch to 5 x 5
// fills all 25 pixels with that frame's colour.
TEST_F(ZoomedBgTest, ASourceRectangleSelectsTheFrame) {
  Pixels two{6, 3, {}};
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 6; ++x) two.words.push_back(x < 3 ? 0xFF111111u : 0xFF222222u);
  ref_ptr<IGBg> picture = MakePicture(two, kPixelAlpha);
  VelaRect second{3, 0, 6, 3};
  ref_ptr<IGBg> result = MakeZoomedBg(picture.get(), &second, 5, 5);
  ASSERT_TRUE(result);
  EXPECT_EQ(PixelsOf(result.get()).words, std::vector<uint32_t>(25, 0xFF222222u));
}

}  // namespace
