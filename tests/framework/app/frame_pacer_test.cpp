// The frame timer: a frame is due one period after the last; after frames
// that changed nothing, the idle period and then longer, unless a message
// comes.
#include "framework/app/frame_pacer.h"

#include <gtest/gtest.h>

namespace {

TEST(FramePacer, StillFramesWaitLongerUntilAMessageComes) {
  struct Case {
    const char* what;
    uint32_t period, idle_period;
    int still_frames;
    bool message;
    uint32_t after;  // ms since the timer was armed
    uint32_t left;
  };
  const Case cases[] = {
      {"busy: the frame period", 5, 20, 0, false, 2, 3},
      {"busy: due", 5, 20, 0, false, 5, 0},
      {"one still frame: the idle period", 5, 20, 1, false, 5, 15},
      {"one still frame: due", 5, 20, 1, false, 20, 0},
      {"two still frames: twice the idle period", 5, 20, 2, false, 20, 20},
      {"a still stretch: the longest idle wait", 5, 20, 6, false, 0, VelaFramePacer::kLongestIdleMs},
      {"still with a message: the frame period", 5, 20, 6, true, 2, 3},
      {"still with a message after the period: due", 5, 20, 6, true, 12, 0},
      {"an idle period below the frame period", 20, 5, 1, false, 10, 10},
      {"an idle period above the longest wait is kept", 5, 100, 6, false, 0, 100},
      {"no periods: always due", 0, 0, 3, false, 0, 0},
  };
  for (const Case& c : cases) {
    VelaFramePacer pacer;
    const uint32_t armed = 0xFFFFFFF0u;  // the clock wraps meanwhile
    for (int i = 0; i < c.still_frames; ++i) pacer.SetIdle(true);
    pacer.Arm(armed, c.period, c.idle_period);
    if (c.message) pacer.NoteMessage();
    EXPECT_EQ(pacer.Left(armed + c.after), c.left) << c.what;
  }
}

TEST(FramePacer, AFrameThatDrawsEndsTheStillStretchAndArmingForgetsMessages) {
  VelaFramePacer pacer;
  for (int i = 0; i < 5; ++i) pacer.SetIdle(true);
  pacer.SetIdle(false);
  pacer.Arm(100, 5, 20);
  EXPECT_EQ(pacer.Left(101), 4u);
  pacer.SetIdle(true);
  pacer.NoteMessage();
  pacer.Arm(200, 5, 20);
  EXPECT_EQ(pacer.Left(201), 19u);
}

}  // namespace
