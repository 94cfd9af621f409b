#include "game/game_app.h"

void VelaGameApp::Main() {
  for (;;) Step();  // ends with the quit exception
}
