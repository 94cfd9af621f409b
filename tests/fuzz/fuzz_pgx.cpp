// Fuzz target: PGX files decoded by the loader module's PGX decoder, then
// read as the screens read them: frames and layers looked up, and the
// nine-slice resize driven by whatever "%zoom" layer the file holds (its
// margins and option come from the input).
//
// fuzz-sources: modules/loader/pgx_loader.cpp modules/loader/loader_support.cpp storage/pgx_format.cpp
// fuzz-sources: storage/lzss.cpp presentation/bg_info.cpp modules/graph/picture.cpp modules/graph/draw.cpp
// fuzz-sources: modules/graph/pixel_plain.cpp
#include "modules/loader/loaders.h"
#include "picture_fuzz.h"
#include "presentation/bg_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ref_ptr<IGBg> picture = vela_fuzz::Decode<VelaPgxLoader>(data, size);
  if (!picture) return 0;
  VelaBgInfo info(picture.get());
  for (int32_t i = -1; i < 3; ++i) {
    info.GetFrameRect(i);
    VelaRect rect;
    info.GetLayerRect("%zoom", i, &rect);
    info.GetLayerOption("%zoom", i);
  }
  info.GetLayerCount("%zoom");
  VelaRect frame = info.GetFrameRect(1);
  for (auto [width, height] : {std::pair{37, 23}, std::pair{3, 2}, std::pair{0, 5}}) {
    ref_ptr<IGBg> zoomed = MakeZoomedBg(picture.get(), &frame, width, height);
    if (!zoomed || zoomed->GetWidth() != width || zoomed->GetHeight() != height) std::abort();
  }
  return 0;
}
