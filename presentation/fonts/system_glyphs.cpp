#include "presentation/fonts/system_glyphs.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "platform/system_fonts.h"
#include "platform/text_codec.h"

namespace {

constexpr int32_t kMaxQuality = 16;
constexpr int32_t kMaxSize = 512;

// Rounds a supersampled length to output pixels.
int32_t Reduce(int32_t value, int32_t quality) {
  int32_t shifted = value + quality / 2;
  // Floor division, so that negative bearings round like positive ones.
  return shifted >= 0 ? shifted / quality : -((-shifted + quality - 1) / quality);
}

// The set bits among count bits from bit first of a row (the left pixel in
// the high bit of each byte); count is at most 16.
uint32_t CountBits(const uint8_t* row, int32_t first, int32_t count) {
  uint32_t window = 0;
  const int32_t first_byte = first / 8, last_byte = (first + count - 1) / 8;
  for (int32_t i = first_byte; i <= last_byte; ++i) window = window << 8 | row[i];
  const int32_t right = (last_byte + 1) * 8 - (first + count);  // bits after the range
  return static_cast<uint32_t>(std::popcount((window >> right) & ((1u << count) - 1)));
}

}  // namespace

bool VelaSystemGlyphs::Scale(int32_t size, int32_t quality) {
  if (size <= 0 || size > kMaxSize || quality < 1 || quality > kMaxQuality) return false;
  if (!outline_.SetCellHeight(size * quality)) return false;
  size_ = size;
  quality_ = quality;
  return true;
}

bool VelaSystemGlyphs::OpenFace(std::string_view face, int32_t size, int32_t quality) {
  platform::FontFileRef file;
  if (!platform::FindFontForFace(platform::Cp932ToUtf8(face), &file)) return false;
  return OpenFile(file.path, file.index, size, quality);
}

bool VelaSystemGlyphs::OpenFile(const std::string& path, int index, int32_t size, int32_t quality) {
  return outline_.Open(path, index) && Scale(size, quality);
}

int32_t VelaSystemGlyphs::MaxWidth() const { return (outline_.MaxAdvance() + quality_ - 1) / quality_; }

bool VelaSystemGlyphs::HasCode(uint16_t code) const {
  char32_t unicode = platform::Cp932CodeToUnicode(code);
  return unicode != 0 && outline_.HasChar(unicode);
}

bool VelaSystemGlyphs::Render(uint16_t code, VelaGlyphCoverage* coverage, VelaGlyphMetrics* metrics) {
  // A code the code page leaves unassigned draws the font's missing glyph.
  if (!outline_.RenderMono(platform::Cp932CodeToUnicode(code), &work_)) return false;
  const int32_t q = quality_;
  const int32_t advance = Reduce(work_.advance, q);
  if (advance <= 0) return false;
  const int32_t ascent = outline_.Ascent();
  coverage->width = advance;
  coverage->height = size_;
  coverage->values.assign(static_cast<size_t>(advance) * size_, 0);
  const uint32_t weight = 256u / static_cast<uint32_t>(q * q);
  for (int32_t by = 0; by < work_.rows; ++by) {
    const int32_t y = ascent - work_.top + by;  // supersampled row from the cell's top
    if (y < 0 || y >= size_ * q) continue;
    uint8_t* row = coverage->values.data() + static_cast<size_t>(y / q) * advance;
    const uint8_t* bits = work_.bits.data() + static_cast<size_t>(by) * work_.pitch;
    for (int32_t x = 0; x < advance; ++x) {
      // The bitmap columns that fall in output column x.
      const int32_t first = std::max(0, x * q - work_.left), end = std::min(work_.width, (x + 1) * q - work_.left);
      if (first >= end) continue;
      const uint32_t sum = row[x] + weight * CountBits(bits, first, end - first);
      row[x] = static_cast<uint8_t>(std::min<uint32_t>(sum, 255));
    }
  }
  metrics->advance = static_cast<int16_t>(advance);
  metrics->cell_height = static_cast<int16_t>(size_);
  metrics->ascent = static_cast<int16_t>(Reduce(ascent, q));
  metrics->origin_x = static_cast<int16_t>(Reduce(work_.left, q));
  metrics->black_box_width = static_cast<int16_t>(Reduce(work_.width, q));
  return true;
}
