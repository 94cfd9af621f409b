// The system menu that the "system" request opens in the story (the
// toolbar's first button, Escape): a selection window standing on the
// toolbar's edge that leads to the title, the settings, hiding the window,
// skipping, the end of the game, and the save and load screens. What the
// player chooses is asked of the engine as a request, which runs once the
// menu has closed; "ゲーム終了" asks the window to close, which asks the
// player first.
#pragma once

#include <cstdint>

#include "framework/app/frame_host.h"
#include "scenario/request_queue.h"
#include "screen_kit/select_window.h"
#include "screens/screen_catalogue.h"
#include "storage/story_trees.h"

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

// Runs the menu to its end in the host's frame and acts on the choice: a
// request to the engine's requests, or "ゲーム終了" asks the host's window to
// close. The story's trees say whether a gallery replay runs and where the
// toolbar stands; the items of the screens the game does not have are
// disabled. Returns the chosen item's id, kSystemMenuClose when cancelled
// or when the menu cannot be shown.
int32_t VelaRunSystemMenu(IGFrameHost& host, VelaRequestQueue& requests, const IGStoryTrees& story,
                          const VelaScreenSet& screens);
