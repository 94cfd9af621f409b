// The picture decoders of the loader module, one class per format, and
// what they share: the stream's first bytes, the bounds a size read from a
// file is held to, and the making of the picture.
#pragma once

#include <cstdint>

#include "framework/component/ref_ptr.h"
#include "framework/module_api/picture.h"
#include "storage/stream.h"

class VelaPgxLoader final : public VelaTracked<IGBgLoader> {
 public:
  VelaResult CanLoad(IGStream* stream) override;
  VelaResult Load(IGStream* stream, IGBg** out, int32_t flags) override;
};

class VelaBmpLoader final : public VelaTracked<IGBgLoader> {
 public:
  VelaResult CanLoad(IGStream* stream) override;
  VelaResult Load(IGStream* stream, IGBg** out, int32_t flags) override;
};

class VelaJpegLoader final : public VelaTracked<IGBgLoader> {
 public:
  VelaResult CanLoad(IGStream* stream) override;
  VelaResult Load(IGStream* stream, IGBg** out, int32_t flags) override;
};

class VelaPngLoader final : public VelaTracked<IGBgLoader> {
 public:
  VelaResult CanLoad(IGStream* stream) override;
  VelaResult Load(IGStream* stream, IGBg** out, int32_t flags) override;
};

namespace vela_loader {

// Reads up to count bytes from the stream's position into bytes and puts
// the position back; true when all were there.
bool PeekBytes(IGStream* stream, uint8_t* bytes, uint32_t count);
// Bytes the stream holds from its position on.
uint64_t BytesLeft(IGStream* stream);
// A new picture (through the interface manager: the graphics module's
// class), or null for a size no picture may have.
ref_ptr<IGBg> NewPicture(uint32_t width, uint32_t height, int32_t format);
// Hands the picture to *out with a reference for the caller.
VelaResult HandOut(const ref_ptr<IGBg>& picture, IGBg** out);

}  // namespace vela_loader
