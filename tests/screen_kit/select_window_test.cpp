// The selection window: a choice by keys, pointer or gamepad, the cancel
// inputs, disabled items, the preselected item and the barrier below it.
#include "screen_kit/select_window.h"

#include <gtest/gtest.h>

#include "presentation/widgets/basic_button.h"
#include "scenario/config.h"
#include "support/screen_support.h"

namespace {

using platform::VK_DOWN;
using platform::VK_ESCAPE;
using platform::VK_RETURN;
using platform::VK_UP;

// Every window opens here, and Middle adds this point to a row's rectangle to get screen
// coordinates.
constexpr VelaPoint kAt{100, 100};

class SelectWindowTest : public screentest::ScreenTest {
 protected:
  SelectWindowTest() { WriteCommonPictures(); }

  // Items (ids 3, 4, 0) opened at kAt and waited out.
  ref_ptr<VelaSelectWindow> Open(int32_t preselect = -1, int32_t disabled = -1) {
    // Items are added in this order, so indexes 0, 1 and 2 carry ids 3, 4 and 0. Passing -1 for
    // disabled leaves every item enabled.
    ref_ptr<VelaSelectWindow> window(new VelaSelectWindow());
    window->AddItem(3, "環境設定");
    window->AddItem(4, "音量設定");
    window->AddItem(0, "閉じる");
    if (disabled >= 0) window->SetItemEnabled(disabled, false);
    window->Preselect(preselect);
    EXPECT_TRUE(window->Build());
    window->SetPos(kAt.x, kAt.y, 0);
    root->AddChild(window.get(), 1002);
    window->SetEffect("open");
    while (window->IsEffectRunning()) Step();
    return window;
  }
  // The middle of row index on screen.
  static VelaPoint Middle(VelaSelectWindow* window, int32_t index) {
    // The row rectangle is taken as relative to the window. A row of (10, 20)-(110, 40) has its
    // middle at (160, 130) on screen.
    VelaRect row = window->RowRect(index);
    return VelaPoint{kAt.x + (row.left + row.right) / 2, kAt.y + (row.top + row.bottom) / 2};
  }
};

TEST_F(SelectWindowTest, IsABarrierThatStopsThePointer) {
  ref_ptr<VelaSelectWindow> window(new VelaSelectWindow());
  EXPECT_EQ(window->GetKind(), 0x7001);
}

TEST_F(SelectWindowTest, KeysAndTheGamepadMoveTheFocusAndChoose) {
  REQUIRE_WINDOW();
  const int pad = platform::AttachVirtualGamepad();
  struct Device {
    const char* name;
    std::function<void(uint32_t key, uint32_t pad_key)> tap;
  };
  // The pad device is added only when a virtual gamepad could be attached. Its tap presses, steps,
  // releases and steps.
  std::vector<Device> devices = {{"keyboard", [&](uint32_t key, uint32_t) { Tap(key); }}};
  if (pad >= 0)
    devices.push_back({"gamepad", [&](uint32_t, uint32_t pad_key) {
                         platform::SetVirtualGamepadButton(pad, pad_key, true);
                         Step();
                         platform::SetVirtualGamepadButton(pad, pad_key, false);
                         Step();
                       }});
  for (const Device& device : devices) {
    SCOPED_TRACE(device.name);
    // With preselect 0, up wraps to index 2, and down passes over disabled index 1 to land on 2.
    // With no preselection, the first down focuses index 0.
    struct Case {
      const char* name;
      int32_t preselect, disabled;
      std::vector<std::pair<uint32_t, uint32_t>> moves;
      int32_t chosen_index;
    } cases[] = {
        {"down from nothing takes the first", -1, -1, {{VK_DOWN, platform::kPadDown}}, 0},
        {"down twice", -1, -1, {{VK_DOWN, platform::kPadDown}, {VK_DOWN, platform::kPadDown}}, 1},
        {"up from the first goes round to the last", 0, -1, {{VK_UP, platform::kPadUp}}, 2},
        {"a disabled item is passed over", 0, 1, {{VK_DOWN, platform::kPadDown}}, 2},
        {"the preselected item", 1, -1, {}, 1},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      ref_ptr<VelaSelectWindow> window = Open(c.preselect, c.disabled);
      for (auto [key, pad_key] : c.moves) device.tap(key, pad_key);
      // Moving the focus never ends the window; only the Return or A tap below does.
      EXPECT_TRUE(window->IsRunning());
      device.tap(VK_RETURN, platform::kPadA);
      EXPECT_FALSE(window->IsRunning());
      EXPECT_FALSE(window->IsCancelled());
      EXPECT_EQ(window->GetChosenIndex(), c.chosen_index);
      const int32_t ids[] = {3, 4, 0};
      // Indexes map to the ids added in Open; for example, index 2 gives id 0.
      EXPECT_EQ(window->GetChosenId(), ids[c.chosen_index]);
      // Removing and stepping gets rid of this case's window before the next one opens.
      window->Remove();
      Step();
    }
  }
  if (pad >= 0) platform::DetachVirtualGamepad(pad);
}

// Row 0 is disabled, so a click on it chooses nothing. A press on one row and a release on another
// chooses nothing either; only a full click on row 2 picks id 0.
TEST_F(SelectWindowTest, APointerChoosesTheRowItWasPressedAndReleasedOn) {
  REQUIRE_WINDOW();
  ref_ptr<VelaSelectWindow> window = Open(-1, 0);
  Click(Middle(window.get(), 0).x, Middle(window.get(), 0).y);  // disabled
  EXPECT_TRUE(window->IsRunning());
  PointAt(Middle(window.get(), 1).x, Middle(window.get(), 1).y);
  EXPECT_EQ(window->GetFocusedIndex(), 1);  // the pointer focuses
  // Pressed on one row and released on another: nothing.
  platform::InjectPointerButton(Handle(), 1, true, Middle(window.get(), 1).x, Middle(window.get(), 1).y);
  Step();
  platform::InjectPointerMove(Handle(), Middle(window.get(), 2).x, Middle(window.get(), 2).y);
  platform::InjectPointerButton(Handle(), 1, false, Middle(window.get(), 2).x, Middle(window.get(), 2).y);
  Step();
  EXPECT_TRUE(window->IsRunning());
  Click(Middle(window.get(), 2).x, Middle(window.get(), 2).y);
  EXPECT_EQ(window->GetChosenId(), 0);
}

TEST_F(SelectWindowTest, EveryCancelInputCancels) {
  REQUIRE_WINDOW();
  // Escape is not bound here yet still cancels; the Back key cancels only through the cancel
  // action bound on this line.
  input->AddKey(kActionCancel, platform::VK_BACK);  // the game's cancel action, bound
  struct Case {
    const char* name;
    std::function<void(VelaSelectWindow*)> act;
  } cases[] = {
      {"Escape", [&](VelaSelectWindow*) { Tap(VK_ESCAPE); }},
      {"the cancel action", [&](VelaSelectWindow*) { Tap(platform::VK_BACK); }},
      {"the right button", [&](VelaSelectWindow* w) { Click(Middle(w, 1).x, Middle(w, 1).y, 2); }},
      {"a click beside the list", [&](VelaSelectWindow*) { Click(700, 500); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Row 1 is preselected, yet every cancel leaves both the chosen index and the chosen id at -1.
    ref_ptr<VelaSelectWindow> window = Open(1);
    c.act(window.get());
    EXPECT_TRUE(window->IsCancelled());
    EXPECT_EQ(window->GetChosenIndex(), -1);
    EXPECT_EQ(window->GetChosenId(), -1);
    window->Remove();
    Step();
  }
}

// The button at (600, 400), 100 x 40, lies under the click at (650, 420) but sits below the
// window's priority of 1002. The window takes the click as one beside its list.
TEST_F(SelectWindowTest, NothingBelowItTakesInput) {
  REQUIRE_WINDOW();
  ref_ptr<VelaBasicButton> below(new VelaBasicButton());
  ref_ptr<IGSpriteParts> parts(new VelaSpriteParts());
  parts->SetSize(100, 40);
  below->SetParts(parts.get());
  below->SetPos(600, 400, 0);
  root->AddChild(below.get(), 0);
  ref_ptr<VelaSelectWindow> window = Open(0);
  Click(650, 420);
  EXPECT_FALSE(below->IsOn());
  EXPECT_TRUE(window->IsCancelled());  // the click beside the list closed it
}

TEST_F(SelectWindowTest, TakesNoInputWhileItsEffectRuns) {
  REQUIRE_WINDOW();
  ref_ptr<VelaSelectWindow> window = Open(0);
  // Open has already waited out the open effect. Starting close puts an effect back, and Return
  // during it leaves the window running.
  window->SetEffect("close");
  Tap(VK_RETURN);
  EXPECT_TRUE(window->IsRunning());
}

}  // namespace
