// Virtual key codes of the program (the Windows numbering, plus pseudo-keys
// of our own for gamepads) and their mapping from the keyboard's scancodes.
#pragma once

#include <cstdint>

namespace platform {

enum VirtualKey : uint32_t {
  VK_LBUTTON = 0x01,
  VK_RBUTTON = 0x02,
  VK_MBUTTON = 0x04,
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_CLEAR = 0x0C,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_MENU = 0x12,  // Alt
  VK_PAUSE = 0x13,
  VK_CAPITAL = 0x14,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_SELECT = 0x29,
  VK_SNAPSHOT = 0x2C,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
  VK_HELP = 0x2F,
  VK_NUMPAD0 = 0x60,
  VK_MULTIPLY = 0x6A,
  VK_ADD = 0x6B,
  VK_SUBTRACT = 0x6D,
  VK_DECIMAL = 0x6E,
  VK_DIVIDE = 0x6F,
  VK_F1 = 0x70,
  VK_F10 = 0x79,
  VK_F12 = 0x7B,
  VK_F24 = 0x87,
  VK_WHEEL_FORWARD = 0x88,  // pseudo-key: the wheel turned forward this frame
  VK_WHEEL_BACK = 0x89,     // pseudo-key: the wheel turned back this frame
  VK_OEM_1 = 0xBA,          // ";:" on a US layout, ":*" on a Japanese one
  VK_OEM_PLUS = 0xBB,
  VK_OEM_COMMA = 0xBC,
  VK_OEM_MINUS = 0xBD,
  VK_OEM_PERIOD = 0xBE,
  VK_OEM_2 = 0xBF,
  VK_OEM_3 = 0xC0,
  VK_OEM_4 = 0xDB,
  VK_OEM_5 = 0xDC,
  VK_OEM_6 = 0xDD,
  VK_OEM_7 = 0xDE,
  VK_OEM_102 = 0xE2,
};

// Gamepad buttons and directions as pseudo-keys, in a range that no
// keyboard key uses. Any connected gamepad drives them; the left stick
// drives the four directions as the d-pad does.
enum GamepadKey : uint32_t {
  kPadA = 0xC1,
  kPadB,
  kPadX,
  kPadY,
  kPadBack,
  kPadStart,
  kPadLeftStick,
  kPadRightStick,
  kPadLeftShoulder,
  kPadRightShoulder,
  kPadUp,
  kPadDown,
  kPadLeft,
  kPadRight,
  kPadLeftTrigger,
  kPadRightTrigger,
  kPadFirst = kPadA,
  kPadLast = kPadRightTrigger,
};

// The virtual key of a scancode; 0 for keys the program does not know. The
// numeric pad gives digits with Num Lock on and movement keys without, as
// the keyboard itself does.
uint32_t VirtualKeyFromScancode(int scancode, bool num_lock);

// A scancode that gives the virtual key (with Num Lock on), or 0 for none:
// the way back, for scripted key events.
int ScancodeFromVirtualKey(uint32_t virtual_key);

// The virtual key that types "-" on the current keyboard layout.
uint32_t MinusKey();

}  // namespace platform
