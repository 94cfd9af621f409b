/*
 * Checks how a page's mode is derived from its flag string and a context, or from page, config and
 * system trees. It also covers the skip levels that follow from a mode and the automatic wait time
 * computed from text and speed. Finally it tests the bitmask of scene changes between a page and
 * the one before it. Most tests run a table of cases through one function and compare the results
 * field by field.
 */
#include "performer/page_mode.h"

#include <gtest/gtest.h>

#include "storage/cdb_access.h"

namespace {

using vela_cdb::WriteLong;
using vela_cdb::WriteString;

struct ModeCase {
  const char* flag;
  VelaPageModeContext context;
  VelaPageMode expected;
};

TEST(PageModeTest, PageFlagsGiveTheirModes) {
  const VelaPageModeContext plain;
  const VelaPageModeContext unread_readonly{false, true, false};
  const VelaPageModeContext auto_play{false, false, true};
  // Flags match whatever their case and by first letter: "PAGE,1500" and "page,..." behave alike,
  // and "s" behaves like "stop". Rows with an empty item, such as "p,,400", still read the later
  // time 400.
  const ModeCase cases[] = {
      {"", plain, {true, 6, false, 0, true}},
      {"unknown", plain, {true, 6, false, 0, true}},
      {"PAGE,1500", plain, {true, 6, false, 1500, true}},
      {"page,auto", plain, {true, 6, true, 0, true}},
      {"s", plain, {true, 1, false, 0, true}},
      {"stop,900", unread_readonly, {true, 1, false, 900, true}},
      {"p", plain, {true, 6, false, 0, false}},
      {"pause,false", plain, {false, 1, false, 0, false}},
      {"p,true,auto", plain, {true, 6, true, 0, false}},
      {"p,,400", plain, {true, 6, false, 400, false}},
      {"w", plain, {false, 0, false, 700, true}},
      {"wait,2000", plain, {false, 0, false, 2000, true}},
      {"w,auto", plain, {false, 0, true, 0, true}},
      {"a", plain, {false, 0, true, 0, true}},
      {"auto,true", plain, {true, 6, true, 0, true}},
      // Unread pages are capped while only read pages may be skipped.
      {"", unread_readonly, {true, 2, false, 0, true}},
      {"p", unread_readonly, {true, 2, false, 0, false}},
      // Auto play makes the pages it affects automatic, unless they wait.
      {"", auto_play, {true, 6, true, 0, true}},
      {"s", auto_play, {true, 1, true, 0, true}},
      {"page,800", auto_play, {true, 6, false, 800, true}},
      {"w", auto_play, {false, 0, false, 700, true}},
  };
  // Each field is compared on its own, so a failure names both the field and the flag.
  for (const ModeCase& c : cases) {
    const VelaPageMode mode = VelaDerivePageMode(c.flag, c.context);
    EXPECT_EQ(mode.skippable, c.expected.skippable) << c.flag;
    EXPECT_EQ(mode.skip_cap, c.expected.skip_cap) << c.flag;
    EXPECT_EQ(mode.automatic, c.expected.automatic) << c.flag;
    EXPECT_EQ(mode.wait_ms, c.expected.wait_ms) << c.flag;
    EXPECT_EQ(mode.ends_message, c.expected.ends_message) << c.flag;
  }
}

// A readonly skip setting caps the unread page at 2. Once readflag marks the page as read the cap
// is 6, and auto play in the system tree makes it automatic while flag "p" keeps ends_message
// false.
TEST(PageModeTest, ReadsThePageTheSettingAndAutoPlay) {
  ref_ptr<IGCDBNode> page = vela_cdb::NewTree(), config = vela_cdb::NewTree(), system = vela_cdb::NewTree();
  WriteString(page.get(), "page_setting/page_skip/pageflag", "p");
  WriteString(config.get(), "avg/message_skip", "readonly");
  EXPECT_EQ(VelaDerivePageMode(page.get(), config.get(), system.get()).skip_cap, 2);
  WriteLong(page.get(), "page_setting/page_skip/readflag", 1);
  WriteLong(system.get(), "avg/auto_play/state", 1);
  const VelaPageMode mode = VelaDerivePageMode(page.get(), config.get(), system.get());
  EXPECT_EQ(mode.skip_cap, 6);
  EXPECT_TRUE(mode.automatic);
  EXPECT_FALSE(mode.ends_message);
}

// A stop page holds the effective level to 1 (3 gives 1, 0 stays 0) but passes the page level
// through. A wait page gives 0 for both.
TEST(PageModeTest, EffectiveAndPageSkipLevels) {
  const VelaPageMode stop = VelaDerivePageMode("s", {});
  const VelaPageMode wait = VelaDerivePageMode("w", {});
  EXPECT_EQ(VelaEffectiveSkipLevel(stop, 3), 1);
  EXPECT_EQ(VelaEffectiveSkipLevel(stop, 0), 0);
  EXPECT_EQ(VelaPageSkipLevel(stop, 3), 3);
  EXPECT_EQ(VelaEffectiveSkipLevel(wait, 5), 0);
  EXPECT_EQ(VelaPageSkipLevel(wait, 5), 0);
}

// The base time moves by 300 per speed step: 0 gives 1700, 5 gives 3200, and -9, held to -5, gives
// 200. Each character adds a cost by its class, so "あa" at speed 0 is 1700+70+90, the costs of "あ"
// and "a" added together.
TEST(AutoWaitTimeTest, BaseTimeAndCostPerCharacterClass) {
  struct Case {
    const char* text;
    int32_t speed;
    int32_t expected;
  } cases[] = {
      {"", 0, 1700},
      {"", 5, 3200},
      {"", -9, 200},  // the speed is held to -5
      {"a", 0, 1790},
      {"a", 2, 1700 + 600 + 50 + 60},
      {"、", 0, 1750},        // 0x8141, a full-width mark
      {"Ａ", 0, 1740},        // 0x8260, a full-width letter
      {"あ", 0, 1770},        // 0x82A0, kana
      {"亜", 0, 1770},        // 0x889F, an early kanji
      {"漢", 0, 1770},        // 0x8ABF
      {"夢", 1, 2000 + 150},  // 0x96B2, a later kanji
      {"あa", 0, 1700 + 70 + 90},
  };
  for (const Case& c : cases) EXPECT_EQ(VelaAutoWaitTime(c.text, c.speed), c.expected) << c.text << " " << c.speed;
}

class SceneChangeTest : public ::testing::Test {
 protected:
  ref_ptr<IGCDBNode> page = vela_cdb::NewTree();
  ref_ptr<IGCDBNode> previous = vela_cdb::NewTree();
  // Writes name, cloth and face under plane/stand/<slot>/, the only stand fields these tests
  // compare.
  void Stand(IGCDBNode* node, int slot, const char* name, const char* cloth, int face) {
    const std::string base = "plane/stand/" + std::to_string(slot) + "/";
    WriteString(node, base + "name", name);
    WriteString(node, base + "cloth", cloth);
    WriteLong(node, base + "face", face);
  }
  // The last argument is false: per the test below, the history screen is not open.
  int32_t Change(bool window_visible = true) {
    return VelaFindSceneChange(page.get(), previous.get(), window_visible, false);
  }
};

TEST_F(SceneChangeTest, SamePicturesChangeNothing) {
  WriteLong(page.get(), "plane/bg/no", 3);
  WriteLong(previous.get(), "plane/bg/no", 3);
  Stand(page.get(), 0, "a", "c", 1);
  Stand(previous.get(), 0, "a", "c", 1);
  // Positions and alpha take no part.
  WriteLong(page.get(), "plane/stand/0/x", 40);
  EXPECT_EQ(Change(), 0);
}

// Each difference is copied to the previous page after it is checked, so the next check sees only
// the new one.
TEST_F(SceneChangeTest, EachDifferenceSetsItsBit) {
  WriteLong(page.get(), "plane/bg/no", 3);
  EXPECT_EQ(Change(), kSceneChangeBg);
  WriteLong(previous.get(), "plane/bg/no", 3);
  Stand(page.get(), 2, "a", "c", 1);
  EXPECT_EQ(Change(), kSceneChangeStands);
  Stand(previous.get(), 2, "a", "c", 2);
  EXPECT_EQ(Change(), kSceneChangeStands);
  Stand(previous.get(), 2, "a", "c", 1);
  WriteString(page.get(), "plane/overlap/name", "#sep");
  EXPECT_EQ(Change(), kSceneChangeOverlay);
  WriteString(previous.get(), "plane/overlap/name", "#sep");
  WriteLong(page.get(), "page_setting/window/hide", 1);
  EXPECT_EQ(Change(true), kSceneChangeWindow);
  EXPECT_EQ(Change(false), 0);
  // Not while the history screen is open.
  EXPECT_EQ(VelaFindSceneChange(page.get(), previous.get(), true, true), 0);
}

// After the swap the event picture is on the page before, so returning from it sets the CG bit and
// also counts the background and stands as changed.
TEST_F(SceneChangeTest, AnEventPictureSkipsTheBackgroundAndStands) {
  WriteLong(page.get(), "plane/cg/no", 7);
  WriteLong(page.get(), "plane/bg/no", 3);
  Stand(page.get(), 0, "a", "c", 1);
  EXPECT_EQ(Change(), kSceneChangeCG);
  // Back from the event picture the background counts as changed.
  std::swap(page, previous);
  EXPECT_EQ(Change(), kSceneChangeCG | kSceneChangeBg | kSceneChangeStands);
}

// With zoom mode 10 on both pages, a stand in slot 1 is ignored. A different mode on the page
// before sets both the background and the stands bits.
TEST_F(SceneChangeTest, ZoomModeCountsOnlyTheFirstSlot) {
  WriteLong(page.get(), "plane/zoom/mode", 10);
  WriteLong(previous.get(), "plane/zoom/mode", 10);
  Stand(page.get(), 1, "b", "c", 1);
  EXPECT_EQ(Change(), 0);
  WriteLong(previous.get(), "plane/zoom/mode", 0);
  EXPECT_EQ(Change(), kSceneChangeBg | kSceneChangeStands);
}

// With no page before, only the CG and background bits are set, even though the stands are empty.
TEST_F(SceneChangeTest, TheFirstPageChangesEverything) {
  EXPECT_EQ(VelaFindSceneChange(page.get(), nullptr, true, false), kSceneChangeCG | kSceneChangeBg);
}

}  // namespace
