// Pictures for the tests: pixel buffers, and PNG, JPEG and BMP files made in
// memory with libpng and libjpeg (and by hand), so that every decoder is fed
// files of known content. Pixels are 32-bit words 0xAARRGGBB.
#pragma once

#include <png.h>
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vela_test {

struct Pixels {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> words;

  // Words are stored row by row, so (x, y) is at y * width + x; for example, width 4 and (1, 2)
  // give 9. The y is widened to size_t before multiplying, and x and y must lie inside the
  // picture.
  uint32_t At(int32_t x, int32_t y) const { return words[static_cast<size_t>(y) * width + x]; }
  bool operator==(const Pixels&) const = default;
};

// A picture whose every pixel differs: colour from the position, alpha
// from step (0 for opaque).
inline Pixels Pattern(int32_t width, int32_t height, uint32_t alpha_step = 0) {
  Pixels p{width, height, {}};
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      // With a step, alpha is 255 minus (pixel index * step) mod 256; for example, step 16 at
      // index 3 gives 255 - 48 = 207. Step 0 keeps every pixel at 255.
      uint32_t a = alpha_step ? (255 - (x + y * width) * alpha_step % 256) & 0xFF : 255;
      // Each channel is a different linear mix of x and y taken mod 256; for example, (1, 0) gives
      // red 37, green 5, blue 97, so the word is 0xFF250561.
      p.words.push_back(a << 24 | uint32_t(x * 37 + y * 11) % 256 << 16 | uint32_t(x * 5 + y * 53) % 256 << 8 |
                        uint32_t(x * 97 + y * 3) % 256);
    }
  return p;
}

// ---- PNG --------------------------------------------------------------------------

enum class PngKind { kRgba, kRgb, kGray, kGrayAlpha, kPaletteWithTransparency, kRgba16, kInterlacedRgba };

// libpng's write callback: the io pointer is the vector given to png_set_write_fn, and each chunk
// is appended to it.
inline void AppendBytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// The output is in memory, so a flush has nothing to do.
inline void FlushNothing(png_structp) {}

// The PNG of the pixels in one of several layouts. Gray layouts take the
// green channel; the palette layout needs at most 256 distinct colours.
inline std::vector<uint8_t> EncodePng(const Pixels& p, PngKind kind = PngKind::kRgba) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng jumps back here on any error, and the test program aborts rather than return a
  // half-written file. This must come before the first libpng call that can fail.
  if (setjmp(png_jmpbuf(png))) std::abort();
  png_set_write_fn(png, &out, AppendBytes, FlushNothing);
  // kRgba16 and kInterlacedRgba also fall to RGBA; they differ only in depth (16) or interlace
  // (Adam7).
  int type = kind == PngKind::kRgb                       ? PNG_COLOR_TYPE_RGB
             : kind == PngKind::kGray                    ? PNG_COLOR_TYPE_GRAY
             : kind == PngKind::kGrayAlpha               ? PNG_COLOR_TYPE_GRAY_ALPHA
             : kind == PngKind::kPaletteWithTransparency ? PNG_COLOR_TYPE_PALETTE
                                                         : PNG_COLOR_TYPE_RGB_ALPHA;
  int depth = kind == PngKind::kRgba16 ? 16 : 8;
  png_set_IHDR(png, info, p.width, p.height, depth, type,
               kind == PngKind::kInterlacedRgba ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<uint32_t> palette;
  std::vector<uint8_t> indexes;
  // Each distinct word gets an index in order of first appearance, found by linear search. The
  // index is kept in one byte, which is why the palette is limited to 256 colours.
  if (type == PNG_COLOR_TYPE_PALETTE) {
    for (uint32_t w : p.words) {
      size_t i = 0;
      while (i < palette.size() && palette[i] != w) ++i;
      if (i == palette.size()) palette.push_back(w);
      indexes.push_back(static_cast<uint8_t>(i));
    }
    std::vector<png_color> colors;
    std::vector<png_byte> alphas;
    for (uint32_t w : palette) {
      colors.push_back(png_color{png_byte(w >> 16), png_byte(w >> 8), png_byte(w)});
      alphas.push_back(png_byte(w >> 24));
    }
    png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
    // The tRNS alphas pair with palette entries one for one, so each palette colour keeps its
    // transparency.
    png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
  }
  png_write_info(png, info);
  png_set_interlace_handling(png);
  // For Adam7, libpng expects every full row once per pass, and there are seven passes; it picks
  // each pass's pixels itself.
  int passes = kind == PngKind::kInterlacedRgba ? 7 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    for (int32_t y = 0; y < p.height; ++y) {
      std::vector<uint8_t> row;
      for (int32_t x = 0; x < p.width; ++x) {
        uint32_t w = p.At(x, y);
        // Narrowing to uint8_t keeps the low byte of each shift, splitting 0xAARRGGBB into its
        // channels.
        uint8_t a = w >> 24, r = w >> 16, g = w >> 8, b = w;
        switch (kind) {
          case PngKind::kRgb:
            row.insert(row.end(), {r, g, b});
            break;
          case PngKind::kGray:
            row.push_back(g);
            break;
          case PngKind::kGrayAlpha:
            row.insert(row.end(), {g, a});
            break;
          case PngKind::kPaletteWithTransparency:
            row.push_back(indexes[static_cast<size_t>(y) * p.width + x]);
            break;
          case PngKind::kRgba16:
            // Each 16-bit sample repeats the byte, so value v becomes v * 257 (for example, 0x25
            // becomes 0x2525), which reduces back to v at 8 bits.
            row.insert(row.end(), {r, r, g, g, b, b, a, a});
            break;
          default:
            row.insert(row.end(), {r, g, b, a});
            break;
        }
      }
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// ---- JPEG ---------------------------------------------------------------------------

inline std::vector<uint8_t> EncodeJpeg(const Pixels& p, int quality = 95, bool gray = false) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  // With libjpeg's standard error manager, a fatal error ends the process instead of returning.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the buffer and sets size once compression finishes. That is why the copy at
  // the end follows jpeg_finish_compress and the buffer is freed after it.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = p.width;
  info.image_height = p.height;
  // The colour space must be set before jpeg_set_defaults, which chooses its settings from it.
  info.input_components = gray ? 1 : 3;
  info.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  // TRUE limits the quantization tables to baseline (8-bit) values.
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row;
  while (info.next_scanline < info.image_height) {
    row.clear();
    for (int32_t x = 0; x < p.width; ++x) {
      uint32_t w = p.At(x, static_cast<int32_t>(info.next_scanline));
      // Gray takes the green byte, as the gray PNG layouts do.
      if (gray)
        row.push_back(uint8_t(w >> 8));
      else
        row.insert(row.end(), {uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w)});
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

// ---- BMP ----------------------------------------------------------------------------

inline void PutLE(std::vector<uint8_t>* out, uint32_t value, int bytes) {
  // Writes the low byte first; for example, 0x0102 in 2 bytes becomes 02 01.
  for (int i = 0; i < bytes; ++i) out->push_back(uint8_t(value >> (8 * i)));
}

// A bitmap with a 40-byte header: 24 bits, or 32 bits with bit fields
// (alpha mask given when with_alpha), bottom-up unless top_down.
inline std::vector<uint8_t> EncodeBmp(const Pixels& p, int bits, bool top_down = false, bool with_alpha = false) {
  // Row bytes are rounded up to a multiple of 4; for example, width 5 at 24 bits gives (120 + 31)
  // / 32 * 4 = 16 bytes (15 of pixels and 1 of padding).
  uint32_t stride = (uint32_t(p.width) * bits + 31) / 32 * 4;
  bool masks = bits == 32;
  uint32_t header = with_alpha ? 56 : 40;
  // The pixels start after the 14-byte file header, the info header and, for a 40-byte header with
  // bit fields, three 4-byte masks. This gives 54 for 24 bits, 66 for 32 bits and 70 for 32 bits
  // with alpha.
  uint32_t offset = 14 + header + (masks && !with_alpha ? 12 : 0);
  std::vector<uint8_t> out{'B', 'M'};
  PutLE(&out, offset + stride * p.height, 4);
  PutLE(&out, 0, 4);
  PutLE(&out, offset, 4);
  PutLE(&out, header, 4);
  PutLE(&out, p.width, 4);
  // A negative height marks a top-down bitmap.
  PutLE(&out, top_down ? uint32_t(-p.height) : uint32_t(p.height), 4);
  PutLE(&out, 1, 2);
  PutLE(&out, bits, 2);
  // Compression 3 means bit fields and 0 means none.
  PutLE(&out, masks ? 3 : 0, 4);
  PutLE(&out, stride * p.height, 4);
  // Horizontal and vertical resolution, colours used and important colours are all left at zero.
  for (int i = 0; i < 4; ++i) PutLE(&out, 0, 4);
  if (masks) {
    for (uint32_t m : {0xFF0000u, 0xFF00u, 0xFFu}) PutLE(&out, m, 4);
    if (with_alpha) PutLE(&out, 0xFF000000u, 4);
  }
  for (int32_t row = 0; row < p.height; ++row) {
    // In a bottom-up file, the first stored row is the picture's last row.
    int32_t y = top_down ? row : p.height - 1 - row;
    size_t start = out.size();
    // 24 bits writes B, G, R and drops alpha; 32 bits writes B, G, R, A, matching the masks.
    for (int32_t x = 0; x < p.width; ++x) PutLE(&out, p.At(x, y), bits / 8);
    // Zero-pads the row to the stride.
    out.resize(start + stride, 0);
  }
  return out;
}

// ---- files --------------------------------------------------------------------------

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The stream is a temporary, so the file is closed when the statement ends.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // An unopenable file reads as an empty vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The pixels of a PNG file (made 8-bit BGRA by libpng), or empty.
inline Pixels ReadPngFile(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // The format is set after reading the header, so libpng converts any layout to BGRA bytes; on a
  // little-endian machine these are 0xAARRGGBB words. Stride 0 means rows packed at width * 4.
  image.format = PNG_FORMAT_BGRA;
  Pixels p{int32_t(image.width), int32_t(image.height), std::vector<uint32_t>(size_t(image.width) * image.height)};
  if (!png_image_finish_read(&image, nullptr, p.words.data(), 0, nullptr)) return {};
  return p;
}

inline bool WritePngFile(const std::string& path, const Pixels& p) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = p.width;
  image.height = p.height;
  image.format = PNG_FORMAT_BGRA;
  // Stride 0 means rows are packed; the result is true only when libpng wrote the file.
  return png_image_write_to_file(&image, path.c_str(), 0, p.words.data(), 0, nullptr) != 0;
}

}  // namespace vela_test
