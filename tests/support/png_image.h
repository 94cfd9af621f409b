// Small RGBA pictures as PNG files, for golden images (libpng; a test program
// that includes this links it).
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vela_test {

// Pixels as 0xAARRGGBB words, row by row.
struct RgbaImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  bool operator==(const RgbaImage&) const = default;
};

inline bool WritePng(const std::string& path, const RgbaImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB little-endian words
  return png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), image.width * 4, nullptr) != 0;
}

inline bool ReadPng(const std::string& path, RgbaImage* image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_BGRA;
  image->width = static_cast<int32_t>(png.width);
  image->height = static_cast<int32_t>(png.height);
  image->pixels.assign(static_cast<size_t>(png.width) * png.height, 0);
  if (!png_image_finish_read(&png, nullptr, image->pixels.data(), image->width * 4, nullptr)) {
    png_image_free(&png);
    return false;
  }
  return true;
}

}  // namespace vela_test
