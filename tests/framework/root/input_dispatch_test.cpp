// The root job's input dispatch, frame by frame with scripted input: the
// hovered sprite, focus by pointer and by keys (navigation records, the
// nearest sprite, directional searches), barriers, capture and the modal job.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/input/input_support.h"
#include "framework/jobs/interactive_sprite.h"
#include "framework/jobs/root_job.h"
#include "platform/keys.h"

namespace inputtest {
namespace {

using jobtest::FakeRenderer;
using jobtest::FakeSpriteT;
using jobtest::Log;

// An interactive rectangle that records the input it is given.
class FakeButton final : public FakeSpriteT<IGUISprite> {
 public:
  FakeButton(std::string name, Log* log, int32_t extra_kind)
      : FakeSpriteT<IGUISprite>(std::move(name), log, kJobHasState | kJobDrawn | kJobInput | extra_kind) {}

  bool UpdateState(const SpriteState* parent, IGDrawTarget* target) override {
    bool changed = FakeSpriteT<IGUISprite>::UpdateState(parent, target);
    float x = current_.pos[0], y = current_.pos[1], w = float(current_.width), h = float(current_.height);
    const float corners[4][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    for (int i = 0; i < 4; ++i) {
      current_.corners[i][0] = corners[i][0];
      current_.corners[i][1] = corners[i][1];
    }
    return changed;
  }
  bool HitTest(const VelaPoint& point) override {
    return point.x >= current_.pos[0] && point.x < current_.pos[0] + current_.width && point.y >= current_.pos[1] &&
           point.y < current_.pos[1] + current_.height;
  }

  void SetFocus() override {}
  void KillFocus() override {}
  bool IsFocused() override { return GetRoot() && GetRoot()->GetFocus() == this; }
  void SetEnable(bool enable) override { pending_.inputFlags = enable ? 0 : kUIDisabled; }
  bool IsEnabled() override { return !(pending_.inputFlags & kUIDisabled); }
  void SetExclude(bool exclude) override { pending_.inputFlags = exclude ? kUIExcluded : 0; }
  bool IsExcluded() override { return pending_.inputFlags & kUIExcluded; }
  void SetNavigation(const VelaNavigation* navigation) override {
    has_navigation_ = navigation != nullptr;
    if (navigation) navigation_ = *navigation;
  }
  const VelaNavigation* GetNavigation() override { return has_navigation_ ? &navigation_ : nullptr; }
  const char* GetHelpText(int32_t) override { return nullptr; }
  void SetHelpText(const char*) override {}
  IUnknown* GetUser(int32_t) override { return nullptr; }
  void SetUser(IUnknown*) override {}
  void SetLevel(int32_t) override {}
  int32_t GetLevel() override { return 0; }
  bool UpdateUI(int32_t flags, IGMouse*, IGInput* input) override {
    last_flags = flags;
    got_keys = input != nullptr;
    ++updates_ui;
    return false;
  }
  void OnFocusGained() override { log_->push_back(name_ + ":gained"); }
  void OnFocusLost() override { log_->push_back(name_ + ":lost"); }

  int32_t last_flags = -1;
  bool got_keys = false;
  int updates_ui = 0;

 private:
  bool has_navigation_ = false;
  VelaNavigation navigation_;
};

class DispatchTest : public InputTest {
 protected:
  DispatchTest() {
    GetInterfaceMng()->RegisterFactory(vela_id::kFrameRendererClass, new VelaFactory<FakeRenderer>());
    root = VelaCreate<IGRootJob>(vela_id::kRootJobClass);
    EXPECT_EQ(root->Init(nullptr), S_OK);  // an 800 x 600 screen
    root->SetInput(mouse.get(), input.get());
  }
  ~DispatchTest() override {
    root->Shutdown();
    root = nullptr;
  }

  // A button with a navigation record that searches in every direction.
  ref_ptr<FakeButton> Button(const std::string& name, float x, float y, int32_t w = 40, int32_t h = 20,
                             int32_t extra_kind = 0, bool navigable = true) {
    ref_ptr<FakeButton> button(new FakeButton(name, &log, extra_kind));
    button->Place(x, y, w, h);
    if (navigable) {
      VelaNavigation search;
      search.left = search.right = search.up = search.down = VelaNavTarget::Search(kNavSearchPressed);
      button->SetNavigation(&search);
    }
    root->AddChild(button.get(), static_cast<int32_t>(buttons.size()));
    buttons.push_back(button);
    return button;
  }

  // A frame of the application: input, then the root job's frame.
  void Step(uint32_t ms = 5) {
    Frame(ms);
    root->Frame();
  }
  void Tap(uint32_t key) {
    Key(key, true);
    Step();
    Key(key, false);
    Step();
  }
  void PointAt(int32_t x, int32_t y) {
    platform::InjectPointerMove(Handle(), x, y);
    Step();
  }
  IGSprite* Focus() { return root->GetFocus(); }
  // The focus hooks called so far.
  Log FocusLog() const {
    Log hooks;
    for (const std::string& line : log)
      if (line.ends_with(":gained") || line.ends_with(":lost")) hooks.push_back(line);
    return hooks;
  }

  Log log;
  ref_ptr<IGRootJob> root;
  std::vector<ref_ptr<FakeButton>> buttons;
};

TEST_F(DispatchTest, ThePointerHoversTheTopmostOfOverlappingButtonsAndFocusesIt) {
  REQUIRE_WINDOW();
  auto below = Button("below", 100, 100, 100, 50);
  auto above = Button("above", 150, 120, 100, 50);  // added later: drawn on top
  Step();
  PointAt(160, 130);
  EXPECT_EQ(Focus(), above.get());
  PointAt(110, 110);
  EXPECT_EQ(Focus(), below.get());
  EXPECT_EQ(FocusLog(), (Log{"above:gained", "above:lost", "below:gained"}));
}

TEST_F(DispatchTest, ABarrierHidesEverythingBelowItFromPointerAndKeysAndDropsAFocusThere) {
  REQUIRE_WINDOW();
  auto under = Button("under", 10, 10);
  Step();
  PointAt(15, 15);
  ASSERT_EQ(Focus(), under.get());

  auto screen = Button("screen", 0, 0, 800, 600, kJobInputBarrier, /*navigable=*/false);
  auto top = Button("top", 300, 300);
  Step();
  EXPECT_EQ(Focus(), nullptr);  // the focus was below the barrier
  PointAt(16, 16);
  EXPECT_EQ(root->GetHovered(), screen.get());  // the barrier itself is hit, not what lies under it
  EXPECT_EQ(Focus(), nullptr);                  // and, taking no keys, it takes no focus
  PointAt(900, 700);                            // off the screen: nothing hovered
  EXPECT_EQ(root->GetHovered(), nullptr);
  EXPECT_EQ(Focus(), nullptr);
  Tap(platform::VK_RIGHT);
  EXPECT_EQ(Focus(), top.get());  // the nearest reachable button, not the nearer one below
}

// A text over the screen takes no keys: the pointer resting on it, moving
// over every part of it, never gives it the focus, so the keys and the
// story's own input stay free; a button beside it still takes the focus,
// and keeps it while the pointer goes on over the text.
TEST_F(DispatchTest, ThePointerOverASpriteThatTakesNoKeysGivesItNoFocus) {
  REQUIRE_WINDOW();
  auto text = Button("text", 100, 400, 600, 150, 0, /*navigable=*/false);
  auto button = Button("button", 100, 100);
  Step();
  for (int32_t y = 405; y < 550; y += 40)
    for (int32_t x = 105; x < 700; x += 100) {
      PointAt(x, y);
      ASSERT_EQ(root->GetHovered(), text.get()) << x << "," << y;
      EXPECT_EQ(Focus(), nullptr) << x << "," << y;
    }
  Tap(platform::VK_DOWN);  // the keys still walk the buttons
  EXPECT_EQ(Focus(), button.get());
  PointAt(500, 450);
  EXPECT_EQ(Focus(), button.get());
  EXPECT_EQ(FocusLog(), (Log{"button:gained"}));
}

TEST_F(DispatchTest, WithACaptureThePointerDoesNotMoveTheFocus) {
  REQUIRE_WINDOW();
  auto a = Button("a", 10, 10);
  auto b = Button("b", 100, 10);
  Step();
  PointAt(15, 15);
  ASSERT_EQ(root->SetCapture(a.get()), S_OK);
  EXPECT_EQ(root->SetCapture(b.get()), E_FAIL);
  PointAt(105, 15);
  EXPECT_EQ(Focus(), a.get());
  root->SetCapture(nullptr);
  PointAt(106, 16);
  EXPECT_EQ(Focus(), b.get());
}

TEST_F(DispatchTest, AnArrowWithNothingFocusedPicksTheButtonNearestTheTopLeftRowsWeighingMore) {
  REQUIRE_WINDOW();
  Button("far-right-top", 300, 10);          // 300² + 10·10² = 91,000
  auto near = Button("left-lower", 10, 90);  // 10² + 10·90² = 81,100
  Button("off-screen", 900, 0);
  Step();
  EXPECT_EQ(Focus(), nullptr);
  Tap(platform::VK_RIGHT);
  EXPECT_EQ(Focus(), near.get());
}

TEST_F(DispatchTest, SearchingRightPrefersTheButtonStraightRightOverACloserDiagonalOne) {
  REQUIRE_WINDOW();
  auto from = Button("from", 100, 100);
  auto diagonal = Button("diagonal", 150, 130);  // closer, but below
  auto straight = Button("straight", 260, 100);
  Step();
  ASSERT_EQ(root->SetFocus(from.get()), S_OK);
  Tap(platform::VK_RIGHT);
  EXPECT_EQ(Focus(), straight.get());
  (void)diagonal;
}

TEST_F(DispatchTest, ANavigationEntryCanSearchAnotherWayThanTheKeyPressed) {
  REQUIRE_WINDOW();
  auto from = Button("from", 100, 100);
  auto right = Button("right", 200, 100);
  auto up = Button("up", 100, 20);
  VelaNavigation navigation;
  navigation.up = VelaNavTarget::Search(kNavSearchRight);  // "up" looks to the right
  from->SetNavigation(&navigation);
  Step();
  root->SetFocus(from.get());
  Tap(platform::VK_UP);
  EXPECT_EQ(Focus(), right.get());
  (void)up;
}

TEST_F(DispatchTest, EveryButtonGetsItsFlagsAndOnlyNavigableOnesGetTheKeys) {
  REQUIRE_WINDOW();
  auto keys = Button("keys", 10, 10);
  auto plain = Button("plain", 100, 10, 40, 20, 0, /*navigable=*/false);
  Step();
  EXPECT_TRUE(keys->got_keys);
  EXPECT_FALSE(plain->got_keys);
  EXPECT_EQ(plain->last_flags, 0);
  root->SetModal(keys.get());
  Step();
  EXPECT_EQ(plain->last_flags, kUIExcluded);  // outside the modal job
  EXPECT_EQ(keys->last_flags, 0);
  PointAt(105, 15);
  EXPECT_EQ(Focus(), nullptr);  // not eligible for the pointer either
}

TEST_F(DispatchTest, AGamepadWalksTheFocusOverAGridOfButtons) {
  REQUIRE_WINDOW();
  int pad = platform::AttachVirtualGamepad();
  if (pad < 0) GTEST_SKIP() << "no virtual gamepads here";
  // A 3 x 2 grid.
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 3; ++column)
      Button("b" + std::to_string(row) + std::to_string(column), 100 + 150 * column, 100 + 100 * row);
  Step();
  auto press = [&](uint32_t pad_key) {
    platform::SetVirtualGamepadButton(pad, pad_key, true);
    Step();
    platform::SetVirtualGamepadButton(pad, pad_key, false);
    Step();
  };
  press(platform::kPadRight);  // nothing focused: the top-left button
  EXPECT_EQ(Focus(), buttons[0].get());
  press(platform::kPadRight);
  press(platform::kPadRight);
  EXPECT_EQ(Focus(), buttons[2].get());
  press(platform::kPadRight);  // nothing further right
  EXPECT_EQ(Focus(), buttons[2].get());
  press(platform::kPadDown);
  EXPECT_EQ(Focus(), buttons[5].get());
  press(platform::kPadLeft);
  EXPECT_EQ(Focus(), buttons[4].get());
  press(platform::kPadUp);
  EXPECT_EQ(Focus(), buttons[1].get());
  platform::DetachVirtualGamepad(pad);
  Step();
}

}  // namespace
}  // namespace inputtest
