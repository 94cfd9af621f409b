// Fuzz target: Windows bitmaps decoded by the loader module's own BMP
// decoder: headers, masks, palettes and row sizes come from the input and
// must never lead outside it.
//
// fuzz-sources: modules/loader/bmp_loader.cpp modules/loader/loader_support.cpp modules/graph/picture.cpp
// fuzz-sources: modules/graph/draw.cpp modules/graph/pixel_plain.cpp
#include "modules/loader/loaders.h"
#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vela_fuzz::Decode<VelaBmpLoader>(data, size);
  return 0;
}
