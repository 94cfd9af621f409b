// 16-byte identifiers of classes and interfaces, with a hash computed once.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

struct VelaGUID {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  uint8_t data4[8] = {};
  uint32_t hash = 0;

  constexpr VelaGUID() = default;

  // Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" at compile time.
  consteval explicit VelaGUID(const char (&text)[39]) {
    // text[0] is the brace and the dashes at 9, 14, 19 and 24 are skipped. data4 takes its first
    // two bytes from 20..23 and its last six from 25..36.
    data1 = static_cast<uint32_t>(Hex(text, 1, 8));
    data2 = static_cast<uint16_t>(Hex(text, 10, 4));
    data3 = static_cast<uint16_t>(Hex(text, 15, 4));
    data4[0] = static_cast<uint8_t>(Hex(text, 20, 2));
    data4[1] = static_cast<uint8_t>(Hex(text, 22, 2));
    for (int i = 0; i < 6; ++i) data4[2 + i] = static_cast<uint8_t>(Hex(text, 25 + 2 * i, 2));
    hash = ComputeHash();
  }

  // The hash is left out because it derives from the other fields.
  bool operator==(const VelaGUID& other) const {
    return data1 == other.data1 && data2 == other.data2 && data3 == other.data3 &&
           std::memcmp(data4, other.data4, sizeof data4) == 0;
  }

  std::string ToString() const;

 private:
  static consteval uint64_t Hex(const char* text, int at, int digits) {
    uint64_t value = 0;
    for (int i = 0; i < digits; ++i) {
      char c = text[at + i];
      // Upper and lower case hex are both accepted; any other character gives -1.
      int d = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'A' && c <= 'F' ? c - 'A' + 10
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                     : -1;
      if (d < 0) throw "bad GUID digit";  // consteval: a compile error
      // For "1F": 0*16+1 = 1, then 1*16+15 = 31.
      value = value * 16 + static_cast<uint64_t>(d);
    }
    return value;
  }
  constexpr uint32_t ComputeHash() const {
    // data4's eight bytes are read as two little-endian 32-bit words.
    uint32_t tail1 = uint32_t(data4[0]) | uint32_t(data4[1]) << 8 | uint32_t(data4[2]) << 16 | uint32_t(data4[3]) << 24;
    uint32_t tail2 = uint32_t(data4[4]) | uint32_t(data4[5]) << 8 | uint32_t(data4[6]) << 16 | uint32_t(data4[7]) << 24;
    uint32_t h = data1;
    // Polynomial mixing with multiplier 31 over data1, data2:data3 packed into one word, and the
    // two tail words; uint32_t arithmetic wraps modulo 2^32.
    h = h * 31u + (uint32_t(data2) << 16 | data3);
    h = h * 31u + tail1;
    h = h * 31u + tail2;
    return h;
  }
};

struct VelaGUIDHash {
  // Returns the stored hash without recomputing, for unordered containers keyed by GUID together
  // with operator==.
  size_t operator()(const VelaGUID& g) const { return g.hash; }
};
