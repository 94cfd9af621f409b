// Message boxes and the debugger output.
//
// Boxes are shown with SDL where a display exists. A run without a display,
// or with VELA_NO_MESSAGE_BOX set, never blocks: the box is written to
// standard error and answered with its default (OK). A box is shown by a
// child process, so that a quit signal (SIGTERM, SIGINT) that comes while it
// waits for the player ends it: the box goes, it answers Cancel (OK for a
// box with OK alone), and the quit message follows as at any other time.
#pragma once

#include <functional>
#include <string_view>

struct SDL_Window;

namespace platform {

enum class BoxKind { kOk, kOkCancel };
enum class BoxAnswer { kOk, kCancel };

// Title and text are CP932.
BoxAnswer ShowMessageBox(std::string_view title, std::string_view text, BoxKind kind, bool owned);
// True when ShowMessageBox would show a box (or its hook would answer);
// otherwise it only writes the text to the debug output.
bool MessageBoxShows();

// The window that owns boxes shown "owned by the active window".
void SetMessageBoxOwner(SDL_Window* window);

// Writes CP932 text to the debugger output (standard error, converted).
void DebugOutput(std::string_view text);

// Test seams: replace the box or capture the output. Pass an empty function
// to restore the default.
using MessageBoxHook = std::function<BoxAnswer(std::string_view title, std::string_view text, BoxKind kind)>;
void SetMessageBoxHook(MessageBoxHook hook);
using DebugOutputHook = std::function<void(std::string_view text)>;
void SetDebugOutputHook(DebugOutputHook hook);
// Replaces the display's box itself (it runs in the child process); a box is
// then shown whatever the display. Empty restores SDL's.
using MessageBoxShower = std::function<BoxAnswer(std::string_view title, std::string_view text, BoxKind kind)>;
void SetMessageBoxShower(MessageBoxShower shower);

}  // namespace platform
