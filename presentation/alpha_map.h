// 8-bit maps made from pictures: each value is the pixel's brightness (and,
// for a picture with alpha, its coverage). The cross fade uses one as its
// rule.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/module_api/picture.h"

class IGAlphaMap : public IUnknown {
 public:
  // Replaces the map by the values of the picture; E_FAIL for an empty one.
  virtual VelaResult CreateFromBg(IGBg* picture) = 0;
  // The values of a picture loaded through the picture manager.
  virtual VelaResult LoadFile(const char* name) = 0;
  virtual int32_t GetWidth() = 0;
  virtual int32_t GetHeight() = 0;
  // Bytes from one row to the next.
  virtual int32_t GetPitch() = 0;
  // Null for an empty map.
  virtual const uint8_t* GetBits() = 0;
};

class VelaAlphaMap final : public VelaTracked<IGAlphaMap> {
 public:
  VelaResult CreateFromBg(IGBg* picture) override;
  VelaResult LoadFile(const char* name) override;
  int32_t GetWidth() override { return width_; }
  int32_t GetHeight() override { return height_; }
  int32_t GetPitch() override { return width_; }
  const uint8_t* GetBits() override { return bits_.empty() ? nullptr : bits_.data(); }

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint8_t> bits_;
};

// The value of one pixel (B, G, R, A in memory order).
inline uint8_t VelaAlphaMapValue(uint32_t pixel, bool has_alpha) {
  uint32_t b = pixel & 0xFF, g = (pixel >> 8) & 0xFF, r = (pixel >> 16) & 0xFF, a = pixel >> 24;
  uint32_t brightness = r * 306 + g * 600 + b * 117;
  return static_cast<uint8_t>(has_alpha ? (brightness * a) >> 18 : brightness >> 10);
}
