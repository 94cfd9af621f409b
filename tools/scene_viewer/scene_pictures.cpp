/*
 * Builds the sample scene's pictures pixel by pixel in code. Each public maker hands `Paint` a
 * lambda that returns one packed pixel for an (x, y) position. `Paint` creates the picture through
 * `NewPicture` and fills it row by row. The lambdas share two helpers: `Mix` blends two channel
 * values and `Level` clamps a sum into one channel. When the picture cannot be made, every maker
 * returns null.
 */
#include "tools/scene_viewer/scene_pictures.h"

#include <algorithm>
#include <cmath>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"

namespace {

// Packs the channels with alpha in the top byte, then red, green and blue: Pixel(255, 255, 255,
// 255) is 0xFFFFFFFF. Each channel is expected to be 0..255, or it spills into the channel above
// it.
uint32_t Pixel(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return a << 24 | r << 16 | g << 8 | b; }

// Returns null both when the class cannot be created and when `Create` fails, so callers only need
// to test for null.
ref_ptr<IGBg> NewPicture(int32_t width, int32_t height, int32_t format) {
  ref_ptr<IGBg> picture = VelaCreate<IGBg>(vela_id::kBgClass);
  if (!picture || Failed(picture->Create(width, height, format))) return nullptr;
  return picture;
}

template <class Shade>
ref_ptr<IGBg> Paint(int32_t width, int32_t height, int32_t format, Shade shade) {
  ref_ptr<IGBg> picture = NewPicture(width, height, format);
  if (!picture) return nullptr;
  // Fills in row-major order with a stride of `width`, so it relies on the pixel buffer holding
  // exactly width * height packed values.
  uint32_t* pixels = picture->GetPixels();
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = shade(x, y);
  return picture;
}

// Rounds a linear blend from a to b, with t clamped to 0..1; it works in either direction because
// the difference is taken in double. For example, Mix(40, 150, 0.5) gives 95 and Mix(255, 0, 0.5)
// gives 128.
uint32_t Mix(uint32_t a, uint32_t b, double t) {
  return static_cast<uint32_t>(std::lround(a + (double(b) - a) * std::clamp(t, 0.0, 1.0)));
}

// Truncates rather than rounds, and clamps, so sums such as a gradient plus glow plus a star never
// overflow a byte.
uint32_t Level(double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0)); }

}  // namespace

ref_ptr<IGBg> MakeBackground(int32_t width, int32_t height) {
  // With a height of 600 the horizon is row 400. The sky's t runs from 0 at the top to nearly 1 at
  // the horizon, and the ground's t runs from 0 at the horizon towards 1 at the bottom.
  int32_t horizon = height * 2 / 3;
  return Paint(width, height, kPixelOpaque, [=](int32_t x, int32_t y) {
    // Every 50th row and column, including row 0 and column 0, is drawn as a white grid line over
    // both bands.
    if (x % 50 == 0 || y % 50 == 0) return Pixel(255, 255, 255, 255);
    if (y < horizon) {
      double t = double(y) / horizon;
      return Pixel(Mix(40, 150, t), Mix(80, 200, t), Mix(160, 240, t), 255);
    }
    double t = double(y - horizon) / (height - horizon);
    return Pixel(Mix(90, 40, t), Mix(160, 90, t), Mix(70, 30, t), 255);
  });
}

ref_ptr<IGBg> MakeDisc(int32_t size) {
  double radius = size / 2.0;
  return Paint(size, size, kPixelAlpha, [=](int32_t x, int32_t y) {
    // Distance of the pixel's centre from the disc's centre, as a fraction of the radius, so the
    // disc ends at d = 1.
    double d = std::hypot(x + 0.5 - radius, y + 0.5 - radius) / radius;
    if (d >= 1) return 0u;
    // Alpha stays at 255 up to d = 0.6, then falls linearly to 0 at the edge: d = 0.8 gives t =
    // 0.5 and an alpha of 128.
    uint32_t alpha = Mix(255, 0, (d - 0.6) / 0.4);
    if (d > 0.82 && d < 0.88) return Pixel(255, 255, 255, alpha);
    return Pixel(255, Mix(220, 90, d), Mix(60, 20, d), alpha);
  });
}

ref_ptr<IGBg> MakeCard(int32_t width, int32_t height) {
  return Paint(width, height, kPixelAlpha, [=](int32_t x, int32_t y) {
    // Distance in pixels to the nearest side, so the border is a 6-pixel frame on all four sides.
    int32_t edge = std::min({x, y, width - 1 - x, height - 1 - y});
    if (edge < 6) return Pixel(20, 40, 120, 255);
    // An arrow pointing right, across the middle.
    int32_t cy = height / 2, tip = width * 3 / 4;
    bool shaft = x > width / 5 && x < tip && std::abs(y - cy) < height / 12;
    // The head is a triangle whose half-height shrinks to 0 at tip + height/5. With a width of 200
    // and a height of 120, the tip is at 150, the head spans x 130..173, and its half-height at x
    // = 130 is 44.
    bool head = x >= tip - height / 6 && x < tip + height / 5 && std::abs(y - cy) < (tip + height / 5 - x);
    if (shaft || head) return Pixel(255, 250, 230, 255);
    // The inside stays translucent (alpha 150), while the border and the arrow are opaque.
    return Pixel(60, 110, 230, 150);
  });
}

ref_ptr<IGBg> MakeNight(int32_t width, int32_t height) {
  const int32_t horizon = height * 3 / 5;
  const double moon_x = width * 0.72, moon_y = height * 0.22, moon_r = height * 0.07;
  return Paint(width, height, kPixelOpaque, [=](int32_t x, int32_t y) {
    if (y < horizon) {
      double d = std::hypot(x - moon_x, y - moon_y);
      if (d < moon_r) return Pixel(250, 245, 210, 255);
      // The glow is 60 at the moon's rim and falls linearly to 0 at three radii beyond the rim.
      double glow = std::clamp(1.0 - (d - moon_r) / (moon_r * 3), 0.0, 1.0) * 60;
      uint32_t hash = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u);
      // The hash depends only on (x, y), so the same pixels become stars on every call.
      uint32_t star = (hash * 2654435761u) % 1200 == 0 ? 200 : 0;
      double t = double(y) / horizon;
      return Pixel(Level(Mix(10, 40, t) + glow + star), Level(Mix(15, 50, t) + glow + star),
                   Level(Mix(45, 110, t) + glow * 0.7 + star), 255);
    }
    double t = double(y - horizon) / (height - horizon);
    // The reflection is a column under the moon that widens towards the bottom. It is broken into
    // stripes six rows on and six rows off.
    bool reflection = std::abs(x - moon_x) < moon_r * (0.6 + t) && (y / 6) % 2 == 0;
    if (reflection) return Pixel(200, 190, 150, 255);
    return Pixel(Mix(20, 5, t), Mix(40, 15, t), Mix(90, 40, t), 255);
  });
}

ref_ptr<IGBg> MakeSpiralRule(int32_t width, int32_t height) {
  // `reach` is the half-diagonal, so `along` is 0 at the centre and 1 at a corner.
  const double cx = width / 2.0, cy = height / 2.0, reach = std::hypot(cx, cy);
  return Paint(width, height, kPixelOpaque, [=](int32_t x, int32_t y) {
    // Maps the angle to 0..1 around the centre.
    double angle = (std::atan2(y - cy, x - cx) + 3.14159265) / (2 * 3.14159265);
    double along = std::hypot(x - cx, y - cy) / reach;
    // Brightness falls off with distance. The small angle term shifts each contour as it goes
    // round, so equal levels trace a spiral, and `fmod` wraps the sum into 0..1.
    double v = 1.0 - std::fmod(along * 0.8 + angle * 0.2, 1.0);
    uint32_t level = static_cast<uint32_t>(std::clamp(v, 0.0, 1.0) * 255);
    return Pixel(level, level, level, 255);
  });
}
