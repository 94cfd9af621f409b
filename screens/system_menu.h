// The system menu that the "system" request opens in the story (the
// toolbar's first button, Escape): a selection window standing on the
// toolbar's edge that leads to the title, the settings, hiding the window,
// skipping, the end of the game, and the save and load screens. What the
// player chooses is asked of the engine as a request, which runs once the
// menu has closed; "ゲーム終了" asks the window to close, which asks the
// player first.
#pragma once

#include <cstdint>
#include <functional>

#include "screen_kit/dialogs.h"
#include "screen_kit/select_window.h"

class VelaScenario;

enum VelaSystemMenuItem : int32_t {
  kSystemMenuReturn = 0,  // "タイトルへ戻る", or "回想を終了する" in a gallery replay
  kSystemMenuConfig = 1,
  kSystemMenuVolume = 2,
  kSystemMenuHideWindow = 3,
  kSystemMenuSkip = 4,
  kSystemMenuQuit = 5,
  kSystemMenuSave = 6,  // not offered in a gallery replay
  kSystemMenuLoad = 7,  // nor this
  kSystemMenuClose = 99,
};

inline constexpr int32_t kVelaSystemMenuPriority = 1000;

struct VelaSystemMenuSettings {
  // Whether the screens behind the items exist; the items of those that do
  // not are disabled.
  bool save_screen = false;
  bool load_screen = false;
  bool config_screen = false;
  bool volume_screen = false;
  // The root job, input and step (the application's when empty).
  VelaDialogHost host;
  // What "ゲーム終了" does (by default the window is asked to close).
  std::function<void()> close_window;
};

// Runs the menu to its end and acts on the choice; returns the chosen item's
// id, kSystemMenuClose when cancelled or when the menu cannot be shown.
int32_t VelaRunSystemMenu(VelaScenario& engine, const VelaSystemMenuSettings& settings = {});
