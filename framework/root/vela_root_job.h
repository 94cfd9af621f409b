// The root job: the top of the job tree. Once a frame it walks the tree,
// applies the pending tree edits, collects the sprites into layers, updates
// their states, marks what changed dirty and redraws only the dirty
// rectangles through the frame renderer.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "framework/input/input_device.h"
#include "framework/jobs/interactive_sprite.h"
#include "framework/jobs/job_base.h"
#include "framework/jobs/root_job.h"
#include "framework/jobs/sprite.h"
#include "framework/module_api/draw_target.h"

class VelaRootJob final : public VelaJobImpl<IGRootJob> {
 public:
  VelaRootJob();

  // IGJob: the root job is its own root, has no parent and no per-frame
  // work of its own; the other operations come from the shared job base.
  IGRootJob* GetRoot() override { return this; }
  IGJob* GetParent() override { return nullptr; }
  bool HasParent() override { return false; }
  void OnFrame() override {}
  void OnDetached() override {}
  VelaResult SetParent(IGJob*, int32_t) override { return E_FAIL; }
  void SetRoot(IGRootJob*) override {}
  void ClearRoot() override {}

  // IGRootJob
  void SetDrawing(uint8_t drawing) override { drawing_ = drawing; }
  uint8_t IsDrawing() override { return drawing_; }
  void Frame() override;
  VelaResult Init(void* argument) override;
  int32_t GetRendererState() override { return renderer_ ? renderer_->GetState() : 0; }
  IGDrawTarget* GetTopTarget() override;
  IGMultiRects* GetUpdateRects() override { return update_.get(); }
  void SetInput(IGMouse* mouse, IGInput* input) override;
  void GetInput(IGMouse** mouse, IGInput** input) override;
  void Shutdown() override;
  void SetViewport(const VelaRect* source, const VelaRect* target) override;
  void GetViewport(VelaRect* source, VelaRect* target) override;
  IGSprite* GetFocus() override { return focus_; }
  VelaResult SetFocus(IGSprite* sprite) override;
  void SetModal(IGJob* job) override;
  IGJob* GetModal() override { return modal_; }
  VelaResult SetCapture(IGSprite* sprite) override;
  IGSprite* GetCapture() override { return capture_; }
  void SetRenderer(IGFrameRenderer* renderer, bool clear_targets) override;
  IGFrameRenderer* GetRenderer() override { return renderer_.get(); }
  IGSprite* GetHovered() override { return hovered_.get(); }
  bool GetPointer(VelaPoint* screen) override;

 private:
  struct JobEntry {
    IGJob* job;
    int32_t kind;
  };
  struct SpriteEntry {
    IGSprite* sprite;
    int32_t kind;
  };
  // Sprites first..last of the sprite list draw into target; a layer above
  // the base is started (and composed) by its layer sprite.
  struct Layer {
    IGLayerSprite* starter = nullptr;
    size_t first = 0;
    size_t last = 0;
    bool hidden = false;
    ref_ptr<IGDrawTarget> target;
  };

  void VisitForFrame(IGJob* job);
  void AddToLayers(IGSprite* sprite, int32_t kind);
  void UpdatePhase();
  void UpdateLayer(const Layer& layer);
  void MarkDirty(IGSprite* sprite);
  // Input dispatch (vela_root_job_input.cpp): the hovered sprite, the
  // focus moved by mouse or keys, then every interactive sprite's input.
  struct UIEntry {
    IGUISprite* sprite;
    int32_t kind;
  };
  enum class Direction { kLeft, kRight, kUp, kDown };
  void DispatchInput();
  bool MapToScreen(const VelaPoint& point, VelaPoint* screen) const;
  bool IsEligible(IGUISprite* sprite) const;
  // The interactive sprites a selection may reach, topmost first: down to
  // and including the first barrier.
  std::vector<UIEntry> Reachable() const;
  IGUISprite* FindHovered(const VelaPoint& point) const;
  void MoveFocusByKeys(IGUISprite* hovered);
  IGUISprite* FindNearest() const;
  IGUISprite* SearchDirection(Direction direction) const;
  void UpdateInputSprites();
  void DrawPhase();
  void DrawLayer(const Layer& layer, size_t index);
  bool IsInsideModal(IGJob* job) const;

  uint8_t drawing_ = 1;
  ref_ptr<IGFrameRenderer> renderer_;
  uint8_t clear_targets_ = 0;
  ref_ptr<IGMultiRects> current_;
  ref_ptr<IGMultiRects> previous_;
  ref_ptr<IGMultiRects> update_;
  std::vector<JobEntry> jobs_;
  std::vector<SpriteEntry> sprites_;
  std::vector<JobEntry> inputs_;
  std::vector<UIEntry> ui_sprites_;  // this frame's input list as interactive sprites
  std::vector<Layer> layers_;
  std::vector<Layer> previous_layers_;
  ref_ptr<IGMouse> mouse_;
  ref_ptr<IGInput> input_;
  IGSprite* focus_ = nullptr;
  IGJob* modal_ = nullptr;
  IGSprite* capture_ = nullptr;
  // The last input dispatch's, held so that the next frame's per-frame work
  // can still read it, even when the walk takes it out of the tree.
  ref_ptr<IGSprite> hovered_;
  VelaRect view_source_;
  VelaRect view_target_;
};
