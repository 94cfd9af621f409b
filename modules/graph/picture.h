// A picture held in memory: 32-bit pixels, rows packed.
#pragma once

#include <vector>

#include "framework/module_api/picture.h"

class VelaPicture final : public VelaTracked<IGBg> {
 public:
  VelaResult Create(int32_t width, int32_t height, int32_t format) override;
  int32_t GetWidth() const override { return width_; }
  int32_t GetHeight() const override { return height_; }
  int32_t GetFormat() const override { return format_; }
  uint32_t* GetPixels() override { return pixels_.empty() ? nullptr : pixels_.data(); }
  int32_t GetPitch() const override { return width_ * 4; }

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t format_ = kPixelOpaque;
  std::vector<uint32_t> pixels_;
};
