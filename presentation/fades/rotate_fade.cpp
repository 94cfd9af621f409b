/*
 * Draws the rotate fade. Update turns elapsed time into an eased progress from 0 to 1. Draw asks
 * VelaRotatePoseAt for both pictures' angle and scale at that progress. It then draws the old
 * picture opaque over black and the new one on top, with the progress as its opacity. The flags
 * pick which picture turns and zooms, or only zooms.
 */
#include "presentation/fades/rotate_fade.h"

#include <algorithm>
#include <cmath>

#include "presentation/fades/quad_draw.h"

namespace {

constexpr double kHalfPi = 1.570796;
constexpr double kFullTurn = 6.283184;

// Draws the whole picture about the screen's centre, turned and scaled.
void DrawPosed(IGBg* destination, const VelaRect& clip, IGBg* picture, double angle, double scale, uint8_t opacity) {
  const int32_t w = picture->GetWidth(), h = picture->GetHeight();
  const VelaRect whole{0, 0, w, h};
  // An untouched pose takes the plain copy instead of sampling.
  if (angle == 0 && scale == 1) {
    VelaDrawUpright(destination, clip, picture, whole, 0, 0, opacity);
    return;
  }
  VelaDrawParallelogram(destination, clip, picture, whole,
                        VelaTurnedRect(VelaPointF{w / 2.0, h / 2.0}, w / 2.0, h / 2.0, angle, scale), opacity);
}

}  // namespace

VelaRotatePose VelaRotatePoseAt(double progress, double turns, uint32_t flags) {
  // Progress in thousandths; at progress 0.5, l is 500 and late is 0.25.
  const double l = progress * 1000;
  const double g = turns * kFullTurn;
  const double late = (l - 1000) * (l - 1000) * 0.000001;  // 1 at the start, 0 at the end
  const double sign = (flags & kRotateReverse) ? -1 : 1;
  // At the end the cosine term reaches about 0.74, so the old picture stops short of the full turn
  // g.
  const double old_angle = sign * g * (1 - std::cos(l / 1200 * kHalfPi));
  const double new_angle = sign * g * late;
  const double old_scale = 1 + (1 - std::cos(l * 0.001 * kHalfPi));
  // Equals 1 + late: twice the size at the start, normal size at the end.
  const double new_scale = 2 - (1 - late);
  VelaRotatePose pose;
  // A turning picture also zooms; the zoom-only flag counts only when the turn flag is clear.
  if (flags & kRotateOldTurns) {
    pose.old_angle = old_angle;
    pose.old_scale = old_scale;
  } else if (flags & kRotateOldZooms) {
    pose.old_scale = old_scale;
  }
  if (flags & kRotateNewTurns) {
    pose.new_angle = new_angle;
    pose.new_scale = new_scale;
  } else if (flags & kRotateNewZooms) {
    pose.new_scale = new_scale;
  }
  return pose;
}

SfRotateFade::SfRotateFade(uint32_t flags, double turns) : flags_(flags), turns_(turns) {}

void SfRotateFade::Update(int32_t duration_ms, int32_t elapsed_ms) {
  if (VelaFadeIsOver(duration_ms, elapsed_ms)) {
    progress_ = 1;
    return;
  }
  if (elapsed_ms <= 0) {
    progress_ = 0;
    return;
  }
  // Eases out: 250 ms of 1000 gives a left of 0.75 and a progress of 1 - 0.5625 = 0.4375.
  const double left = 1 - static_cast<double>(elapsed_ms) / duration_ms;
  progress_ = 1 - left * left;
}

// The old picture first, opaque, over black (turned, it leaves the
// corners bare); then the new one over it with the progress as opacity.
void SfRotateFade::Draw(IGBg* destination, const VelaRect& rect, IGBg* new_picture) {
  if (!CanDraw(destination, new_picture)) return;
  const VelaRect area = ClipToScreen(rect);
  if (area.IsEmpty()) return;
  const VelaRotatePose pose = VelaRotatePoseAt(progress_, turns_, flags_);
  const auto opacity = static_cast<uint8_t>(progress_ * 255);
  // At full opacity the new picture covers the whole area, so the black fill and the old picture
  // are skipped.
  if (opacity < 255) {
    for (int32_t y = area.top; y < area.bottom; ++y) {
      uint32_t* row = VelaRowOf(destination, y);
      std::fill(row + area.left, row + area.right, 0xFF000000u);
    }
    DrawPosed(destination, area, old_.get(), pose.old_angle, pose.old_scale, 255);
  }
  DrawPosed(destination, area, new_picture, pose.new_angle, pose.new_scale, opacity);
}
