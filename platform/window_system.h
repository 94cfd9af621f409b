// The window system: native windows, their messages and the message queue.
//
// SDL events are turned into window messages of our own, so that everything
// above this layer handles a window the same way on every platform.
#pragma once

#include <cstdint>
#include <string>

struct SDL_Window;

namespace platform {

using NativeWindow = SDL_Window*;

enum MessageId : uint32_t {
  kMsgNone = 0,
  kMsgDestroy,      // the window is being destroyed
  kMsgMove,         // lparam: x | y << 16 (outer top-left)
  kMsgSize,         // wparam: kSizeRestored / kSizeMinimized / kSizeMaximized
  kMsgClose,        // the user asks to close the window
  kMsgActivateApp,  // wparam: 1 activated, 0 deactivated
  kMsgKeyDown,      // wparam: virtual key
  kMsgKeyUp,
  kMsgSysKeyDown,  // a key pressed while Alt is held
  kMsgSysKeyUp,
  kMsgCommand,     // wparam: command number
  kMsgSysCommand,  // wparam: kSysCmdMaximize, ...
  kMsgQuit,        // the process is asked to end
  kMsgMouseMove,   // lparam: x | y << 16 (client coordinates)
  kMsgButtonDown,  // wparam: a kPointer... button number; lparam as above
  kMsgButtonUp,
  kMsgWheel,  // wparam: delta in 120ths of a notch (signed)
  kMsgMouseLeave,
  kMsgExpose,             // the window content must be shown again
  kMsgText,               // typed text, already converted to CP932 (Message::text)
  kMsgButtonDoubleClick,  // the second press of a double click; handled as kMsgButtonDown
  kMsgShowRequest,        // another start of the game asks for the window in front (instance_lock.h)
};

// The pointer buttons of kMsgButtonDown, kMsgButtonUp and
// kMsgButtonDoubleClick. The thumb buttons (back and forward) have numbers
// of their own, so that they never act as another button.
enum PointerButton : uintptr_t {
  kPointerLeft = 1,
  kPointerRight = 2,
  kPointerMiddle = 3,
  kPointerBack = 4,
  kPointerForward = 5,
};

enum SizeKind : uintptr_t { kSizeRestored = 0, kSizeMinimized = 1, kSizeMaximized = 2 };
enum SysCommand : uintptr_t { kSysCmdMaximize = 0xF030 };

struct Message {
  NativeWindow window = nullptr;
  uint32_t id = kMsgNone;
  uintptr_t wparam = 0;
  intptr_t lparam = 0;
  std::string text;  // for kMsgText
};

inline intptr_t PackPoint(int32_t x, int32_t y) {
  return static_cast<intptr_t>((static_cast<uint32_t>(x) & 0xFFFF) | (static_cast<uint32_t>(y) & 0xFFFF) << 16);
}
inline int32_t PointX(intptr_t packed) { return static_cast<int16_t>(packed & 0xFFFF); }
inline int32_t PointY(intptr_t packed) { return static_cast<int16_t>((packed >> 16) & 0xFFFF); }

// Starts the video and event subsystems once; false when no display works.
bool InitVideo();
void ShutdownVideo();

NativeWindow CreateNativeWindow(const std::string& title_cp932, int32_t x, int32_t y, int32_t width, int32_t height,
                                bool visible);
void DestroyNativeWindow(NativeWindow window);

// Properties of a native window; each does nothing for a null window.
void SetWindowUserData(NativeWindow window, void* data);
void* GetWindowUserData(NativeWindow window);
void SetWindowPosition(NativeWindow window, int32_t x, int32_t y);
void GetWindowPosition(NativeWindow window, int32_t* x, int32_t* y);
// The client area's size.
void SetWindowSize(NativeWindow window, int32_t width, int32_t height);
void GetWindowSize(NativeWindow window, int32_t* width, int32_t* height);
// The frame around the client area, in pixels (0 where unknown).
void GetWindowBorders(NativeWindow window, int32_t* top, int32_t* left, int32_t* bottom, int32_t* right);
void SetWindowTopmost(NativeWindow window, bool topmost);
void SetWindowTitle(NativeWindow window, const std::string& title_cp932);
// The title in the program's code page ("" without a window).
std::string GetWindowTitle(NativeWindow window);
// Brings the window to the front and gives it the keyboard.
void RaiseWindow(NativeWindow window);
void ShowNativeWindow(NativeWindow window, bool show);
bool IsWindowShown(NativeWindow window);
// Shows or hides the mouse pointer over the program's windows.
void ShowPointer(bool show);

// Size of the desktop the window lives on.
void GetScreenSize(int32_t* width, int32_t* height);

// Waits until a message is queued or the time-out passes; true for a message.
bool WaitMessage(uint32_t timeout_ms);
// Takes the next queued message, if any.
bool PeekMessage(Message* message);
// Queues a message for a window (safe from any thread).
void PostMessage(NativeWindow window, uint32_t id, uintptr_t wparam, intptr_t lparam);

// Restores the window when it is minimised and raises it above the others.
void BringToFront(NativeWindow window);

bool IsForegroundWindow(NativeWindow window);
bool IsAltDown();
// True when the program runs without a real display (dummy or offscreen).
bool IsHeadless();

}  // namespace platform
