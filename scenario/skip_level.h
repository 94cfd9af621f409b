// The engine's skip level: how far the player's input lets pages go by,
// worked out once a frame from the action keys and the modes kept in the
// system CDB ("avg/skip_to_menu/...", "avg/auto_play/...").
//   0  no skip input (always while a request runs)
//   1  the advance action was pressed this frame
//   2  the skip action is held (pages inside a message go by)
//   3  the message-skip action is held, or a request is pending
//   5  skip-to-menu mode
#pragma once

#include <cstdint>

#include "storage/cdb.h"

inline constexpr int32_t kVelaSkipToMenuLevel = 5;

// This frame's input as the skip level reads it.
struct VelaSkipInput {
  // No sprite holds the input focus and there is an input object: the
  // action keys count.
  bool readable = false;
  bool advance_pressed = false;
  bool skip_held = false;
  bool message_skip_held = false;
};

// The level of this frame; updates the modes of the system CDB as a key
// press or a request ends them. without_request (may be null) receives the
// level the input alone gives, without the pending request's term: a page
// that has just run the request it waited for (a key's, such as autoplay or
// mute) must not take that term for the player's wish to go on.
int32_t VelaComputeSkipLevel(IGCDBNode* system, const VelaSkipInput& input, bool request_running, bool request_pending,
                             int32_t* without_request = nullptr);
