/*
 * VelaComputeSkipLevel is checked against a system tree holding the enable and state flags of the
 * skip_to_menu and auto_play modes under avg/. Each call takes the key input and the running and
 * pending request flags and returns a skip level. As a side effect it clears the state flags it
 * ends: a running request, skipping to the menu, a key press or a disabled mode each switch modes
 * off.
 */
#include "scenario/skip_level.h"

#include <gtest/gtest.h>

#include "storage/cdb_access.h"

namespace {

using vela_cdb::ReadLong;
using vela_cdb::WriteLong;

class SkipLevelTest : public ::testing::Test {
 protected:
  // Both modes start enabled, so only DisabledModesAreSwitchedOff sees the disabled path.
  void SetUp() override {
    WriteLong(system.get(), "avg/skip_to_menu/enable", 1);
    WriteLong(system.get(), "avg/auto_play/enable", 1);
  }
  int32_t Level(VelaSkipInput input, bool running = false, bool pending = false) {
    return VelaComputeSkipLevel(system.get(), input, running, pending);
  }
  int32_t State(const char* mode) { return ReadLong(system.get(), std::string("avg/") + mode + "/state"); }

  ref_ptr<IGCDBNode> system = vela_cdb::NewTree();
};

// The first input field says whether the keys reach the scenario. Each of the other three gives
// levels 1, 2 and 3, and when several are set the later one wins: all three give 3, the first two
// give 2. With the first field false every key is ignored and the level is 0.
TEST_F(SkipLevelTest, KeysGiveLevelsTheLaterWinning) {
  struct Case {
    VelaSkipInput input;
    int32_t level;
  } cases[] = {
      {{true, false, false, false}, 0},
      {{true, true, false, false}, 1},
      {{true, false, true, false}, 2},
      {{true, false, false, true}, 3},
      {{true, true, true, true}, 3},
      {{true, true, true, false}, 2},
      // A focused sprite takes the keys.
      {{false, true, true, true}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Level(c.input), c.level);
}

TEST_F(SkipLevelTest, APendingRequestSkipsAndARunningOneStopsEverything) {
  WriteLong(system.get(), "avg/auto_play/state", 1);
  // A pending request alone gives level 3 and leaves auto play on.
  EXPECT_EQ(Level({true, false, false, false}, false, true), 3);
  EXPECT_EQ(State("auto_play"), 1);
  WriteLong(system.get(), "avg/skip_to_menu/state", 1);
  // A running request overrides every key and clears both modes.
  EXPECT_EQ(Level({true, true, true, true}, true, true), 0);
  EXPECT_EQ(State("auto_play"), 0);
  EXPECT_EQ(State("skip_to_menu"), 0);
}

TEST_F(SkipLevelTest, SkipToMenuHoldsUntilAKeyIsPressed) {
  WriteLong(system.get(), "avg/skip_to_menu/state", 1);
  WriteLong(system.get(), "avg/auto_play/state", 1);
  // With both states set, skip to menu wins and turns auto play off. It holds while no key field
  // is set; pressing the level-1 key returns 1 and clears it.
  EXPECT_EQ(Level({true, false, false, false}), kVelaSkipToMenuLevel);
  // Skipping to the menu ends auto play.
  EXPECT_EQ(State("auto_play"), 0);
  EXPECT_EQ(Level({true, false, false, false}), kVelaSkipToMenuLevel);
  EXPECT_EQ(Level({true, true, false, false}), 1);
  EXPECT_EQ(State("skip_to_menu"), 0);
}

TEST_F(SkipLevelTest, DisabledModesAreSwitchedOff) {
  WriteLong(system.get(), "avg/skip_to_menu/enable", 0);
  WriteLong(system.get(), "avg/skip_to_menu/state", 1);
  WriteLong(system.get(), "avg/auto_play/enable", 0);
  WriteLong(system.get(), "avg/auto_play/state", 1);
  EXPECT_EQ(Level({true, false, false, false}), 0);
  EXPECT_EQ(State("skip_to_menu"), 0);
  EXPECT_EQ(State("auto_play"), 0);
}

}  // namespace
