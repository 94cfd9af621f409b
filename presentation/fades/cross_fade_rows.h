// The rows of the cross fades. Every channel of a pixel (alpha too)
// becomes new + ((old - new) * k >> 16) * 2, clamped to 0..255, where k
// (0..32640) is the old picture's share: 32640 shows nearly all of it, 0
// none. The plain and the vectorised forms give the same bytes.
#pragma once

#include <cstdint>

// Entries of a rule table: one share per rule value.
using VelaRuleTable = int16_t[256];

struct VelaCrossFadeRows {
  const char* name;
  // One share for the whole row.
  void (*blend)(uint32_t* out, const uint32_t* old_row, const uint32_t* new_row, int32_t count, int16_t k);
  // The share of each pixel from the table by its rule value.
  void (*blend_rule)(uint32_t* out, const uint32_t* old_row, const uint32_t* new_row, const uint8_t* rule,
                     int32_t count, const VelaRuleTable& table);
};

const VelaCrossFadeRows& VelaPlainCrossFadeRows();
// SSE2, two pixels in 16-bit lanes per step (the plain rows without it).
const VelaCrossFadeRows& VelaSseCrossFadeRows();
// The fastest the processor runs.
const VelaCrossFadeRows& VelaCrossFadeRowsInUse();

// One pixel of the blend.
inline uint32_t VelaCrossFadePixel(uint32_t old_pixel, uint32_t new_pixel, int32_t k) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    int32_t o = (old_pixel >> shift) & 0xFF, n = (new_pixel >> shift) & 0xFF;
    int32_t v = n + (((o - n) * k) >> 16) * 2;
    v = v < 0 ? 0 : (v > 255 ? 255 : v);
    out |= static_cast<uint32_t>(v) << shift;
  }
  return out;
}
