// The game's action codes: input codes above the keys and buttons, which
// the key configuration binds to keys, pointer buttons and gamepad buttons.
// Screens read them through IGInput like any key.
#pragma once

#include <cstdint>

enum VelaActionCode : uint32_t {
  kActionAdvance = 0x10000010,      // advance, confirm
  kActionSkip = 0x10000011,         // skip while held
  kActionMessageSkip = 0x10000012,  // message skip while held
  kActionSystemMenu = 0x10000013,   // raises "system"
  kActionHistory = 0x10000014,      // raises "history"
  kActionScrollUp = 0x10000015,     // back in lists and the history
  kActionScrollDown = 0x10000016,   // forward in lists and the history
  kActionHideWindow = 0x10000017,   // raises "win_hide"
  kActionSkipToMenu = 0x10000018,   // raises "skip_to_menu"
  kActionAutoplay = 0x10000019,     // raises "autoplay"
  kActionMute = 0x1000001a,         // raises "mute"
  kActionCancel = 0x10000020,       // closes screens and dialogs
};
