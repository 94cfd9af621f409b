#include "performer/planes.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The easing curves the cross-fade uses: type 1 (quadratic ease-out) and
// type 3 (cosine ease-in), on the common easing rules: from c to d over a
// ms, at b ms, truncated toward zero.
int32_t EaseCurve(int type, int32_t a, int32_t b, int32_t c, int32_t d) {
  if (c == d) return c;
  if (b >= a) return d;
  if (b < 0) return c;
  double t = static_cast<double>(b) / a;
  double f = type == 1 ? 1 - (t - 1) * (t - 1) : 1 - std::cos(1.570796 * t);
  return static_cast<int32_t>((1 - f) * c + f * d);
}

// A fraction of t in whole milliseconds, rounded toward zero.
int32_t Tenths(int32_t t, int32_t tenths) { return static_cast<int32_t>(int64_t{t} * tenths / 10); }

uint8_t Alpha(double value) { return static_cast<uint8_t>(std::clamp(value, 0.0, 255.0)); }

}  // namespace

uint8_t VelaPlaneIncomingAlpha(int32_t t, int32_t e, uint8_t own) {
  double rising = 1.2 * EaseCurve(1, Tenths(t, 9), e, 0, own);
  return Alpha(std::min<double>(own, rising));
}

uint8_t VelaPlaneOutgoingAlpha(int32_t t, int32_t e, uint8_t own) {
  int32_t hold = Tenths(t, 3);
  if (e < hold) return own;
  if (e >= Tenths(t, 8)) return 0;
  return Alpha(std::min<int32_t>(own, EaseCurve(3, Tenths(t, 5), e - hold, own, 0)));
}

// ---- plane --------------------------------------------------------------------

VelaPlane::VelaPlane() { base_.SetKind(kJobHasState); }

// A sprite leaves the plane with its own alpha given back.
void VelaPlane::Drop(ref_ptr<IGSprite>* sprite) {
  if (!*sprite) return;
  (*sprite)->SetAlpha(sprite == &current_ ? current_alpha_ : incoming_alpha_);
  (*sprite)->Remove();
  *sprite = nullptr;
}

void VelaPlane::SetContent(IGSprite* sprite, int32_t ms) {
  if (sprite == current_.get()) return;
  // A new change starts from what the plane shows once the running one is
  // over; the sprite may be the one that was coming in.
  Finish();
  if (sprite == current_.get()) return;
  if (ms <= 0) {
    Drop(&current_);
    if (!sprite) return;
    current_ = sprite;
    current_alpha_ = sprite->GetAlpha();
    AddChild(sprite, 0);
    return;
  }
  if (!sprite && !current_) return;
  time_ = ms;
  running_ = true;
  counter_.SetElapsed(0);
  if (sprite) {
    incoming_ = sprite;
    incoming_alpha_ = sprite->GetAlpha();
    // Added after the outgoing sprite at the same priority: drawn over it.
    AddChild(sprite, 0);
  }
  Update();
}

void VelaPlane::Finish() {
  if (!running_) return;
  running_ = false;
  Drop(&current_);
  if (!incoming_) return;
  current_ = std::move(incoming_);
  current_alpha_ = incoming_alpha_;
  current_->SetAlpha(current_alpha_);
}

void VelaPlane::Update() {
  if (!running_) return;
  int32_t elapsed = counter_.Get();
  if (elapsed >= time_) {
    Finish();
    return;
  }
  if (current_) current_->SetAlpha(VelaPlaneOutgoingAlpha(time_, elapsed, current_alpha_));
  if (incoming_) incoming_->SetAlpha(VelaPlaneIncomingAlpha(time_, elapsed, incoming_alpha_));
}

// ---- the planes ---------------------------------------------------------------

VelaPlanes::VelaPlanes() : container_(new VelaSprite()) {}

VelaPlanes::~VelaPlanes() {
  for (auto& [name, plane] : planes_) plane->Remove();
  container_->Remove();
}

VelaPlane* VelaPlanes::CreatePlane(std::string_view name, int32_t priority) {
  ref_ptr<VelaPlane> plane(new VelaPlane());
  container_->AddChild(plane.get(), priority);
  auto it = planes_.find(name);
  if (it != planes_.end())
    it->second = plane;
  else
    planes_.emplace(std::string(name), plane);
  return plane.get();
}

void VelaPlanes::RemovePlane(std::string_view name) {
  auto it = planes_.find(name);
  if (it == planes_.end()) return;
  it->second->Remove();
  planes_.erase(it);
}

VelaPlane* VelaPlanes::FindPlane(std::string_view name) const {
  auto it = planes_.find(name);
  return it == planes_.end() ? nullptr : it->second.get();
}

const char* VelaPlanes::PlaneName(int32_t index) const {
  if (index < 0 || index >= PlaneCount()) return nullptr;
  return std::next(planes_.begin(), index)->first.c_str();
}

VelaPlane* VelaPlanes::PlaneAt(int32_t index) const {
  if (index < 0 || index >= PlaneCount()) return nullptr;
  return std::next(planes_.begin(), index)->second.get();
}

void VelaPlanes::CreatePlanes() {
  for (const auto& plane : kVelaStandardPlanes) CreatePlane(plane.name, plane.priority);
}

void VelaPlanes::DestroyPlanes() {
  for (const auto& plane : kVelaStandardPlanes) RemovePlane(plane.name);
}
