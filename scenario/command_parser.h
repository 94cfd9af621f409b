// The command cell of a command row: "$name p0, p1, ...".
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct VelaCommandLine {
  std::string name;                 // with its "$", as written
  std::vector<std::string> params;  // the parameters parsed (before any error)
  bool well_formed = true;          // false after a format error
};

// Splits a command cell. Shift-JIS aware: a backslash takes the next
// character literally, both bytes of a two-byte one.
VelaCommandLine ParseCommandCell(std::string_view cell);

// Splits text at every separator, keeping empty fields; at most max_fields
// fields, the last one taking the rest of the text (0: no limit).
std::vector<std::string> SplitFields(std::string_view text, char separator, size_t max_fields = 0);
