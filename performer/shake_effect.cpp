/*
 * Runs a shake for an effect. The first Update reads the settings from the line node and picks the
 * target: the display for "sc", or a named sprite whose position is recorded as its home. Each
 * Tick then reads the clock started with it, computes the wave's offset and moves the target,
 * until the duration passes. Finish, or Update with a null node, puts the target back at offset 0.
 * An endless shake ends only through those two.
 */
#include "performer/shake_effect.h"

#include <cmath>

#include "performer/effect_params.h"
#include "storage/cdb_access.h"
#include "storage/page_keys.h"

namespace {

VelaShakeAxis AxisOf(const std::array<int32_t, 3>& items) { return VelaShakeAxis{items[0], items[1], items[2]}; }

}  // namespace

VelaShakeSettings VelaReadShakeSettings(IGCDBNode* line, VelaScenario* engine) {
  VelaEffectParams params(line, engine);
  VelaShakeSettings settings;
  const std::array<int32_t, 3> time = params.List("time", "");
  settings.time = VelaShakeTime{time[0], time[1], time[2]};
  settings.x = AxisOf(params.List("x", ""));
  settings.y = AxisOf(params.List("y", ""));
  settings.edge = params.Real("edge", "0");
  settings.target = params.Text("target", "sc");
  return settings;
}

VelaShakeEffect::VelaShakeEffect(IGEffectHost& host, bool continual) : host_(host), continual_(continual) {}

void VelaShakeEffect::Update(IGCDBNode* node, IGCDBNode* page) {
  if (IsFinished()) return;
  // A null node ends the shake and puts the target back.
  if (!node) {
    Finish();
    return;
  }
  // Start may already mark the effect finished when the named sprite is missing, hence the check
  // that follows.
  if (!started_) Start(node);
  // A sprite that shakes makes the page change its pictures plane by plane.
  if (!IsFinished() && sprite_ && page) vela_cdb::WriteLong(page, vela_page_key::kSceneFadeDynamic, 1);
}

void VelaShakeEffect::Start(IGCDBNode* node) {
  started_ = true;
  settings_ = VelaReadShakeSettings(node, nullptr);
  duration_ = VelaShakeDuration(settings_.time, continual_);
  // The clock is created on the first node, so t counts from the start of the shake.
  clock_ = std::make_unique<VelaTimeCounter>();
  if (settings_.target == "sc") {
    display_ = host_.Display();
  } else {
    sprite_ = host_.FindSprite(settings_.target);
    if (!sprite_) {
      MarkFinished();  // nothing of that name to move
      return;
    }
    const float* pos = sprite_->GetPos();
    // Offsets are added to this saved home rather than to the current position, so they never
    // accumulate from frame to frame.
    for (int i = 0; i < 3; ++i) home_[i] = pos[i];
  }
}

VelaPoint VelaShakeEffect::OffsetAt(int32_t t) const {
  const double envelope = VelaShakeEnvelope(settings_.time, t);
  return VelaPoint{static_cast<int32_t>(std::lround(VelaShakeOffset(settings_.x, envelope, t, settings_.edge))),
                   static_cast<int32_t>(std::lround(VelaShakeOffset(settings_.y, envelope, t, settings_.edge)))};
}

void VelaShakeEffect::Tick() {
  if (!started_) return;
  const int32_t t = clock_->Get();
  // kVelaShakeEndless never ends here; with a duration of 1000 the first tick at t >= 1000
  // finishes.
  if (duration_ != kVelaShakeEndless && t >= duration_) {
    Finish();
    return;
  }
  Place(OffsetAt(t));
}

void VelaShakeEffect::Place(VelaPoint offset) {
  if (sprite_) {
    const float pos[3] = {home_[0] + offset.x, home_[1] + offset.y, home_[2]};
    sprite_->SetPos(pos);
    return;
  }
  if (!display_) return;
  int32_t width = 0, height = 0;
  display_->GetMode(&width, &height, nullptr, nullptr);
  // The screen rectangle keeps the display mode's size and is shifted by the offset: 800 x 600
  // with offset (3, -2) gives (3, -2, 803, 598).
  display_->SetScreenRect(VelaRect{offset.x, offset.y, width + offset.x, height + offset.y});
}

void VelaShakeEffect::Finish() {
  // The target is put back only once, and never before a start, so a repeated Finish leaves it
  // alone.
  if (started_ && !IsFinished()) Place(VelaPoint{0, 0});
  MarkFinished();
}
