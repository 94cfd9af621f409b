// A cursor over Shift-JIS text, one character (one or two bytes) at a time.
// The parsers of the scenario cells, the style strings and the text markup
// all read their text through it, so a trail byte is never taken for a
// delimiter anywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/sjis.h"

class VelaTextScanner {
 public:
  enum class Storage { kBorrow, kCopy };
  enum class Lines { kMulti, kSingle };

  // A borrowed text must outlive the scanner. A single-line scanner does not
  // take CR and LF for blanks.
  explicit VelaTextScanner(std::string_view text, Storage storage = Storage::kBorrow, Lines lines = Lines::kMulti);
  VelaTextScanner(const VelaTextScanner&) = delete;
  VelaTextScanner& operator=(const VelaTextScanner&) = delete;

  bool AtEnd() const { return pos_ >= text_.size(); }
  size_t Position() const { return pos_; }
  void SetPosition(size_t position) { pos_ = position < text_.size() ? position : text_.size(); }
  std::string_view Text() const { return text_; }
  std::string_view Rest() const { return text_.substr(pos_); }

  // The byte at the cursor, or 0 at the end.
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  // The current character: its byte count (0 at the end), its code (the
  // byte, or lead * 256 + trail; 0 at the end) and its bytes.
  size_t CharLength() const { return AtEnd() ? 0 : vela_sjis::CharLength(text_, pos_); }
  uint16_t Code() const;
  std::string_view Char() const { return text_.substr(pos_, CharLength()); }

  // Moves past the current character; never past the end.
  void Advance() { pos_ += CharLength(); }
  // Appends the current character to out and moves past it.
  void TakeChar(std::string* out);

  // When the text at the cursor is the literal, moves past it. With
  // ignore_case, single-byte letters match either case.
  bool Match(std::string_view literal, bool ignore_case = false);
  // Copies the characters before the literal into out (appending) and stops
  // in front of it. When the literal never comes, leaves the cursor and out
  // as they were and returns false.
  bool ReadUntil(std::string_view literal, std::string* out);
  // Skips spaces and tabs, and CR and LF unless single-line.
  void SkipBlanks();
  bool IsBlank(char c) const { return c == ' ' || c == '\t' || (multi_line_ && (c == '\r' || c == '\n')); }
  // A signed decimal integer: an optional + or -, then at least one digit.
  // Values beyond 32 bits saturate. On failure the cursor stays.
  bool ReadInt(int32_t* value);

 private:
  // True when the literal's characters match those at position, with
  // *length set to the bytes they cover.
  bool MatchesAt(size_t position, std::string_view literal, bool ignore_case, size_t* length) const;

  std::string copy_;
  std::string_view text_;
  size_t pos_ = 0;
  bool multi_line_ = true;
};
