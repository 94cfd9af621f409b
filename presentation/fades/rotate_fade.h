// SfRotateFade: the old screen turns and zooms away while the new one
// turns and zooms in over it.
#pragma once

#include <cstdint>

#include "presentation/fades/fader_base.h"

// Flags: which picture zooms and which turns ("p" the old, "n" the new,
// "b" both), and whether the turn goes the other way.
enum VelaRotateFlags : uint32_t {
  kRotateNewTurns = 0x01,
  kRotateOldTurns = 0x02,
  kRotateReverse = 0x04,
  kRotateNewZooms = 0x10,
  kRotateOldZooms = 0x20,
};

// The angles (radians) and scales of both pictures at a progress 0..1.
struct VelaRotatePose {
  double old_angle = 0;
  double old_scale = 1;
  double new_angle = 0;
  double new_scale = 1;
};
VelaRotatePose VelaRotatePoseAt(double progress, double turns, uint32_t flags);

class SfRotateFade final : public VelaFaderBase {
 public:
  // turns: the turn in whole turns (0.5 for 180 degrees).
  SfRotateFade(uint32_t flags, double turns);

  uint32_t GetCapabilities() override { return kFaderCapsShaped; }
  void Update(int32_t duration_ms, int32_t elapsed_ms) override;
  void Draw(IGBg* destination, const VelaRect& rect, IGBg* new_picture) override;

  double Progress() const { return progress_; }
  uint32_t Flags() const { return flags_; }
  double Turns() const { return turns_; }

 private:
  uint32_t flags_;
  double turns_;
  double progress_ = 0;
};
