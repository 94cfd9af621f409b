#include "platform/message_box.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/process.h"
#include "platform/text_codec.h"

namespace platform {

namespace {

std::mutex g_hook_mutex;
MessageBoxHook g_box_hook;
DebugOutputHook g_output_hook;
MessageBoxShower g_shower;
SDL_Window* g_owner = nullptr;

// How often the wait for a box's answer looks for a quit signal that came
// just before it began to wait (one that comes during the wait ends it).
constexpr int kQuitLookMs = 100;

// True when a box could be seen and answered by somebody.
bool CanShowBox() {
  {
    std::lock_guard<std::mutex> lock(g_hook_mutex);
    if (g_shower) return true;
  }
  if (std::getenv("VELA_NO_MESSAGE_BOX")) return false;
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
  }
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

BoxAnswer DefaultAnswer(BoxKind kind) { return kind == BoxKind::kOkCancel ? BoxAnswer::kCancel : BoxAnswer::kOk; }

// Waits for the child's answer on fd; false when a quit signal came first.
bool WaitForAnswer(int fd, char* answer) {
  for (;;) {
    if (QuitSignalPending()) return false;
    pollfd readable{fd, POLLIN, 0};
    const int ready = poll(&readable, 1, kQuitLookMs);
    if (ready > 0) return read(fd, answer, 1) == 1;
    if (ready < 0 && errno != EINTR) return false;
  }
}

// Shows the box in a child process (in a process group of its own, with the
// quit signals at their defaults) and waits for its answer. A quit signal
// that comes first ends the child and its group (SDL's box may be a process
// of its own) and leaves the signal for the message pump.
BoxAnswer ShowInChild(const std::function<BoxAnswer()>& show, BoxKind kind) {
  if (QuitSignalPending()) return DefaultAnswer(kind);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return show();
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return show();
  }
  if (child == 0) {
    setpgid(0, 0);
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    close(fds[0]);
    const char answer = show() == BoxAnswer::kOk ? 'o' : 'c';
    const ssize_t written = write(fds[1], &answer, 1);
    _exit(written == 1 ? 0 : 1);
  }
  setpgid(child, child);  // also here: the group exists before any kill
  close(fds[1]);
  char answer = 0;
  const bool answered = WaitForAnswer(fds[0], &answer);
  close(fds[0]);
  if (!answered) kill(-child, SIGTERM);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (!answered) return DefaultAnswer(kind);
  return answer == 'o' ? BoxAnswer::kOk : BoxAnswer::kCancel;
}

// SDL's box; a box it cannot show (no fonts on the X server, say) is still
// said, where the debugger output goes.
BoxAnswer ShowSdlBox(std::string_view title, std::string_view text, BoxKind kind, bool owned) {
  std::string utf8_title = Cp932ToUtf8(title);
  std::string utf8_text = Cp932ToUtf8(text);
  SDL_MessageBoxButtonData buttons[2] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
  };
  SDL_MessageBoxData data{};
  data.flags = SDL_MESSAGEBOX_INFORMATION;
  data.window = owned ? g_owner : nullptr;
  data.title = utf8_title.c_str();
  data.message = utf8_text.c_str();
  data.numbuttons = kind == BoxKind::kOkCancel ? 2 : 1;
  data.buttons = buttons;
  int pressed = 1;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) {
    DebugOutput(std::string("[") + std::string(title) + "] " + std::string(text) + "\n");
    return BoxAnswer::kOk;
  }
  if (kind == BoxKind::kOk) return BoxAnswer::kOk;
  return pressed == 1 ? BoxAnswer::kOk : BoxAnswer::kCancel;
}

}  // namespace

void SetMessageBoxShower(MessageBoxShower shower) {
  std::lock_guard<std::mutex> lock(g_hook_mutex);
  g_shower = std::move(shower);
}

void SetMessageBoxOwner(SDL_Window* window) { g_owner = window; }

void SetMessageBoxHook(MessageBoxHook hook) {
  std::lock_guard<std::mutex> lock(g_hook_mutex);
  g_box_hook = std::move(hook);
}

void SetDebugOutputHook(DebugOutputHook hook) {
  std::lock_guard<std::mutex> lock(g_hook_mutex);
  g_output_hook = std::move(hook);
}

void DebugOutput(std::string_view text) {
  {
    std::lock_guard<std::mutex> lock(g_hook_mutex);
    if (g_output_hook) {
      g_output_hook(text);
      return;
    }
  }
  std::string converted = Cp932ToTerminal(text);
  std::fwrite(converted.data(), 1, converted.size(), stderr);
  std::fflush(stderr);
}

bool MessageBoxShows() {
  {
    std::lock_guard<std::mutex> lock(g_hook_mutex);
    if (g_box_hook) return true;
  }
  return CanShowBox();
}

BoxAnswer ShowMessageBox(std::string_view title, std::string_view text, BoxKind kind, bool owned) {
  MessageBoxHook hook;
  MessageBoxShower shower;
  {
    std::lock_guard<std::mutex> lock(g_hook_mutex);
    hook = g_box_hook;
    shower = g_shower;
  }
  if (hook) return hook(title, text, kind);
  if (!CanShowBox()) {
    DebugOutput(std::string("[") + std::string(title) + "] " + std::string(text) + "\n");
    return BoxAnswer::kOk;
  }
  return ShowInChild([&] { return shower ? shower(title, text, kind) : ShowSdlBox(title, text, kind, owned); }, kind);
}

}  // namespace platform
