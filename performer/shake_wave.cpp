/*
 * Pure functions that give a shake's duration, its envelope and each axis's offset from the
 * settings and the elapsed milliseconds.
 */
#include "performer/shake_wave.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "presentation/ease.h"

int32_t VelaShakeDuration(const VelaShakeTime& time, bool continual) {
  if (time.length == 0) return continual ? kVelaShakeEndless : kVelaDefaultShakeMs;
  // With a length of 2000 and a decay of 500 the shake runs 500 ms: it stops once the envelope has
  // died.
  return time.decay != 0 ? std::min(time.length, time.decay) : time.length;
}

double VelaShakeEnvelope(const VelaShakeTime& time, int32_t t) {
  if (time.decay == 0) return 1;
  return EaseReal(time.curve, time.decay, t, 1, 0);
}

double VelaShakeOffset(const VelaShakeAxis& axis, double envelope, int32_t t, double edge) {
  // The sum is taken in 64 bits.
  const int64_t at = int64_t{t} + axis.phase;
  if (edge == 0) {
    if (axis.period == 0) return 0;
    return envelope * axis.amplitude * std::sin(2 * std::numbers::pi * static_cast<double>(at) / axis.period);
  }
  const int64_t quarter = axis.period / 4;
  if (quarter <= 0) return 0;
  // Floor division, so that a negative phase keeps the quarters in order.
  int64_t index = at / quarter, within = at % quarter;
  if (within < 0) {
    within += quarter;
    --index;
  }
  // k is the quarter 0 to 3; quarters 0 and 1 are positive, rising then falling, and quarters 2
  // and 3 mirror them below zero.
  const int64_t k = ((index % 4) + 4) % 4;
  const double w = static_cast<double>(within) / static_cast<double>(quarter);
  // u = 1 / (5 edge); dividing by sin(u pi / 2) makes the peak at rise 1 exactly the amplitude.
  // Example: edge 0.2 gives u 1, and at rise 0.5 the offset is sin(pi / 4) A, about 0.71 A. A
  // larger edge makes u smaller and the curve nearly straight.
  const double u = 1.0 / (edge * 5.0);
  const double s = std::sin(u * std::numbers::pi / 2);
  if (s == 0) return 0;
  const double rise = (k == 0 || k == 2) ? w : 1 - w;
  const double d = envelope * axis.amplitude / s * std::sin(std::numbers::pi / 2 * u * rise);
  return k < 2 ? d : -d;
}
