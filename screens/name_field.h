// One field of the name dialog as text: the Shift-JIS text, the caret
// between two characters, and the input method's composition shown at the
// caret. Every edit moves over whole characters, never half of a
// double-byte one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class VelaNameField {
 public:
  // The most bytes a field holds: room for a name too long, so that the
  // player is told the limit rather than stopped mid-word.
  static constexpr size_t kCapacity = 16;

  const std::string& Text() const { return text_; }
  // A byte offset into Text(), always at a character boundary.
  size_t Caret() const { return caret_; }
  const std::string& Preedit() const { return preedit_; }
  size_t PreeditCursor() const { return preedit_cursor_; }
  bool IsComposing() const { return !preedit_.empty(); }

  // Replaces the text (cut to the capacity at a character boundary); the
  // caret goes to its end, a composition is dropped.
  void SetText(std::string_view text);
  // Inserts the text at the caret, as many whole characters as fit; false
  // when some did not fit.
  bool Insert(std::string_view text);
  void Backspace();
  void Delete();
  void Left();
  void Right();
  void Home() { caret_ = 0; }
  void End() { caret_ = text_.size(); }
  // The input method's composition and its cursor (a byte offset into it).
  void SetPreedit(std::string_view text, size_t cursor);

  // What the field shows: the text with the composition at the caret, and
  // where the visible cursor stands in it (bytes).
  std::string Shown() const;
  size_t ShownCursor() const { return caret_ + preedit_cursor_; }

 private:
  std::string text_;
  size_t caret_ = 0;
  std::string preedit_;
  size_t preedit_cursor_ = 0;
};
