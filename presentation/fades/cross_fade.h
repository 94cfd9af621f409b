// SfCrossFade: the old screen dissolves into the new one, evenly or along a
// rule: an 8-bit map whose high values turn to the new picture first, with
// a soft band `range` values wide moving across it.
#pragma once

#include <cstdint>
#include <vector>

#include "presentation/alpha_map.h"
#include "presentation/ease.h"
#include "presentation/fades/cross_fade_rows.h"
#include "presentation/fades/fader_base.h"

// The shares of the rule values at a progress (255 at the start of the
// fade, 0 at its end) for a soft band of range (1..255) values: 32640 (the
// old picture) below the band, 0 (the new picture) above it.
void VelaBuildRuleTable(int32_t progress, int32_t range, VelaRuleTable& table);

class SfCrossFade final : public VelaFaderBase {
 public:
  static constexpr int32_t kDefaultRange = 32;

  // A plain cross fade whose progress follows the easing type.
  explicit SfCrossFade(int32_t curve);
  // A rule cross fade. The rule is repeated over the screen with its top
  // left corner at offset; reverse turns every value v into 255 - v. A
  // range outside 1..255 is taken as the nearest of them. A missing or
  // empty rule gives a plain cross fade.
  SfCrossFade(IGAlphaMap* rule, int32_t range, bool reverse, int32_t curve, VelaPoint offset = {});
  // The same with the values of a picture (VelaAlphaMapValue).
  SfCrossFade(IGBg* rule, int32_t range, bool reverse, int32_t curve, VelaPoint offset = {});

  uint32_t GetCapabilities() override { return kFaderCapsCross; }
  void Update(int32_t duration_ms, int32_t elapsed_ms) override;
  void Draw(IGBg* destination, const VelaRect& rect, IGBg* new_picture) override;

  // What the fade works with (for tests): the progress (-1 before the first
  // Update), the table of the current progress, the screen-sized rule map
  // (null for a plain fade) and the range in use.
  int32_t Progress() const { return progress_; }
  const VelaRuleTable& Table() const { return table_; }
  const uint8_t* RuleBits() const { return rule_bits_; }
  int32_t RulePitch() const { return rule_pitch_; }
  int32_t Range() const { return range_; }
  bool HasRule() const { return rule_source_ != nullptr; }
  bool Reversed() const { return reverse_; }
  int32_t Curve() const { return curve_; }

 protected:
  VelaResult OnSetup() override;
  void OnReset() override;

 private:
  void BuildTable();

  int32_t curve_;
  int32_t range_ = kDefaultRange;
  bool reverse_ = false;
  VelaPoint offset_;
  ref_ptr<IGAlphaMap> rule_source_;  // null for a plain fade
  std::vector<uint8_t> tiled_;       // the screen-sized map when the rule is tiled
  const uint8_t* rule_bits_ = nullptr;
  int32_t rule_pitch_ = 0;
  int32_t progress_ = -1;  // so that the first Update builds the table
  VelaRuleTable table_ = {};
};
