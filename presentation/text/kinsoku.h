// Japanese line-breaking rules: the characters that may not begin a line
// (closing brackets, small kana, punctuation) and those that may not end one
// (opening brackets, currency signs).
#pragma once

#include <cstdint>
#include <unordered_map>

enum VelaKinsokuFlag : int32_t {
  kKinsokuNoLineStart = 0x1000,
  kKinsokuNoLineEnd = 0x2000,
};

class VelaKinsokuTable {
 public:
  // The table of both sets.
  static const VelaKinsokuTable& Standard();

  VelaKinsokuTable();
  // The flags of a character code (a byte, or lead * 256 + trail), 0 when it
  // has none.
  int32_t Flags(uint16_t code) const;

 private:
  std::unordered_map<uint16_t, int32_t> flags_;
};
