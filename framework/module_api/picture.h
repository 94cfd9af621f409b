// Pictures: 32-bit pixel surfaces supplied by the graphics module, and the
// decoders of the loader module that make them from files.
#pragma once

#include <cstdint>

#include "framework/component/unknown.h"
#include "framework/component/vela_types.h"

// The byte stream and the CDB node belong to the storage layer; pictures only
// pass them through, so they are named here and never used.
class IGStream;
class IGCDBNode;

// Pixel formats of pictures. Pixels are 32-bit B, G, R, A in memory order
// (0xAARRGGBB read as a little-endian word).
enum VelaPixelFormat : int32_t {
  kPixelOpaque = 0,  // alpha is ignored
  kPixelAlpha = 1,   // straight (not premultiplied) alpha
};

// The largest picture: no side above kVelaMaxPictureSide and no more than
// kVelaMaxPicturePixels pixels (64 MiB). Far above what a game shows, and
// the bound every decoder holds a size read from a file to.
inline constexpr int32_t kVelaMaxPictureSide = 16384;
inline constexpr int64_t kVelaMaxPicturePixels = int64_t{1} << 24;

inline bool VelaPictureSizeAllowed(int64_t width, int64_t height) {
  return width >= 0 && height >= 0 && width <= kVelaMaxPictureSide && height <= kVelaMaxPictureSide &&
         width * height <= kVelaMaxPicturePixels;
}

class IGBg : public IUnknown {
 public:
  // Becomes a picture of width x height in the format, every pixel 0
  // (transparent black), without information. E_FAIL for a size that
  // VelaPictureSizeAllowed refuses; the picture is then unchanged.
  virtual VelaResult Create(int32_t width, int32_t height, int32_t format) = 0;
  // Becomes a copy of source: size, format, pixels; the information tree is
  // shared, not copied.
  virtual VelaResult CopyFrom(IGBg* source) = 0;
  virtual int32_t GetWidth() const = 0;
  virtual int32_t GetHeight() const = 0;
  virtual int32_t GetFormat() const = 0;
  // Null for an empty picture.
  virtual uint32_t* GetPixels() = 0;
  // Bytes from one row to the next.
  virtual int32_t GetPitch() const = 0;
  // Draws source onto this picture with its top-left corner at (x, y):
  // - source_rect: the part of source drawn (cut to the source), null for all;
  // - size: the part is stretched (bilinear) to this size, null for its own;
  // - tile: the part is repeated across this rectangle of this picture,
  //   starting at (x, y) and cut at the rectangle's edges; null draws it once.
  // Each source pixel's alpha (for an alpha source) times opacity / 255 is
  // how much it covers. Onto an opaque picture the result stays opaque; onto
  // an alpha picture it is the straight-alpha "over" of the two. E_FAIL only
  // for a missing source.
  virtual VelaResult Blt(IGBg* source, int32_t x, int32_t y, uint8_t opacity, const VelaRect* source_rect,
                         const VelaSize* size, const VelaRect* tile) = 0;
  // The picture's information tree ("PgxInfo/...", "LayerInfo/..."), or null.
  virtual IGCDBNode* GetInfo() = 0;
  // The picture keeps a reference; null removes the tree.
  virtual void SetInfo(IGCDBNode* info) = 0;
};

// A decoder of one picture format (the loader module has one class per
// format: PGX, BMP, JPEG, PNG).
class IGBgLoader : public IUnknown {
 public:
  // Non-negative when the stream, from its position, starts like a picture
  // of this format. The position is put back.
  virtual VelaResult CanLoad(IGStream* stream) = 0;
  // Decodes the picture at the stream's position into a new picture handed
  // to *out with a reference for the caller. flags: 0. A damaged, cut or
  // oversized file fails with *out null.
  virtual VelaResult Load(IGStream* stream, IGBg** out, int32_t flags) = 0;
};
