// The sprite implementation: a job with the draw state of a sprite. Every
// concrete sprite embeds one VelaSpriteBase and forwards its IGJob and
// IGSprite operations to it (VelaSpriteImpl does the forwarding).
//
// Setters write the pending state; once a frame the root job calls
// UpdateState, which computes the current state from the pending one and
// the parent's current state, and keeps the last one as the previous state.
#pragma once

#include <cstdint>

#include "framework/jobs/job_base.h"
#include "framework/jobs/sprite.h"

// Anchor mode bits: the horizontal and vertical point of the sprite's area
// the anchor is at; without a bit of a direction the explicit anchor holds.
enum VelaAnchorMode : int32_t {
  kAnchorLeft = 0x01,
  kAnchorCenter = 0x02,
  kAnchorRight = 0x04,
  kAnchorTop = 0x10,
  kAnchorMiddle = 0x20,
  kAnchorBottom = 0x40,
};

// Draw states are the same when both are invisible, or when everything the
// screen shows of them is (see UpdateState).
bool VelaSameSpriteState(const SpriteState& a, const SpriteState& b);

class VelaSpriteBase : public VelaJobBase {
 public:
  explicit VelaSpriteBase(IGSprite* owner);

  void SetVisible(bool visible) { pending_.visible = visible ? 1 : 0; }
  bool IsVisible() const { return pending_.visible != 0; }
  void SetPos(const float pos[3]);
  void SetPos(int32_t x, int32_t y, int32_t z);
  const float* GetPos() const { return pending_.pos; }
  void SetCenter(const float center[3]);
  const float* GetCenter() const { return pending_.center; }
  void SetSize(int32_t width, int32_t height);
  VelaSize GetSize() const { return VelaSize{pending_.width, pending_.height}; }
  void SetAlpha(uint8_t alpha) { pending_.alpha = alpha; }
  uint8_t GetAlpha() const { return pending_.alpha; }
  // Null clears the sprite's own matrix.
  void SetMatrix(const float* matrix);
  const float* GetMatrix() const { return pending_.hasMatrix ? pending_.matrix : nullptr; }
  // Null clears the sprite's own clip (relative to the parent's origin).
  void SetClipRect(const VelaRect* clip);
  const VelaRect* GetClipRect() const { return pending_.hasClip ? &pending_.clip : nullptr; }
  void SetInherit(int32_t flags) { inherit_ = flags; }
  int32_t GetInherit() const { return inherit_; }
  void Invalidate() { pending_.invalid = 1; }
  void SetAnchor(const float anchor[3]);
  void SetAnchor(int32_t x, int32_t y, int32_t z);
  void SetAnchorMode(int32_t mode) { pending_.anchorMode = mode; }
  const float* GetAnchor();
  void ToLocal(float out[3], const float screen[3]) const;
  bool HitTest(const VelaPoint& point) const;
  bool UpdateState(const SpriteState* parent, IGDrawTarget* target);
  const SpriteState* GetState() const { return &current_; }
  const SpriteState* GetPrevState() const { return &previous_; }
  void Erase(bool forget);

  // The state the setters write (for the sprite classes built on this one).
  SpriteState& Pending() { return pending_; }

 private:
  void ApplyAlpha(const SpriteState& parent);
  void ApplyTransform(const SpriteState* parent, int32_t flags);
  void ComputeCorners();
  void ApplyClip(const SpriteState* parent, int32_t flags);

  int32_t inherit_ = -1;
  SpriteState pending_;
  SpriteState current_;
  SpriteState previous_;
  float anchor_result_[3] = {0, 0, 0};
};

// A tracked sprite object implementing Interface (IGSprite or an interface
// derived from it) whose job and sprite operations forward to an embedded
// VelaSpriteBase. It draws nothing: sprites that show pixels override Draw.
template <class Interface>
class VelaSpriteImpl : public VelaJobImpl<Interface, VelaSpriteBase> {
 protected:
  using VelaJobImpl<Interface, VelaSpriteBase>::base_;

 public:
  void SetVisible(bool visible) override { base_.SetVisible(visible); }
  bool IsVisible() override { return base_.IsVisible(); }
  void SetPos(const float pos[3]) override { base_.SetPos(pos); }
  void SetPos(int32_t x, int32_t y, int32_t z) override { base_.SetPos(x, y, z); }
  const float* GetPos() override { return base_.GetPos(); }
  void SetCenter(const float center[3]) override { base_.SetCenter(center); }
  const float* GetCenter() override { return base_.GetCenter(); }
  void SetSize(int32_t width, int32_t height) override { base_.SetSize(width, height); }
  void SetSize(const VelaSize& size) override { base_.SetSize(size.width, size.height); }
  VelaSize GetSize() override { return base_.GetSize(); }
  void SetAlpha(uint8_t alpha) override { base_.SetAlpha(alpha); }
  uint8_t GetAlpha() override { return base_.GetAlpha(); }
  void SetMatrix(const float* matrix) override { base_.SetMatrix(matrix); }
  const float* GetMatrix() override { return base_.GetMatrix(); }
  void SetClipRect(const VelaRect* clip) override { base_.SetClipRect(clip); }
  const VelaRect* GetClipRect() override { return base_.GetClipRect(); }
  void SetInherit(int32_t flags) override { base_.SetInherit(flags); }
  int32_t GetInherit() override { return base_.GetInherit(); }
  void Invalidate() override { base_.Invalidate(); }
  void SetAnchor(const float anchor[3]) override { base_.SetAnchor(anchor); }
  void SetAnchor(int32_t x, int32_t y, int32_t z) override { base_.SetAnchor(x, y, z); }
  void SetAnchorMode(int32_t mode) override { base_.SetAnchorMode(mode); }
  const float* GetAnchor() override { return base_.GetAnchor(); }
  void ToLocal(float out[3], const float screen[3]) override { base_.ToLocal(out, screen); }
  bool HitTest(const VelaPoint& point) override { return base_.HitTest(point); }
  bool UpdateState(const SpriteState* parent, IGDrawTarget* target) override {
    return base_.UpdateState(parent, target);
  }
  const SpriteState* GetState() override { return base_.GetState(); }
  const SpriteState* GetPrevState() override { return base_.GetPrevState(); }
  void Erase(bool forget) override { base_.Erase(forget); }
  void EndDraw() override {}
  void BeginDraw() override {}
  void Draw(IGBg*, const SpriteState&, const VelaRect&) override {}

  // The embedded base, for what the interfaces do not reach (the pending
  // input flags of widgets).
  VelaSpriteBase& SpriteBase() { return base_; }
};

// The plain sprite: a node with a draw state and no pixels of its own; what
// it shows, it shows through child sprites.
class VelaSprite : public VelaSpriteImpl<IGSprite> {
 public:
  VelaSprite() { base_.SetKind(kJobHasState); }
};
