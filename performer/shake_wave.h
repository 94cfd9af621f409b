// The movement of a shake: per axis an amplitude A, a period P and a phase
// F (ms), an envelope that may die away, and an edge that turns the sine
// into a softened triangle wave.
#pragma once

#include <array>
#include <cstdint>

struct VelaShakeAxis {
  int32_t amplitude = 0;
  int32_t period = 0;
  int32_t phase = 0;
};

// The three items of "time": T0 the length, T1 the time the envelope takes
// to die away (0: it never does), T2 the envelope's easing type.
struct VelaShakeTime {
  int32_t length = 0;
  int32_t decay = 0;
  int32_t curve = 0;
};

inline constexpr int32_t kVelaShakeEndless = -1;
// A shake without an id and without a length lasts this long.
inline constexpr int32_t kVelaDefaultShakeMs = 1000;

// How long the shake runs: T0, or min(T0, T1) when T1 is given. Without
// T0 a continual shake runs until it is stopped (kVelaShakeEndless), any
// other lasts kVelaDefaultShakeMs.
int32_t VelaShakeDuration(const VelaShakeTime& time, bool continual);
// The envelope at t ms: 1, or from 1 down to 0 over T1 by the easing type.
double VelaShakeEnvelope(const VelaShakeTime& time, int32_t t);
// The offset of one axis at t ms. edge 0: a sine,
// e * A * sin(2 pi (t + F) / P) (0 for a period of 0). Otherwise, with the
// quarter period Q = P / 4 (whole ms), a softened triangle: rising in the
// first quarter, falling in the second, the same below zero in the third
// and fourth; the larger the edge the straighter. A period below 4 (no
// whole quarter) gives no movement.
double VelaShakeOffset(const VelaShakeAxis& axis, double envelope, int32_t t, double edge);
