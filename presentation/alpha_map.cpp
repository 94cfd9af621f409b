/*
 * Builds the 8-bit map from a picture, one byte per pixel in rows exactly width bytes long, or
 * from a picture loaded by name.
 */
#include "presentation/alpha_map.h"

#include "presentation/bg_mng.h"

VelaResult VelaAlphaMap::CreateFromBg(IGBg* picture) {
  if (!picture || !picture->GetPixels() || picture->GetWidth() <= 0 || picture->GetHeight() <= 0) return E_FAIL;
  int32_t width = picture->GetWidth(), height = picture->GetHeight();
  bool has_alpha = picture->GetFormat() == kPixelAlpha;
  std::vector<uint8_t> bits(static_cast<size_t>(width) * height);
  const auto* rows = reinterpret_cast<const uint8_t*>(picture->GetPixels());
  for (int32_t y = 0; y < height; ++y) {
    // Source rows step by the picture's pitch, which can be wider than width × 4.
    const auto* row = reinterpret_cast<const uint32_t*>(rows + static_cast<size_t>(y) * picture->GetPitch());
    for (int32_t x = 0; x < width; ++x) bits[static_cast<size_t>(y) * width + x] = VelaAlphaMapValue(row[x], has_alpha);
  }
  // A failed call leaves the old map untouched.
  bits_ = std::move(bits);
  width_ = width;
  height_ = height;
  return S_OK;
}

VelaResult VelaAlphaMap::LoadFile(const char* name) {
  ref_ptr<IGBg> picture = VelaLoadBg(name);
  return picture ? CreateFromBg(picture.get()) : E_FAIL;
}
