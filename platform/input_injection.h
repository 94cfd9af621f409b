// Scripted input: key, pointer and gamepad events queued as if the devices
// had sent them, so that they take the same path as real input (tests,
// demonstrations). A virtual gamepad can be plugged in and out.
#pragma once

#include <cstdint>

#include "platform/window_system.h"

namespace platform {

// A key of the window's keyboard goes down or up (a virtual key number).
void InjectKey(NativeWindow window, uint32_t virtual_key, bool down);
// The pointer moves to a point of the window (window coordinates).
void InjectPointerMove(NativeWindow window, int32_t x, int32_t y);
// A pointer button (1 left, 2 right, 3 middle, 4 back, 5 forward) goes down
// or up at a point;
// clicks 2 makes the press the second of a double click.
void InjectPointerButton(NativeWindow window, int button, bool down, int32_t x, int32_t y, int clicks = 1);
// The wheel turns by whole notches (positive forward).
void InjectWheel(NativeWindow window, int notches);

// Text committed by the keyboard or an input method (UTF-8).
void InjectText(NativeWindow window, const char* utf8);
// The input method's composition (UTF-8; empty: composing ended) with its
// cursor in characters.
void InjectTextEditing(NativeWindow window, const char* utf8, int cursor);
// The clipboard's text (UTF-8).
void SetClipboardText(const char* utf8);

// Plugs in a virtual gamepad; its index for the calls below, or -1.
int AttachVirtualGamepad();
void DetachVirtualGamepad(int pad);
// A button of the virtual gamepad, as a gamepad pseudo-key (kPadA ...).
void SetVirtualGamepadButton(int pad, uint32_t pad_key, bool down);
// The left stick of the virtual gamepad, -32768..32767 on each axis.
void SetVirtualGamepadStick(int pad, int x, int y);

}  // namespace platform
