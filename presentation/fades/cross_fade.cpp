/*
 * Builds the share tables of the rule fades and runs SfCrossFade. OnSetup prepares a screen-sized
 * rule map. Update turns the time into a progress from 255 down to 0 and rebuilds the table only
 * when the progress changes. Draw blends each row of the clipped area, with one share or by rule
 * value through the table. OnReset frees the tiled map, so OnSetup must run again before a rule
 * fade draws along its rule.
 */
#include "presentation/fades/cross_fade.h"

#include <algorithm>
#include <cstring>

#include "presentation/ease.h"

namespace {

// 255 * 128, the largest share; Draw's plain share at progress 255 equals it.
constexpr int32_t kAllOld = 32640;

int32_t FloorMod(int64_t value, int32_t modulus) {
  int64_t r = value % modulus;
  // Wraps negative remainders: -3 modulo 10 gives 7, so a positive offset shifts the repeated rule
  // right and down.
  return static_cast<int32_t>(r < 0 ? r + modulus : r);
}

ref_ptr<IGAlphaMap> UsableRule(IGAlphaMap* rule) {
  if (!rule || !rule->GetBits() || rule->GetWidth() <= 0 || rule->GetHeight() <= 0) return nullptr;
  return ref_ptr<IGAlphaMap>(rule);
}

ref_ptr<IGAlphaMap> MapOf(IGBg* picture) {
  ref_ptr<IGAlphaMap> map(new VelaAlphaMap());
  if (Failed(map->CreateFromBg(picture))) return nullptr;
  return map;
}

}  // namespace

void VelaBuildRuleTable(int32_t progress, int32_t range, VelaRuleTable& table) {
  const int32_t r = std::clamp(range, 1, 255);
  // Traced at progress 255 with range 32: d = 256 * 287, so e = 255 and end = 256. Values 0..254
  // keep 32640, and value 255 gets (63240 >> 8) << 7 = 31616. At progress 0, e = -31 lowers g to
  // 2040, and only value 0 enters the band, getting 0, so every value shows the new picture.
  const int32_t d = (progress + 1) * (r + 255);
  const int32_t step = 65280 / r;
  int32_t e = (d >> 8) - r;
  int32_t g = 65280;
  if (e < 0) {
    // When the band starts below value 0, g starts that many steps lower, so the entries that
    // remain keep their place in the band.
    g = step * e + 65280;
    e = 0;
  }
  const int32_t end = std::min(256, d >> 8);
  int32_t i = 0;
  for (; i < e && i < 256; ++i) table[i] = kAllOld;
  for (; i < end; ++i) {
    g -= step;
    table[i] = static_cast<int16_t>((g >> 8) << 7);
  }
  for (; i < 256; ++i) table[i] = 0;
}

SfCrossFade::SfCrossFade(int32_t curve) : curve_(curve) {}

SfCrossFade::SfCrossFade(IGAlphaMap* rule, int32_t range, bool reverse, int32_t curve, VelaPoint offset)
    : curve_(curve),
      range_(std::clamp(range, 1, 255)),
      reverse_(reverse),
      offset_(offset),
      rule_source_(UsableRule(rule)) {}

SfCrossFade::SfCrossFade(IGBg* rule, int32_t range, bool reverse, int32_t curve, VelaPoint offset)
    : SfCrossFade(MapOf(rule).get(), range, reverse, curve, offset) {}

// A rule of the screen's size is read where it is (it may be shared, so it
// is never written: reverse reads the table backwards instead); any other
// size is repeated into a map of the screen's size.
VelaResult SfCrossFade::OnSetup() {
  progress_ = -1;
  if (!rule_source_) return S_OK;
  const int32_t w = rule_source_->GetWidth(), h = rule_source_->GetHeight();
  const uint8_t* bits = rule_source_->GetBits();
  const int32_t pitch = rule_source_->GetPitch();
  if (w == screen_.width && h == screen_.height) {
    rule_bits_ = bits;
    rule_pitch_ = pitch;
    return S_OK;
  }
  tiled_.resize(static_cast<size_t>(screen_.width) * screen_.height);
  for (int32_t y = 0; y < screen_.height; ++y) {
    const uint8_t* source = bits + static_cast<size_t>(FloorMod(int64_t{y} - offset_.y, h)) * pitch;
    uint8_t* out = tiled_.data() + static_cast<size_t>(y) * screen_.width;
    for (int32_t x = 0; x < screen_.width; ++x) out[x] = source[FloorMod(int64_t{x} - offset_.x, w)];
  }
  rule_bits_ = tiled_.data();
  rule_pitch_ = screen_.width;
  return S_OK;
}

void SfCrossFade::OnReset() {
  tiled_.clear();
  tiled_.shrink_to_fit();
  rule_bits_ = nullptr;
  rule_pitch_ = 0;
}

void SfCrossFade::Update(int32_t duration_ms, int32_t elapsed_ms) {
  // Ease runs from 255 down to 0 and truncates; VelaFadeIsOver forces the final 0.
  int32_t p = VelaFadeIsOver(duration_ms, elapsed_ms) ? 0 : Ease(curve_, duration_ms, elapsed_ms, 255, 0);
  p = std::clamp(p, 0, 255);
  if (p == progress_) return;
  progress_ = p;
  if (rule_source_) BuildTable();
}

void SfCrossFade::BuildTable() {
  VelaBuildRuleTable(progress_, range_, table_);
  if (reverse_) std::reverse(std::begin(table_), std::end(table_));
}

void SfCrossFade::Draw(IGBg* destination, const VelaRect& rect, IGBg* new_picture) {
  // Nothing is drawn after OnSetup until the first Update.
  if (!CanDraw(destination, new_picture) || progress_ < 0) return;
  const VelaRect area = ClipToScreen(rect);
  if (area.IsEmpty()) return;
  const int32_t count = area.Width();
  const VelaCrossFadeRows& rows = VelaCrossFadeRowsInUse();
  const auto plain_share = static_cast<int16_t>(progress_ * 128);
  for (int32_t y = area.top; y < area.bottom; ++y) {
    uint32_t* out = VelaRowOf(destination, y) + area.left;
    const uint32_t* fresh = VelaRowOf(new_picture, y) + area.left;
    // At progress 0 the new rows are copied without reading the old picture.
    if (progress_ == 0) {
      std::memcpy(out, fresh, static_cast<size_t>(count) * 4);
      continue;
    }
    const uint32_t* old_row = VelaRowOf(old_.get(), y) + area.left;
    if (rule_bits_) {
      rows.blend_rule(out, old_row, fresh, rule_bits_ + static_cast<size_t>(y) * rule_pitch_ + area.left, count,
                      table_);
    } else {
      rows.blend(out, old_row, fresh, count, plain_share);
    }
  }
}
