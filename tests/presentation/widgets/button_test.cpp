// Buttons frame by frame with scripted input: presses by pointer, keys and
// gamepad, what each frame's status reports, the on bit of each type, the
// parts sprite's look, and presses cut off by disabling, exclusion or
// leaving the tree.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "presentation/widgets/basic_button.h"
#include "presentation/widgets/widget_support.h"

namespace widgettest {
namespace {

using platform::VK_ESCAPE;
using platform::VK_RETURN;

// Records its hooks in order.
class HookedButton final : public VelaBasicButton {
 public:
  std::vector<std::string> hooks;

 protected:
  void OnGainFocus() override { hooks.push_back("gain"); }
  void OnLoseFocus() override { hooks.push_back("lose"); }
  void OnPress() override { hooks.push_back("press"); }
  void OnConfirm() override { hooks.push_back("confirm"); }
  // The base update runs before the status is read, so "on-changed" is recorded after the "press"
  // and "confirm" hooks of the same click, the order the hooks test expects.
  void OnAfterUpdate() override {
    VelaBasicButton::OnAfterUpdate();
    if (GetStatus() & kUIButtonOnChanged) hooks.push_back("on-changed");
  }
};

class ButtonTest : public WidgetTest {
 protected:
  // A 100 x 40 button at (x, y) that keys can reach.
  template <class Button = VelaBasicButton>
  ref_ptr<Button> Make(int32_t x, int32_t y, int32_t type = kUIButtonPush) {
    // Parts of 100 x 40 put a button at (100, 100) over x 100 to 199 and y 100 to 139, so the
    // tests' points such as (150, 120) fall inside it and (350, 120) fall inside the one made at
    // (300, 100).
    ref_ptr<Button> button(new Button());
    ref_ptr<IGSpriteParts> parts = Parts(100, 40);
    button->SetParts(parts.get());
    button->SetPos(x, y, 0);
    button->SetType(type, false);
    VelaNavigation navigation = SearchEverywhere();
    button->SetNavigation(&navigation);
    // Each button gets a higher priority than the ones made before it, so in the overlap test the
    // button made later is the one that takes the press.
    root->AddChild(button.get(), priority_++);
    return button;
  }
  // A click in two frames: down, then up.
  void Click(int32_t x, int32_t y) {
    PointerButton(true, x, y);
    PointerButton(false, x, y);
  }

  // Counts up across one test only, as each test gets a fresh fixture.
  int32_t priority_ = 0;
};

TEST_F(ButtonTest, APointerPressEndsConfirmedOnlyWhenReleasedOnTheButton) {
  REQUIRE_WINDOW();
  // same_frame injects the down without a step, so the down and the release reach the button in
  // one frame.
  static constexpr struct {
    const char* name;
    int32_t release_x, release_y;
    bool same_frame;
    bool confirmed;
  } kCases[] = {
      {"released on it", 150, 120, false, true},
      {"pressed and released in one frame", 150, 120, true, true},
      {"released elsewhere", 400, 400, false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto button = Make(100, 100);
    Step();
    platform::InjectPointerButton(Handle(), 1, true, 150, 120);
    if (!c.same_frame) {
      Step();
      // One frame after the down the press has begun, is still held and has taken the root's
      // capture.
      EXPECT_EQ(button->GetStatus() & (kUIButtonPressBegan | kUIButtonPressed), kUIButtonPressBegan | kUIButtonPressed);
      EXPECT_EQ(root->GetCapture(), button.get());
      EXPECT_EQ(Look(button->GetParts()), Names("on|focus"));  // a press shows as on
    }
    // (400, 400) lies outside the 100 x 40 button at (100, 100), which makes the "released
    // elsewhere" case.
    PointerButton(false, c.release_x, c.release_y);
    int32_t status = button->GetStatus();
    EXPECT_EQ(button->IsConfirmed(), c.confirmed);
    // Any ended press sets the confirmed bit; a release off the button adds
    // kUIButtonReleasedElsewhere, so only the two bits together tell a real confirmation apart.
    EXPECT_EQ(status & (kUIButtonConfirmed | kUIButtonReleasedElsewhere),
              c.confirmed ? kUIButtonConfirmed : kUIButtonConfirmed | kUIButtonReleasedElsewhere);
    EXPECT_EQ(button->IsOn(), c.confirmed);
    EXPECT_EQ((status & kUIButtonOnChanged) != 0, c.confirmed);
    EXPECT_FALSE(status & kUIButtonPressed);
    EXPECT_EQ(root->GetCapture(), nullptr);
    // One more frame shows the confirmation lasts a single frame; the button is then removed so
    // the next case builds a fresh one at the same place.
    Step();
    EXPECT_FALSE(button->IsConfirmed());  // reported for one frame
    button->Remove();
    Step();
  }
}

TEST_F(ButtonTest, TheHooksFollowTheFocusThePressAndTheConfirmation) {
  REQUIRE_WINDOW();
  auto button = Make<HookedButton>(100, 100);
  auto other = Make(300, 100);
  Step();
  PointAt(150, 120);
  // Pointing at the button gives it the focus, and the gained bit shows on that frame only, as the
  // next step clears it.
  EXPECT_EQ(button->GetStatus() & (kUIButtonFocused | kUIButtonFocusGained), kUIButtonFocused | kUIButtonFocusGained);
  Step();
  EXPECT_EQ(button->GetStatus() & kUIButtonFocusGained, 0);
  Click(150, 120);
  PointAt(350, 120);
  // Moving the pointer onto the other button reports the focus as lost with the focused bit
  // cleared, which produces the "lose" hook.
  EXPECT_EQ(button->GetStatus() & (kUIButtonFocused | kUIButtonFocusLost), kUIButtonFocusLost);
  EXPECT_EQ(button->hooks, (std::vector<std::string>{"gain", "press", "confirm", "on-changed", "lose"}));
}

TEST_F(ButtonTest, APushButtonKeepsItsOnBitUntilClearedAndAToggleFlipsIt) {
  REQUIRE_WINDOW();
  auto push = Make(100, 100, kUIButtonPush);
  auto toggle = Make(300, 100, kUIButtonToggle);
  auto third = Make(500, 100, kUIButtonPush2);
  Step();
  // The toggle is on after the first round and off after the second, while the two push types stay
  // on through both rounds.
  for (int round = 0; round < 2; ++round) {
    Click(150, 120);
    Click(350, 120);
    Click(550, 120);
    Step();
    EXPECT_TRUE(push->IsOn());
    EXPECT_TRUE(third->IsOn());
    EXPECT_EQ(toggle->IsOn(), round == 0);
    EXPECT_EQ(Look(toggle->GetParts()), Names(round == 0 ? "on" : "off"));
  }
  EXPECT_EQ(Look(push->GetParts()), Names("on"));
  // Clearing the on bit shows on the parts only after the next Step; a new click then reports
  // kUIButtonOnChanged again.
  push->SetOn(false);  // the screen has acted on it
  Step();
  EXPECT_EQ(Look(push->GetParts()), Names("off"));
  Click(150, 120);
  EXPECT_TRUE(push->GetStatus() & kUIButtonOnChanged);
}

TEST_F(ButtonTest, AnUnknownTypeIsReportedAtTheConfirmationAndLeavesTheOnBit) {
  REQUIRE_WINDOW();
  auto button = Make(100, 100, 7);
  Step();
  Click(150, 120);
  EXPECT_TRUE(button->IsConfirmed());
  EXPECT_FALSE(button->IsOn());
  // Type 7 is none of the named types: the confirmation is still reported, the on bit is left
  // alone, and exactly one message with this text is logged.
  EXPECT_EQ(CountMessages("ボタンタイプが異常"), 1);
}

// The confirm and cancel keys act only on the focused button, from the
// keyboard and from a gamepad's A and B.
TEST_F(ButtonTest, TheConfirmKeyPressesTheFocusedButtonAndTheCancelKeyEndsThePress) {
  REQUIRE_WINDOW();
  // A negative result means no virtual pad could be attached, and only the keyboard is tried.
  int pad = platform::AttachVirtualGamepad();
  struct Keys {
    const char* name;
    std::function<void(bool)> confirm, cancel;
  };
  std::vector<Keys> devices = {
      {"keyboard", [&](bool down) { KeyFrame(VK_RETURN, down); }, [&](bool down) { KeyFrame(VK_ESCAPE, down); }}};
  if (pad >= 0) {
    // The inner lambda copies key because pad_key's parameter ends when it returns; each call sets
    // the button and steps one frame, as KeyFrame does for the keyboard.
    auto pad_key = [&](uint32_t key) {
      return [&, key](bool down) {
        platform::SetVirtualGamepadButton(pad, key, down);
        Step();
      };
    };
    devices.push_back({"gamepad", pad_key(platform::kPadA), pad_key(platform::kPadB)});
  }
  for (const Keys& keys : devices) {
    SCOPED_TRACE(keys.name);
    auto focused = Make(100, 100, kUIButtonToggle);
    auto other = Make(300, 100, kUIButtonToggle);
    Step();
    // Only the focused button reacts to these keys, so the focus is set directly instead of by
    // pointing.
    ASSERT_EQ(root->SetFocus(focused.get()), S_OK);
    keys.confirm(true);
    EXPECT_TRUE(focused->GetStatus() & kUIButtonPressBegan);
    EXPECT_EQ(root->GetCapture(), focused.get());
    keys.confirm(false);
    EXPECT_TRUE(focused->IsConfirmed());
    EXPECT_TRUE(focused->IsOn());
    EXPECT_FALSE(other->IsPressed());

    // Cancelling while the confirm key is held ends the press as released elsewhere and frees the
    // capture before either key is let go.
    keys.confirm(true);
    keys.cancel(true);
    EXPECT_EQ(focused->GetStatus() & (kUIButtonConfirmed | kUIButtonReleasedElsewhere),
              kUIButtonConfirmed | kUIButtonReleasedElsewhere);
    EXPECT_EQ(root->GetCapture(), nullptr);
    keys.cancel(false);
    keys.confirm(false);  // the press is over: the release confirms nothing
    EXPECT_FALSE(focused->IsConfirmed());
    EXPECT_TRUE(focused->IsOn());
    focused->Remove();
    other->Remove();
    Step();
  }
  if (pad >= 0) platform::DetachVirtualGamepad(pad);
}

// The focus is given before disabling, yet the look shows "disable" without "focus", and neither a
// click nor the confirm key begins a press.
TEST_F(ButtonTest, ADisabledButtonShowsItAndNeverStartsAPress) {
  REQUIRE_WINDOW();
  auto button = Make(100, 100, kUIButtonToggle);
  Step();
  root->SetFocus(button.get());
  button->SetEnable(false);
  Step();
  EXPECT_EQ(Look(button->GetParts()), Names("off|disable"));
  EXPECT_TRUE(button->GetStatus() & kUIButtonDisabled);
  Click(150, 120);
  Tap(VK_RETURN);
  EXPECT_FALSE(button->GetStatus() & kUIButtonPressBegan);
  EXPECT_EQ(root->GetCapture(), nullptr);
  // The on bit can still be set while disabled, and the look follows on the next frame.
  button->SetOn(true);
  Step();
  EXPECT_EQ(Look(button->GetParts()), Names("on|disable"));
}

TEST_F(ButtonTest, AButtonOutsideTheModalJobKeepsItsLookButGetsNoPress) {
  REQUIRE_WINDOW();
  auto outside = Make(100, 100);
  auto dialog = Make(300, 100);
  Step();
  root->SetModal(dialog.get());
  PointerButton(true, 150, 120);
  // Under a modal dialog the outside button is marked excluded and the press never begins, while
  // its parts keep the plain "off" look.
  EXPECT_EQ(outside->GetStatus() & (kUIButtonExcluded | kUIButtonPressBegan), kUIButtonExcluded);
  EXPECT_EQ(Look(outside->GetParts()), Names("off"));
  PointerButton(false, 150, 120);
  EXPECT_FALSE(outside->IsConfirmed());
}

TEST_F(ButtonTest, OfOverlappingButtonsOnlyTheOneOnTopIsPressed) {
  REQUIRE_WINDOW();
  // The two rectangles, x 100 to 199 and 150 to 249, overlap at (160, 120), so the point hits
  // both.
  auto below = Make(100, 100);
  auto above = Make(150, 110);
  Step();
  Click(160, 120);
  EXPECT_TRUE(above->IsOn());
  EXPECT_FALSE(below->IsOn());
}

// A press that can no longer end normally ends at once and gives the capture
// back, or no other sprite could take the focus again.
TEST_F(ButtonTest, APressEndsWhenTheButtonIsDisabledExcludedOrLeavesTheTree) {
  REQUIRE_WINDOW();
  // Captureless lambdas convert to plain function pointers, which lets the case table be
  // constexpr.
  static constexpr struct {
    const char* name;
    void (*cut)(VelaBasicButton*);
  } kCases[] = {
      {"disabled", [](VelaBasicButton* b) { b->SetEnable(false); }},
      {"excluded", [](VelaBasicButton* b) { b->SetExclude(true); }},
      {"removed", [](VelaBasicButton* b) { b->Remove(); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto button = Make(100, 100);
    auto other = Make(300, 100);
    Step();
    PointerButton(true, 150, 120);
    ASSERT_EQ(root->GetCapture(), button.get());
    // Each cut followed by one Step must end the press and free the capture; the later release
    // over the button then turns nothing on.
    c.cut(button.get());
    Step();
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(root->GetCapture(), nullptr);
    PointerButton(false, 150, 120);
    EXPECT_FALSE(button->IsOn());
    // The other button takes the focus only if the cut press left no capture behind.
    PointAt(350, 120);
    EXPECT_EQ(root->GetFocus(), other.get());
    button->Remove();
    other->Remove();
    Step();
  }
}

TEST_F(ButtonTest, ANavigationEntryOfSearchRightOnUpMovesTheFocusRight) {
  REQUIRE_WINDOW();
  // The up button lies above and to the left; without this record, up from here would not reach
  // the right button first.
  auto from = Make(100, 200);
  auto right = Make(300, 200);
  auto up = Make(100, 50);
  VelaNavigation navigation;
  navigation.up = VelaNavTarget::Search(kNavSearchRight);
  from->SetNavigation(&navigation);
  Step();
  root->SetFocus(from.get());
  Tap(platform::VK_UP);
  EXPECT_EQ(root->GetFocus(), right.get());
  // The right button's SearchEverywhere record searches up and finds the button at (100, 50).
  Tap(platform::VK_UP);  // the right button's own record searches up
  EXPECT_EQ(root->GetFocus(), up.get());
  EXPECT_EQ(Look(up->GetParts()), Names("off|focus"));
}

}  // namespace
}  // namespace widgettest
