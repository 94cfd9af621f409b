// The frame timer: a frame is due one period after the last; after a frame
// that changed nothing, the idle period, unless a message comes.
#include "framework/app/frame_pacer.h"

#include <gtest/gtest.h>

namespace {

TEST(FramePacer, IdleFramesWaitTheIdlePeriodUntilAMessageComes) {
  struct Case {
    const char* what;
    uint32_t period, idle_period;
    bool idle, message;
    uint32_t after;  // ms since the timer was armed
    uint32_t left;
  };
  const Case cases[] = {
      {"busy: the frame period", 5, 20, false, false, 2, 3},
      {"busy: due", 5, 20, false, false, 5, 0},
      {"idle: the idle period", 5, 20, true, false, 5, 15},
      {"idle: due", 5, 20, true, false, 20, 0},
      {"idle with a message: the frame period", 5, 20, true, true, 2, 3},
      {"idle with a message after the period: due", 5, 20, true, true, 12, 0},
      {"an idle period below the frame period", 20, 5, true, false, 10, 10},
      {"no periods: always due", 0, 0, true, false, 0, 0},
  };
  for (const Case& c : cases) {
    VelaFramePacer pacer;
    const uint32_t armed = 0xFFFFFFF0u;  // the clock wraps meanwhile
    pacer.Arm(armed, c.period, c.idle_period);
    pacer.SetIdle(c.idle);
    if (c.message) pacer.NoteMessage();
    EXPECT_EQ(pacer.Left(armed + c.after), c.left) << c.what;
  }
}

TEST(FramePacer, ArmingForgetsTheLastFramesIdlenessAndMessages) {
  VelaFramePacer pacer;
  pacer.Arm(100, 5, 20);
  pacer.SetIdle(true);
  pacer.NoteMessage();
  pacer.Arm(200, 5, 20);
  EXPECT_EQ(pacer.Left(201), 4u);
  pacer.SetIdle(true);
  EXPECT_EQ(pacer.Left(201), 19u);
}

}  // namespace
