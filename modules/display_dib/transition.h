// The display's scene transition. It decides what the window shows: the
// scene the root job draws (the renderer's surface), the kept old picture
// while the next scene is drawn behind it, or, during a fade, the
// plug-in's mix of the two, redrawn in full every frame.
#pragma once

#include "framework/component/ref_ptr.h"
#include "framework/module_api/display.h"
#include "framework/module_api/picture.h"

class VelaTransition final : public VelaTracked<IGTransition> {
 public:
  void KeepScreen() override;
  void StartFade(IGFaderPlugin* plugin, int32_t duration_ms) override;
  void EndFade() override;
  bool IsFading() override { return plugin_ != nullptr; }
  bool IsScreenKept() override { return kept_ != nullptr && plugin_ == nullptr; }

  // The display's part. The scene is the renderer's surface: set before
  // the transition is used, and again when it changes.
  void SetScene(IGBg* scene) { scene_ = scene; }
  // After each frame of the root job: the next frame of a running fade.
  void AfterFrame();
  // What the window shows now.
  IGBg* Shown() const;
  // True once after what the window shows has changed as a whole (a
  // picture kept, a fade frame, the end of a fade): it must be shown again
  // in full.
  bool TakeWholeChange();

 private:
  int32_t Now() const;
  // A copy of what the window shows now; null without a scene.
  ref_ptr<IGBg> CopyShown() const;
  void Finish();

  ref_ptr<IGBg> scene_;
  ref_ptr<IGBg> kept_;
  ref_ptr<IGBg> mix_;  // what a fade draws into
  ref_ptr<IGFaderPlugin> plugin_;
  int32_t duration_ = 0;
  int32_t started_ = 0;
  bool scene_prepared_ = false;
  bool whole_change_ = false;
};
