// What the keyboard, the pointer and the gamepads are doing, as the message
// queue has seen it. Key and gamepad events update a table of virtual keys
// while messages are taken (PeekMessage), so that scripted events take the
// same path as real ones.
#pragma once

#include <cstdint>

#include "platform/window_system.h"

namespace platform {

struct KeyReading {
  bool down = false;     // held now
  bool pressed = false;  // went down since the last reading (even if up again)
};

// Reads one virtual key (keyboard key or gamepad pseudo-key) and forgets
// its press. Keys 1, 2 and 4 (mouse buttons) and the wheel are not here:
// they come with the window's mouse messages.
KeyReading ReadKey(uint32_t virtual_key);

// Forgets every key that is down and every press not yet read; keys count
// again from their next press.
void ClearKeys();

// The pointer's position over the window, in window coordinates, as the last
// pointer message left it.
void GetPointerPosition(NativeWindow window, int32_t* x, int32_t* y);
// Moves the pointer to a point of the window (window coordinates).
void MovePointer(NativeWindow window, int32_t x, int32_t y);
// While captured, the pointer keeps reporting to the window outside it.
void CapturePointer(bool capture);

// Starts the gamepad subsystem; gamepads present now and plugged in later
// are opened as their messages arrive. False when gamepads cannot be used.
bool InitGamepads();
// How many gamepads are open.
int GamepadCount();

}  // namespace platform
