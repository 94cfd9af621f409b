/*
 * Blurs a picture with an 11 x 11 box at a cost that does not grow with the box. Per-channel
 * column sums over the current row window are updated by one row in and one row out, and each
 * output row slides an 11-wide sum across them. Clamped coordinates make the edge pixels count
 * more than once.
 */
#include "presentation/fades/box_blur.h"

#include <algorithm>
#include <array>
#include <vector>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"

namespace {

constexpr int32_t kReach = 5;  // pixels on each side: an 11 x 11 block
// A full block of 255 sums to 30855; times 541 that stays below 2^24, so the shift yields 254 and
// no channel carries into the next.
constexpr uint32_t kScale = 541;

using Sums = std::vector<std::array<uint32_t, 4>>;

void Add(std::array<uint32_t, 4>& sum, uint32_t pixel) {
  for (int c = 0; c < 4; ++c) sum[c] += (pixel >> (8 * c)) & 0xFF;
}
void Subtract(std::array<uint32_t, 4>& sum, uint32_t pixel) {
  for (int c = 0; c < 4; ++c) sum[c] -= (pixel >> (8 * c)) & 0xFF;
}
void Add(std::array<uint32_t, 4>& sum, const std::array<uint32_t, 4>& more) {
  for (int c = 0; c < 4; ++c) sum[c] += more[c];
}
void Subtract(std::array<uint32_t, 4>& sum, const std::array<uint32_t, 4>& less) {
  for (int c = 0; c < 4; ++c) sum[c] -= less[c];
}

uint32_t Average(const std::array<uint32_t, 4>& sum) {
  uint32_t out = 0;
  for (int c = 0; c < 4; ++c) out |= ((sum[c] * kScale) >> 16) << (8 * c);
  return out;
}

}  // namespace

// The column sums of the 11 rows around each row slide down the picture;
// each row's pixels then slide an 11-wide window along those sums.
ref_ptr<IGBg> VelaBoxBlur11(IGBg* source) {
  if (!source || !source->GetPixels() || source->GetWidth() <= 0 || source->GetHeight() <= 0) return nullptr;
  // The stride takes four bytes a pixel, in the source and in the result alike.
  const int32_t w = source->GetWidth(), h = source->GetHeight(), stride = source->GetPitch() / 4;
  ref_ptr<IGBg> out = VelaCreate<IGBg>(vela_id::kBgClass);
  if (!out || Failed(out->Create(w, h, source->GetFormat()))) return nullptr;
  const uint32_t* in = source->GetPixels();
  auto row_of = [&](int32_t y) { return in + static_cast<size_t>(std::clamp(y, 0, h - 1)) * stride; };

  Sums columns(w, {0, 0, 0, 0});
  for (int32_t y = -kReach; y <= kReach; ++y) {
    const uint32_t* row = row_of(y);
    for (int32_t x = 0; x < w; ++x) Add(columns[x], row[x]);
  }
  const int32_t out_stride = out->GetPitch() / 4;
  for (int32_t y = 0; y < h; ++y) {
    if (y > 0) {
      // Row y - 6 leaves and row y + 5 enters, keeping rows y - 5 .. y + 5; clamping makes an edge
      // row leave as often as it was counted.
      const uint32_t* leaving = row_of(y - kReach - 1);
      const uint32_t* coming = row_of(y + kReach);
      for (int32_t x = 0; x < w; ++x) {
        Subtract(columns[x], leaving[x]);
        Add(columns[x], coming[x]);
      }
    }
    auto column = [&](int32_t x) -> const std::array<uint32_t, 4>& { return columns[std::clamp(x, 0, w - 1)]; };
    std::array<uint32_t, 4> sum{0, 0, 0, 0};
    for (int32_t x = -kReach; x <= kReach; ++x) Add(sum, column(x));
    uint32_t* target = out->GetPixels() + static_cast<size_t>(y) * out_stride;
    for (int32_t x = 0; x < w; ++x) {
      if (x > 0) {
        Subtract(sum, column(x - kReach - 1));
        Add(sum, column(x + kReach));
      }
      target[x] = Average(sum);
    }
  }
  return out;
}
