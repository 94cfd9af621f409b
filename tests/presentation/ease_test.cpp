// The easing curves: each type at known points, truncation toward zero, and
// the values at and beyond the ends.
#include "presentation/ease.h"

#include <gtest/gtest.h>

namespace {

struct EaseCase {
  int32_t type, duration, elapsed, from, to, expected;
};

// Expected values worked out by hand from the curves' definitions.
TEST(Ease, EachTypeFollowsItsCurve) {
  const EaseCase cases[] = {
      {kEaseLinear, 100, 50, 0, 255, 127},      // 127.5
      {kEaseOut, 100, 50, 0, 255, 191},         // f = 0.75
      {kEaseSineOut, 100, 50, 0, 100, 70},      // sin(0.785398) = 0.7071
      {kEaseSineIn, 100, 50, 0, 100, 29},       // 1 - cos(0.785398) = 0.2929
      {kEaseSineInOut, 100, 25, 0, 1000, 146},  // (cos(2.356194) + 1) / 2 = 0.1464
      {kEaseOut, 1000, 300, 255, 0, 124},       // 0.49 * 255 = 124.95
      {kEaseSineInOut, 700, 350, 0, 255, 127},  // the middle
      {kEaseLinear, 4, 1, 0, -10, -2},          // -2.5 truncated toward zero
      {kEaseLinear, 4, 3, -10, 10, 5},
  };
  for (const EaseCase& c : cases)
    EXPECT_EQ(Ease(c.type, c.duration, c.elapsed, c.from, c.to), c.expected)
        << "type " << c.type << " at " << c.elapsed << "/" << c.duration;
}

TEST(Ease, TheEndsAreExact) {
  for (int32_t type = 0; type <= 4; ++type) {
    EXPECT_EQ(Ease(type, 300, 300, 7, 1234), 1234) << type;
    EXPECT_EQ(Ease(type, 300, 5000, 7, 1234), 1234) << type;
    EXPECT_EQ(Ease(type, 300, -1, 7, 1234), 7) << type;
    EXPECT_EQ(Ease(type, 300, 0, 7, 1234), 7) << type;
    EXPECT_EQ(Ease(type, 300, 150, 42, 42), 42) << type;  // from = to: whatever the time
  }
  EXPECT_EQ(Ease(kEaseLinear, 0, 0, 1, 9), 9);  // no duration: already over
  EXPECT_EQ(Ease(5, 100, 50, 3, 9), 3);         // an unknown type stays at the start
  EXPECT_EQ(Ease(-1, 100, 50, 3, 9), 3);
}

TEST(Ease, TheRealFormKeepsTheFraction) {
  EXPECT_DOUBLE_EQ(EaseReal(kEaseLinear, 4, 1, 0, -10), -2.5);
  EXPECT_DOUBLE_EQ(EaseReal(kEaseOut, 100, 50, 1, 0), 0.25);
  EXPECT_DOUBLE_EQ(EaseReal(kEaseOut, 100, 100, 1, 0), 0);
}

}  // namespace
