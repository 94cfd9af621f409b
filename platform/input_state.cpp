/*
 * Keeps what ReadKey and GetPointerPosition report, fed by NoteInputEvent as the window system
 * takes SDL events. Keyboard keys and gamepad inputs share one table of 256 virtual keys, each
 * counting how many sources hold it and whether it went down since its last reading. Gamepads are
 * tracked by SDL joystick id with their held buttons, stick directions and triggers, so each
 * change becomes one key going down or up, and a removed pad releases everything it held. The
 * pointer keeps only the window and position the last pointer event reported. All of it is
 * file-scope state without locking.
 */
#include "platform/input_state.h"

#include <SDL.h>

#include <array>
#include <map>

#include "platform/input_events.h"
#include "platform/keys.h"

namespace platform {

namespace {

// A virtual key may stand for several physical keys (both Shift keys, a pad
// button and the stick): it is down while any of them is.
struct KeyRecord {
  // How many sources hold the key: both Shift keys down gives 2, and the key reads up only after
  // both are released.
  int held = 0;
  // Stays set until ReadKey clears it, so a tap between two readings is not lost.
  bool pressed = false;
};
// Indexed by virtual key number; NoteKey drops 0 and anything from 256 up.
std::array<KeyRecord, 256> g_keys;

struct Pointer {
  NativeWindow window = nullptr;
  int32_t x = 0;
  int32_t y = 0;
};
Pointer g_pointer;

// Stick positions past the first threshold count as a direction; the
// direction ends below the second, so a stick resting near the line does
// not flicker.
constexpr int kStickPress = 16000;
// Example: a centred stick moved to 12000 stays centred; past 16000 it counts as a direction and
// keeps it until it falls below 8000.
constexpr int kStickRelease = 8000;

struct Gamepad {
  SDL_GameController* controller = nullptr;
  // Only buttons numbered below 32 get a bit.
  uint32_t buttons = 0;  // bit per button held
  int stick_x = 0;       // -1, 0, 1: the direction the stick counts as now
  int stick_y = 0;
  bool left_trigger = false;
  bool right_trigger = false;
};
std::map<SDL_JoystickID, Gamepad> g_gamepads;
bool g_gamepads_on = false;

void NoteKey(uint32_t key, bool down) {
  // 0 is what PadKeyOfButton gives for an unknown button, so such buttons are dropped here.
  if (key == 0 || key >= g_keys.size()) return;
  KeyRecord& record = g_keys[key];
  if (down) {
    ++record.held;
    record.pressed = true;
  } else if (record.held > 0) {
    --record.held;
  }
}

uint32_t PadKeyOfButton(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return kPadA;
    case SDL_CONTROLLER_BUTTON_B:
      return kPadB;
    case SDL_CONTROLLER_BUTTON_X:
      return kPadX;
    case SDL_CONTROLLER_BUTTON_Y:
      return kPadY;
    case SDL_CONTROLLER_BUTTON_BACK:
      return kPadBack;
    case SDL_CONTROLLER_BUTTON_START:
      return kPadStart;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      return kPadLeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      return kPadRightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return kPadLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return kPadRightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return kPadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return kPadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return kPadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return kPadRight;
    default:
      return 0;
  }
}

// The direction a stick axis counts as, given where it is and was.
int StickDirection(int value, int previous) {
  // From the centre 16000 is needed, from a direction only 8000: previous 1 with value 10000 stays
  // 1, previous 0 with value 10000 stays 0.
  int threshold = previous != 0 ? kStickRelease : kStickPress;
  if (value >= threshold) return 1;
  if (value <= -threshold) return -1;
  return 0;
}

void MoveStick(int* direction, int value, uint32_t negative_key, uint32_t positive_key) {
  int now = StickDirection(value, *direction);
  if (now == *direction) return;
  // The old direction is released before the new one is pressed, so a flick from left to right
  // lets kPadLeft go and holds kPadRight.
  if (*direction != 0) NoteKey(*direction < 0 ? negative_key : positive_key, false);
  if (now != 0) NoteKey(now < 0 ? negative_key : positive_key, true);
  *direction = now;
}

// Triggers act as buttons once pulled past the stick's threshold.
void MoveTrigger(bool* pulled, int value, uint32_t key) {
  // Triggers have a single threshold, with no release band.
  bool now = value >= kStickPress;
  if (now == *pulled) return;
  *pulled = now;
  NoteKey(key, now);
}

void OpenGamepad(int device_index) {
  if (!SDL_IsGameController(device_index)) return;
  SDL_GameController* controller = SDL_GameControllerOpen(device_index);
  if (!controller) return;
  SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (g_gamepads.count(id) != 0) {
    SDL_GameControllerClose(controller);  // opened twice: keep one reference
    return;
  }
  g_gamepads[id].controller = controller;
}

void CloseGamepad(SDL_JoystickID id) {
  auto it = g_gamepads.find(id);
  if (it == g_gamepads.end()) return;
  // Whatever it held is let go.
  Gamepad& pad = it->second;
  // Moving everything to rest sends the releases through the usual paths, so the shared key counts
  // drop by exactly what this pad added.
  MoveStick(&pad.stick_x, 0, kPadLeft, kPadRight);
  MoveStick(&pad.stick_y, 0, kPadUp, kPadDown);
  MoveTrigger(&pad.left_trigger, 0, kPadLeftTrigger);
  MoveTrigger(&pad.right_trigger, 0, kPadRightTrigger);
  for (int button = 0; button < 32; ++button)
    if (pad.buttons & (1u << button)) NoteKey(PadKeyOfButton(button), false);
  SDL_GameControllerClose(pad.controller);
  g_gamepads.erase(it);
}

void NoteGamepadEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      OpenGamepad(event.cdevice.which);
      return;
    case SDL_CONTROLLERDEVICEREMOVED:
      CloseGamepad(event.cdevice.which);
      return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
      auto it = g_gamepads.find(event.cbutton.which);
      // Buttons of pads not tracked here, or numbered 32 and up, skip the repeat check and still
      // reach NoteKey.
      if (it != g_gamepads.end() && event.cbutton.button < 32) {
        uint32_t bit = 1u << event.cbutton.button;
        if (((it->second.buttons & bit) != 0) == down) return;  // nothing changed
        // XOR flips the bit, which now matches down.
        it->second.buttons ^= bit;
      }
      NoteKey(PadKeyOfButton(event.cbutton.button), down);
      return;
    }
    case SDL_CONTROLLERAXISMOTION: {
      auto it = g_gamepads.find(event.caxis.which);
      if (it == g_gamepads.end()) return;
      Gamepad& pad = it->second;
      // Only the left stick and the two triggers make keys; other axes are ignored.
      switch (event.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
          MoveStick(&pad.stick_x, event.caxis.value, kPadLeft, kPadRight);
          return;
        case SDL_CONTROLLER_AXIS_LEFTY:
          MoveStick(&pad.stick_y, event.caxis.value, kPadUp, kPadDown);
          return;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
          MoveTrigger(&pad.left_trigger, event.caxis.value, kPadLeftTrigger);
          return;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
          MoveTrigger(&pad.right_trigger, event.caxis.value, kPadRightTrigger);
          return;
        default:
          return;
      }
    }
    default:
      return;
  }
}

void NotePointer(Uint32 window_id, int32_t x, int32_t y) {
  SDL_Window* window = SDL_GetWindowFromID(window_id);
  if (!window) return;  // over none of ours (a warp without a display, say)
  g_pointer.window = window;
  g_pointer.x = x;
  g_pointer.y = y;
}

}  // namespace

void NoteInputEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (event.key.repeat) return;  // the key is held already
      // The Num Lock state goes along with the scancode to choose the virtual key.
      NoteKey(VirtualKeyFromScancode(event.key.keysym.scancode, (event.key.keysym.mod & KMOD_NUM) != 0),
              event.type == SDL_KEYDOWN);
      return;
    case SDL_MOUSEMOTION:
      NotePointer(event.motion.windowID, event.motion.x, event.motion.y);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      NotePointer(event.button.windowID, event.button.x, event.button.y);
      return;
    default:
      // Every other event type goes to the gamepad handler, which ignores types it does not
      // handle.
      NoteGamepadEvent(event);
      return;
  }
}

KeyReading ReadKey(uint32_t virtual_key) {
  // Keys past the table read as up and never pressed.
  if (virtual_key >= g_keys.size()) return {};
  KeyRecord& record = g_keys[virtual_key];
  KeyReading reading{record.held > 0, record.pressed};
  // Reading consumes the press, so only one reader sees it.
  record.pressed = false;
  return reading;
}

// held counts are reset too, so a key physically down counts only from its next press, and its
// coming release finds 0 and is ignored.
void ClearKeys() { g_keys.fill(KeyRecord{}); }

void GetPointerPosition(NativeWindow window, int32_t* x, int32_t* y) {
  // Another window, or a null one, reads as 0, 0.
  bool known = window && window == g_pointer.window;
  if (x) *x = known ? g_pointer.x : 0;
  if (y) *y = known ? g_pointer.y : 0;
}

void MovePointer(NativeWindow window, int32_t x, int32_t y) {
  if (!window) return;
  SDL_WarpMouseInWindow(window, x, y);
  // Stored at once so the next GetPointerPosition already gives the new point, without waiting for
  // any motion event the warp produces.
  g_pointer = {window, x, y};
}

void CapturePointer(bool capture) { SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE); }

bool InitGamepads() {
  // Started only once; a failure leaves g_gamepads_on false, so a later call tries again.
  if (g_gamepads_on) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
  g_gamepads_on = true;
  return true;
}

// Counts the pads opened through controller-added events and not yet removed.
int GamepadCount() { return static_cast<int>(g_gamepads.size()); }

}  // namespace platform
