/*
 * Splits a command cell into its name and its parameters, and splits text at a separator without
 * cutting a double-byte character. CommandScanner reads the name up to the first space, then takes
 * quoted and bare fields in turn; bare fields end at a comma, while a quoted one may be followed
 * at once by the next field. A format error stops the scan and clears well_formed, keeping the
 * parameters read so far.
 */
#include "scenario/command_parser.h"

#include "base/sjis.h"
#include "base/text_scanner.h"

namespace {

class CommandScanner {
 public:
  explicit CommandScanner(std::string_view cell)
      : scan_(cell, VelaTextScanner::Storage::kBorrow, VelaTextScanner::Lines::kSingle) {}

  VelaCommandLine Scan() {
    VelaCommandLine line;
    while (!scan_.AtEnd() && scan_.Peek() != ' ') scan_.Advance();
    line.name.assign(scan_.Text().substr(0, scan_.Position()));
    scan_.SkipBlanks();
    // A cell holding only a name, or a name and blanks, has no parameters.
    if (scan_.AtEnd()) return line;
    for (;;) {
      scan_.SkipBlanks();
      std::string param;
      if (scan_.Peek() == '"') {
        if (!ScanQuoted(&param)) return Fail(line);
        line.params.push_back(std::move(param));
        scan_.SkipBlanks();
        if (scan_.AtEnd()) return line;
        continue;  // what follows begins the next parameter at once
      }
      if (!ScanBare(&param)) return Fail(line);
      line.params.push_back(std::move(param));
      if (scan_.AtEnd()) return line;
      // Skips the comma; a comma at the end yields a last, empty parameter, as ScanBare then reads
      // no text and succeeds.
      scan_.Advance();  // the comma
    }
  }

 private:
  static VelaCommandLine& Fail(VelaCommandLine& line) {
    line.well_formed = false;
    return line;
  }
  bool ScanQuoted(std::string* out) {
    scan_.Advance();
    while (!scan_.AtEnd()) {
      // The closing quote is consumed and ends the field.
      if (scan_.Match("\"")) return true;
      if (!TakeCharacter(out)) return false;
    }
    // A quote never closed is a format error.
    return false;
  }
  bool ScanBare(std::string* out) {
    while (!scan_.AtEnd()) {
      char c = scan_.Peek();
      if (c == ',') return true;
      // A quote inside a bare field is a format error.
      if (c == '"') return false;
      if (!TakeCharacter(out)) return false;
    }
    return true;
  }
  // One character of a field, an escaped one or a whole double-byte one;
  // false for a backslash at the end.
  bool TakeCharacter(std::string* out) {
    // Match consumes the backslash, so the character after it is taken as it is, a comma or quote
    // included.
    if (scan_.Match("\\") && scan_.AtEnd()) return false;
    scan_.TakeChar(out);
    return true;
  }

  VelaTextScanner scan_;
};

}  // namespace

VelaCommandLine ParseCommandCell(std::string_view cell) { return CommandScanner(cell).Scan(); }

std::vector<std::string> SplitFields(std::string_view text, char separator, size_t max_fields) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t i = 0; i < text.size();) {
    // Once max_fields - 1 fields are cut, separators no longer split; example: "a,b,c" with
    // max_fields 2 gives "a" and "b,c".
    if (text[i] == separator && (max_fields == 0 || fields.size() + 1 < max_fields)) {
      fields.emplace_back(text.substr(start, i - start));
      start = ++i;
      continue;
    }
    // Steps a whole character, so the second byte of a double-byte character is never taken for a
    // separator.
    i += vela_sjis::CharLength(text, i);
  }
  // The last field is always added, so empty text gives one empty field.
  fields.emplace_back(text.substr(start));
  return fields;
}
