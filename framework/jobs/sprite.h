// Sprites: jobs with a position, size, opacity, matrix and clip, whose draw
// state is computed each frame from their parent's.
#pragma once

#include <cstdint>

#include "framework/component/vela_types.h"
#include "framework/jobs/job.h"

class IGBg;
class IGDrawTarget;
class IGMultiRects;

// Bit flags combined with OR, in the form SetInherit takes and GetInherit returns.
enum VelaInherit : int32_t {
  INHERIT_VISIBLE = 0x01,
  INHERIT_POS = 0x02,
  INHERIT_ALPHA = 0x04,
  INHERIT_MATRIX = 0x08,
  INHERIT_CLIP = 0x10,
};

// The draw state a sprite computes each frame; UpdateState takes the parent's as its parent
// argument, so one sprite's state feeds its children's.
struct SpriteState {
  IGDrawTarget* target = nullptr;
  uint8_t computed = 0;
  uint8_t invalid = 0;
  // A new state starts visible and fully opaque (alpha 255), at the origin with a size of zero.
  uint8_t visible = 1;
  uint8_t alpha = 255;
  float pos[3] = {0, 0, 0};
  float center[3] = {0, 0, 0};
  int32_t width = 0;
  int32_t height = 0;
  uint8_t hasClip = 0;
  VelaRect clip;
  uint8_t hasMatrix = 0;
  // Starts as the 4x4 identity, which leaves every point unchanged.
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float corners[4][3] = {};
  int32_t inputFlags = 0;
  int32_t anchorMode = 0x22;
  float anchor[3] = {0, 0, 0};
};

class IGSprite : public IGJob {
 public:
  virtual void SetVisible(bool visible) = 0;
  virtual bool IsVisible() = 0;
  virtual void SetPos(const float pos[3]) = 0;
  virtual void SetPos(int32_t x, int32_t y, int32_t z) = 0;
  virtual const float* GetPos() = 0;
  virtual void SetCenter(const float center[3]) = 0;
  virtual const float* GetCenter() = 0;
  virtual void SetSize(int32_t width, int32_t height) = 0;
  virtual void SetSize(const VelaSize& size) = 0;
  virtual VelaSize GetSize() = 0;
  virtual void SetAlpha(uint8_t alpha) = 0;
  virtual uint8_t GetAlpha() = 0;
  virtual void SetMatrix(const float* matrix) = 0;
  virtual const float* GetMatrix() = 0;
  virtual void SetClipRect(const VelaRect* clip) = 0;
  virtual const VelaRect* GetClipRect() = 0;
  virtual void SetInherit(int32_t flags) = 0;
  virtual int32_t GetInherit() = 0;
  virtual void Invalidate() = 0;
  virtual void SetAnchor(const float anchor[3]) = 0;
  virtual void SetAnchor(int32_t x, int32_t y, int32_t z) = 0;
  virtual void SetAnchorMode(int32_t mode) = 0;
  virtual const float* GetAnchor() = 0;
  virtual void ToLocal(float out[3], const float screen[3]) = 0;
  virtual bool HitTest(const VelaPoint& point) = 0;
  // Computes this frame's state; true when it changed.
  virtual bool UpdateState(const SpriteState* parent, IGDrawTarget* target) = 0;
  virtual const SpriteState* GetState() = 0;
  virtual const SpriteState* GetPrevState() = 0;
  // The job tree calls this only for jobs whose kind has both kJobHasState and kJobDrawn. It
  // passes false when a child is removed only to be added again elsewhere (kEditRemoveForReAdd),
  // and true when the child leaves the tree for good. In the second case the job has also been
  // told OnDetached and is dropped as the root's focus, capture or modal job.
  virtual void Erase(bool forget) = 0;
  virtual void EndDraw() = 0;
  virtual void BeginDraw() = 0;
  virtual void Draw(IGBg* surface, const SpriteState& state, const VelaRect& rect) = 0;
};

// A sprite that starts a layer with a draw target of its own (module only).
class IGLayerSprite : public IGSprite {
 public:
  // The draw target of this sprite's own layer, apart from the target passed to UpdateState.
  virtual IGDrawTarget* GetLayerTarget() = 0;
  virtual void SetBackdropTarget(IGDrawTarget* target) = 0;
  virtual void SetLowerRects(IGMultiRects* rects) = 0;
  virtual void ComposeLayer() = 0;
};
