// Fuzz target: JPEG files decoded by the loader module's JPEG decoder
// (libjpeg-turbo). A picture only on success (data that ends early is a
// failure), within the size bounds, every pixel readable.
//
// fuzz-sources: modules/loader/jpeg_loader.cpp modules/loader/loader_support.cpp modules/graph/picture.cpp
// fuzz-sources: modules/graph/draw.cpp modules/graph/pixel_plain.cpp
// fuzz-libs: libjpeg
#include "modules/loader/loaders.h"
#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vela_fuzz::Decode<VelaJpegLoader>(data, size);
  return 0;
}
