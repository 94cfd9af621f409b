// The shake's wave: the sine, the softened triangle of an edge, periods
// too short to have quarters, the envelope and the length.
#include "performer/shake_wave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

struct OffsetCase {
  VelaShakeAxis axis;
  double edge;
  int32_t t;
  double expected;
};

TEST(ShakeWave, OffsetsOfTheSineAndTheTriangle) {
  const double r = std::sqrt(0.5) * 10;  // 10 sin(pi / 4)
  const OffsetCase cases[] = {
      {{10, 40, 0}, 0, 10, 10},                                // a quarter of the period: the top
      {{10, 40, 0}, 0, 30, -10},  {{10, 40, 10}, 0, 0, 10},    // the phase moves it on
      {{10, 0, 0}, 0, 7, 0},                                   // no period: sin(0)
      {{10, 40, 0}, 0.2, 5, r},                                // edge 0.2: u = 1, a sine in each quarter
      {{10, 40, 0}, 0.2, 10, 10},                              // the quarter's end is the top
      {{10, 40, 0}, 0.2, 15, r},                               // falling in the second quarter
      {{10, 40, 0}, 0.2, 25, -r},                              // below zero in the third
      {{10, 40, 0}, 0.2, 35, -r}, {{10, 40, -5}, 0.2, 0, -r},  // a negative phase keeps the quarters in order
      {{10, 40, 0}, 100, 5, 5},                                // a large edge: nearly straight
      {{10, 40, 0}, 1, 10, 10},
  };
  for (const OffsetCase& c : cases)
    EXPECT_NEAR(VelaShakeOffset(c.axis, 1, c.t, c.edge), c.expected, 1e-4)
        << "A " << c.axis.amplitude << " P " << c.axis.period << " F " << c.axis.phase << " edge " << c.edge << " t "
        << c.t;
  EXPECT_NEAR(VelaShakeOffset({10, 40, 0}, 0.5, 10, 0), 5, 1e-9);  // the envelope scales it
}

// A quarter is P / 4 whole ms: below a period of 4 there is none, and the
// shake stands still instead of dividing by zero. Whole-number edges
// compute their factor as a real number (1 / (edge * 5)).
TEST(ShakeWave, PeriodsBelowFourDoNotMove) {
  for (int32_t period : {0, 1, 3, -2})
    for (int32_t t : {0, 1, 17}) EXPECT_EQ(VelaShakeOffset({10, period, 0}, 1, t, 2), 0) << period << " " << t;
  EXPECT_NE(VelaShakeOffset({10, 4, 0}, 1, 1, 2), 0);
  EXPECT_NEAR(VelaShakeOffset({10, 40, 0}, 1, 5, 1),
              10 * std::sin(std::numbers::pi / 2 * 0.2 * 0.5) / std::sin(std::numbers::pi / 2 * 0.2), 1e-9);
}

TEST(ShakeWave, TheEnvelopeDiesAwayOverT1) {
  EXPECT_EQ(VelaShakeEnvelope({500, 0, 0}, 250), 1);
  EXPECT_DOUBLE_EQ(VelaShakeEnvelope({500, 100, 0}, 25), 0.75);
  EXPECT_DOUBLE_EQ(VelaShakeEnvelope({500, 100, 1}, 50), 0.25);  // 1 - (1 - (0.5 - 1)^2)
  EXPECT_EQ(VelaShakeEnvelope({500, 100, 0}, 100), 0);
  EXPECT_EQ(VelaShakeEnvelope({500, 100, 0}, 400), 0);
}

TEST(ShakeWave, TheLengthOfAShake) {
  const struct {
    VelaShakeTime time;
    bool continual;
    int32_t expected;
  } cases[] = {
      {{0, 0, 0}, false, kVelaDefaultShakeMs},
      {{0, 0, 0}, true, kVelaShakeEndless},
      {{500, 0, 0}, true, 500},
      {{500, 200, 1}, false, 200},
      {{100, 200, 0}, false, 100},
      {{0, 300, 0}, true, kVelaShakeEndless},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VelaShakeDuration(c.time, c.continual), c.expected) << c.time.length << " " << c.time.decay;
}

}  // namespace
