// The game's application class. Until the story and its screens run in it,
// its main routine shows the empty screen and runs frames until the player
// closes the window.
#pragma once

#include "framework/app/app.h"

// The title in the window caption, before "(Ver.1.00)".
inline constexpr const char kGameTitle[] = "Vela";

class VelaGameApp : public VelaApp {
 public:
  void Main() override;
};
