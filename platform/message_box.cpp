#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/text_codec.h"

namespace platform {

namespace {

std::mutex g_hook_mutex;
MessageBoxHook g_box_hook;
DebugOutputHook g_output_hook;
SDL_Window* g_owner = nullptr;

// True when a box could be seen and answered by somebody.
bool CanShowBox() {
  if (std::getenv("VELA_NO_MESSAGE_BOX")) return false;
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
  }
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

}  // namespace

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
  {
    std::lock_guard<std::mutex> lock(g_hook_mutex);
    hook = g_box_hook;
  }
  if (hook) return hook(title, text, kind);
  if (!CanShowBox()) {
    DebugOutput(std::string("[") + std::string(title) + "] " + std::string(text) + "\n");
    return BoxAnswer::kOk;
  }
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
    // A box that cannot be shown is still said: where the debugger output goes.
    DebugOutput(std::string("[") + std::string(title) + "] " + std::string(text) + "\n");
    return BoxAnswer::kOk;
  }
  if (kind == BoxKind::kOk) return BoxAnswer::kOk;
  return pressed == 1 ? BoxAnswer::kOk : BoxAnswer::kCancel;
}

}  // namespace platform
