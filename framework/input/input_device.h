// The keyboard input and the mouse: per-frame state that the game polls.
#pragma once

#include <cstdint>

#include "framework/component/unknown.h"
#include "framework/component/vela_types.h"

class IGWindow;

// Bits of an input code's state word; valid for one frame.
enum VelaInputState : uint32_t {
  kInputPressed = 0x001,    // went down this frame
  kInputReleased = 0x002,   // went up this frame
  kInputTriggered = 0x010,  // pressed this frame, or a repeat fired
  kInputHeld = 0x100,       // down
};

// The framework's navigation codes (the game's own codes start at
// 0x10000010). Codes 0-255 are bound to the virtual key of the same number.
enum VelaNavigationCode : uint32_t {
  kCodeUp = 0x1000,
  kCodeDown = 0x1001,
  kCodeLeft = 0x1002,
  kCodeRight = 0x1003,
  kCodeDecide = 0x1005,
  kCodeCancel = 0x1006,
};

// Flags of a mouse button for one frame.
enum VelaButtonFlag : uint32_t {
  kButtonWentDown = 0x01,
  kButtonWentUp = 0x02,  // released after a press
  kButtonDoubleClick = 0x04,
  kButtonStillDown = 0x08,
  kButtonLost = 0x10,  // the press was cancelled (capture taken away)
};

class IGInput : public IUnknown {
 public:
  virtual void Attach(IGWindow* window) = 0;
  virtual void ClearAll() = 0;
  virtual void RemoveCode(uint32_t code) = 0;
  virtual void SetDefaults() = 0;
  // Creates an empty binding when the code has none.
  virtual void SetRepeat(uint32_t code, bool repeat) = 0;
  virtual void AddKey(uint32_t code, uint32_t key) = 0;
  virtual void SetRepeatTiming(int32_t delay_ms, int32_t interval_ms) = 0;
  // 0 for a code without a binding, and while consumed.
  virtual uint32_t GetState(uint32_t code) = 0;
  virtual bool IsTriggered(uint32_t code) = 0;
  // Milliseconds since the press while held, else 0.
  virtual int32_t GetHoldTime(uint32_t code) = 0;
  virtual bool AnyPressed() = 0;
  virtual bool AnyDown() = 0;
  virtual VelaPoint GetMousePos() = 0;
  virtual bool MouseMoved() = 0;
  // Until the next Update every query above reads idle.
  virtual void Consume() = 0;
  virtual bool IsConsumed() = 0;
  // Once per frame.
  virtual void Update(bool active) = 0;
  // Forgets what every key was doing: codes count again from their next
  // press (after a screen-mode change, say).
  virtual void ClearKeyState() = 0;
};

class IGMouse : public IUnknown {
 public:
  // Follows the window's pointer messages; null detaches.
  virtual void Attach(IGWindow* window) = 0;
  // Moves the pointer to a game point; smooth glides there in 200 ms.
  virtual void SetPos(int32_t x, int32_t y, bool smooth) = 0;
  // Until the next Update GetButton reads 0.
  virtual void ConsumeButtons() = 0;
  // This frame's VelaButtonFlag bits of a button (0 left, 1 right, 2
  // middle); 0 when consumed or out of range.
  virtual uint32_t GetButton(int32_t index) = 0;
  // This frame's wheel turn, in 120ths of a notch, positive forward.
  virtual int32_t GetWheel() = 0;
  // The pointer in game coordinates.
  virtual VelaPoint GetPos() = 0;
  virtual bool Moved() = 0;
  // The next Update reports a move.
  virtual void ForceMoved() = 0;
  // Hides the pointer after ms without movement (0 never), and restarts
  // the wait.
  virtual void SetHideDelay(int32_t ms) = 0;
  virtual void ResetIdle() = 0;
  virtual void Update(bool active) = 0;
};
