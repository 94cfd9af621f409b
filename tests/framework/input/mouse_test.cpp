// The mouse frame by frame: button flags, cancelled presses, the wheel,
// pointer moves (smooth ones too) and the pointer keeper's hide timeline.
#include "framework/input/mouse.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "framework/input/input_support.h"

namespace inputtest {
namespace {

// GetButton takes a zero-based index, so injected button 1 is index 0. The flags run press frame
// (went down and still down), then still down, then went up, then 0.
TEST_F(InputTest, ButtonFlagsFollowThePressAndTheRelease) {
  REQUIRE_WINDOW();
  platform::InjectPointerButton(Handle(), 1, true, 50, 60);
  Frame(5);
  EXPECT_EQ(mouse->GetButton(0), uint32_t{kButtonWentDown | kButtonStillDown});
  EXPECT_EQ(mouse->GetPos(), (VelaPoint{50, 60}));
  Frame(5);
  EXPECT_EQ(mouse->GetButton(0), uint32_t{kButtonStillDown});
  platform::InjectPointerButton(Handle(), 1, false, 50, 60);
  Frame(5);
  EXPECT_EQ(mouse->GetButton(0), uint32_t{kButtonWentUp});
  Frame(5);
  EXPECT_EQ(mouse->GetButton(0), 0u);
  EXPECT_EQ(mouse->GetButton(3), 0u);  // out of range
}

// The thumb buttons (back, forward) have codes of their own, which the game
// does not use: they are not the middle button (which plays automatically)
// and do not disturb a press in progress.
TEST_F(InputTest, TheThumbButtonsAreNotTheMiddleButton) {
  // Index 2 belongs to injected button 3, as the cancel test shows; buttons 4 and 5 leave it at 0
  // and leave button 1's still-down flag alone.
  REQUIRE_WINDOW();
  platform::InjectPointerButton(Handle(), 1, true, 5, 5);
  Frame(5);
  for (int thumb : {4, 5}) {
    SCOPED_TRACE(thumb);
    platform::InjectPointerButton(Handle(), thumb, true, 5, 5);
    Frame(5);
    EXPECT_EQ(mouse->GetButton(2), 0u);
    EXPECT_EQ(mouse->GetButton(0), uint32_t{kButtonStillDown});
    platform::InjectPointerButton(Handle(), thumb, false, 5, 5);
    Frame(5);
    EXPECT_EQ(mouse->GetButton(2), 0u);
  }
}

// A second press of button 1 with no release between marks every held button, index 0 and 1 here,
// as lost. The release that follows then reads 0, not went up.
TEST_F(InputTest, ASecondPressOfAHeldButtonOrLosingTheFocusCancelsEveryPress) {
  REQUIRE_WINDOW();
  platform::InjectPointerButton(Handle(), 1, true, 5, 5);
  platform::InjectPointerButton(Handle(), 2, true, 5, 5);
  Frame(5);
  platform::InjectPointerButton(Handle(), 1, true, 5, 5);  // its release was lost
  Frame(5);
  EXPECT_EQ(mouse->GetButton(0), uint32_t{kButtonLost});
  EXPECT_EQ(mouse->GetButton(1), uint32_t{kButtonLost});
  platform::InjectPointerButton(Handle(), 1, false, 5, 5);
  Frame(5);
  EXPECT_EQ(mouse->GetButton(0), 0u);  // nothing was down to release

  platform::InjectPointerButton(Handle(), 3, true, 5, 5);
  Frame(5);
  // The focus message is handed to WindowProc directly instead of through the queue, and on the
  // next frame the held button 3 reads lost.
  window->WindowProc(platform::kMsgActivateApp, 0, 0);  // another window takes the focus
  Frame(5);
  EXPECT_EQ(mouse->GetButton(2), uint32_t{kButtonLost});
}

// Three events in one frame add their flags together: down, up, and a second down with a click
// count of 2. Two wheel steps read 240, so one step is 120.
TEST_F(InputTest, ADoubleClickAndTheWheelLastOneFrameAndConsumingHidesButtons) {
  REQUIRE_WINDOW();
  platform::InjectPointerButton(Handle(), 1, true, 5, 5);
  platform::InjectPointerButton(Handle(), 1, false, 5, 5);
  platform::InjectPointerButton(Handle(), 1, true, 5, 5, /*clicks=*/2);
  platform::InjectWheel(Handle(), 2);
  Frame(5);
  EXPECT_EQ(mouse->GetButton(0), uint32_t{kButtonWentDown | kButtonWentUp | kButtonDoubleClick | kButtonStillDown});
  EXPECT_EQ(mouse->GetWheel(), 240);
  // ConsumeButtons hides the flags only until the next frame, which shows the button still down
  // while the wheel goes back to 0.
  mouse->ConsumeButtons();
  EXPECT_EQ(mouse->GetButton(0), 0u);
  Frame(5);
  EXPECT_EQ(mouse->GetButton(0), uint32_t{kButtonStillDown});
  EXPECT_EQ(mouse->GetWheel(), 0);
}

// A move is reported on one frame only. ForceMoved makes the next frame report a move with no
// pointer motion, and the input's MouseMoved and GetMousePos follow the mouse.
TEST_F(InputTest, MovesAreReportedOnceAndForcedMovesToo) {
  REQUIRE_WINDOW();
  platform::InjectPointerMove(Handle(), 120, 80);
  Frame(5);
  EXPECT_TRUE(mouse->Moved());
  EXPECT_TRUE(input->MouseMoved());
  EXPECT_EQ(input->GetMousePos(), (VelaPoint{120, 80}));
  Frame(5);
  EXPECT_FALSE(mouse->Moved());
  mouse->ForceMoved();
  Frame(5);
  EXPECT_TRUE(mouse->Moved());
}

TEST_F(InputTest, ASmoothMoveEasesOutToItsTargetIn200Ms) {
  REQUIRE_WINDOW();
  platform::InjectPointerMove(Handle(), 100, 100);
  Frame(5);
  // A smooth SetPos issued on the frame that handled the player's move is dropped, so the pointer
  // stays at 100.
  mouse->SetPos(300, 100, true);  // ignored: the player moved this frame
  Frame(5);
  EXPECT_EQ(mouse->GetPos(), (VelaPoint{100, 100}));

  mouse->SetPos(300, 100, true);
  // x = 100 + 200 s with s = 1 - ((t - 200) / 200)^2.
  const std::vector<std::pair<uint32_t, int32_t>> steps = {{50, 188}, {50, 250}, {50, 288}, {50, 300}};
  for (const auto& [ms, x] : steps) {
    Frame(ms);
    EXPECT_EQ(mouse->GetPos(), (VelaPoint{x, 100}));
  }
  Frame(50);
  EXPECT_EQ(mouse->GetPos(), (VelaPoint{300, 100}));  // the move is over and the pointer stays
}

// A player move 50 ms into a smooth move ends it: the pointer takes the player's spot and no later
// frame pulls it back toward 500.
TEST_F(InputTest, ThePlayerTakingThePointerEndsASmoothMove) {
  REQUIRE_WINDOW();
  platform::InjectPointerMove(Handle(), 100, 100);
  Frame(5);
  Frame(5);
  mouse->SetPos(500, 100, true);
  Frame(50);
  platform::InjectPointerMove(Handle(), 20, 30);
  Frame(50);
  EXPECT_EQ(mouse->GetPos(), (VelaPoint{20, 30}));
  Frame(50);
  EXPECT_EQ(mouse->GetPos(), (VelaPoint{20, 30}));
}

// In the 800 by 600 window x = 800 and x = -1 are both refused, so x must stay below 800. A plain
// SetPos inside the window takes effect on the next frame.
TEST_F(InputTest, SetPosOutsideTheScreenOrWithoutAMoveIsIgnored) {
  REQUIRE_WINDOW();
  platform::InjectPointerMove(Handle(), 100, 100);
  Frame(5);
  Frame(5);
  mouse->SetPos(800, 10, false);
  mouse->SetPos(-1, 10, false);
  Frame(5);
  EXPECT_EQ(mouse->GetPos(), (VelaPoint{100, 100}));
  mouse->SetPos(400, 300, false);
  Frame(5);
  EXPECT_EQ(mouse->GetPos(), (VelaPoint{400, 300}));
}

// With a 5000 ms delay, idle times past the delay alternate in 150 ms phases: shown until 5149,
// hidden 5150 to 5299, shown 5300 to 5449, then hidden from 5450 for good.
TEST(MouseKeeper, ThePointerShowsUntilTheDelayThenBlinksFor600MsThenHides) {
  const std::vector<std::pair<int32_t, bool>> cases = {
      {0, true},    {5000, true},  {5001, true},  {5149, true},  {5150, false},  {5299, false},
      {5300, true}, {5450, false}, {5599, false}, {5600, false}, {60000, false},
  };
  for (const auto& [idle, shown] : cases) EXPECT_EQ(VelaMouseKeeper::ShownAfter(idle, 5000), shown) << idle;
  EXPECT_TRUE(VelaMouseKeeper::ShownAfter(600000, 0));  // a delay of 0 never hides
}

// The keeper only updates when OnFrame runs after a frame. Idling 1700 ms is past 1000 + 600, so
// the pointer is hidden, and a single move shows it again.
TEST_F(InputTest, TheKeeperHidesAStillPointerAndAMoveShowsItAgain) {
  REQUIRE_WINDOW();
  VelaMouseKeeper* keeper = static_cast<VelaMouse*>(mouse.get())->Keeper();
  mouse->SetHideDelay(1000);
  Frame(5);
  keeper->OnFrame();
  EXPECT_TRUE(keeper->PointerShown());
  Frame(1700);
  keeper->OnFrame();
  EXPECT_FALSE(keeper->PointerShown());
  platform::InjectPointerMove(Handle(), 3, 4);
  Frame(5);
  keeper->OnFrame();
  EXPECT_TRUE(keeper->PointerShown());
}

}  // namespace
}  // namespace inputtest
