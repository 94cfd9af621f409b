/*
 * Holds a picture as a packed vector of 32-bit pixels, width by height with no row padding, and
 * draws other pictures onto it. Create sizes the vector and zeroes it. CopyFrom rebuilds through
 * Create, then copies row by row at the source's pitch. Blt cuts the source part to the source,
 * then hands the work to the scaled or tiled drawing routines, reading from a copy when a picture
 * is drawn onto itself.
 */
#include "modules/graph/picture.h"

#include <cstring>
#include <new>

#include "modules/graph/draw.h"

VelaResult VelaPicture::Create(int32_t width, int32_t height, int32_t format) {
  // A refused size returns before anything is changed, so the picture keeps its old pixels.
  if (!VelaPictureSizeAllowed(width, height)) return E_FAIL;
  try {
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    return E_FAIL;
  }
  width_ = width;
  height_ = height;
  // Any format other than kPixelAlpha is taken as opaque.
  format_ = format == kPixelAlpha ? kPixelAlpha : kPixelOpaque;
  info_ = nullptr;
  return S_OK;
}

VelaResult VelaPicture::CopyFrom(IGBg* source) {
  if (!source) return E_FAIL;
  // Going on here would let Create clear this picture's pixels before they are read.
  if (source == this) return S_OK;
  int32_t width = source->GetWidth(), height = source->GetHeight();
  if (Failed(Create(width, height, source->GetFormat()))) return E_FAIL;
  const auto* from = reinterpret_cast<const uint8_t*>(source->GetPixels());
  // Rows are read at the source's pitch, which may exceed width * 4, and written packed; a source
  // with no pixels leaves the zeroed picture.
  for (int32_t y = 0; from && y < height; ++y)
    std::memcpy(pixels_.data() + static_cast<size_t>(y) * width, from + static_cast<size_t>(y) * source->GetPitch(),
                static_cast<size_t>(width) * 4);
  info_ = source->GetInfo();
  return S_OK;
}

VelaResult VelaPicture::Blt(IGBg* source, int32_t x, int32_t y, uint8_t opacity, const VelaRect* source_rect,
                            const VelaSize* size, const VelaRect* tile) {
  if (!source) return E_FAIL;
  // Drawing a picture onto itself reads from a copy.
  ref_ptr<IGBg> copy;
  if (source == this) {
    copy = ref_ptr<IGBg>(new VelaPicture());
    if (Failed(copy->CopyFrom(this))) return E_FAIL;
    source = copy.get();
  }
  VelaSurface surface = VelaSurfaceOf(this);
  VelaSource from = VelaSourceOf(source);
  VelaRect whole{0, 0, from.width, from.height};
  // The requested part is cut to the source: {-5, 0, 20, 10} on a 16 x 8 source gives {0, 0, 16,
  // 8}.
  VelaRect part = VelaIntersect(source_rect ? *source_rect : whole, whole);
  if (part.IsEmpty() || !surface.pixels) return S_OK;
  // With no size given, the part is drawn at its own size, so nothing is stretched.
  VelaSize drawn = size ? *size : VelaSize{part.Width(), part.Height()};
  if (drawn.width <= 0 || drawn.height <= 0) return S_OK;
  VelaRect everywhere{0, 0, width_, height_};
  if (!tile) {
    // An untiled draw is clipped only to this picture's bounds.
    VelaDrawScaled(surface, everywhere, from, part, VelaRect{x, y, x + drawn.width, y + drawn.height}, opacity);
    return S_OK;
  }
  // A stretched part is made once at its size, then repeated.
  ref_ptr<IGBg> unit;
  if (drawn.width != part.Width() || drawn.height != part.Height()) {
    unit = ref_ptr<IGBg>(new VelaPicture());
    // If the unit cannot be made, nothing is drawn, but the call still reports success.
    if (Failed(unit->Create(drawn.width, drawn.height, kPixelAlpha))) return S_OK;
    VelaDrawScaled(VelaSurfaceOf(unit.get()), VelaRect{0, 0, drawn.width, drawn.height}, from, part,
                   VelaRect{0, 0, drawn.width, drawn.height}, 255);
    from = VelaSourceOf(unit.get());
    // The unit is stored with alpha, but it is blended with alpha only when the original source
    // had it, so an opaque source still covers what is under it.
    from.alpha = source->GetFormat() == kPixelAlpha;
    part = VelaRect{0, 0, drawn.width, drawn.height};
  }
  // The tile rectangle, cut to this picture, is the clip; (x, y) sets where the repeats line up.
  VelaDrawTiled(surface, VelaIntersect(*tile, everywhere), from, part, x, y, opacity);
  return S_OK;
}
