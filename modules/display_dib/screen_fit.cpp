/*
 * Computes where the game's screen sits on the renderer's output and converts points between
 * window, output and game coordinates. Fit scales by the smaller of the two axis ratios, rounds
 * and centres. Place, WholeScale and both point conversions all start from Fit, so they share its
 * rounding. When a needed size is zero or negative, each function falls back to the game's own
 * rectangle or returns the point unchanged.
 */
#include "modules/display_dib/screen_fit.h"

#include <algorithm>
#include <cmath>

namespace {

bool Usable(const VelaSize& size) { return size.width > 0 && size.height > 0; }

// The value is clamped before flooring so that very large values stay inside int32 range for the
// cast.
int32_t Floor(double value) { return static_cast<int32_t>(std::floor(std::clamp(value, -1.0e9, 1.0e9))); }

}  // namespace

VelaRect VelaScreenFit::Fit() const {
  if (!Usable(game) || !Usable(output)) return VelaRect{0, 0, game.width, game.height};
  // Example: 800 x 600 on a 1920 x 1080 output gives a scale of min(2.4, 1.8) = 1.8. That makes
  // the screen 1440 x 1080, at left 240 and top 0.
  double scale = std::min(double(output.width) / game.width, double(output.height) / game.height);
  // Each side is at least one pixel, even on a tiny output.
  int32_t width = std::max(1, static_cast<int32_t>(std::lround(game.width * scale)));
  int32_t height = std::max(1, static_cast<int32_t>(std::lround(game.height * scale)));
  int32_t left = (output.width - width) / 2, top = (output.height - height) / 2;
  return VelaRect{left, top, left + width, top + height};
}

VelaRect VelaScreenFit::Place(const VelaRect& screen) const {
  VelaRect fit = Fit();
  if (!Usable(game)) return fit;
  // The factors come from the rounded fit, so a full-size screen rectangle lands exactly on the
  // fit: x(800) = 240 + 1440.
  double sx = double(fit.Width()) / game.width, sy = double(fit.Height()) / game.height;
  auto x = [&](int32_t v) { return fit.left + static_cast<int32_t>(std::lround(v * sx)); };
  auto y = [&](int32_t v) { return fit.top + static_cast<int32_t>(std::lround(v * sy)); };
  return VelaRect{x(screen.left), y(screen.top), x(screen.right), y(screen.bottom)};
}

bool VelaScreenFit::WholeScale() const {
  VelaRect fit = Fit();
  // 1600 x 1200 for 800 x 600 is a whole scale (2 by 2), while 1440 x 1080 is not.
  return Usable(game) && fit.Width() % game.width == 0 && fit.Height() % game.height == 0 &&
         fit.Width() / game.width == fit.Height() / game.height;
}

// Through the centre of the pixel pointed at: window points to output
// pixels, then output pixels to game pixels.
VelaPoint VelaScreenFit::WindowToGame(VelaPoint point) const {
  if (!Usable(game) || !Usable(output) || !Usable(window)) return point;
  VelaRect fit = Fit();
  // Output and window sizes differ where the window system scales windows. With a 960 x 540 window
  // and a 1920 x 1080 output, window x 100 becomes output x 201.
  double ox = (point.x + 0.5) * output.width / window.width;
  double oy = (point.y + 0.5) * output.height / window.height;
  return VelaPoint{Floor((ox - fit.left) * game.width / fit.Width()),
                   Floor((oy - fit.top) * game.height / fit.Height())};
}

VelaPoint VelaScreenFit::GameToWindow(VelaPoint point) const {
  if (!Usable(game) || !Usable(output) || !Usable(window)) return point;
  VelaRect fit = Fit();
  double ox = fit.left + (point.x + 0.5) * fit.Width() / game.width;
  double oy = fit.top + (point.y + 0.5) * fit.Height() / game.height;
  return VelaPoint{Floor(ox * window.width / output.width), Floor(oy * window.height / output.height)};
}
