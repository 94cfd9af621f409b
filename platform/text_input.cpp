/*
 * Collects the text events SDL delivers while text input is on and converts them to CP932. The
 * window system hands each polled SDL event to NoteTextEvent, which queues a commit or a preedit
 * only between StartTextInput and StopTextInput. The field drains the queue with TakeTextInput,
 * and both ends of a session clear it. Clipboard reads use the same exact conversion as commits.
 */
#include "platform/text_input.h"

#include <SDL.h>

#include "platform/input_events.h"
#include "platform/text_codec.h"

namespace platform {

namespace {

bool g_on = false;
std::vector<TextInputEvent> g_queue;

// Bytes of the first count code points of UTF-8 text.
size_t Utf8Prefix(const char* text, int count) {
  size_t i = 0;
  // Each pass steps over one lead byte and then its continuation bytes (10xxxxxx). The terminating
  // zero stops it early, so a count past the end gives the whole length. Example: "aé" (61 C3 A9)
  // with count 1 gives 1.
  for (int n = 0; text[i] && n < count; ++n)
    for (++i; (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; ++i) {
    }
  return i;
}

// A composition shows as well as it can: what has no CP932 form shows as
// "?" (it could not be committed anyway).
TextInputEvent Preedit(const char* utf8, int cursor) {
  TextInputEvent event;
  event.kind = TextInputEvent::Kind::kPreedit;
  event.text = Utf8ToCp932(utf8);
  // The cursor is counted in code points, so converting just the text before it gives its CP932
  // byte offset. A negative cursor counts as 0.
  event.cursor = Utf8ToCp932(std::string(utf8, Utf8Prefix(utf8, cursor < 0 ? 0 : cursor))).size();
  if (event.cursor > event.text.size()) event.cursor = event.text.size();
  return event;
}

}  // namespace

bool TextToCodePage(const std::string& utf8, std::string* cp932) {
  std::string out;
  size_t bad = 0;
  if (!Utf8ToCp932Exact(utf8, &out, &bad)) {
    cp932->clear();
    return false;
  }
  *cp932 = std::move(out);
  return true;
}

void NoteTextEvent(const SDL_Event& event) {
  if (!g_on) return;
  if (event.type == SDL_TEXTINPUT) {
    TextInputEvent commit;
    commit.converted = TextToCodePage(event.text.text, &commit.text);
    g_queue.push_back(std::move(commit));
  } else if (event.type == SDL_TEXTEDITING) {
    g_queue.push_back(Preedit(event.edit.text, event.edit.start));
  }
}

void StartTextInput() {
  g_on = true;
  g_queue.clear();
  SDL_StartTextInput();
}

void StopTextInput() {
  SDL_StopTextInput();
  g_on = false;
  g_queue.clear();
}

bool IsTextInputOn() { return g_on; }

void SetTextInputRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  SDL_Rect rect{x, y, width, height};
  SDL_SetTextInputRect(&rect);
}

std::vector<TextInputEvent> TakeTextInput() {
  std::vector<TextInputEvent> taken;
  taken.swap(g_queue);
  return taken;
}

bool ReadClipboardText(std::string* cp932) {
  cp932->clear();
  if (!SDL_HasClipboardText()) return true;
  char* text = SDL_GetClipboardText();
  if (!text) return true;
  const bool converted = TextToCodePage(text, cp932);
  SDL_free(text);
  return converted;
}

}  // namespace platform
