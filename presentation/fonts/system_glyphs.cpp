#include "presentation/fonts/system_glyphs.h"

#include <algorithm>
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
  std::vector<uint32_t> sums(static_cast<size_t>(advance) * size_, 0);
  const uint32_t weight = 256u / static_cast<uint32_t>(q * q);
  // The output column of each bitmap column, -1 outside the cell.
  columns_.resize(static_cast<size_t>(work_.width));
  for (int32_t bx = 0; bx < work_.width; ++bx) {
    const int32_t x = work_.left + bx;
    columns_[bx] = x < 0 || x >= advance * q ? -1 : x / q;
  }
  for (int32_t by = 0; by < work_.rows; ++by) {
    const int32_t y = ascent - work_.top + by;  // supersampled row from the cell's top
    if (y < 0 || y >= size_ * q) continue;
    uint32_t* row = sums.data() + static_cast<size_t>(y / q) * advance;
    const uint8_t* bits = work_.bits.data() + static_cast<size_t>(by) * work_.pitch;
    for (int32_t byte = 0; byte < work_.pitch; ++byte) {
      if (bits[byte] == 0) continue;
      const int32_t end = std::min(8, work_.width - byte * 8);
      for (int32_t bit = 0; bit < end; ++bit) {
        const int32_t column = columns_[byte * 8 + bit];
        if (((bits[byte] << bit) & 0x80) && column >= 0) row[column] += weight;
      }
    }
  }
  coverage->width = advance;
  coverage->height = size_;
  coverage->values.resize(sums.size());
  std::transform(sums.begin(), sums.end(), coverage->values.begin(),
                 [](uint32_t sum) { return static_cast<uint8_t>(std::min<uint32_t>(sum, 255)); });
  metrics->advance = static_cast<int16_t>(advance);
  metrics->cell_height = static_cast<int16_t>(size_);
  metrics->ascent = static_cast<int16_t>(Reduce(ascent, q));
  metrics->origin_x = static_cast<int16_t>(Reduce(work_.left, q));
  metrics->black_box_width = static_cast<int16_t>(Reduce(work_.width, q));
  return true;
}
