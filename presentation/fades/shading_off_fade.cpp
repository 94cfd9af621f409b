/*
 * Runs the shading-off fade in three steps. OnSetup builds the chain of blurred copies of the old
 * picture. Update turns the elapsed time into a VelaShadeTiming and a flash strength through
 * VelaShadeTimingAt. Draw blends the two stage pictures that this timing names, then lays the new
 * scene and the flash over them. OnSetup must run before Draw, since StagePicture reads the blur
 * levels it fills; OnReset drops them again. Mode 2 also needs the blurred new scene, which is
 * made once on its first Draw.
 */
#include "presentation/fades/shading_off_fade.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "presentation/fades/box_blur.h"
#include "presentation/fades/cross_fade_rows.h"

namespace {

constexpr double kHalfPi = 1.570796;
constexpr double kPi = 3.141592;
constexpr int32_t kFlashPeak = 144;

// out = a with b over it at opacity (0..255), through the cross fade's rows.
void Mix(IGBg* out, IGBg* a, IGBg* b, int32_t opacity, const VelaRect& area) {
  const VelaCrossFadeRows& rows = VelaCrossFadeRowsInUse();
  // Weights come in steps of 128 per unit of the opacity's complement: opacity 0 gives 32640, 128
  // gives 16256 and 255 gives 0, all within int16.
  const auto share_of_a = static_cast<int16_t>((255 - opacity) * 128);
  const int32_t count = area.Width();
  for (int32_t y = area.top; y < area.bottom; ++y) {
    uint32_t* target = VelaRowOf(out, y) + area.left;
    const uint32_t* first = VelaRowOf(a, y) + area.left;
    const uint32_t* second = VelaRowOf(b, y) + area.left;
    // At the end points one row is copied whole. memmove allows the target and source to overlap,
    // and the copy is skipped when they are already the same row.
    if (opacity == 0 || opacity == 255) {
      if (target != (opacity == 0 ? first : second))
        std::memmove(target, opacity == 0 ? first : second, static_cast<size_t>(count) * 4);
      continue;
    }
    rows.blend(target, first, second, count, share_of_a);
  }
}

// The destination brightened toward white by amount (0..255).
void Brighten(IGBg* out, int32_t amount, const VelaRect& area) {
  const auto share = static_cast<int16_t>((255 - amount) * 128);
  const VelaCrossFadeRows& rows = VelaCrossFadeRowsInUse();
  // One row of opaque white is enough; it is reused for every row of the area.
  std::vector<uint32_t> white(static_cast<size_t>(area.Width()), 0xFFFFFFFFu);
  for (int32_t y = area.top; y < area.bottom; ++y) {
    uint32_t* target = VelaRowOf(out, y) + area.left;
    // Blended in place: an amount of 144 gives a share of 111 * 128 = 14208 for the existing
    // pixels.
    rows.blend(target, target, white.data(), area.Width(), share);
  }
}

}  // namespace

int32_t VelaShadeStageLength(int32_t mode, int32_t duration_ms) {
  if (mode < kShadeEaseIn || mode > kShadeEaseInOut) return 0;
  // For example, 1000 ms gives stages of 333 ms for modes 0 and 1 and 250 ms for mode 2; 2 ms in
  // mode 0 gives 0.
  return duration_ms / (mode == kShadeEaseInOut ? 4 : 3);
}

bool VelaShadeTimingAt(int32_t mode, int32_t duration_ms, int32_t elapsed_ms, VelaShadeTiming* timing) {
  const int32_t stage_length = VelaShadeStageLength(mode, duration_ms);
  if (stage_length <= 0) return false;
  const double d = duration_ms;
  // t runs from 0 to 1; a negative elapsed time counts as 0, and time past the end counts as the
  // end.
  const double t = std::clamp(static_cast<double>(elapsed_ms), 0.0, d) / d;
  double eased = 0, share = 0;
  switch (mode) {
    case kShadeEaseIn:
      // Ease-in starts slowly (1 minus the cosine of a quarter turn), while the new scene's share
      // follows the cosine ramp from 0 to 1.
      eased = 1 - std::cos(t * kHalfPi);
      share = (std::cos(kPi - kPi * t) + 1) * 0.5;
      break;
    case kShadeEaseOut:
      eased = 1 - (1 - t) * (1 - t);
      share = eased;
      break;
    default:
      // Mode 2 has no separate share: the new scene comes in through stages 3 and 4.
      eased = (std::cos(kPi - kPi * t) + 1) * 0.5;
      break;
  }
  const bool done = elapsed_ms >= duration_ms;
  // At or past the end, eased is exactly the duration, so stage reaches its last value; before the
  // start it is exactly 0.
  timing->eased = done ? duration_ms : (elapsed_ms <= 0 ? 0 : static_cast<int32_t>(d * eased));
  timing->new_share =
      mode == kShadeEaseInOut ? 0 : (done ? 255 : (elapsed_ms <= 0 ? 0 : static_cast<int32_t>(255 * share)));
  // For example, mode 2 with 1000 ms and 500 elapsed: eased is 500 and the stage length 250, so
  // stage 2 with progress 0. At the end, eased 1000 gives stage 4.
  timing->stage = timing->eased / stage_length;
  timing->stage_progress = (timing->eased % stage_length) * 255 / stage_length;
  return true;
}

SfShadingOffFade::SfShadingOffFade(int32_t mode, bool flush) : mode_(mode), flush_(flush) {}

VelaResult SfShadingOffFade::OnSetup() {
  old_levels_[0] = old_;
  // Modes 0 and 1 need levels 1 to 3. Mode 2 stops at level 2, since its later stages move over to
  // the new scene.
  const int32_t deepest = mode_ == kShadeEaseInOut ? 2 : 3;
  for (int32_t level = 1; level <= deepest; ++level) {
    old_levels_[level] = VelaBoxBlur11(old_levels_[level - 1].get());
    // A failed blur fails the setup; the levels made before it stay until OnReset.
    if (!old_levels_[level]) return E_FAIL;
  }
  timing_ = VelaShadeTiming();
  over_ = false;
  flash_ = 0;
  return S_OK;
}

void SfShadingOffFade::OnReset() {
  for (ref_ptr<IGBg>& level : old_levels_) level = nullptr;
  new_blurred_ = nullptr;
}

void SfShadingOffFade::PrepareNewScene(IGBg* new_picture, const VelaRect&, int32_t) {
  // Made only once per setup, since OnReset clears new_blurred_.
  if (mode_ == kShadeEaseInOut && !new_blurred_) new_blurred_ = VelaBoxBlur11(new_picture);
}

void SfShadingOffFade::Update(int32_t duration_ms, int32_t elapsed_ms) {
  // An unknown mode changes nothing; a known one whose stages would be
  // shorter than a millisecond ends at once.
  const bool known = mode_ >= kShadeEaseIn && mode_ <= kShadeEaseInOut;
  // Once over_ is set, Draw shows the new picture alone and the timing is no longer updated.
  over_ = known && (VelaFadeIsOver(duration_ms, elapsed_ms) || VelaShadeStageLength(mode_, duration_ms) <= 0);
  if (over_ || !VelaShadeTimingAt(mode_, duration_ms, elapsed_ms, &timing_)) return;
  // The flash peaks at 144 when eased is half the duration and falls to 0 at both ends.
  flash_ = flush_ ? static_cast<int32_t>(kFlashPeak * std::sin(kPi * timing_.eased / duration_ms)) : 0;
}

IGBg* SfShadingOffFade::StagePicture(int32_t index, IGBg* new_picture) const {
  // Modes 0 and 1 stay on level 3 past their last stage.
  if (mode_ != kShadeEaseInOut) return old_levels_[std::min(index, 3)].get();
  switch (index) {
    case 0:
    case 1:
    case 2:
      return old_levels_[index].get();
    case 3:
      return new_blurred_.get();
    default:
      return new_picture;
  }
}

void SfShadingOffFade::Draw(IGBg* destination, const VelaRect& rect, IGBg* new_picture) {
  if (!CanDraw(destination, new_picture)) return;
  const VelaRect area = ClipToScreen(rect);
  if (area.IsEmpty()) return;
  if (over_) {
    Mix(destination, new_picture, new_picture, 0, area);
    return;
  }
  if (mode_ == kShadeEaseInOut) PrepareNewScene(new_picture, area, 0);
  // At the end, stage may equal StageCount. That stage has no next picture, so it is drawn alone
  // with progress 0.
  const int32_t stage = std::clamp(timing_.stage, 0, StageCount());
  IGBg* current = StagePicture(stage, new_picture);
  IGBg* next = stage < StageCount() ? StagePicture(stage + 1, new_picture) : current;
  Mix(destination, current, next, stage < StageCount() ? timing_.stage_progress : 0, area);
  // Only modes 0 and 1 have a share; the new scene is blended over what was just drawn into
  // destination.
  if (timing_.new_share > 0) Mix(destination, destination, new_picture, timing_.new_share, area);
  if (flash_ > 0) Brighten(destination, flash_, area);
}
