// Where the game's screen sits in a window of another size: scaled as large
// as fits, the shape kept, centred, with bars on the other sides.
#pragma once

#include <algorithm>
#include <cstdint>

#include "framework/component/vela_types.h"

// The rectangle of an output of out_w × out_h that shows a game screen of
// game_w × game_h.
inline VelaRect FitScreen(int32_t game_w, int32_t game_h, int32_t out_w, int32_t out_h) {
  if (game_w <= 0 || game_h <= 0 || out_w <= 0 || out_h <= 0) return VelaRect{0, 0, game_w, game_h};
  // The wider of the two sets the scale: compare out_w / game_w with out_h / game_h exactly.
  int64_t width = out_w, height = out_h;
  if (int64_t{out_w} * game_h > int64_t{out_h} * game_w)
    width = int64_t{out_h} * game_w / game_h;
  else
    height = int64_t{out_w} * game_h / game_w;
  int32_t left = static_cast<int32_t>((out_w - width) / 2);
  int32_t top = static_cast<int32_t>((out_h - height) / 2);
  return VelaRect{left, top, left + static_cast<int32_t>(width), top + static_cast<int32_t>(height)};
}

// A point of the output in game coordinates: the game pixel under the
// output pixel's centre (on a bar it lands outside the game screen, as it
// should).
inline VelaPoint OutputToGame(const VelaPoint& point, const VelaRect& view, int32_t game_w, int32_t game_h) {
  if (view.Width() <= 0 || view.Height() <= 0) return point;
  auto map = [](int32_t value, int32_t start, int32_t length, int32_t size) {
    int64_t numerator = (2 * int64_t{value - start} + 1) * size;
    int64_t denominator = 2 * int64_t{length};
    // Floor division, so that a point left of the picture stays negative.
    int64_t scaled = numerator >= 0 ? numerator / denominator : -((-numerator + denominator - 1) / denominator);
    return static_cast<int32_t>(scaled);
  };
  return VelaPoint{map(point.x, view.left, view.Width(), game_w), map(point.y, view.top, view.Height(), game_h)};
}

// A game point in output coordinates: the middle of its scaled pixel.
inline VelaPoint GameToOutput(const VelaPoint& point, const VelaRect& view, int32_t game_w, int32_t game_h) {
  if (game_w <= 0 || game_h <= 0) return point;
  auto map = [](int32_t value, int32_t start, int32_t length, int32_t size) {
    return static_cast<int32_t>(start + (int64_t{value} * length + length / 2) / size);
  };
  return VelaPoint{map(point.x, view.left, view.Width(), game_w), map(point.y, view.top, view.Height(), game_h)};
}
