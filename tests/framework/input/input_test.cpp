// The keyboard input frame by frame: state words, repeat, the blackout after
// activation, keys shared by codes, mouse buttons, the wheel and gamepads as
// keys, all fed through the window system's queue.
#include "framework/input/input.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "framework/input/input_support.h"
#include "platform/keys.h"

namespace inputtest {
namespace {

using platform::VK_LEFT;
using platform::VK_RETURN;
using platform::VK_SHIFT;

// The state word on the frame a key goes down has the held, triggered and pressed bits together,
// and the tests compare whole words, so any extra bit would fail them.
constexpr uint32_t kFresh = kInputHeld | kInputTriggered | kInputPressed;  // 0x111
// A repeat frame sets the triggered bit again as a fresh press does, but without the pressed bit,
// so code that reads only the pressed bit sees a held key once.
constexpr uint32_t kRepeat = kInputHeld | kInputTriggered;                 // 0x110

// With 50 ms frames the first repeat lands on the 400 ms frame and the later ones 150 ms apart
// (550, 700), so the delay ends after 350 ms and the frames between repeats read only as held.
TEST_F(InputTest, AHeldKeyPressesOnceThenRepeatsAfterTheDelayAndEveryInterval) {
  REQUIRE_WINDOW();
  Key('A', true);
  // Frames every 50 ms from the press: (ms since the press, state).
  const std::vector<std::pair<int, uint32_t>> timeline = {
      {0, kFresh},       {50, kInputHeld}, {350, kInputHeld}, {400, kRepeat}, {450, kInputHeld},
      {500, kInputHeld}, {550, kRepeat},   {600, kInputHeld}, {700, kRepeat}, {750, kInputHeld},
  };
  // This short frame drains the injected press and is time 0 of the timeline, so the loop's ms
  // values count from it.
  Frame(5);
  int at = 0;
  for (const auto& [ms, state] : timeline) {
    // Frames of 50 ms are run until the entry's time is reached, so entries must rise in steps of
    // 50; an entry equal to the one before would check the same frame twice.
    while (at < ms) {
      Frame(50);
      at += 50;
    }
    EXPECT_EQ(input->GetState('A'), state) << "at " << ms << " ms";
  }
  // The hold time counts from the pressing frame: fifteen 50 ms frames after it give 750.
  EXPECT_EQ(input->GetHoldTime('A'), 750);
  Key('A', false);
  Frame(50);
  // The release frame carries only the released bit and sets the hold time back to 0; one frame
  // later the word is empty.
  EXPECT_EQ(input->GetState('A'), uint32_t{kInputReleased});
  EXPECT_EQ(input->GetHoldTime('A'), 0);
  Frame(50);
  EXPECT_EQ(input->GetState('A'), 0u);
}

TEST_F(InputTest, WithoutRepeatAHeldKeyOnlyHolds) {
  REQUIRE_WINDOW();
  // Repeat is switched off per code before the press, so twenty frames (1000 ms, past the delay
  // seen above) never set the triggered bit again.
  input->SetRepeat('B', false);
  Key('B', true);
  Frame(5);
  EXPECT_EQ(input->GetState('B'), kFresh);
  for (int i = 0; i < 20; ++i) {
    Frame(50);
    EXPECT_EQ(input->GetState('B'), uint32_t{kInputHeld});
  }
}

// The press lands 100 ms after the last inactive frame and is hidden until 200 ms have passed; it
// is not lost but reads as a fresh press on the first frame after the blackout, and during it
// AnyDown is false too.
TEST_F(InputTest, KeysAreIgnoredFor200MsAfterTheApplicationBecomesActive) {
  REQUIRE_WINDOW();
  Frame(5, /*active=*/false);
  Key(VK_RETURN, true);
  Frame(100);
  EXPECT_EQ(input->GetState(VK_RETURN), 0u);
  EXPECT_FALSE(input->AnyDown());
  Frame(95);  // 195 ms after the last inactive frame
  EXPECT_EQ(input->GetState(VK_RETURN), 0u);
  Frame(5);  // 200 ms
  EXPECT_EQ(input->GetState(VK_RETURN), kFresh);
  EXPECT_TRUE(input->AnyPressed());
}

// The code follows the union of its keys: pressed when the first goes down, held while either is
// down, and released only on the frame the last one goes up.
TEST_F(InputTest, ACodeOfTwoKeysPressesOnceAndReleasesWhenBothAreUp) {
  REQUIRE_WINDOW();
  const uint32_t code = 0x10000010;
  input->SetRepeat(code, false);
  input->AddKey(code, 'Z');
  input->AddKey(code, VK_SHIFT);
  Key('Z', true);
  Frame(5);
  EXPECT_EQ(input->GetState(code), kFresh);
  Key(VK_SHIFT, true);
  Frame(5);
  EXPECT_EQ(input->GetState(code), uint32_t{kInputHeld});
  Key('Z', false);
  Frame(5);
  EXPECT_EQ(input->GetState(code), uint32_t{kInputHeld});
  Key(VK_SHIFT, false);
  Frame(5);
  EXPECT_EQ(input->GetState(code), uint32_t{kInputReleased});
}

// AddKey takes a key outside the pollable table, but neither the code nor the key itself ever
// leaves state 0.
TEST_F(InputTest, AKeyOutsideThePollableTableNeverChangesAState) {
  REQUIRE_WINDOW();
  const uint32_t code = 0x10000011;
  input->AddKey(code, platform::VK_OEM_1);
  ASSERT_FALSE(VelaInput::IsPollable(platform::VK_OEM_1));
  Key(platform::VK_OEM_1, true);
  Frame(5);
  EXPECT_EQ(input->GetState(code), 0u);
  EXPECT_EQ(input->GetState(platform::VK_OEM_1), 0u);
  EXPECT_TRUE(VelaInput::IsPollable(platform::MinusKey()));  // "-" is read on any layout
}

// Down and up are both queued before one frame, yet that frame reads a full fresh press and the
// next one reads released, so quick taps are not dropped.
TEST_F(InputTest, APressAndReleaseWithinOneFrameStillPresses) {
  REQUIRE_WINDOW();
  Key(VK_LEFT, true);
  Key(VK_LEFT, false);
  Frame(5);
  EXPECT_EQ(input->GetState(VK_LEFT), kFresh);
  EXPECT_EQ(input->GetState(kCodeLeft), kFresh);  // the navigation code shares the key
  Frame(5);
  EXPECT_EQ(input->GetState(VK_LEFT), uint32_t{kInputReleased});
}

// Consume clears every query only until the next update; the key is still down then, but reads as
// held, not pressed, since its pressing frame has passed.
TEST_F(InputTest, ConsumeMakesEveryCodeIdleUntilTheNextUpdate) {
  REQUIRE_WINDOW();
  Key(VK_RETURN, true);
  Frame(5);
  ASSERT_EQ(input->GetState(kCodeDecide), kFresh);
  input->Consume();
  EXPECT_TRUE(input->IsConsumed());
  EXPECT_EQ(input->GetState(kCodeDecide), 0u);
  EXPECT_FALSE(input->IsTriggered(kCodeDecide));
  EXPECT_FALSE(input->AnyPressed());
  EXPECT_FALSE(input->AnyDown());
  Frame(5);
  EXPECT_FALSE(input->IsConsumed());
  EXPECT_EQ(input->GetState(kCodeDecide), uint32_t{kInputHeld});
}

// Button 1 becomes VK_LBUTTON and a wheel step of -1 becomes VK_WHEEL_BACK. Neither has a lasting
// down state, so the frame after reads released even with no further event.
TEST_F(InputTest, MouseButtonsAndTheWheelAreKeysForOneFrame) {
  REQUIRE_WINDOW();
  platform::InjectPointerButton(Handle(), 1, true, 10, 10);
  platform::InjectPointerButton(Handle(), 1, false, 10, 10);  // a click within one frame
  platform::InjectWheel(Handle(), -1);
  Frame(5);
  EXPECT_EQ(input->GetState(platform::VK_LBUTTON), kFresh);
  EXPECT_EQ(input->GetState(platform::VK_WHEEL_BACK), kFresh);
  EXPECT_EQ(input->GetState(platform::VK_WHEEL_FORWARD), 0u);
  Frame(5);
  EXPECT_EQ(input->GetState(platform::VK_LBUTTON), uint32_t{kInputReleased});
  EXPECT_EQ(input->GetState(platform::VK_WHEEL_BACK), uint32_t{kInputReleased});
}

// After ClearKeyState the key that is still down reads 0, and only a fresh release and press reach
// the pressed state again.
TEST_F(InputTest, ClearingTheKeyStateForgetsHeldKeys) {
  REQUIRE_WINDOW();
  Key('C', true);
  Frame(5);
  input->ClearKeyState();
  Frame(5);
  EXPECT_EQ(input->GetState('C'), 0u);  // counts again from its next press
  Key('C', false);
  Key('C', true);
  Frame(5);
  EXPECT_EQ(input->GetState('C'), kFresh);
}

// The pad's A button drives kCodeDecide and its down button drives kCodeDown. The stick has its
// own release line: 30000 presses right and 12000 is still past the line, so right stays held.
// Unplugging the pad releases every code it held.
TEST_F(InputTest, AGamepadPlugsInDrivesTheNavigationCodesAndLetsGoWhenUnplugged) {
  REQUIRE_WINDOW();
  int pad = platform::AttachVirtualGamepad();
  if (pad < 0) GTEST_SKIP() << "no virtual gamepads here";
  Frame(5);
  EXPECT_EQ(platform::GamepadCount(), 1);

  platform::SetVirtualGamepadButton(pad, platform::kPadA, true);
  platform::SetVirtualGamepadButton(pad, platform::kPadDown, true);
  Frame(5);
  EXPECT_EQ(input->GetState(kCodeDecide), kFresh);
  EXPECT_EQ(input->GetState(kCodeDown), kFresh);
  platform::SetVirtualGamepadButton(pad, platform::kPadDown, false);
  platform::SetVirtualGamepadStick(pad, 30000, 0);  // the stick pushed right
  Frame(5);
  EXPECT_EQ(input->GetState(kCodeDown), uint32_t{kInputReleased});
  EXPECT_EQ(input->GetState(kCodeRight), kFresh);
  platform::SetVirtualGamepadStick(pad, 12000, 0);  // easing off, still past the release line
  Frame(5);
  EXPECT_EQ(input->GetState(kCodeRight), uint32_t{kInputHeld});

  platform::DetachVirtualGamepad(pad);
  Frame(5);
  EXPECT_EQ(platform::GamepadCount(), 0);
  EXPECT_EQ(input->GetState(kCodeDecide), uint32_t{kInputReleased});
  EXPECT_EQ(input->GetState(kCodeRight), uint32_t{kInputReleased});
}

}  // namespace
}  // namespace inputtest
