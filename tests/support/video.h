// Tests that open windows run on SDL's dummy video driver when there is no
// display, so that SDL does not probe (and load) every other driver first.
#pragma once

#include <stdlib.h>

namespace vela_test {

inline void UseDummyVideoWithoutDisplay() {
  if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 0);
}

}  // namespace vela_test
