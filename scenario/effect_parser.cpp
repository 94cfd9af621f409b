/*
 * Parses an effect cell into tags, each a command name with a map of parameters, by descent over
 * VelaTextScanner. Scan repeats ScanTag until the text ends. ScanTag reads '<' and the name, then
 * calls ScanParam until '>'; ScanParam reads a name and, after '=', calls ScanValue. Each routine
 * returns -1 on success or a number from the enum, and the first error discards every command
 * gathered so far.
 */
#include "scenario/effect_parser.h"

#include "base/text_scanner.h"

namespace {

// Error numbers of the cell syntax.
enum : int {
  // These numbers are what callers see in VelaEffectParse::error; no name here has the value 5.
  kNotATag = 0,
  kNoName = 1,
  kEndInName = 2,
  kEndBeforeClose = 3,
  kEndInParamName = 4,
  kEndInDoubleQuoted = 6,
  kEndAfterBackslashDouble = 7,
  kEndInSingleQuoted = 8,
  kEndAfterBackslashSingle = 9,
  kEndInBareValue = 10,
  kEndAfterBackslashBare = 11,
  kEndAfterEquals = 12,
};

class EffectScanner {
 public:
  explicit EffectScanner(std::string_view cell) : scan_(cell) {}

  VelaEffectParse Scan() {
    VelaEffectParse result;
    for (;;) {
      SkipBlanks();
      if (AtEnd()) return result;
      VelaEffectCommand command;
      int error = ScanTag(&command);
      if (error >= 0) {
        result.commands.clear();
        result.error = error;
        return result;
      }
      result.commands.push_back(std::move(command));
    }
  }

 private:
  // Blanks here include CR and LF.
  bool AtEnd() const { return scan_.AtEnd(); }
  char Peek() const { return scan_.Peek(); }
  bool IsBlank(char c) const { return scan_.IsBlank(c); }
  void SkipBlanks() { scan_.SkipBlanks(); }
  void TakeChar(std::string* out) { scan_.TakeChar(out); }

  int ScanTag(VelaEffectCommand* command) {
    // Only '<' may begin a tag. Blanks after it are skipped, so "< fade>" names fade.
    if (Peek() != '<') return kNotATag;
    scan_.Advance();
    SkipBlanks();
    if (AtEnd()) return kEndInName;
    if (Peek() == '>') return kNoName;
    while (!AtEnd() && !IsBlank(Peek()) && Peek() != '>') TakeChar(&command->command);
    if (AtEnd()) return kEndInName;
    for (;;) {
      SkipBlanks();
      if (AtEnd()) return kEndBeforeClose;
      if (Peek() == '>') {
        scan_.Advance();
        return -1;
      }
      int error = ScanParam(command);
      if (error >= 0) return error;
    }
  }

  int ScanParam(VelaEffectCommand* command) {
    std::string name;
    while (!AtEnd() && Peek() != '=' && !IsBlank(Peek()) && Peek() != '>') TakeChar(&name);
    if (AtEnd()) return kEndInParamName;
    // Without '=' the parameter is a flag with the value "true".
    std::string value = "true";
    if (Peek() == '=') {
      scan_.Advance();
      if (AtEnd()) return kEndAfterEquals;
      value.clear();
      int error = ScanValue(&value);
      if (error >= 0) return error;
    }
    command->params.emplace(std::move(name), std::move(value));
    return -1;
  }

  int ScanValue(std::string* value) {
    // A quoted value ends at its own quote, and a backslash takes the next character as it is:
    // "a\"b" gives a"b. "x= y" gives x an empty value, and y becomes a flag.
    char quote = Peek();
    if (quote == '"' || quote == '\'') {
      bool dq = quote == '"';
      scan_.Advance();
      for (;;) {
        if (AtEnd()) return dq ? kEndInDoubleQuoted : kEndInSingleQuoted;
        if (Peek() == quote) {
          scan_.Advance();
          return -1;
        }
        if (Peek() == '\\') {
          scan_.Advance();
          if (AtEnd()) return dq ? kEndAfterBackslashDouble : kEndAfterBackslashSingle;
        }
        TakeChar(value);
      }
    }
    for (;;) {
      // A bare value must be followed by a blank or '>'; reaching the end is an error.
      if (AtEnd()) return kEndInBareValue;
      if (IsBlank(Peek()) || Peek() == '>') return -1;
      if (Peek() == '\\') {
        scan_.Advance();
        if (AtEnd()) return kEndAfterBackslashBare;
      }
      TakeChar(value);
    }
  }

  VelaTextScanner scan_;
};

}  // namespace

VelaEffectParse ParseEffectCell(std::string_view cell) { return EffectScanner(cell).Scan(); }
