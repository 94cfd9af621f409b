// The staff roll: the credits rise from the bottom edge until their last
// line has left the top, and a press ends the roll early.
#include "game/staff_roll.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/component/if_singleton.h"
#include "framework/component/interface_mng.h"
#include "framework/jobs/counter.h"
#include "game/program_classes.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "support/captured_output.h"
#include "support/fake_frame_host.h"
#include "support/temp_folder.h"

namespace {

TEST(StaffRollMotion, RisesFromTheBottomEdgeUntilTheLastLineHasLeft) {
  struct Case {
    int32_t t, height, top;
  };
  const Case cases[] = {
      {-100, 900, 600}, {0, 900, 600}, {1000, 900, 555}, {20000, 900, -300}, {40000, 900, -900}, {99999, 900, -900},
  };
  for (const Case& c : cases) EXPECT_EQ(VelaStaffRollMotion::TopAt(c.t, c.height), c.top) << c.t;
  EXPECT_EQ(VelaStaffRollMotion::TopAt(VelaStaffRollMotion::DurationMs(900), 900), -900);
  EXPECT_GT(VelaStaffRollMotion::TopAt(VelaStaffRollMotion::DurationMs(900) - 100, 900), -900);
}

// The credits are the game's own: its credits file (UTF-8 or Shift-JIS, any
// line ends), or its title when it has none; the last line thanks a player
// who comes back differently.
TEST(StaffRoll, RollsTheGamesOwnCreditsAndThanks) {
  VelaInterfaceMngScope manager(VelaRegisterProgramClasses);
  vela_test::CapturedOutput output;
  vela_test::TempFolder folder;
  const std::string previous = std::filesystem::current_path().string();
  std::string error;
  ASSERT_TRUE(platform::ChangeFolder(folder.Path(), &error)) << error;  // the game's folder
  std::ofstream(folder.File("utf8.txt"), std::ios::binary)
      << "\xEF\xBB\xBF\xE7\xB5\xB5\r\n\xE5\xA3\xB0\r\n\r\n";             // 絵, 声
  std::ofstream(folder.File("sjis.txt"), std::ios::binary) << "絵\n声";  // compiled as Shift-JIS
  VelaGameIdentity identity;
  identity.title = "小さな物語";
  struct Case {
    std::string credits_file;
    bool seen;
    std::string text;
  };
  const Case cases[] = {
      {"", false, "小さな物語\n\n\n遊んでくれて、ありがとう"},
      {"", true, "小さな物語\n\n\nまた来てくれて、ありがとう"},
      {"utf8.txt", false, "絵\n声\n\n\n遊んでくれて、ありがとう"},
      {"sjis.txt", true, "絵\n声\n\n\nまた来てくれて、ありがとう"},
      {"missing.txt", false, "小さな物語\n\n\n遊んでくれて、ありがとう"},
  };
  for (const Case& c : cases) {
    identity.credits_file = c.credits_file;
    EXPECT_EQ(VelaStaffRollText(identity, c.seen), c.text) << c.credits_file;
  }
  identity.thanks = "おしまい";
  identity.credits_file = "";
  EXPECT_EQ(VelaStaffRollText(identity, false), "小さな物語\n\n\nおしまい");
  // The missing credits file was told once, by its name.
  EXPECT_EQ(output.texts.size(), 1u) << output.AllTexts();
  EXPECT_TRUE(output.Contains("missing.txt")) << output.AllTexts();
  platform::ChangeFolder(previous, &error);
}

TEST(StaffRoll, RollsToItsEndOrUntilAPress) {
  VelaInterfaceMngScope manager(VelaRegisterProgramClasses);
  uint32_t now = 0;
  platform::SetClockSource([&now] { return now; });
  ref_ptr<IGCounter> counter = VelaCreate<IGCounter>(vela_id::kCounterClass);
  VelaIfSingleton<IGCounter>::Set(vela_id::kCounter, counter.get());
  counter->Advance();
  struct Case {
    int press_at_frame;  // -1: never
    int frames;
    int32_t last_top;
  };
  const int32_t height = 90;  // through after (600 + 90) / 45 s = 15333 ms
  for (const Case& c : {Case{-1, 154, -90}, Case{10, 10, 555}}) {
    int32_t last_top = 0;
    vela_test::FakeFrameHost host;
    host.on_step = [&] {
      now += 100;
      counter->Advance();
      host.keys->any_pressed = c.press_at_frame >= 0 && host.steps >= c.press_at_frame;
    };
    VelaStaffRoll roll(host);
    VelaTimeCounter clock;
    roll.Roll(height, clock, [&last_top](int32_t top) { last_top = top; });
    EXPECT_EQ(host.steps, c.frames) << c.press_at_frame;
    EXPECT_EQ(last_top, c.last_top) << c.press_at_frame;
  }
  VelaIfSingleton<IGCounter>::Set(vela_id::kCounter, nullptr);
  platform::SetClockSource({});
}

}  // namespace
