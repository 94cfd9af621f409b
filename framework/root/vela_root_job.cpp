/*
 * Runs one frame of the job tree. Frame walks the tree in pre-order, lets each job settle its
 * pending children, and rebuilds the job, sprite and input lists. Sprites are grouped into layers,
 * contiguous ranges of the sprite list that a layer sprite starts. The update phase refreshes
 * sprite states and marks both old and new places dirty on their targets; input is dispatched; the
 * draw phase redraws each layer within its dirty rectangles. current_ and previous_ hold the last
 * two frames' top-level changes, and update_ receives their union.
 */
#include "framework/root/vela_root_job.h"

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/module_api/picture.h"
#include "framework/root/multi_rects.h"

namespace {

// The dirty grids of the screen: one union per cell of this size.
constexpr int32_t kCellWidth = 16;
// Each dirty grid keeps one union per 16x32 cell.
constexpr int32_t kCellHeight = 32;

ref_ptr<IGMultiRects> MakeRects() { return ref_ptr<IGMultiRects>(new VelaMultiRects()); }

}  // namespace

// The three sets stay without bounds until Init calls Setup on them.
VelaRootJob::VelaRootJob() : current_(MakeRects()), previous_(MakeRects()), update_(MakeRects()) {
  base_.SetRoot(this);
}

// ---- frame ----------------------------------------------------------------------

void VelaRootJob::Frame() {
  jobs_.clear();
  sprites_.clear();
  inputs_.clear();
  // The last frame's layers stay alive for a frame: the previous states of
  // sprites still point at their targets.
  previous_layers_.swap(layers_);
  layers_.clear();
  // The walk runs even when drawing is off, so pending tree edits are still applied; Shutdown
  // relies on this.
  VelaJobBase::WalkPreOrder(this, [this](IGJob* job) { VisitForFrame(job); });
  if (!drawing_ || !renderer_) return;
  int32_t mode = renderer_->GetMode();
  // Modes other than these two skip the update; only the update-and-draw mode draws.
  if (mode == kRenderUpdateAndDraw || mode == kRenderUpdateOnly) UpdatePhase();
  DispatchInput();
  if (mode == kRenderUpdateAndDraw) DrawPhase();
}

void VelaRootJob::VisitForFrame(IGJob* job) {
  int32_t kind = job->GetKind();
  jobs_.push_back(JobEntry{job, kind});
  if (kind & kJobHasState) {
    // Only jobs of a state-bearing kind that really are IGSprite enter the sprite list and layers.
    if (IGSprite* sprite = dynamic_cast<IGSprite*>(job)) AddToLayers(sprite, kind);
  }
  if (kind & kJobInput) inputs_.push_back(JobEntry{job, kind});
  // Settles the job's children before the walk reaches them.
  job->ProcessPending();
}

void VelaRootJob::AddToLayers(IGSprite* sprite, int32_t kind) {
  size_t index = sprites_.size();
  sprites_.push_back(SpriteEntry{sprite, kind});
  // The first sprite opens the base layer, which draws into the renderer.
  if (layers_.empty()) {
    Layer base;
    base.first = index;
    base.target = renderer_;
    layers_.push_back(std::move(base));
  }
  bool starts_layer = (kind & kJobLayer) && (kind & kJobLayerTarget);
  IGLayerSprite* layer_sprite = starts_layer ? dynamic_cast<IGLayerSprite*>(sprite) : nullptr;
  if (layer_sprite) {
    // The new layer's backdrop is the target of the layer in effect so far.
    layer_sprite->SetBackdropTarget(layers_.back().target.get());
    if (kind & kJobOpaqueLayer) {
      // An opaque layer hides every layer opened before it, including the base.
      for (Layer& below : layers_) below.hidden = true;
    }
    Layer layer;
    layer.starter = layer_sprite;
    layer.first = index;
    layer.target = layer_sprite->GetLayerTarget();
    layers_.push_back(std::move(layer));
  }
  // Each sprite extends the newest layer, so a layer covers first..last without gaps.
  layers_.back().last = index;
}

// ---- update phase ---------------------------------------------------------------

void VelaRootJob::UpdatePhase() {
  // After the swap, previous_ holds the last frame's changes, and current_ is emptied to collect
  // this frame's.
  std::swap(current_, previous_);
  current_->Clear();
  for (size_t i = 0; i < layers_.size(); ++i) {
    const Layer& layer = layers_[i];
    if (layer.hidden) continue;
    if (layer.starter) {
      // A starter is never in layers_[0], since the base layer is opened first, so i - 1 exists.
      const Layer& below = layers_[i - 1];
      IGMultiRects* lower = below.hidden || !below.target ? nullptr : below.target->GetDirtyRects();
      layer.starter->SetLowerRects(lower);
    }
    UpdateLayer(layer);
  }
}

void VelaRootJob::UpdateLayer(const Layer& layer) {
  // Siblings follow each other in the list: the last parent found as a
  // sprite is remembered.
  IGJob* last_parent = nullptr;
  IGSprite* last_parent_sprite = nullptr;
  for (size_t i = layer.first; i <= layer.last; ++i) {
    const SpriteEntry& entry = sprites_[i];
    // The walk is pre-order, so a parent's entry comes earlier in the sprite list than its
    // children's.
    IGJob* parent = entry.sprite->GetParent();
    if (parent != last_parent) {
      last_parent = parent;
      bool has_state = parent && (parent->GetKind() & kJobHasState);
      last_parent_sprite = has_state ? dynamic_cast<IGSprite*>(parent) : nullptr;
    }
    const SpriteState* parent_state = last_parent_sprite ? last_parent_sprite->GetState() : nullptr;
    bool changed = entry.sprite->UpdateState(parent_state, layer.target.get());
    // UpdateState reports a change; only drawn kinds mark dirty.
    if (changed && (entry.kind & kJobDrawn)) MarkDirty(entry.sprite);
  }
}

// Both where the sprite is now and where it was must be redrawn.
void VelaRootJob::MarkDirty(IGSprite* sprite) {
  // The current and previous states may name different targets; each gets its own rectangle, and
  // null states or targets are skipped.
  for (const SpriteState* state : {sprite->GetState(), sprite->GetPrevState()}) {
    if (!state || !state->target) continue;
    if (IGMultiRects* dirty = state->target->GetDirtyRects()) dirty->AddSpriteState(*state);
  }
}

// ---- draw phase -----------------------------------------------------------------

void VelaRootJob::DrawPhase() {
  // No layers means no sprites this frame, yet the renderer's dirty rectangles (such as the full
  // screen marked by Init) must still reach the screen once.
  if (layers_.empty()) {
    IGMultiRects* dirty = renderer_->GetDirtyRects();
    if (dirty && dirty->GetCount() > 0) {
      if (clear_targets_) {
        const VelaRect* rects = dirty->GetRects();
        for (int32_t i = 0, n = dirty->GetCount(); i < n; ++i) renderer_->ClearRect(rects[i]);
      }
      current_->AddRects(dirty);
      // Shown once is enough: a screen without sprites that nothing marks
      // again must not be redrawn every frame.
      dirty->Clear();
    }
  }
  // Layers are drawn in list order, from the base upward.
  for (size_t i = 0; i < layers_.size(); ++i) DrawLayer(layers_[i], i);
  // What the screen must show again: this frame's changes and the last one's.
  update_->Clear();
  // update_ holds this frame's and the last frame's changes.
  update_->AddRects(current_.get());
  update_->AddRects(previous_.get());
}

void VelaRootJob::DrawLayer(const Layer& layer, size_t index) {
  IGDrawTarget* target = layer.target.get();
  IGMultiRects* dirty = target ? target->GetDirtyRects() : nullptr;
  int32_t count = dirty ? dirty->GetCount() : 0;
  // With nothing dirty, or a hidden layer, drawn sprites still get a BeginDraw and EndDraw pair,
  // without Draw.
  if (count == 0 || layer.hidden) {
    for (size_t i = layer.first; i <= layer.last; ++i) {
      if (!(sprites_[i].kind & kJobDrawn)) continue;
      sprites_[i].sprite->BeginDraw();
      sprites_[i].sprite->EndDraw();
    }
    return;
  }
  const VelaRect* rects = dirty->GetRects();
  // Only the base layer's target is cleared, and only when clear_targets_ is set.
  if (index == 0 && clear_targets_) {
    for (int32_t r = 0; r < count; ++r) target->ClearRect(rects[r]);
  }
  IGBg* surface = target->GetSurface();
  for (size_t i = layer.first; i <= layer.last; ++i) {
    if (!(sprites_[i].kind & kJobDrawn)) continue;
    IGSprite* sprite = sprites_[i].sprite;
    sprite->BeginDraw();
    const SpriteState* state = sprite->GetState();
    if (state && state->visible) {
      // Each visible sprite is drawn once per dirty rectangle, which is passed as the clip.
      for (int32_t r = 0; r < count; ++r) sprite->Draw(surface, *state, rects[r]);
    }
    sprite->EndDraw();
  }
  // Only the topmost layer's dirty rectangles are recorded as this frame's screen changes.
  if (index + 1 == layers_.size()) current_->AddRects(dirty);
  if (layer.starter) {
    // A started layer calls its layer sprite's ComposeLayer and keeps its dirty rectangles; other
    // layers clear theirs after drawing.
    layer.starter->ComposeLayer();
  } else {
    dirty->Clear();
  }
}

// ---- set-up and shutdown --------------------------------------------------------

VelaResult VelaRootJob::Init(void* argument) {
  ref_ptr<IGFrameRenderer> renderer = VelaCreate<IGFrameRenderer>(vela_id::kFrameRendererClass);
  if (!renderer) return E_FAIL;
  VelaResult result = renderer->Init(argument);
  if (Failed(result)) return result;
  // A null rect marks the whole screen dirty, so the first frame draws everything.
  if (IGMultiRects* dirty = renderer->GetDirtyRects()) dirty->AddRect(nullptr);
  VelaRect screen;
  // Without a surface, screen keeps its default value.
  if (IGBg* surface = renderer->GetSurface()) screen = VelaRect{0, 0, surface->GetWidth(), surface->GetHeight()};
  for (IGMultiRects* rects : {current_.get(), previous_.get(), update_.get()}) {
    rects->Setup(screen, kCellWidth, kCellHeight);
  }
  // renderer_ is set only once the renderer has initialised.
  renderer_ = renderer;
  // The pointer maps one to one onto the screen until told otherwise.
  view_source_ = screen;
  view_target_ = screen;
  return S_OK;
}

void VelaRootJob::Shutdown() {
  // The first Frame, with drawing off, only settles pending edits; drawing_ is restored at the
  // end.
  uint8_t drawing = drawing_;
  drawing_ = 0;
  Frame();
  VelaJobEnum* handle = BeginEnum();
  while (IGJob* child = EnumNext(handle)) child->Remove();
  EndEnum(handle);
  // Applies the removals: the jobs are detached, sprites erased, focus cleared.
  Frame();
  hovered_ = nullptr;
  drawing_ = drawing;
}

void VelaRootJob::SetRenderer(IGFrameRenderer* renderer, bool clear_targets) {
  clear_targets_ = clear_targets ? 1 : 0;
  // A different, non-null renderer gets ResetRects(0) before it replaces the current one.
  if (renderer && renderer != renderer_.get()) renderer->ResetRects(0);
  renderer_ = renderer;
}

IGDrawTarget* VelaRootJob::GetTopTarget() {
  if (!layers_.empty()) return layers_.back().target.get();
  return renderer_.get();
}

// ---- input, viewport, focus -----------------------------------------------------

void VelaRootJob::SetInput(IGMouse* mouse, IGInput* input) {
  mouse_ = mouse;
  input_ = input;
}

// Each pointer returned carries a reference for the caller; null slots are skipped.
void VelaRootJob::GetInput(IGMouse** mouse, IGInput** input) {
  if (mouse) {
    *mouse = mouse_.get();
    if (*mouse) (*mouse)->AddRef();
  }
  if (input) {
    *input = input_.get();
    if (*input) (*input)->AddRef();
  }
}

void VelaRootJob::SetViewport(const VelaRect* source, const VelaRect* target) {
  // A null pointer leaves that side unchanged.
  if (source) view_source_ = *source;
  if (target) view_target_ = *target;
}

void VelaRootJob::GetViewport(VelaRect* source, VelaRect* target) {
  if (source) *source = view_source_;
  if (target) *target = view_target_;
}

bool VelaRootJob::IsInsideModal(IGJob* job) const {
  // Without a modal job, every job counts as inside. Otherwise a job is inside when it or any
  // ancestor is the modal job.
  if (!modal_) return true;
  for (IGJob* ancestor = job; ancestor; ancestor = ancestor->GetParent()) {
    if (ancestor == modal_) return true;
  }
  return false;
}

// A held capture keeps the focus where it is. Only a visible sprite of this
// tree that takes input, inside the modal job, can take the focus.
VelaResult VelaRootJob::SetFocus(IGSprite* sprite) {
  if (capture_) return S_OK;
  if (sprite) {
    const SpriteState* state = sprite->GetState();
    if (sprite->GetRoot() != this || !IsInsideModal(sprite) || !state || !state->visible || state->inputFlags != 0)
      return E_FAIL;
  }
  if (sprite == focus_) return S_OK;
  IGSprite* old = focus_;
  focus_ = sprite;
  // The old focus hears OnFocusLost before the new one hears OnFocusGained; re-setting the same
  // sprite notifies neither.
  if (auto* lost = dynamic_cast<IGUISprite*>(old)) lost->OnFocusLost();
  if (auto* gained = dynamic_cast<IGUISprite*>(sprite)) gained->OnFocusGained();
  return S_OK;
}

void VelaRootJob::SetModal(IGJob* job) {
  modal_ = job;
  // Focus outside the new modal job is dropped.
  if (focus_ && !IsInsideModal(focus_)) SetFocus(nullptr);
}

VelaResult VelaRootJob::SetCapture(IGSprite* sprite) {
  // A null sprite releases the capture.
  if (!sprite) {
    capture_ = nullptr;
    return S_OK;
  }
  // A capture already held is kept: it succeeds for the same sprite and fails for another.
  if (capture_) return capture_ == sprite ? S_OK : E_FAIL;
  SetFocus(sprite);
  // The capture also takes the focus, so it fails when the sprite cannot take it.
  if (focus_ != sprite) return E_FAIL;
  capture_ = sprite;
  return S_OK;
}
