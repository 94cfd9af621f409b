// The root job: the top of the job tree, which runs one frame per Step.
#pragma once

#include <cstdint>

#include "framework/component/vela_types.h"
#include "framework/jobs/job.h"

class IGDrawTarget;
class IGFrameRenderer;
class IGInput;
class IGMouse;
class IGMultiRects;
class IGSprite;

class IGRootJob : public IGJob {
 public:
  virtual void SetDrawing(uint8_t drawing) = 0;
  virtual uint8_t IsDrawing() = 0;
  // One frame: tree edits, per-frame hooks, update, input, draw.
  virtual void Frame() = 0;
  // Creates the frame renderer (a module class) and the dirty sets.
  virtual VelaResult Init(void* argument) = 0;
  virtual int32_t GetRendererState() = 0;
  virtual IGDrawTarget* GetTopTarget() = 0;
  // What the last frame changed on screen.
  virtual IGMultiRects* GetUpdateRects() = 0;
  virtual void SetInput(IGMouse* mouse, IGInput* input) = 0;
  virtual void GetInput(IGMouse** mouse, IGInput** input) = 0;
  virtual void Shutdown() = 0;
  virtual void SetViewport(const VelaRect* source, const VelaRect* target) = 0;
  virtual void GetViewport(VelaRect* source, VelaRect* target) = 0;
  virtual IGSprite* GetFocus() = 0;
  // E_FAIL for a sprite that cannot take the focus; with a capture held
  // nothing changes (and S_OK).
  virtual VelaResult SetFocus(IGSprite* sprite) = 0;
  // Drops the focus when it lies outside the new modal job.
  virtual void SetModal(IGJob* job) = 0;
  virtual IGJob* GetModal() = 0;
  // The captured sprite keeps the focus; null releases. E_FAIL when another
  // capture is held or the sprite cannot take the focus.
  virtual VelaResult SetCapture(IGSprite* sprite) = 0;
  virtual IGSprite* GetCapture() = 0;
  virtual void SetRenderer(IGFrameRenderer* renderer, bool clear_targets) = 0;
  virtual IGFrameRenderer* GetRenderer() = 0;
  // The interactive sprite under the pointer at the last input dispatch (the
  // topmost eligible one above any barrier), or null: this frame's for the
  // widgets' input, the previous frame's during the jobs' per-frame work.
  // Widgets start a press only on it, so that a sprite covered by another
  // one is not pressed.
  virtual IGSprite* GetHovered() = 0;
  // The pointer in screen coordinates, through the viewport; false when it
  // lies outside the viewport or there is no mouse.
  virtual bool GetPointer(VelaPoint* screen) = 0;
};
