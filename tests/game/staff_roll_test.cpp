// The staff roll: the credits rise from the bottom edge until their last
// line has left the top, and a press ends the roll early.
#include "game/staff_roll.h"

#include <gtest/gtest.h>

#include "framework/component/if_singleton.h"
#include "framework/component/interface_mng.h"
#include "framework/jobs/counter.h"
#include "game/program_classes.h"
#include "platform/clock.h"
#include "support/fake_frame_host.h"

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

TEST(StaffRoll, ThanksThoseWhoComeBackDifferently) {
  EXPECT_NE(VelaStaffRollText(true), VelaStaffRollText(false));
  EXPECT_NE(VelaStaffRollText(false).find("潮風と流れ星"), std::string::npos);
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
