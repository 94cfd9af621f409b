// Pictures: 32-bit pixel surfaces supplied by the graphics module.
#pragma once

#include <cstdint>

#include "framework/component/unknown.h"

// Pixel formats of pictures. Pixels are 32-bit B, G, R, A in memory order
// (0xAARRGGBB read as a little-endian word).
enum VelaPixelFormat : int32_t {
  kPixelOpaque = 0,  // alpha is ignored
  kPixelAlpha = 1,   // straight (not premultiplied) alpha
};

class IGBg : public IUnknown {
 public:
  virtual VelaResult Create(int32_t width, int32_t height, int32_t format) = 0;
  virtual int32_t GetWidth() const = 0;
  virtual int32_t GetHeight() const = 0;
  virtual int32_t GetFormat() const = 0;
  virtual uint32_t* GetPixels() = 0;
  // Bytes from one row to the next.
  virtual int32_t GetPitch() const = 0;
};
