#include "presentation/ease.h"

#include <cmath>
#include <optional>

namespace {

// The curves use these rounded constants, not pi itself: values must not
// move by a unit where a result is truncated.
constexpr double kHalfPi = 1.570796;
constexpr double kPi = 3.141592;

std::optional<double> Share(int32_t type, double t) {
  switch (type) {
    case kEaseLinear:
      return t;
    case kEaseOut:
      return 1 - (t - 1) * (t - 1);
    case kEaseSineOut:
      return std::sin(kHalfPi * t);
    case kEaseSineIn:
      return 1 - std::cos(kHalfPi * t);
    case kEaseSineInOut:
      return (std::cos(kPi - kPi * t) + 1) * 0.5;
    default:
      return std::nullopt;
  }
}

}  // namespace

double EaseReal(int32_t type, double duration, double elapsed, double from, double to) {
  if (from == to) return from;
  if (elapsed >= duration) return to;
  if (elapsed < 0) return from;
  std::optional<double> f = Share(type, elapsed / duration);
  if (!f) return from;
  return (1 - *f) * from + *f * to;
}

int32_t Ease(int32_t type, int32_t duration, int32_t elapsed, int32_t from, int32_t to) {
  return static_cast<int32_t>(EaseReal(type, duration, elapsed, from, to));
}
