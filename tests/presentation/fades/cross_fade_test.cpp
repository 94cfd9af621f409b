// The cross fade: the rule table, the blend of each channel, the plain and
// vectorised rows, and the rule (tiled, shared, reversed, empty, out of
// range).
#include "presentation/fades/cross_fade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "presentation/fades/fade_support.h"

namespace {

using fadetest::FadeTest;
using fadetest::Paint;
using fadetest::Pixels;

// One expected entry: the table built for this progress and range must hold share at index.
struct TableEntry {
  int32_t progress, range, index, share;
};

// Worked by hand: d = (p + 1)(r + 255), e = (d >> 8) - r, step = 65280 / r,
// the band of r entries from e falls from 32640 to 0.
TEST(RuleTable, TheSoftBandMovesAcrossTheValues) {
  // For p 128 and r 32: d = 129 * 287 = 37023, e = 144 - 32 = 112, step 2040. Entries below 112
  // hold the full 32640 = 255 << 7, entry 112 holds 247 << 7, entry 127 holds 127 << 7, and entry
  // 143, the band's last, holds 0. With r 255 the band starts at e = 256 - 255 = 1 and falls by 1
  // << 7 per entry, so entry 200 holds 55 << 7.
  const TableEntry entries[] = {
      {128, 32, 0, 32640},   {128, 32, 111, 32640}, {128, 32, 112, 31616},   {128, 32, 127, 16256},
      {128, 32, 143, 0},     {128, 32, 144, 0},     {128, 32, 255, 0},       {255, 32, 254, 32640},
      {255, 32, 255, 31616}, {0, 32, 0, 0},         {0, 32, 255, 0},         {128, 1, 127, 32640},
      {128, 1, 128, 0},      {128, 255, 0, 32640},  {128, 255, 1, 254 << 7}, {128, 255, 200, 55 << 7},
  };
  for (const TableEntry& e : entries) {
    VelaRuleTable table;
    VelaBuildRuleTable(e.progress, e.range, table);
    EXPECT_EQ(table[e.index], e.share) << "p " << e.progress << " r " << e.range << " [" << e.index << "]";
  }
}

// A range of 0 builds the same table as 1, and 1000 the same as 255; the constructor holds its
// range the same way, with -5 giving 1 and 300 giving 255.
TEST(RuleTable, ARangeOutsideOneTo255IsHeldToIt) {
  VelaRuleTable zero, one, huge, most;
  VelaBuildRuleTable(100, 0, zero);
  VelaBuildRuleTable(100, 1, one);
  VelaBuildRuleTable(100, 1000, huge);
  VelaBuildRuleTable(100, 255, most);
  EXPECT_TRUE(std::equal(std::begin(zero), std::end(zero), std::begin(one)));
  EXPECT_TRUE(std::equal(std::begin(huge), std::end(huge), std::begin(most)));
  EXPECT_EQ(SfCrossFade(static_cast<IGAlphaMap*>(nullptr), 0, false, 0).Range(), 1);
  EXPECT_EQ(SfCrossFade(static_cast<IGAlphaMap*>(nullptr), -5, false, 0).Range(), 1);
  EXPECT_EQ(SfCrossFade(static_cast<IGAlphaMap*>(nullptr), 300, false, 0).Range(), 255);
}

struct PixelCase {
  uint32_t old_pixel, new_pixel;
  int32_t k;
  uint32_t expected;
};

// The expected values follow new + ((old - new) * k >> 16) * 2 per channel, so k is the old
// picture's weight and 32640 is almost all of it: 255 over 0 gives 254. With old 0 over new 255,
// the shift rounds -127.002 down to -128, giving 255 - 256, held at 0.
TEST(CrossFadePixel, EachChannelMovesByTheShareAndIsClamped) {
  const PixelCase cases[] = {
      {0xFFFFFFFF, 0x00000000, 32640, 0xFEFEFEFE},  // (255 * 32640 >> 16) * 2 = 254
      {0xFFFFFFFF, 0x00000000, 16384, 0x7E7E7E7E},  // 63 * 2
      {0xFFFFFFFF, 0x00000000, 0, 0x00000000},
      {0x00000000, 0xFFFFFFFF, 32640, 0x00000000},  // 255 - 256 clamps to 0
      {0x10203040, 0x10203040, 20000, 0x10203040},  // equal pictures stay
      {0xFF804020, 0xFF000000, 16384, 0xFF402010},  // per channel: 0x80 -> 32 * 2, 0x40 -> 16 * 2, 0x20 -> 8 * 2
  };
  for (const PixelCase& c : cases)
    EXPECT_EQ(VelaCrossFadePixel(c.old_pixel, c.new_pixel, c.k), c.expected) << std::hex << c.old_pixel;
}

TEST(CrossFadeRows, PlainAndVectorisedRowsGiveTheSameBytes) {
  // A fixed seed makes every run compare the same rows.
  std::mt19937 random(7);
  // The lengths run from 1 to 803, several of them not multiples of 4.
  for (int32_t count : {1, 3, 4, 7, 64, 803}) {
    std::vector<uint32_t> old_row(count), new_row(count), plain(count), vectorised(count);
    std::vector<uint8_t> rule(count);
    for (int32_t i = 0; i < count; ++i) {
      old_row[i] = random();
      new_row[i] = random();
      rule[i] = static_cast<uint8_t>(random());
    }
    for (int32_t progress : {0, 1, 77, 200, 255}) {
      // progress * 128 is the plain fade's share, so progress 255 gives the 32640 seen in the
      // pixel cases.
      const auto k = static_cast<int16_t>(progress * 128);
      VelaPlainCrossFadeRows().blend(plain.data(), old_row.data(), new_row.data(), count, k);
      VelaSseCrossFadeRows().blend(vectorised.data(), old_row.data(), new_row.data(), count, k);
      EXPECT_EQ(plain, vectorised) << count << " " << progress;
      VelaRuleTable table;
      // The rule path is compared with a table of range 40 at the same progress, over random rule
      // bytes.
      VelaBuildRuleTable(progress, 40, table);
      VelaPlainCrossFadeRows().blend_rule(plain.data(), old_row.data(), new_row.data(), rule.data(), count, table);
      VelaSseCrossFadeRows().blend_rule(vectorised.data(), old_row.data(), new_row.data(), rule.data(), count, table);
      EXPECT_EQ(plain, vectorised) << count << " " << progress << " with a rule";
    }
  }
}

// A map holding the values it is given.
class ValueMap final : public VelaTracked<IGAlphaMap> {
 public:
  // Pitch equals width, and bits are null when the vector is empty, so a 0 x 0 map gives a rule
  // with nothing in it.
  ValueMap(int32_t width, int32_t height, std::vector<uint8_t> bits) : width_(width), height_(height), bits_(bits) {}
  // Both loaders fail, so a map only ever holds the values passed in.
  VelaResult CreateFromBg(IGBg*) override { return E_FAIL; }
  VelaResult LoadFile(const char*) override { return E_FAIL; }
  int32_t GetWidth() override { return width_; }
  int32_t GetHeight() override { return height_; }
  int32_t GetPitch() override { return width_; }
  const uint8_t* GetBits() override { return bits_.empty() ? nullptr : bits_.data(); }

 private:
  int32_t width_, height_;
  std::vector<uint8_t> bits_;
};

class CrossFadeTest : public FadeTest {
 protected:
  // The screen is 8 x 6 for every fade in this fixture.
  static constexpr int32_t kW = 8, kH = 6;

  // A map of w x h whose values come from f(x, y).
  template <class F>
  ref_ptr<IGAlphaMap> Map(int32_t w, int32_t h, F f) {
    // Values are laid out row by row with pitch w, each cut to a byte.
    std::vector<uint8_t> bits;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) bits.push_back(static_cast<uint8_t>(f(x, y)));
    return ref_ptr<IGAlphaMap>(new ValueMap(w, h, bits));
  }
  VelaResult SetUpFade(SfCrossFade& fade) {
    // The old picture is kept in the fixture so it stays held after Setup returns.
    old_picture = Picture(fadetest::OldScene(kW, kH));
    return fade.Setup(VelaSize{kW, kH}, old_picture.get());
  }

  ref_ptr<IGBg> old_picture;
};

TEST_F(CrossFadeTest, ASmallerRuleIsRepeatedFromItsOffset) {
  // A 3 x 2 rule on the 8 x 6 screen: the fade must build its own tiled copy, so RuleBits differs
  // from the map's bits and is read with RulePitch.
  ref_ptr<IGAlphaMap> rule = Map(3, 2, [](int32_t x, int32_t y) { return 10 * x + 100 * y; });
  ref_ptr<SfCrossFade> fade(new SfCrossFade(rule.get(), 32, false, 0, VelaPoint{1, 1}));
  ASSERT_EQ(SetUpFade(*fade), S_OK);
  ASSERT_NE(fade->RuleBits(), nullptr);
  EXPECT_NE(fade->RuleBits(), rule->GetBits());
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      // The rule's top-left corner lies at (1, 1): screen (0, 0) shows its
      // last column of its last row.
      int32_t rx = (x - 1 + 3) % 3, ry = (y - 1 + 2) % 2;
      // For example, screen (0, 0) reads rule (2, 1), the value 10 * 2 + 100 * 1 = 120.
      EXPECT_EQ(fade->RuleBits()[y * fade->RulePitch() + x], rule->GetBits()[ry * 3 + rx]) << x << "," << y;
    }
}

TEST_F(CrossFadeTest, ARuleOfTheScreensSizeIsUsedWhereItIsAndNeverWritten) {
  // A rule of exactly the screen's size, reversed: the fade points at the map's own bits, and
  // after an update and a draw those bits must be unchanged, so reversal is never done by writing
  // into them.
  ref_ptr<IGAlphaMap> rule = Map(kW, kH, [](int32_t x, int32_t y) { return (x * 31 + y * 17) % 256; });
  const std::vector<uint8_t> before(rule->GetBits(), rule->GetBits() + kW * kH);
  ref_ptr<SfCrossFade> fade(new SfCrossFade(rule.get(), 32, true, 0));
  ASSERT_EQ(SetUpFade(*fade), S_OK);
  EXPECT_EQ(fade->RuleBits(), rule->GetBits());
  ref_ptr<IGBg> fresh = Picture(fadetest::NewScene(kW, kH)), out = Picture(fadetest::NewScene(kW, kH));
  fade->Update(1000, 400);
  fade->Draw(out.get(), VelaRect{0, 0, kW, kH}, fresh.get());
  EXPECT_EQ(std::vector<uint8_t>(rule->GetBits(), rule->GetBits() + kW * kH), before);
}

// Reversing a rule draws what the rule of the values 255 - v draws.
TEST_F(CrossFadeTest, ReverseDrawsTheInvertedRule) {
  auto value = [](int32_t x, int32_t y) { return static_cast<uint32_t>((x * 37 + y * 53) % 256); };
  ref_ptr<IGAlphaMap> rule = Map(kW, kH, value);
  ref_ptr<IGAlphaMap> inverted = Map(kW, kH, [&](int32_t x, int32_t y) { return 255 - value(x, y); });
  const Pixels old_scene = fadetest::OldScene(kW, kH), new_scene = fadetest::NewScene(kW, kH);
  // Each elapsed time builds a fresh pair of fades, so no state carries over between frames; both
  // use range 40 and linear easing.
  for (int32_t elapsed : {0, 250, 500, 900}) {
    ref_ptr<SfCrossFade> reversed(new SfCrossFade(rule.get(), 40, true, kEaseLinear));
    ref_ptr<SfCrossFade> plain(new SfCrossFade(inverted.get(), 40, false, kEaseLinear));
    EXPECT_EQ(Frame(reversed.get(), old_scene, new_scene, 1000, elapsed),
              Frame(plain.get(), old_scene, new_scene, 1000, elapsed))
        << elapsed;
  }
}

TEST_F(CrossFadeTest, AnEmptyRuleGivesAPlainCrossFade) {
  // With zero size and null bits the fade must report no rule and draw, at 300 of 1000, what the
  // ruleless constructor draws; a null picture as rule gives no rule either.
  ref_ptr<IGAlphaMap> empty(new ValueMap(0, 0, {}));
  ref_ptr<SfCrossFade> fade(new SfCrossFade(empty.get(), 32, false, kEaseLinear));
  EXPECT_FALSE(fade->HasRule());
  ref_ptr<SfCrossFade> plain(new SfCrossFade(kEaseLinear));
  const Pixels old_scene = fadetest::OldScene(kW, kH), new_scene = fadetest::NewScene(kW, kH);
  EXPECT_EQ(Frame(fade.get(), old_scene, new_scene, 1000, 300), Frame(plain.get(), old_scene, new_scene, 1000, 300));
  EXPECT_FALSE(ref_ptr<SfCrossFade>(new SfCrossFade(static_cast<IGBg*>(nullptr), 32, false, 0))->HasRule());
}

TEST_F(CrossFadeTest, TheFirstUpdateBuildsTheTableAndTheEndShowsTheNewScene) {
  ref_ptr<IGAlphaMap> rule = Map(kW, kH, [](int32_t x, int32_t) { return x * 32; });
  ref_ptr<SfCrossFade> fade(new SfCrossFade(rule.get(), 32, false, kEaseLinear));
  ASSERT_EQ(SetUpFade(*fade), S_OK);
  // Before any Update, progress reads -1.
  EXPECT_EQ(fade->Progress(), -1);
  fade->Update(1000, 0);  // progress 255: the table must be built all the same
  VelaRuleTable expected;
  VelaBuildRuleTable(255, 32, expected);
  EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), std::begin(fade->Table())));

  const Pixels old_scene = fadetest::OldScene(kW, kH), new_scene = fadetest::NewScene(kW, kH);
  // At the end and beyond it, both the rule fade and a plain sine in-out fade must show exactly
  // the new scene.
  for (int32_t elapsed : {1000, 1500}) EXPECT_EQ(Frame(fade.get(), old_scene, new_scene, 1000, elapsed), new_scene);
  ref_ptr<SfCrossFade> plain(new SfCrossFade(kEaseSineInOut));
  EXPECT_EQ(Frame(plain.get(), old_scene, new_scene, 1000, 1000), new_scene);
}

// The plain fade's share is p * 128 with p eased from 255 to 0.
TEST_F(CrossFadeTest, ThePlainFadeBlendsByTheEasedProgress) {
  // Every old pixel is white and every new one black, so one pixel's blue byte shows the share
  // directly.
  const Pixels old_scene = Paint(kW, kH, [](int32_t, int32_t) { return 0xFFFFFFu; });
  const Pixels new_scene = Paint(kW, kH, [](int32_t, int32_t) { return 0u; });
  ref_ptr<SfCrossFade> fade(new SfCrossFade(kEaseLinear));
  Pixels frame = Frame(fade.get(), old_scene, new_scene, 1000, 500);
  EXPECT_EQ(fade->Progress(), 127);  // 127.5 truncated
  EXPECT_EQ(frame.At(3, 2), VelaCrossFadePixel(0xFFFFFFFF, 0xFF000000, 127 * 128));
  EXPECT_EQ(frame.At(3, 2) & 0xFF, 126u);  // (255 * 16256 >> 16) * 2
}

// A fade must not draw into pictures of another size than it was set up for.
TEST_F(CrossFadeTest, RefusesPicturesOfTheWrongSize) {
  // Setup refuses a 4 x 4 picture for an 8 x 6 screen, and a null one. After a proper setup, a
  // draw into a 4 x 4 picture must leave its pixels untouched.
  ref_ptr<SfCrossFade> fade(new SfCrossFade(kEaseLinear));
  ref_ptr<IGBg> small = Picture(fadetest::OldScene(4, 4));
  EXPECT_EQ(fade->Setup(VelaSize{kW, kH}, small.get()), E_FAIL);
  EXPECT_EQ(fade->Setup(VelaSize{kW, kH}, nullptr), E_FAIL);
  ASSERT_EQ(SetUpFade(*fade), S_OK);
  fade->Update(1000, 500);
  ref_ptr<IGBg> out = Picture(fadetest::NewScene(4, 4));
  const Pixels before = vela_test::PixelsOf(out.get());
  fade->Draw(out.get(), VelaRect{0, 0, 4, 4}, small.get());
  EXPECT_EQ(vela_test::PixelsOf(out.get()), before);
}

}  // namespace
