/*
 * Helpers the format decoders share: peeking at a stream's first bytes without moving it, counting
 * the bytes left, making a picture whose rows lie back to back, and handing a picture out with a
 * reference for the caller.
 */
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "modules/loader/loaders.h"

namespace vela_loader {

bool PeekBytes(IGStream* stream, uint8_t* bytes, uint32_t count) {
  if (!stream) return false;
  uint32_t start = stream->Tell();
  bool whole = stream->Read(bytes, count) == count;
  // The position goes back even after a short read, so CanLoad leaves the stream where it found
  // it.
  stream->Seek(start);
  return whole;
}

uint64_t BytesLeft(IGStream* stream) {
  uint32_t size = stream->GetSize(), at = stream->Tell();
  // Zero when the position is at or past the end, rather than a wrapped unsigned value.
  return size > at ? size - at : 0;
}

ref_ptr<IGBg> NewPicture(uint32_t width, uint32_t height, int32_t format) {
  if (!VelaPictureSizeAllowed(width, height)) return nullptr;
  ref_ptr<IGBg> picture = VelaCreate<IGBg>(vela_id::kBgClass);
  if (!picture || Failed(picture->Create(static_cast<int32_t>(width), static_cast<int32_t>(height), format)))
    return nullptr;
  // Decoders write rows of width pixels one after the other.
  if (picture->GetPitch() != static_cast<int32_t>(width * 4)) return nullptr;
  return picture;
}

VelaResult HandOut(const ref_ptr<IGBg>& picture, IGBg** out) {
  if (!picture) return E_FAIL;
  *out = picture.get();
  (*out)->AddRef();
  return S_OK;
}

}  // namespace vela_loader
