// Fuzz target: PNG files decoded by the loader module's PNG decoder
// (libpng). A picture only on success, within the size bounds, every pixel
// readable; nothing may crash, hang or read past the input.
//
// fuzz-sources: modules/loader/png_loader.cpp modules/loader/loader_support.cpp modules/graph/picture.cpp
// fuzz-sources: modules/graph/draw.cpp modules/graph/pixel_plain.cpp
// fuzz-libs: libpng
#include "modules/loader/loaders.h"
#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vela_fuzz::Decode<VelaPngLoader>(data, size);
  return 0;
}
