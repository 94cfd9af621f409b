#include "modules/graph/picture.h"

#include <new>

namespace {
// Larger than any picture the game uses, small enough that the byte count of
// a picture always fits in 32 bits.
constexpr int32_t kMaxSide = 16384;
}  // namespace

VelaResult VelaPicture::Create(int32_t width, int32_t height, int32_t format) {
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) return E_FAIL;
  try {
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    return E_FAIL;
  }
  width_ = width;
  height_ = height;
  format_ = format;
  return S_OK;
}
