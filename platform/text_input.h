// Text typed into the game's own fields: the characters the keyboard and
// the desktop's input method commit, and the text the input method is
// composing (the preedit), which the field draws itself. Everything is
// handed over in the program's code page (CP932); what has no form there is
// refused at this edge.
//
// Text input is off unless a field asks for it, so that an input method
// never takes the story's keys. While it is on, the window system queues the
// text events as it takes messages; the field takes them once a frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window_system.h"

namespace platform {

struct TextInputEvent {
  enum class Kind {
    kCommit,   // text to insert at the caret
    kPreedit,  // the composition now (empty: composing ended or was cancelled)
  };
  Kind kind = Kind::kCommit;
  std::string text;  // CP932
  // A commit: false when a character has no CP932 form; the text is then
  // empty and nothing is to be inserted.
  bool converted = true;
  // A preedit: the input method's cursor, as a byte offset into text.
  size_t cursor = 0;
};

// Turns text input on (the input method opens for the window in front) or
// off (it closes; composing text is dropped, the queue emptied).
void StartTextInput();
void StopTextInput();
bool IsTextInputOn();
// Where the text is typed, in window coordinates: the input method shows
// its candidates beside it.
void SetTextInputRect(int32_t x, int32_t y, int32_t width, int32_t height);
// The events queued since the last call, oldest first.
std::vector<TextInputEvent> TakeTextInput();

// The clipboard's text in CP932: false when a character has no CP932 form;
// empty when the clipboard holds no text.
bool ReadClipboardText(std::string* cp932);

// The same conversion as a commit's, for the events the window system
// notes: false when a character of the UTF-8 text has no CP932 form.
bool TextToCodePage(const std::string& utf8, std::string* cp932);

}  // namespace platform
