// The switch between the window and full screen, checked against what the
// window system really did. A full screen of the desktop's mode is asked of
// the window manager; where none honours it (a desktop without a window
// manager leaves the window at its size while SDL believes it covers the
// screen), a borderless window is laid over the whole display instead; where
// that fails too, the window stays a window. Leaving full screen puts the
// window back at the place and size it had.
#pragma once

#include <cstdint>

#include "framework/component/vela_types.h"

// What the switch needs of the window system.
class IGWindowControl {
 public:
  virtual ~IGWindowControl() = default;
  // SDL's full screen at the desktop's mode, on or off.
  virtual void SetDesktopFullscreen(bool on) = 0;
  virtual void SetBordered(bool bordered) = 0;
  // The window's place and size, as asked for and as SDL records them.
  virtual void Place(const VelaRect& rect) = 0;
  virtual VelaRect Placement() = 0;
  // The size the window system really gives the window now.
  virtual VelaSize RealSize() = 0;
  // The display the window is on.
  virtual VelaRect DisplayBounds() = 0;
  // Lets the window system act on what was asked (a moment, events pumped).
  virtual void LetWindowSystemAct() = 0;
};

class VelaWindowModeSwitch {
 public:
  // How often the real size is looked at before a switch is taken as failed
  // (each look lets the window system act for a moment).
  static constexpr int32_t kLooks = 25;

  explicit VelaWindowModeSwitch(IGWindowControl& control) : control_(control) {}

  // True when the window now covers the display.
  bool Enter();
  // True when the window is back at its former size.
  bool Leave();
  bool IsCovering() const { return mode_ == Mode::kCovering; }

 private:
  enum class Mode { kWindow, kDesktopFullscreen, kCovering };
  bool WaitForSize(VelaSize size);
  void BackToWindow();

  IGWindowControl& control_;
  Mode mode_ = Mode::kWindow;
  VelaRect windowed_{0, 0, 0, 0};
};
