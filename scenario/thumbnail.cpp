/*
 * Makes the save thumbnail from a captured picture. VelaMakeThumbnail checks the capture,
 * VelaThumbnailSize settles the output size, and VelaReduceBoxAverage shrinks or stretches the
 * 4-byte pixels by averaging boxes of source pixels. Output rows are packed, width times 4 bytes
 * each, while the source is read through its pitch.
 */
#include "scenario/thumbnail.h"

#include <algorithm>
#include <cstring>
#include <vector>

bool VelaThumbnailSize(int32_t capture_width, int32_t capture_height, int32_t* width, int32_t* height) {
  // Negative asked sizes and empty captures give no thumbnail.
  if (capture_width <= 0 || capture_height <= 0 || *width < 0 || *height < 0) return false;
  if (*width == 0) *width = capture_width;
  // The height follows the width's scale in 64-bit arithmetic, rounded down: a 1280x720 capture
  // asked for width 320 gives height 180, while a 1000x1 capture asked for width 500 gives 0 and
  // so fails the check below.
  if (*height == 0) *height = static_cast<int32_t>(int64_t{capture_height} * *width / capture_width);
  return *width > 0 && *height > 0 && *width <= kVelaMaxThumbnailSide && *height <= kVelaMaxThumbnailSide;
}

namespace {

// Adds the four channels of the pixels [first, last) of a row to sum: two
// channels at a time, in the 16-bit halves of a word (255 x 256 fits).
void AddBox(const uint8_t* line, int32_t first, int32_t last, uint64_t* sum) {
  uint32_t even = 0, odd = 0;  // channels 0 and 2, 1 and 3
  int32_t pending = 0;
  auto flush = [&] {
    sum[0] += even & 0xFFFF;
    sum[2] += even >> 16;
    sum[1] += odd & 0xFFFF;
    sum[3] += odd >> 16;
    even = odd = 0;
    pending = 0;
  };
  for (const uint8_t* pixel = line + 4 * first; pixel < line + 4 * last; pixel += 4) {
    even += pixel[0] | uint32_t{pixel[2]} << 16;
    odd += pixel[1] | uint32_t{pixel[3]} << 16;
    // Each addition puts at most 255 into each 16-bit half, so 256 pixels (65280) still fit
    // without carrying into the other half; flushing then keeps the halves apart.
    if (++pending == 256) flush();
  }
  // The final flush adds the pixels counted since the last full batch.
  flush();
}

}  // namespace

VelaSaveThumbnail VelaReduceBoxAverage(const uint8_t* pixels, int32_t capture_width, int32_t capture_height,
                                       int32_t pitch, int32_t width, int32_t height) {
  VelaSaveThumbnail thumbnail;
  thumbnail.width = static_cast<uint32_t>(width);
  thumbnail.height = static_cast<uint32_t>(height);
  thumbnail.pixels.resize(static_cast<size_t>(width) * height * 4);
  uint8_t* out = thumbnail.pixels.data();
  // At the same size, rows are copied one by one because the source advances by pitch and the
  // output by width*4.
  if (width == capture_width && height == capture_height) {
    for (int32_t y = 0; y < height; ++y)
      std::memcpy(out + size_t{4} * width * y, pixels + int64_t{pitch} * y, 4 * width);
    return thumbnail;
  }
  // The columns of each box, worked out once.
  std::vector<int32_t> first(width), last(width);
  for (int32_t x = 0; x < width; ++x) {
    first[x] = static_cast<int32_t>(int64_t{x} * capture_width / width);
    // Box x covers source columns [x*cw/width, (x+1)*cw/width) and is at least one column wide.
    // Reducing 1280 to 320 gives boxes of 4 columns; enlarging 100 to 300 gives first 0,0,0 and
    // last 1,1,1 for x 0 to 2, so each source column is repeated three times.
    last[x] = std::max(first[x] + 1, static_cast<int32_t>(int64_t{x + 1} * capture_width / width));
  }
  std::vector<uint64_t> sums(static_cast<size_t>(width) * 4);
  for (int32_t y = 0; y < height; ++y) {
    const int32_t top = static_cast<int32_t>(int64_t{y} * capture_height / height);
    const int32_t bottom = std::max(top + 1, static_cast<int32_t>(int64_t{y + 1} * capture_height / height));
    // Sums are cleared per output row and then gather every source row of that row's boxes.
    std::fill(sums.begin(), sums.end(), 0);
    for (int32_t row = top; row < bottom; ++row) {
      const uint8_t* line = pixels + int64_t{pitch} * row;
      for (int32_t x = 0; x < width; ++x) AddBox(line, first[x], last[x], &sums[size_t{4} * x]);
    }
    for (int32_t x = 0; x < width; ++x) {
      // Count is the box's pixel count, and each channel mean is rounded to nearest: a 2x2 box
      // whose channel sums to 5 gives (5+2)/4 = 1.
      const uint64_t count = uint64_t(bottom - top) * uint64_t(last[x] - first[x]);
      for (int channel = 0; channel < 4; ++channel)
        *out++ = static_cast<uint8_t>((sums[size_t{4} * x + channel] + count / 2) / count);
    }
  }
  return thumbnail;
}

VelaSaveThumbnail VelaMakeThumbnail(IGBg* capture, int32_t width, int32_t height) {
  // A null capture or one without pixels gives an empty thumbnail, as does a size that
  // VelaThumbnailSize rejects.
  if (!capture || !capture->GetPixels()) return {};
  const int32_t capture_width = capture->GetWidth();
  const int32_t capture_height = capture->GetHeight();
  if (!VelaThumbnailSize(capture_width, capture_height, &width, &height)) return {};
  return VelaReduceBoxAverage(reinterpret_cast<const uint8_t*>(capture->GetPixels()), capture_width, capture_height,
                              capture->GetPitch(), width, height);
}
