/*
 * Turns scripted input into SDL events pushed onto SDL's own queue, so they return through the
 * same event loop and input-state code as device events. Key, pointer, wheel and text calls each
 * build one event addressed to the window's SDL id and push it; the clipboard call sets SDL's
 * clipboard directly. Virtual gamepads are SDL virtual joysticks opened here and kept in a map
 * under an index of this file's own, which the button and stick calls look up.
 */
#include "platform/input_injection.h"

#include <SDL.h>

#include <map>

#include "platform/input_state.h"
#include "platform/keys.h"

namespace platform {

namespace {

// SDL window ids start at 1, so 0 ties the event to no window; input_state ignores pointer events
// that carry it.
Uint32 WindowId(NativeWindow window) { return window ? SDL_GetWindowID(window) : 0; }

// The virtual gamepads attached here: pad index → SDL joystick.
std::map<int, SDL_Joystick*> g_virtual_pads;
// Indices only grow, so a detached pad's index is never handed out again.
int g_next_pad = 0;

// The reverse of PadKeyOfButton in input_state; -1 for pseudo-keys that are no button, including
// the triggers, which SetVirtualGamepadButton then ignores.
int ButtonOfPadKey(uint32_t pad_key) {
  switch (pad_key) {
    case kPadA:
      return SDL_CONTROLLER_BUTTON_A;
    case kPadB:
      return SDL_CONTROLLER_BUTTON_B;
    case kPadX:
      return SDL_CONTROLLER_BUTTON_X;
    case kPadY:
      return SDL_CONTROLLER_BUTTON_Y;
    case kPadBack:
      return SDL_CONTROLLER_BUTTON_BACK;
    case kPadStart:
      return SDL_CONTROLLER_BUTTON_START;
    case kPadLeftStick:
      return SDL_CONTROLLER_BUTTON_LEFTSTICK;
    case kPadRightStick:
      return SDL_CONTROLLER_BUTTON_RIGHTSTICK;
    case kPadLeftShoulder:
      return SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
    case kPadRightShoulder:
      return SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
    case kPadUp:
      return SDL_CONTROLLER_BUTTON_DPAD_UP;
    case kPadDown:
      return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
    case kPadLeft:
      return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    case kPadRight:
      return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    default:
      return -1;
  }
}

}  // namespace

void InjectKey(NativeWindow window, uint32_t virtual_key, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.windowID = WindowId(window);
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = static_cast<SDL_Scancode>(ScancodeFromVirtualKey(virtual_key));
  // input_state passes the Num Lock flag along with the scancode when it picks the virtual key, so
  // an injected key is always read as with Num Lock on.
  event.key.keysym.mod = KMOD_NUM;
  SDL_PushEvent(&event);
}

void InjectText(NativeWindow window, const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  event.text.windowID = WindowId(window);
  // SDL_strlcpy cuts longer text to the event's fixed buffer and always ends it with a zero byte.
  SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
  SDL_PushEvent(&event);
}

void InjectTextEditing(NativeWindow window, const char* utf8, int cursor) {
  SDL_Event event{};
  event.type = SDL_TEXTEDITING;
  event.edit.windowID = WindowId(window);
  SDL_strlcpy(event.edit.text, utf8, sizeof event.edit.text);
  event.edit.start = cursor;
  // Length 0: no span of the composition is marked, only the cursor at start.
  event.edit.length = 0;
  SDL_PushEvent(&event);
}

void SetClipboardText(const char* utf8) { SDL_SetClipboardText(utf8); }

void InjectPointerMove(NativeWindow window, int32_t x, int32_t y) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.windowID = WindowId(window);
  event.motion.x = x;
  event.motion.y = y;
  SDL_PushEvent(&event);
}

void InjectPointerButton(NativeWindow window, int button, bool down, int32_t x, int32_t y, int clicks) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.windowID = WindowId(window);
  constexpr Uint8 kSdlButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1, SDL_BUTTON_X2};
  // Example: button 2 picks kSdlButtons[1], the right button; 0, 6 or a negative number falls back
  // to the middle button.
  event.button.button = button >= 1 && button <= 5 ? kSdlButtons[button - 1] : SDL_BUTTON_MIDDLE;
  event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = static_cast<Uint8>(clicks);
  event.button.x = x;
  event.button.y = y;
  SDL_PushEvent(&event);
}

void InjectWheel(NativeWindow window, int notches) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.windowID = WindowId(window);
  event.wheel.y = notches;
  // Only y is set, so notches scroll vertically and the horizontal amount stays 0.
  event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  SDL_PushEvent(&event);
}

int AttachVirtualGamepad() {
  // Scripted pads play whether or not the window has the focus.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // Virtual joysticks need the controller subsystem, which InitGamepads starts at most once.
  if (!InitGamepads()) return -1;
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  // Every bit below the maximum is set, so each controller button and axis is declared present on
  // the virtual device.
  desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
  desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
  desc.name = "Vela scripted gamepad";
  // Attaching adds a device whose added event then lets input_state open it as a controller, as it
  // does with a real pad.
  int device = SDL_JoystickAttachVirtualEx(&desc);
  if (device < 0) return -1;
  SDL_Joystick* joystick = SDL_JoystickOpen(device);
  if (!joystick) {
    // A pad that cannot be opened is detached again so no unusable device stays plugged in.
    SDL_JoystickDetachVirtual(device);
    return -1;
  }
  int pad = g_next_pad++;
  g_virtual_pads[pad] = joystick;
  return pad;
}

void DetachVirtualGamepad(int pad) {
  auto it = g_virtual_pads.find(pad);
  if (it == g_virtual_pads.end()) return;
  // The instance id is taken before the close because device indices can shift as joysticks come
  // and go; the loop below matches it to find the current index to detach.
  SDL_JoystickID id = SDL_JoystickInstanceID(it->second);
  SDL_JoystickClose(it->second);
  g_virtual_pads.erase(it);
  for (int device = 0; device < SDL_NumJoysticks(); ++device) {
    if (SDL_JoystickGetDeviceInstanceID(device) == id) {
      SDL_JoystickDetachVirtual(device);
      return;
    }
  }
}

void SetVirtualGamepadButton(int pad, uint32_t pad_key, bool down) {
  auto it = g_virtual_pads.find(pad);
  int button = ButtonOfPadKey(pad_key);
  if (it == g_virtual_pads.end() || button < 0) return;
  SDL_JoystickSetVirtualButton(it->second, button, down ? SDL_PRESSED : SDL_RELEASED);
}

void SetVirtualGamepadStick(int pad, int x, int y) {
  auto it = g_virtual_pads.find(pad);
  if (it == g_virtual_pads.end()) return;
  // Only the left stick is driven; input_state turns its position into direction keys.
  SDL_JoystickSetVirtualAxis(it->second, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x));
  SDL_JoystickSetVirtualAxis(it->second, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y));
}

}  // namespace platform
