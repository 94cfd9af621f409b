/*
 * Translates SDL scancodes into the program's Windows-numbered virtual keys and back. Contiguous
 * SDL ranges (letters, digits, function keys, the numeric pad) are handled with arithmetic, and
 * every other key is looked up in kKeys. ScancodeFromVirtualKey reverses the mapping by trying
 * every scancode. MinusKey asks the current layout which key types "-".
 */
#include "platform/keys.h"

#include <SDL.h>

namespace platform {

namespace {

struct KeyPair {
  SDL_Scancode scancode;
  uint32_t key;
};

// Keys outside the contiguous ranges handled in VirtualKeyFromScancode.
constexpr KeyPair kKeys[] = {
    {SDL_SCANCODE_BACKSPACE, VK_BACK},
    {SDL_SCANCODE_TAB, VK_TAB},
    {SDL_SCANCODE_RETURN, VK_RETURN},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT},
    {SDL_SCANCODE_LCTRL, VK_CONTROL},
    {SDL_SCANCODE_RCTRL, VK_CONTROL},
    {SDL_SCANCODE_LALT, VK_MENU},
    {SDL_SCANCODE_RALT, VK_MENU},
    {SDL_SCANCODE_PAUSE, VK_PAUSE},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
    {SDL_SCANCODE_SPACE, VK_SPACE},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_END, VK_END},
    {SDL_SCANCODE_HOME, VK_HOME},
    {SDL_SCANCODE_LEFT, VK_LEFT},
    {SDL_SCANCODE_UP, VK_UP},
    {SDL_SCANCODE_RIGHT, VK_RIGHT},
    {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_SELECT, VK_SELECT},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT},
    {SDL_SCANCODE_INSERT, VK_INSERT},
    {SDL_SCANCODE_DELETE, VK_DELETE},
    {SDL_SCANCODE_HELP, VK_HELP},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
    {SDL_SCANCODE_KP_PLUS, VK_ADD},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},
    {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
    {SDL_SCANCODE_INTERNATIONAL1, VK_OEM_102},  // the "\_" key of Japanese keyboards
};

// The numeric pad without Num Lock: 1..9 then 0 and the decimal point.
constexpr uint32_t kPadMovement[] = {VK_END,  VK_DOWN, VK_NEXT,  VK_LEFT,   VK_CLEAR, VK_RIGHT,
                                     VK_HOME, VK_UP,   VK_PRIOR, VK_INSERT, VK_DELETE};

}  // namespace

uint32_t VirtualKeyFromScancode(int scancode, bool num_lock) {
  auto code = static_cast<SDL_Scancode>(scancode);
  // Letters and digits map to their ASCII capitals and digits, as in the Windows numbering. SDL
  // orders the digit row 1..9 and then 0, so 0 needs a case of its own.
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return 'A' + (code - SDL_SCANCODE_A);
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return '1' + (code - SDL_SCANCODE_1);
  if (code == SDL_SCANCODE_0) return '0';
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return VK_F1 + (code - SDL_SCANCODE_F1);
  // F13..F24 follow F12 in both numberings: F24 gives 0x70 + 12 + 11 = 0x87, which is VK_F24.
  if (code >= SDL_SCANCODE_F13 && code <= SDL_SCANCODE_F24) return VK_F1 + 12 + (code - SDL_SCANCODE_F13);
  // SDL orders the pad as 1..9, then 0, then the point, so KP_7 has index 6. With Num Lock on it
  // gives VK_NUMPAD0 + 1 + 6, which is VK_NUMPAD7; with Num Lock off it gives kPadMovement[6],
  // which is VK_HOME.
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_PERIOD) {
    int index = code - SDL_SCANCODE_KP_1;  // 0..8 digits 1..9, 9 the zero, 10 the point
    if (!num_lock) return kPadMovement[index];
    if (index == 9) return VK_NUMPAD0;
    if (index == 10) return VK_DECIMAL;
    return VK_NUMPAD0 + 1 + index;
  }
  for (const KeyPair& pair : kKeys)
    if (pair.scancode == code) return pair.key;
  return 0;
}

int ScancodeFromVirtualKey(uint32_t virtual_key) {
  // Scancodes are tried in rising order and the first match wins, so a key that several scancodes
  // share gives the lowest of them: VK_RETURN gives the main Return key, not the pad's Enter. Num
  // Lock is taken as on, so pad scancodes match only the VK_NUMPAD keys.
  for (int scancode = SDL_SCANCODE_A; scancode < SDL_NUM_SCANCODES; ++scancode)
    if (VirtualKeyFromScancode(scancode, true) == virtual_key) return scancode;
  return 0;
}

uint32_t MinusKey() {
  // This is the physical key that types "-" under the current layout. When no key types it, or
  // that key has no virtual key here, the answer is VK_OEM_MINUS.
  SDL_Scancode scancode = SDL_GetScancodeFromKey(SDLK_MINUS);
  if (scancode == SDL_SCANCODE_UNKNOWN) return VK_OEM_MINUS;
  uint32_t key = VirtualKeyFromScancode(scancode, true);
  return key != 0 ? key : VK_OEM_MINUS;
}

}  // namespace platform
