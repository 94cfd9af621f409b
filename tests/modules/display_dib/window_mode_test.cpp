// The switch to full screen and back against window systems that honour
// full screen, that leave the window as it was (no window manager), and
// that refuse even a window over the whole display.
#include "modules/display_dib/window_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A window system: the real window follows what is asked only as far as it
// is told to.
class FakeWindowSystem final : public IGWindowControl {
 public:
  bool honours_fullscreen = true;  // a window manager takes the window to full screen
  bool lets_cover = true;          // a window may be laid over the whole display
  int32_t delay = 0;               // looks before the window manager acts

  void SetDesktopFullscreen(bool on) override {
    log.push_back(on ? "fullscreen" : "window");
    sdl_fullscreen = on;
    if (on) {
      recorded = display;  // SDL believes it whatever happens
      pending = honours_fullscreen ? delay + 1 : 0;
    } else if (honours_fullscreen) {
      real = VelaSize{before_fullscreen.Width(), before_fullscreen.Height()};
    }
    if (on) before_fullscreen = placed;
  }
  void SetBordered(bool bordered) override { log.push_back(bordered ? "bordered" : "borderless"); }
  void Place(const VelaRect& rect) override {
    log.push_back("place " + std::to_string(rect.Width()) + "x" + std::to_string(rect.Height()));
    recorded = placed = rect;
    const bool covering = rect == display;
    if (!covering || lets_cover) real = VelaSize{rect.Width(), rect.Height()};
  }
  VelaRect Placement() override { return recorded; }
  VelaSize RealSize() override { return real; }
  VelaRect DisplayBounds() override { return display; }
  void LetWindowSystemAct() override {
    ++looks;
    if (pending > 0 && --pending == 0) real = VelaSize{display.Width(), display.Height()};
  }

  VelaRect display{0, 0, 1024, 768};
  VelaRect placed{10, 20, 810, 620};
  VelaRect recorded = placed;
  VelaRect before_fullscreen = placed;
  VelaSize real{800, 600};
  bool sdl_fullscreen = false;
  int32_t pending = 0;
  int looks = 0;
  std::vector<std::string> log;
};

TEST(WindowModeSwitch, AWindowManagerGivesTheFullScreenAndGivesTheWindowBack) {
  FakeWindowSystem system;
  system.delay = 3;  // it takes a moment
  VelaWindowModeSwitch mode(system);
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(mode.Enter()) << round;
    EXPECT_FALSE(mode.IsCovering());
    EXPECT_EQ(system.RealSize(), (VelaSize{1024, 768}));
    EXPECT_TRUE(mode.Leave()) << round;
    EXPECT_EQ(system.RealSize(), (VelaSize{800, 600}));
    EXPECT_EQ(system.Placement(), (VelaRect{10, 20, 810, 620}));
  }
}

// Without a window manager the window stays at its size while SDL records
// the display's: the switch sees the real size, sets SDL's record back and
// lays a borderless window over the display; leaving puts it back.
TEST(WindowModeSwitch, WithoutAWindowManagerAWindowCoversTheDisplay) {
  FakeWindowSystem system;
  system.honours_fullscreen = false;
  VelaWindowModeSwitch mode(system);
  for (int round = 0; round < 2; ++round) {
    system.log.clear();
    ASSERT_TRUE(mode.Enter()) << round;
    EXPECT_TRUE(mode.IsCovering());
    EXPECT_EQ(system.RealSize(), (VelaSize{1024, 768}));
    EXPECT_EQ(system.Placement(), (VelaRect{0, 0, 1024, 768}));
    EXPECT_EQ(system.log,
              (std::vector<std::string>{"fullscreen", "window", "place 800x600", "borderless", "place 1024x768"}));
    EXPECT_TRUE(mode.Leave()) << round;
    EXPECT_EQ(system.RealSize(), (VelaSize{800, 600}));
    EXPECT_EQ(system.Placement(), (VelaRect{10, 20, 810, 620}));
  }
  EXPECT_EQ(system.looks, 2 * VelaWindowModeSwitch::kLooks);  // only the desktop's full screen was waited for
}

// Where nothing can cover the display the switch fails and the window is
// the window it was: nothing is drawn for a size the window does not have.
TEST(WindowModeSwitch, AFullScreenThatCannotBeHadLeavesTheWindowAsItWas) {
  FakeWindowSystem system;
  system.honours_fullscreen = false;
  system.lets_cover = false;
  VelaWindowModeSwitch mode(system);
  EXPECT_FALSE(mode.Enter());
  EXPECT_FALSE(mode.IsCovering());
  EXPECT_EQ(system.RealSize(), (VelaSize{800, 600}));
  EXPECT_EQ(system.Placement(), (VelaRect{10, 20, 810, 620}));
  EXPECT_EQ(system.log.back(), "place 800x600");
  EXPECT_TRUE(mode.Leave());  // nothing to leave
}

}  // namespace
