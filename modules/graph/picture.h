// A picture held in memory: 32-bit pixels, rows packed, with the
// information tree it was loaded with.
#pragma once

#include <vector>

#include "framework/component/ref_ptr.h"
#include "framework/module_api/picture.h"
#include "storage/cdb.h"

// Owns its pixels and holds a shared reference to its information tree.
class VelaPicture final : public VelaTracked<IGBg> {
 public:
  VelaResult Create(int32_t width, int32_t height, int32_t format) override;
  VelaResult CopyFrom(IGBg* source) override;
  int32_t GetWidth() const override { return width_; }
  int32_t GetHeight() const override { return height_; }
  int32_t GetFormat() const override { return format_; }
  // Null until Create has made at least one pixel.
  uint32_t* GetPixels() override { return pixels_.empty() ? nullptr : pixels_.data(); }
  // Rows are packed, so the pitch in bytes is width * 4.
  int32_t GetPitch() const override { return width_ * 4; }
  VelaResult Blt(IGBg* source, int32_t x, int32_t y, uint8_t opacity, const VelaRect* source_rect, const VelaSize* size,
                 const VelaRect* tile) override;
  IGCDBNode* GetInfo() override { return info_.get(); }
  void SetInfo(IGCDBNode* info) override { info_ = info; }

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t format_ = kPixelOpaque;
  // width_ * height_ pixels, with row y starting at index y * width_.
  std::vector<uint32_t> pixels_;
  // Set by CopyFrom from the source and cleared by Create.
  ref_ptr<IGCDBNode> info_;
};
