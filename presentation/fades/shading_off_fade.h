// SfShadingOffFade: the old screen goes out of focus and the new scene
// comes through the blur.
//
// The blur levels: level 0 is the picture itself, each further level the
// 11 x 11 blur of the one before. Modes 0 (ease-in) and 1 (ease-out) take
// the old picture through levels 0 to 3 in three stages while the new scene
// comes in over it by its share. Mode 2 (ease-in-out) has four stages: the
// old picture through levels 0 to 2, then over to the new scene at level 1,
// then into the new scene itself. With the flush flag a white flash rises
// to the middle of the fade and goes again.
#pragma once

#include <array>
#include <cstdint>

#include "presentation/fades/fader_base.h"

enum VelaShadeMode : int32_t {
  kShadeEaseIn = 0,
  kShadeEaseOut = 1,
  kShadeEaseInOut = 2,
};

// The state of the fade at one time: the stage, how far the next blur
// level lies over the current one (0..255), the new scene's share (modes
// 0 and 1) and the eased time h.
struct VelaShadeTiming {
  int32_t stage = 0;
  int32_t stage_progress = 0;
  int32_t new_share = 0;
  int32_t eased = 0;
};
// The length of a stage in ms: 0 for a mode other than 0, 1 or 2, and for
// durations too short to cut into stages.
int32_t VelaShadeStageLength(int32_t mode, int32_t duration_ms);
// False (and nothing written) where the stage length is 0.
bool VelaShadeTimingAt(int32_t mode, int32_t duration_ms, int32_t elapsed_ms, VelaShadeTiming* timing);

class SfShadingOffFade final : public VelaFaderBase {
 public:
  SfShadingOffFade(int32_t mode, bool flush);

  uint32_t GetCapabilities() override { return kFaderCapsShaped; }
  // Blurs the new scene once for mode 2.
  void PrepareNewScene(IGBg* new_picture, const VelaRect& rect, int32_t duration_ms) override;
  void Update(int32_t duration_ms, int32_t elapsed_ms) override;
  void Draw(IGBg* destination, const VelaRect& rect, IGBg* new_picture) override;

  const VelaShadeTiming& Timing() const { return timing_; }
  int32_t Mode() const { return mode_; }
  bool Flush() const { return flush_; }

 protected:
  VelaResult OnSetup() override;
  void OnReset() override;

 private:
  // The pictures the stages go through, in order; null where the live
  // new scene comes.
  int32_t StageCount() const { return mode_ == kShadeEaseInOut ? 4 : 3; }
  IGBg* StagePicture(int32_t index, IGBg* new_picture) const;

  int32_t mode_;
  bool flush_;
  std::array<ref_ptr<IGBg>, 4> old_levels_;  // 0 is the old picture
  ref_ptr<IGBg> new_blurred_;                // the new scene at level 1 (mode 2)
  VelaShadeTiming timing_;
  int32_t flash_ = 0;  // 0..255
  bool over_ = false;
};
