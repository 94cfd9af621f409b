// The window system's input events, noted into the input state as messages
// are taken. Used by the window system only.
#pragma once

#include <SDL.h>

namespace platform {

// Updates the key table, the pointer position and the open gamepads from
// one event.
void NoteInputEvent(const SDL_Event& event);
// Queues typed and composed text while text input is on (text_input.h).
void NoteTextEvent(const SDL_Event& event);

}  // namespace platform
