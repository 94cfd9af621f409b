// What the picture decoders' fuzz targets share: a manager whose picture
// class is the graphics module's (linked in), and one decode of the input
// with the checks every decoder must pass: a picture only on success, never
// larger than a picture may be, every pixel readable.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "modules/graph/picture.h"
#include "storage/classes.h"
#include "storage/mem_stream.h"

namespace vela_fuzz {

class PictureEnvironment {
 public:
  PictureEnvironment() {
    if (!GetInterfaceMng()) scope_ = std::make_unique<VelaInterfaceMngScope>(VelaRegisterStorageClasses);
    if (GetInterfaceMng()) GetInterfaceMng()->RegisterFactory(vela_id::kBgClass, new VelaFactory<VelaPicture>());
  }

 private:
  std::unique_ptr<VelaInterfaceMngScope> scope_;
};

// Inputs above this size teach nothing the smaller ones do not.
inline constexpr size_t kMaxInput = 1u << 20;

// The decoded picture, or null; aborts when a check fails.
template <class Loader>
ref_ptr<IGBg> Decode(const uint8_t* data, size_t size) {
  static PictureEnvironment environment;
  if (size > kMaxInput) return nullptr;
  ref_ptr<IGStream> stream(new VelaMemStream(const_cast<uint8_t*>(data), static_cast<uint32_t>(size)));
  ref_ptr<IGBgLoader> loader(new Loader());
  loader->CanLoad(stream.get());
  if (stream->Tell() != 0) std::abort();  // CanLoad puts the position back
  IGBg* raw = reinterpret_cast<IGBg*>(1);
  VelaResult result = loader->Load(stream.get(), &raw, 0);
  if (Failed(result)) {
    if (raw) std::abort();
    return nullptr;
  }
  ref_ptr<IGBg> picture = ref_ptr<IGBg>::Adopt(raw);
  if (!picture || !VelaPictureSizeAllowed(picture->GetWidth(), picture->GetHeight())) std::abort();
  size_t count = static_cast<size_t>(picture->GetWidth()) * picture->GetHeight();
  if (count > 0 && (!picture->GetPixels() || picture->GetPitch() != picture->GetWidth() * 4)) std::abort();
  volatile uint32_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum = sum + picture->GetPixels()[i];
  return picture;
}

}  // namespace vela_fuzz
