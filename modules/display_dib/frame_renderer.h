// The frame renderer: the screen's main surface with its dirty set. The root
// job draws into it; the display uploads what changed.
#pragma once

#include "framework/component/ref_ptr.h"
#include "framework/module_api/draw_target.h"
#include "framework/module_api/picture.h"

// What the display hands to the root job, which hands it to the renderer.
struct VelaRendererSetup {
  int32_t width = 800;
  int32_t height = 600;
};

class VelaFrameRenderer final : public VelaTracked<IGFrameRenderer> {
 public:
  VelaResult Init(void* argument) override;
  int32_t GetMode() override { return surface_ ? kRenderUpdateAndDraw : kRenderOff; }
  int32_t GetState() override { return 0; }
  IGBg* GetScreenPicture() override;
  IGBg* GetSurface() override { return surface_.get(); }
  IGMultiRects* GetDirtyRects() override { return dirty_.get(); }
  void ClearRect(const VelaRect& rect) override;
  void ResetRects(int32_t mode) override;

 private:
  ref_ptr<IGBg> surface_;
  ref_ptr<IGMultiRects> dirty_;
};
