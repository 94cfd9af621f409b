#include "modules/display_dib/window_mode.h"

namespace {

VelaSize SizeOf(const VelaRect& rect) { return VelaSize{rect.Width(), rect.Height()}; }

}  // namespace

bool VelaWindowModeSwitch::WaitForSize(VelaSize size) {
  for (int32_t look = 0; look < kLooks; ++look) {
    if (control_.RealSize() == size) return true;
    control_.LetWindowSystemAct();
  }
  return control_.RealSize() == size;
}

bool VelaWindowModeSwitch::Enter() {
  if (mode_ != Mode::kWindow) return true;
  windowed_ = control_.Placement();
  const VelaRect display = control_.DisplayBounds();
  control_.SetDesktopFullscreen(true);
  if (WaitForSize(SizeOf(display))) {
    mode_ = Mode::kDesktopFullscreen;
    return true;
  }
  // No window manager took the window to full screen: SDL's record of the
  // window is set back to what it is, and the window itself covers the
  // display.
  control_.SetDesktopFullscreen(false);
  control_.Place(windowed_);
  control_.SetBordered(false);
  control_.Place(display);
  if (WaitForSize(SizeOf(display))) {
    mode_ = Mode::kCovering;
    return true;
  }
  BackToWindow();
  return false;
}

bool VelaWindowModeSwitch::Leave() {
  if (mode_ == Mode::kWindow) return true;
  if (mode_ == Mode::kDesktopFullscreen) control_.SetDesktopFullscreen(false);
  BackToWindow();
  return WaitForSize(SizeOf(windowed_));
}

void VelaWindowModeSwitch::BackToWindow() {
  control_.SetBordered(true);
  control_.Place(windowed_);
  mode_ = Mode::kWindow;
}
