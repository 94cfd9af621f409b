/*
 * Resizes a picture by box averaging. BoxOf maps an output index to a half-open span of source
 * indices. VelaReduceBg computes the column spans once and each row's span per output row. It then
 * sums the four bytes of every source pixel in that rectangle and divides by the pixel count.
 */
#include "presentation/reduce.h"

#include <algorithm>
#include <vector>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"

namespace {

// The source span [first, last) of output index i of count over size.
struct Span {
  int32_t first;
  int32_t last;
};

Span BoxOf(int32_t i, int32_t count, int32_t size) {
  // 64-bit products keep i * size from overflowing. Shrinking 10 to 4, i = 1 gives [2, 5).
  int32_t first = static_cast<int32_t>(int64_t{i} * size / count);
  int32_t last = static_cast<int32_t>(int64_t{i + 1} * size / count);
  // When enlarging, a span can come out empty. For 2 to 5 at i = 1, both ends are 0, and the max
  // makes it [0, 1). So a span always has at least one pixel.
  return Span{first, std::max(last, first + 1)};
}

}  // namespace

ref_ptr<IGBg> VelaReduceBg(IGBg* source, int32_t width, int32_t height) {
  if (!source || !source->GetPixels()) return nullptr;
  int32_t source_width = source->GetWidth(), source_height = source->GetHeight();
  if (source_width <= 0 || source_height <= 0 || width <= 0 || height <= 0) return nullptr;
  ref_ptr<IGBg> result = VelaCreate<IGBg>(vela_id::kBgClass);
  bool has_alpha = source->GetFormat() == kPixelAlpha;
  if (!result || Failed(result->Create(width, height, source->GetFormat()))) return nullptr;

  const auto* from = reinterpret_cast<const uint8_t*>(source->GetPixels());
  auto* to = reinterpret_cast<uint8_t*>(result->GetPixels());
  // Pitches are in bytes: rows are found by byte offset and pixels at x * 4.
  int32_t from_pitch = source->GetPitch(), to_pitch = result->GetPitch();
  std::vector<Span> columns(width);
  for (int32_t i = 0; i < width; ++i) columns[i] = BoxOf(i, width, source_width);
  for (int32_t j = 0; j < height; ++j) {
    Span rows = BoxOf(j, height, source_height);
    uint8_t* out = to + static_cast<size_t>(j) * to_pitch;
    for (int32_t i = 0; i < width; ++i) {
      uint64_t sum[4] = {0, 0, 0, 0};
      for (int32_t y = rows.first; y < rows.last; ++y) {
        const uint8_t* in = from + static_cast<size_t>(y) * from_pitch;
        for (int32_t x = columns[i].first; x < columns[i].last; ++x)
          for (int c = 0; c < 4; ++c) sum[c] += in[x * 4 + c];
      }
      // Never zero, since both spans are non-empty.
      uint64_t count = uint64_t(rows.last - rows.first) * uint64_t(columns[i].last - columns[i].first);
      // Truncating division, with no rounding.
      for (int c = 0; c < 3; ++c) out[i * 4 + c] = static_cast<uint8_t>(sum[c] / count);
      // Formats without alpha get an opaque 255 in the fourth byte.
      out[i * 4 + 3] = has_alpha ? static_cast<uint8_t>(sum[3] / count) : 255;
    }
  }
  return result;
}
