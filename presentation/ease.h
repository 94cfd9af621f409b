// The easing curves shared by the scene fades and the screens' animations.
#pragma once

#include <cstdint>

// Easing types: how the share f of the way grows with the time share t.
enum VelaEaseType : int32_t {
  kEaseLinear = 0,     // f = t
  kEaseOut = 1,        // f = 1 - (t - 1)^2
  kEaseSineOut = 2,    // f = sin(pi/2 t)
  kEaseSineIn = 3,     // f = 1 - cos(pi/2 t)
  kEaseSineInOut = 4,  // f = (cos(pi - pi t) + 1) / 2
};

// The value from `from` towards `to` after elapsed of duration ms:
// (1 - f) * from + f * to, truncated toward zero. from before the start
// (elapsed < 0), to from the end on (elapsed >= duration), and from for an
// unknown type.
int32_t Ease(int32_t type, int32_t duration, int32_t elapsed, int32_t from, int32_t to);
// The same without truncation.
double EaseReal(int32_t type, double duration, double elapsed, double from, double to);
