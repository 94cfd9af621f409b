// What every scene-fade plug-in shares: the old picture and the screen's
// size, kept by Setup and dropped by Reset.
#pragma once

#include "framework/component/ref_ptr.h"
#include "framework/module_api/display.h"
#include "framework/module_api/picture.h"

class VelaFaderBase : public VelaTracked<IGFaderPlugin> {
 public:
  VelaResult Setup(const VelaSize& screen, IGBg* old_picture) override;
  void PrepareNewScene(IGBg*, const VelaRect&, int32_t) override {}
  void Reset() override;

 protected:
  // What a plug-in prepares from the old picture once it is kept.
  virtual VelaResult OnSetup() { return S_OK; }
  virtual void OnReset() {}

  // Both pictures have the screen's size and pixels.
  bool CanDraw(IGBg* destination, IGBg* new_picture) const;
  // The rectangle cut to the screen.
  VelaRect ClipToScreen(const VelaRect& rect) const;

  VelaSize screen_;
  ref_ptr<IGBg> old_;
};

// Row y of a picture.
inline uint32_t* VelaRowOf(IGBg* picture, int32_t y) {
  return picture->GetPixels() + static_cast<size_t>(y) * static_cast<size_t>(picture->GetPitch() / 4);
}

// True for a fade that must show its end at once: durations below
// kVelaInstantFadeMs (some plug-ins divide by a third of it) and any
// elapsed time at or past the end.
inline bool VelaFadeIsOver(int32_t duration_ms, int32_t elapsed_ms) {
  return duration_ms < kVelaInstantFadeMs || elapsed_ms >= duration_ms;
}
