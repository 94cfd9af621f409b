// The slider frame by frame: dragging the knob, pressing on the track, the
// arrow keys and the gamepad, the wheel, cancelling a drag, the looks of
// the bar and the knob; and its values on their steps.
#include <gtest/gtest.h>

#include <tuple>

#include "presentation/widgets/basic_button.h"
#include "presentation/widgets/basic_slider.h"
#include "presentation/widgets/widget_support.h"

namespace widgettest {
namespace {

// A 200 x 20 bar at (100, 300) with a 20 x 20 knob and the values 0 to 10:
// the knob's left edge stands at 18 pixels per step.
constexpr int32_t kLeft = 100, kTop = 300;
// The 200-wide bar less the 20-wide knob leaves 180 pixels of travel, which over the 10 steps from
// 0 to 10 is 18 per step.
constexpr int32_t kPixelsPerStep = 18;
// Left edge of the knob plus half its width: value 5 gives 100 + 90 + 10 = 200.
constexpr int32_t KnobCentre(int32_t value) { return kLeft + kPixelsPerStep * value + 10; }

class SliderTest : public WidgetTest {
 protected:
  SliderTest() {
    slider = ref_ptr<VelaBasicSlider>(new VelaBasicSlider());
    bar = Parts(200, 20);
    knob = Parts(20, 20);
    slider->SetParts(bar.get());
    slider->SetKnob(knob.get());
    // Steps of 1 from 0 to 10 give the 11 values the pixel constants assume.
    slider->SetRange(0, 10, 1);
    slider->SetPos(kLeft, kTop, 0);
    VelaNavigation navigation = SearchEverywhere();
    slider->SetNavigation(&navigation);
    // Buttons added later in these tests use priority 1.
    root->AddChild(slider.get(), 0);
  }

  ref_ptr<VelaBasicSlider> slider;
  // The bar and knob parts are kept so tests can read their looks and positions directly.
  ref_ptr<IGSpriteParts> bar;
  ref_ptr<IGSpriteParts> knob;
};

TEST_F(SliderTest, TheKnobFollowsThePointerWhileHeldAndStaysWhereReleased) {
  REQUIRE_WINDOW();
  Step();
  PointerButton(true, KnobCentre(0), kTop + 10);
  EXPECT_TRUE(slider->IsHeld());
  EXPECT_EQ(root->GetCapture(), slider.get());
  // The press on the knob holds it and takes the capture, but the value is still 0, so no change
  // is reported yet.
  EXPECT_EQ(slider->GetStatus() & (kSliderHeld | kSliderFocused | kSliderChanged), kSliderHeld | kSliderFocused);
  EXPECT_EQ(Look(bar.get()), Names("focus|on"));
  EXPECT_EQ(Look(knob.get()), Names("off|focus"));
  // x 208 is 98 pixels from the start, 5 steps and 8 pixels, less than half of 18, so the value
  // stays 5; 700 and 0 clamp to 10 and 0; 182 is exactly 4 steps.
  static constexpr struct {
    int32_t x, value;
  } kMoves[] = {{KnobCentre(0) + 5 * kPixelsPerStep, 5},
                {KnobCentre(0) + 5 * kPixelsPerStep + 8, 5},  // nearer 5 than 6
                {700, 10},                                    // far past the end
                {0, 0},
                {KnobCentre(0) + 4 * kPixelsPerStep, 4}};
  for (const auto& move : kMoves) {
    PointAt(move.x, kTop + 200);  // the pointer may leave the bar while held
    EXPECT_EQ(slider->GetValue(), move.value) << move.x;
  }
  EXPECT_TRUE(slider->IsChanged());
  PointerButton(false, KnobCentre(4), kTop + 200);
  EXPECT_FALSE(slider->IsHeld());
  EXPECT_EQ(root->GetCapture(), nullptr);
  EXPECT_EQ(slider->GetValue(), 4);
  // 72 is 4 steps of 18 counted from the bar's own left edge, not the screen's 100.
  EXPECT_EQ(knob->GetPos()[0], float{kPixelsPerStep * 4});
  EXPECT_EQ(Look(bar.get()), Names("focus|off"));
}

TEST_F(SliderTest, APressBesideTheKnobBringsItsMiddleUnderThePointer) {
  REQUIRE_WINDOW();
  static constexpr struct {
    int32_t x, value;
  } kCases[] = {{KnobCentre(7), 7}, {KnobCentre(7) + 8, 7}, {kLeft + 2, 0}, {kLeft + 198, 10}};
  for (const auto& c : kCases) {
    // Starting from 2 each time makes every press move the knob.
    slider->SetValue(2);
    Step();
    PointerButton(true, c.x, kTop + 5);
    PointerButton(false, c.x, kTop + 5);
    EXPECT_EQ(slider->GetValue(), c.value) << c.x;
    EXPECT_FALSE(slider->IsHeld());
  }
}

TEST_F(SliderTest, ArrowsAndTheDpadStepTheFocusedSliderAndKeepTheFocusOnIt) {
  REQUIRE_WINDOW();
  auto beside = ref_ptr<VelaBasicButton>(new VelaBasicButton());
  auto above = ref_ptr<VelaBasicButton>(new VelaBasicButton());
  // The button beside the slider sits to its right on the same row, the other above it; both get
  // priority 1.
  for (const auto& [button, x, y] : {std::tuple{beside, 400, 300}, std::tuple{above, 100, 200}}) {
    ref_ptr<IGSpriteParts> parts = Parts(60, 20);
    button->SetParts(parts.get());
    button->SetPos(x, y, 0);
    VelaNavigation navigation = SearchEverywhere();
    button->SetNavigation(&navigation);
    root->AddChild(button.get(), 1);
  }
  Step();
  Tap(platform::VK_LEFT);  // nothing focused yet: the nearest sprite gets it
  ASSERT_EQ(root->GetFocus(), above.get());
  Tap(platform::VK_DOWN);
  ASSERT_EQ(root->GetFocus(), slider.get());

  // Right twice steps the value 0 to 2 and keeps the focus even though a button lies to the right.
  Tap(platform::VK_RIGHT);
  Tap(platform::VK_RIGHT);
  EXPECT_EQ(slider->GetValue(), 2);
  EXPECT_EQ(root->GetFocus(), slider.get());  // not moved to the button beside it
  // The value moves on the key-down frame, so the change is reported before the key is let go.
  KeyFrame(platform::VK_LEFT, true);
  EXPECT_TRUE(slider->IsChanged());
  KeyFrame(platform::VK_LEFT, false);
  EXPECT_EQ(slider->GetValue(), 1);
  Tap(platform::VK_LEFT);
  // At the minimum a press leaves the value at 0 and reports no change.
  KeyFrame(platform::VK_LEFT, true);  // already at the minimum
  EXPECT_EQ(slider->GetValue(), 0);
  EXPECT_FALSE(slider->IsChanged());
  KeyFrame(platform::VK_LEFT, false);

  if (int pad = platform::AttachVirtualGamepad(); pad >= 0) {
    Step();  // the pad is plugged in
    // Three presses of the pad's right button, each down and up on its own frame, step 0 to 3.
    for (int i = 0; i < 3; ++i) {
      platform::SetVirtualGamepadButton(pad, platform::kPadRight, true);
      Step();
      platform::SetVirtualGamepadButton(pad, platform::kPadRight, false);
      Step();
    }
    EXPECT_EQ(slider->GetValue(), 3);
    platform::DetachVirtualGamepad(pad);
  }
  Tap(platform::VK_UP);
  EXPECT_EQ(root->GetFocus(), above.get());
  // The slider lies below the focused button, so right moves the focus elsewhere and the slider
  // shows plain looks.
  Tap(platform::VK_RIGHT);  // an unfocused slider takes no keys
  EXPECT_NE(root->GetFocus(), slider.get());
  EXPECT_EQ(Look(bar.get()), Names("off"));
  EXPECT_EQ(Look(knob.get()), Names("off"));
}

TEST_F(SliderTest, TheWheelStepsTheSliderUnderThePointer) {
  REQUIRE_WINDOW();
  slider->SetValue(5);
  PointAt(KnobCentre(0), kTop + 10);
  // The pointer is on the bar, so each wheel notch is one step: 5 plus 2 is 7, then 7 minus 1 is
  // 6; at kTop + 100 the pointer is off the bar and the wheel does nothing.
  Wheel(2);
  EXPECT_EQ(slider->GetValue(), 7);
  EXPECT_TRUE(slider->IsChanged());
  Wheel(-1);
  EXPECT_EQ(slider->GetValue(), 6);
  PointAt(KnobCentre(0), kTop + 100);
  Wheel(1);
  EXPECT_EQ(slider->GetValue(), 6);
}

TEST_F(SliderTest, TheCancelKeyPutsAHeldKnobBackWhereItWasGrabbed) {
  REQUIRE_WINDOW();
  slider->SetValue(3);
  Step();
  PointerButton(true, KnobCentre(3), kTop + 10);
  PointAt(KnobCentre(8), kTop + 10);
  ASSERT_EQ(slider->GetValue(), 8);
  KeyFrame(platform::VK_ESCAPE, true);
  // Cancel restores the value held when the knob was grabbed, and since it differs from 8 a change
  // is reported.
  EXPECT_EQ(slider->GetValue(), 3);
  EXPECT_TRUE(slider->IsChanged());
  EXPECT_FALSE(slider->IsHeld());
  EXPECT_EQ(root->GetCapture(), nullptr);
  PointAt(KnobCentre(9), kTop + 10);  // the button is still down, but the knob was let go
  EXPECT_EQ(slider->GetValue(), 3);
}

TEST_F(SliderTest, ASliderThatStopsTakingInputLetsTheKnobGo) {
  REQUIRE_WINDOW();
  Step();
  PointerButton(true, KnobCentre(0), kTop + 10);
  ASSERT_TRUE(slider->IsHeld());
  // Disabling while held drops the knob and the capture on the next frame, and later moves leave
  // the value at 0.
  slider->SetEnable(false);
  Step();
  EXPECT_FALSE(slider->IsHeld());
  EXPECT_EQ(root->GetCapture(), nullptr);
  EXPECT_EQ(Look(bar.get()), Names("off|disable"));
  EXPECT_EQ(Look(knob.get()), Names("off|disable"));
  PointAt(KnobCentre(6), kTop + 10);
  EXPECT_EQ(slider->GetValue(), 0);

  slider->SetEnable(true);
  // The old button is released before a new press grabs the knob again, this time to test removal.
  PointerButton(false, KnobCentre(6), kTop + 10);
  PointerButton(true, KnobCentre(0), kTop + 10);
  ASSERT_TRUE(slider->IsHeld());
  slider->Remove();
  Step();
  EXPECT_FALSE(slider->IsHeld());
  EXPECT_EQ(root->GetCapture(), nullptr);
}

TEST(SliderValues, ValuesLieOnStepsFromTheMinimumOrAtTheMaximum) {
  static constexpr struct {
    int32_t minimum, maximum, step, set, value;
  } kCases[] = {
      {0, 10, 3, 8, 9},      {0, 10, 3, 10, 10}, {0, 10, 3, 11, 10}, {0, 10, 3, 7, 6},
      {-10, 0, 1, -20, -10}, {-10, 0, 1, 4, 0},  {5, 1, 1, 3, 5},  // a maximum below the minimum
      {0, 10, 0, 4, 4},                                            // a step of 0 counts as 1
  };
  for (const auto& c : kCases) {
    ref_ptr<VelaBasicSlider> slider(new VelaBasicSlider());
    slider->SetRange(c.minimum, c.maximum, c.step);
    slider->SetValue(c.set);
    EXPECT_EQ(slider->GetValue(), c.value) << c.minimum << ".." << c.maximum << " by " << c.step << " set " << c.set;
  }
}

TEST(SliderValues, TheKnobStaysInsideTheTrack) {
  ref_ptr<VelaBasicSlider> slider(new VelaBasicSlider());
  ref_ptr<IGSpriteParts> bar = Parts(300, 40), knob = Parts(20, 10);
  slider->SetParts(bar.get());
  slider->SetKnob(knob.get());
  // The knob travels from x 50 to 250 less its width of 20, so 0 puts its edge at 230 and -5,
  // halfway, at 50 + 90 = 140; its height of 10 centres it at 10 + (20 - 10) / 2 = 15.
  const VelaRect track{50, 10, 250, 30};
  slider->SetTrack(&track);
  slider->SetRange(-10, 0, 1);
  slider->SetValue(-10);
  EXPECT_EQ(knob->GetPos()[0], 50.0f);
  EXPECT_EQ(knob->GetPos()[1], 15.0f);  // centred on the track
  slider->SetValue(0);
  EXPECT_EQ(knob->GetPos()[0], 230.0f);
  slider->SetValue(-5);
  EXPECT_EQ(slider->GetKnobPos(), 140);
}

}  // namespace
}  // namespace widgettest
