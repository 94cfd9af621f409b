/*
 * Blurs a picture in place by repeated box filtering. Each of the two passes runs BoxLine over
 * every row and then every column, reusing one line buffer. BoxLine copies the line out, keeps a
 * running per-channel sum over a window of 2 * radius + 1 pixels, and writes the rounded averages
 * back.
 */
#include "presentation/picture_blur.h"

#include <algorithm>
#include <vector>

namespace {

// Two box passes in each direction weight neighbours in a tent shape rather than evenly.
constexpr int kPasses = 2;

// One box pass over count pixels step words apart, through a line buffer
// (the pass must read the pixels it has not written yet).
void BoxLine(uint32_t* first, int32_t count, int32_t step, int32_t radius, std::vector<uint32_t>* line) {
  line->resize(count);
  // The index is widened because i times a column step (the row stride) can exceed 32 bits.
  for (int32_t i = 0; i < count; ++i) (*line)[i] = first[int64_t{i} * step];
  const uint32_t* in = line->data();
  // Indices past either end clamp to the end pixel, so the edge repeats: with radius 2, at(-2) and
  // at(-1) both read in[0].
  auto at = [in, count](int32_t i) { return in[std::clamp(i, 0, count - 1)]; };
  uint32_t sum[4] = {0, 0, 0, 0};
  // Primes the sum with the window of output 0, indices -radius to radius.
  for (int32_t i = -radius; i <= radius; ++i) {
    uint32_t p = at(i);
    for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
  }
  const uint32_t width = 2 * static_cast<uint32_t>(radius) + 1;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t out = 0;
    // Adding width / 2 rounds to nearest: radius 1 gives width 3, and a sum of 8 yields (8 + 1) /
    // 3 = 3, not 2.
    for (int c = 0; c < 4; ++c) out |= ((sum[c] + width / 2) / width) << (8 * c);
    first[int64_t{i} * step] = out;
    // Slides the window to i + 1. The unsigned subtraction wraps, but the result is right because
    // the true sum never goes negative.
    uint32_t leaving = at(i - radius), entering = at(i + radius + 1);
    for (int c = 0; c < 4; ++c) sum[c] += ((entering >> (8 * c)) & 0xFF) - ((leaving >> (8 * c)) & 0xFF);
  }
}

}  // namespace

void VelaBlurPicture(IGBg* picture, int32_t strength) {
  if (!picture || strength <= 0) return;
  uint32_t* pixels = picture->GetPixels();
  int32_t width = picture->GetWidth(), height = picture->GetHeight();
  if (!pixels || width <= 0 || height <= 0) return;
  // The pitch is in bytes, so dividing by 4 gives the row stride in 32-bit pixels.
  int32_t stride = picture->GetPitch() / 4;
  std::vector<uint32_t> line;
  for (int pass = 0; pass < kPasses; ++pass) {
    for (int32_t y = 0; y < height; ++y) BoxLine(pixels + int64_t{y} * stride, width, 1, strength, &line);
    for (int32_t x = 0; x < width; ++x) BoxLine(pixels + x, height, stride, strength, &line);
  }
}
