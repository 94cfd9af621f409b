// Drawing a picture turned and scaled: a rectangle of the source drawn
// into a parallelogram of the destination, sampled between pixels, over
// what is there with an opacity. The fades draw opaque screen pictures
// onto opaque screens, so the source's alpha is not read.
#pragma once

#include <cstdint>

#include "framework/component/vela_types.h"
#include "framework/module_api/picture.h"

struct VelaPointF {
  double x = 0;
  double y = 0;
};

// Where the part's top-left, top-right and bottom-left corners land; the
// fourth corner completes the parallelogram.
struct VelaParallelogram {
  VelaPointF top_left;
  VelaPointF top_right;
  VelaPointF bottom_left;
};

// The part's corners turned by angle (radians, clockwise on the screen)
// and scaled about the centre, from a square or rectangle of half sizes
// (half_width, half_height) centred there.
VelaParallelogram VelaTurnedRect(VelaPointF centre, double half_width, double half_height, double angle, double scale);

// Draws the part of source (cut to it) into the parallelogram of
// destination, inside clip, with bilinear sampling. Nothing for a
// parallelogram that has collapsed to a line.
void VelaDrawParallelogram(IGBg* destination, const VelaRect& clip, IGBg* source, const VelaRect& part,
                           const VelaParallelogram& where, uint8_t opacity);

// Whether the samples are taken two at a time with SSE2 (where the
// processor has it; on by default). Both ways give the same bytes: the
// switch is for tests and measurements.
void VelaUseVectorisedQuads(bool on);

// Copies the part of source to (x, y) of destination with an opacity (no
// scaling), inside clip.
void VelaDrawUpright(IGBg* destination, const VelaRect& clip, IGBg* source, const VelaRect& part, int32_t x, int32_t y,
                     uint8_t opacity);

// a + (b - a) * f / 256 in each channel, f in 0..256.
inline uint32_t VelaLerpPixel(uint32_t a, uint32_t b, uint32_t f) {
  const uint32_t g = 256 - f;
  uint32_t rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
  uint32_t ag = (((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u;
  return rb | ag;
}

// An opacity of 0..255 as a weight of 0..256.
inline uint32_t VelaOpacityWeight(uint8_t opacity) { return opacity + (opacity >> 7); }
