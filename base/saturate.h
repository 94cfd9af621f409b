// Arithmetic on numbers read from files: the sum or difference of two 32-bit
// values is taken in 64 bits, then held to the 32-bit range, so that a
// damaged or hostile file can never overflow it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vela_int {

inline int32_t Saturate32(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// b - a, held to the 32-bit range (the width of a rectangle from left a to
// right b, say).
inline int32_t Difference32(int32_t a, int32_t b) { return Saturate32(int64_t{b} - a); }

}  // namespace vela_int
