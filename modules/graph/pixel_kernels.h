// The row operations every drawing in the graphics module ends in, in two
// implementations that give the same bytes: a plain one and a vectorised
// one (SSE2). "graph_sse" draws with the second, "graph_mmx" with the first.
//
// Pixels are 32-bit B, G, R, A in memory order with straight alpha.
#pragma once

#include <cstdint>

// x * y / 255, rounded to the nearest, for x and y in 0..255.
inline uint32_t VelaMul255(uint32_t x, uint32_t y) {
  uint32_t t = x * y + 128;
  return (t + (t >> 8)) >> 8;
}

// One pixel of BlendOpaque: each colour channel becomes
// (s * a + d * (255 - a)) / 255 rounded, with a = the source alpha (for an
// alpha source) times opacity / 255; the result is opaque.
inline uint32_t VelaBlendOpaquePixel(uint32_t d, uint32_t s, uint32_t opacity, bool source_alpha) {
  uint32_t a = source_alpha ? VelaMul255(s >> 24, opacity) : opacity;
  uint32_t inverse = 255 - a;
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t t = ((s >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * inverse + 128;
    out |= ((t + (t >> 8)) >> 8) << shift;
  }
  return out;
}

// One pixel of the straight-alpha "over" onto a picture with alpha.
inline uint32_t VelaOverPixel(uint32_t d, uint32_t s, uint32_t opacity, bool source_alpha) {
  uint32_t a = source_alpha ? VelaMul255(s >> 24, opacity) : opacity;
  if (a == 0) return d;
  uint32_t d_alpha = d >> 24;
  if (a == 255 || d_alpha == 0) return (s & 0x00FFFFFFu) | a << 24;
  uint32_t d_part = VelaMul255(d_alpha, 255 - a);
  uint32_t out_alpha = a + d_part;
  uint32_t out = out_alpha << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t c = ((s >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * d_part;
    out |= ((c + out_alpha / 2) / out_alpha) << shift;
  }
  return out;
}

struct VelaPixelKernels {
  const char* name;
  // Draws count source pixels onto an opaque row (VelaBlendOpaquePixel).
  void (*blend_opaque)(uint32_t* destination, const uint32_t* source, int32_t count, uint32_t opacity,
                       bool source_alpha);
};

const VelaPixelKernels& VelaPlainKernels();
// The vectorised kernels; the plain ones where the processor has no SSE2.
const VelaPixelKernels& VelaSseKernels();

// The kernels the module draws with (the plain ones until set).
const VelaPixelKernels& VelaKernels();
void VelaUseKernels(const VelaPixelKernels& kernels);
