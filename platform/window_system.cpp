/*
 * Wraps SDL's video subsystem as native windows and a message queue of the program's own.
 * InitVideo starts SDL once and registers one user event type, which PostMessage uses to carry
 * program messages. CreateNativeWindow calls InitVideo on demand and records the X server
 * connection of the first window. PeekMessage first returns a pending quit signal or show request,
 * then polls SDL events. It hands each event to the input and text recorders before Translate
 * turns it into a Message, and it drops events that translate to nothing. WaitMessage sleeps until
 * SDL or those sources have something, on the X connection when one is known.
 */
#include "platform/window_system.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/input_events.h"
#include "platform/instance_lock.h"
#include "platform/keys.h"
#include "platform/process.h"
#include "platform/text_codec.h"

namespace platform {

namespace {

// Guards InitVideo and ShutdownVideo against repeats, and tells WaitMessage, PeekMessage,
// PostMessage, GetScreenSize and IsHeadless whether SDL may be asked.
bool g_video = false;
// The event type from SDL_RegisterEvents, which carries PostMessage's messages. It is 0 until
// InitVideo has run.
Uint32 g_user_event = 0;
bool g_quit_pending = false;  // a quit signal seen by a wait, not yet taken
int g_connection = -1;        // the X server connection of the windows, -1 elsewhere

// Where the windows live on an X server, its connection: waits sleep on it.
void RememberConnection(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  // Only the first window that yields an X11 connection is recorded; the number stays until
  // ShutdownVideo resets it.
  if (g_connection >= 0 || !window) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    g_connection = ConnectionNumber(info.info.x11.display);
#else
  (void)window;
#endif
}

// One look at the window system, then sleep on its connection until the
// server sends something or the time is up. SDL's own wait would look twice
// (once before and once inside its wait); an idle frame needs one look.
bool WaitOnConnection(uint32_t timeout_ms) {
  // Pumping first moves anything already read from the server into SDL's queue. When that leaves
  // events queued, there is nothing to wait for.
  SDL_PumpEvents();
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
  pollfd connection{g_connection, POLLIN, 0};
  const int ready = poll(&connection, 1, static_cast<int>(timeout_ms));
  // True only means something is readable. The next PeekMessage pumps it and may still find
  // nothing that translates.
  if (ready > 0) return true;
  // A signal interrupts poll with EINTR. A quit signal taken here is kept in g_quit_pending for
  // PeekMessage, which turns it into kMsgQuit.
  if (ready < 0 && errno == EINTR) g_quit_pending = TakeQuitSignal();
  return g_quit_pending;
}

intptr_t PointOf(int x, int y) { return PackPoint(x, y); }

// The buttons' numbers of kMsgButtonDown and kMsgButtonUp; 0 for a button
// the program has no number for. The thumb buttons are numbers of their
// own, never the middle button.
uintptr_t PointerButtonNumber(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return kPointerLeft;
    case SDL_BUTTON_RIGHT:
      return kPointerRight;
    case SDL_BUTTON_MIDDLE:
      return kPointerMiddle;
    case SDL_BUTTON_X1:
      return kPointerBack;
    case SDL_BUTTON_X2:
      return kPointerForward;
    default:
      return 0;
  }
}

// Turns one SDL event into a window message; false when it means nothing here.
bool Translate(const SDL_Event& event, Message* out) {
  *out = Message{};
  auto window_of = [](Uint32 id) { return SDL_GetWindowFromID(id); };
  switch (event.type) {
    case SDL_QUIT:
      out->id = kMsgQuit;
      return true;
    case SDL_WINDOWEVENT:
      out->window = window_of(event.window.windowID);
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          out->id = kMsgClose;
          return true;
        case SDL_WINDOWEVENT_MOVED:
          out->id = kMsgMove;
          out->lparam = PointOf(event.window.data1, event.window.data2);
          return true;
        case SDL_WINDOWEVENT_MAXIMIZED:
          out->id = kMsgSize;
          out->wparam = kSizeMaximized;
          return true;
        case SDL_WINDOWEVENT_MINIMIZED:
          out->id = kMsgSize;
          out->wparam = kSizeMinimized;
          return true;
        case SDL_WINDOWEVENT_RESTORED:
          out->id = kMsgSize;
          out->wparam = kSizeRestored;
          return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          out->id = kMsgActivateApp;
          out->wparam = 1;
          return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          out->id = kMsgActivateApp;
          out->wparam = 0;
          return true;
        case SDL_WINDOWEVENT_LEAVE:
          out->id = kMsgMouseLeave;
          return true;
        case SDL_WINDOWEVENT_EXPOSED:
          out->id = kMsgExpose;
          return true;
        default:
          return false;
      }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      out->window = window_of(event.key.windowID);
      // Alt held turns key presses and releases into the SysKey messages.
      bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
      bool down = event.type == SDL_KEYDOWN;
      out->id = alt ? (down ? kMsgSysKeyDown : kMsgSysKeyUp) : (down ? kMsgKeyDown : kMsgKeyUp);
      out->wparam = VirtualKeyFromScancode(event.key.keysym.scancode, (event.key.keysym.mod & KMOD_NUM) != 0);
      // lparam is 1 for an auto-repeat and 0 for a first press or a release.
      out->lparam = event.key.repeat ? 1 : 0;
      // A key with no virtual key (0) is dropped, and PeekMessage moves on to the next event.
      return out->wparam != 0;
    }
    case SDL_MOUSEMOTION:
      out->window = window_of(event.motion.windowID);
      out->id = kMsgMouseMove;
      out->lparam = PointOf(event.motion.x, event.motion.y);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      out->window = window_of(event.button.windowID);
      // Only the second click of a run becomes kMsgButtonDoubleClick. A third click (clicks 3) is
      // a plain press again.
      out->id = event.type == SDL_MOUSEBUTTONUP ? kMsgButtonUp
                : event.button.clicks == 2      ? kMsgButtonDoubleClick
                                                : kMsgButtonDown;
      out->wparam = PointerButtonNumber(event.button.button);
      out->lparam = PointOf(event.button.x, event.button.y);
      // A button with no number (0) is dropped like an unknown key.
      return out->wparam != 0;
    case SDL_MOUSEWHEEL:
      out->window = window_of(event.wheel.windowID);
      out->id = kMsgWheel;
      // The notches are scaled to 120ths through intptr_t so that the sign survives in the
      // unsigned wparam. Example: y = -2 gives -240.
      out->wparam = static_cast<uintptr_t>(static_cast<intptr_t>(event.wheel.y) * 120);
      return true;
    case SDL_TEXTINPUT:
      out->window = window_of(event.text.windowID);
      out->id = kMsgText;
      // This conversion turns what has no form into '?'. NoteTextEvent has already queued the
      // exact conversion of the same event for a text field.
      out->text = Utf8ToCp932(event.text.text);
      return true;
    default:
      // Messages from PostMessage: code is the id, data1 the window and data2 the wparam. lparam
      // is not carried, so it arrives as 0.
      if (g_user_event != 0 && event.type == g_user_event) {
        out->window = static_cast<SDL_Window*>(event.user.data1);
        out->id = static_cast<uint32_t>(event.user.code);
        out->wparam = reinterpret_cast<uintptr_t>(event.user.data2);
        out->lparam = 0;
        return true;
      }
      return false;
  }
}

}  // namespace

bool InitVideo() {
  if (g_video) return true;
  // Closing the last window is a close request for the program to handle.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Quit signals are ours (platform/process.h), from the first instruction.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  // Reserves the single event type that PostMessage and Translate share.
  g_user_event = SDL_RegisterEvents(1);
  // SDL starts with text input on; an input method would then take the
  // story's keys. The game's fields turn it on while they take text.
  SDL_StopTextInput();
  g_video = true;
  return true;
}

void ShutdownVideo() {
  if (!g_video) return;
  // Cleared so that a window created after a later InitVideo records its connection again.
  g_connection = -1;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  g_video = false;
}

NativeWindow CreateNativeWindow(const std::string& title_cp932, int32_t x, int32_t y, int32_t width, int32_t height,
                                bool visible) {
  // Creating a window starts SDL when needed and gives null when no display works.
  if (!InitVideo()) return nullptr;
  // Drawing at the display's own pixels where the window system scales
  // windows (the display fits the game's screen into whatever size it gets).
  Uint32 flags = (visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN) | SDL_WINDOW_ALLOW_HIGHDPI;
  // Callers keep titles in CP932, while SDL takes UTF-8.
  std::string title = Cp932ToUtf8(title_cp932);
  SDL_Window* window = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
  // RememberConnection does nothing for a null window or once a connection is known.
  RememberConnection(window);
  return window;
}

void DestroyNativeWindow(NativeWindow window) {
  if (window) SDL_DestroyWindow(window);
}

namespace {
// The key under which SDL_SetWindowData stores the user pointer; setting and getting must use the
// same key.
constexpr const char kUserDataName[] = "vela.user";
}

void SetWindowUserData(NativeWindow window, void* data) {
  if (window) SDL_SetWindowData(window, kUserDataName, data);
}

void* GetWindowUserData(NativeWindow window) { return window ? SDL_GetWindowData(window, kUserDataName) : nullptr; }

void SetWindowPosition(NativeWindow window, int32_t x, int32_t y) {
  if (window) SDL_SetWindowPosition(window, x, y);
}

void GetWindowPosition(NativeWindow window, int32_t* x, int32_t* y) {
  // The outputs stay 0 for a null window, and any out pointer may be null.
  int wx = 0, wy = 0;
  if (window) SDL_GetWindowPosition(window, &wx, &wy);
  if (x) *x = wx;
  if (y) *y = wy;
}

void SetWindowSize(NativeWindow window, int32_t width, int32_t height) {
  if (window) SDL_SetWindowSize(window, width, height);
}

void GetWindowSize(NativeWindow window, int32_t* width, int32_t* height) {
  int w = 0, h = 0;
  if (window) SDL_GetWindowSize(window, &w, &h);
  if (width) *width = w;
  if (height) *height = h;
}

void GetWindowBorders(NativeWindow window, int32_t* top, int32_t* left, int32_t* bottom, int32_t* right) {
  int t = 0, l = 0, b = 0, r = 0;
  if (window) SDL_GetWindowBordersSize(window, &t, &l, &b, &r);
  if (top) *top = t;
  if (left) *left = l;
  if (bottom) *bottom = b;
  if (right) *right = r;
}

void SetWindowTopmost(NativeWindow window, bool topmost) {
  if (window) SDL_SetWindowAlwaysOnTop(window, topmost ? SDL_TRUE : SDL_FALSE);
}

void SetWindowTitle(NativeWindow window, const std::string& title_cp932) {
  if (window) SDL_SetWindowTitle(window, Cp932ToUtf8(title_cp932).c_str());
}

std::string GetWindowTitle(NativeWindow window) {
  // SDL's UTF-8 title goes back to CP932, with '?' for characters that have no form.
  return window ? Utf8ToCp932(SDL_GetWindowTitle(window)) : std::string();
}

void RaiseWindow(NativeWindow window) {
  if (window) SDL_RaiseWindow(window);
}

void ShowNativeWindow(NativeWindow window, bool show) {
  if (!window) return;
  if (show)
    SDL_ShowWindow(window);
  else
    SDL_HideWindow(window);
}

bool IsWindowShown(NativeWindow window) { return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0; }

void ShowPointer(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void GetScreenSize(int32_t* width, int32_t* height) {
  SDL_DisplayMode mode{};
  // Before InitVideo, or when SDL cannot read display 0, the size falls back to 1024 × 768.
  if (!g_video || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
    mode.w = 1024;
    mode.h = 768;
  }
  if (width) *width = mode.w;
  if (height) *height = mode.h;
}

bool WaitMessage(uint32_t timeout_ms) {
  // A quit or show request already waiting ends the wait at once, so PeekMessage can return it
  // without sleeping.
  if (g_quit_pending || ShowRequestPending()) return true;
  if (!g_video) {
    // Without video nothing can wake the wait early. It sleeps the whole time-out and reports no
    // message.
    SDL_Delay(timeout_ms);
    return false;
  }
  if (g_connection >= 0) return WaitOnConnection(timeout_ms);
  // A null event only asks whether one is queued and leaves it for PeekMessage. A result other
  // than 1 falls through to a check for a quit signal that arrived meanwhile.
  if (SDL_WaitEventTimeout(nullptr, static_cast<int>(timeout_ms)) == 1) return true;
  g_quit_pending = TakeQuitSignal();
  return g_quit_pending;
}

bool PeekMessage(Message* message) {
  // A quit comes before every other message and clears g_quit_pending, so it is reported once.
  if (g_quit_pending || TakeQuitSignal()) {
    g_quit_pending = false;
    *message = Message{};
    message->id = kMsgQuit;
    return true;
  }
  // Show requests from another start of the game come next, before any SDL event.
  if (TakeShowRequest()) {
    *message = Message{};
    message->id = kMsgShowRequest;
    return true;
  }
  if (!g_video) return false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    // Every polled event reaches the input and text recorders, even those Translate drops. The
    // loop returns on the first event that translates.
    NoteInputEvent(event);
    NoteTextEvent(event);
    if (Translate(event, message)) return true;
  }
  return false;
}

void PostMessage(NativeWindow window, uint32_t id, uintptr_t wparam, intptr_t) {
  // Before InitVideo there is no event type to carry the message, so it is dropped. lparam is
  // never carried.
  if (!g_video || g_user_event == 0) return;
  SDL_Event event{};
  event.type = g_user_event;
  event.user.code = static_cast<Sint32>(id);
  event.user.data1 = window;
  event.user.data2 = reinterpret_cast<void*>(wparam);
  SDL_PushEvent(&event);
}

void BringToFront(NativeWindow window) {
  if (!window) return;
  if (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window);
  SDL_RaiseWindow(window);
}

bool IsForegroundWindow(NativeWindow window) {
  return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool IsAltDown() { return (SDL_GetModState() & KMOD_ALT) != 0; }

bool IsHeadless() {
  const char* driver = g_video ? SDL_GetCurrentVideoDriver() : nullptr;
  // Before SDL is up there is no driver name, so the environment decides: headless when neither
  // DISPLAY nor WAYLAND_DISPLAY is set.
  if (!driver) return !(std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"));
  // With SDL up, only the dummy and offscreen drivers count as headless.
  return std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
}

}  // namespace platform
