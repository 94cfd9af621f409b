/*
 * Splits a Shift-JIS command cell into a name and parameters, and splits text into fields. Both
 * step by vela_sjis::CharLength, so a byte inside a double-byte character is not taken as a
 * separator or quote. CommandScanner keeps one position over the text: Scan reads the name up to
 * the first space, then reads quoted or bare fields in turn. A malformed field marks the line not
 * well formed but keeps what was parsed before it.
 */
#include "scenario/engine/command_parser.h"

#include "base/sjis.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

class CommandScanner {
 public:
  explicit CommandScanner(std::string_view cell) : text_(cell) {}

  VelaCommandLine Scan() {
    VelaCommandLine line;
    while (pos_ < text_.size() && text_[pos_] != ' ') pos_ += vela_sjis::CharLength(text_, pos_);
    line.name.assign(text_.substr(0, pos_));
    SkipBlanks();
    if (AtEnd()) return line;
    for (;;) {
      SkipBlanks();
      std::string param;
      // After a closing quote and any blanks, the next parameter starts right there with no comma.
      if (!AtEnd() && text_[pos_] == '"') {
        if (!ScanQuoted(&param)) return Fail(line);
        line.params.push_back(std::move(param));
        SkipBlanks();
        if (AtEnd()) return line;
        continue;  // what follows begins the next parameter at once
      }
      // A bare field runs to a comma or the end, and a quote inside it fails. Leading blanks are
      // skipped but trailing ones stay: "a ,b" gives "a " and "b".
      if (!ScanBare(&param)) return Fail(line);
      line.params.push_back(std::move(param));
      if (AtEnd()) return line;
      ++pos_;  // the comma
    }
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(text_[pos_])) ++pos_;
  }
  // Returns the partial line, with the parameters gathered so far.
  static VelaCommandLine& Fail(VelaCommandLine& line) {
    line.well_formed = false;
    return line;
  }
  // Appends the character at the position, one or two bytes.
  void AppendCharacter(std::string* out) {
    size_t n = vela_sjis::CharLength(text_, pos_);
    out->append(text_.substr(pos_, n));
    pos_ += n;
  }
  // Appends the character after a backslash; false when there is none.
  bool TakeEscaped(std::string* out) {
    ++pos_;
    if (AtEnd()) return false;
    AppendCharacter(out);
    return true;
  }
  bool ScanQuoted(std::string* out) {
    ++pos_;
    while (!AtEnd()) {
      char c = text_[pos_];
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (!TakeCharacter(out)) return false;
    }
    // A quote with no closing quote fails.
    return false;
  }
  bool ScanBare(std::string* out) {
    while (!AtEnd()) {
      char c = text_[pos_];
      if (c == ',') return true;
      if (c == '"') return false;
      if (!TakeCharacter(out)) return false;
    }
    return true;
  }
  // One character of a field, an escaped one or a whole double-byte one.
  bool TakeCharacter(std::string* out) {
    if (text_[pos_] == '\\') return TakeEscaped(out);
    AppendCharacter(out);
    return true;
  }

  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

VelaCommandLine ParseCommandCell(std::string_view cell) { return CommandScanner(cell).Scan(); }

// A max_fields of 0 means no limit; otherwise the last field keeps the rest. Example: "a,b,c" with
// ',' and 2 gives "a" and "b,c". An empty text gives one empty field.
std::vector<std::string> SplitFields(std::string_view text, char separator, size_t max_fields) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == separator && (max_fields == 0 || fields.size() + 1 < max_fields)) {
      fields.emplace_back(text.substr(start, i - start));
      start = ++i;
      continue;
    }
    i += vela_sjis::CharLength(text, i);
  }
  fields.emplace_back(text.substr(start));
  return fields;
}
