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
  virtual void SetFocus(IGSprite* sprite) = 0;
  virtual void SetModal(IGJob* job) = 0;
  virtual IGJob* GetModal() = 0;
  virtual void SetCapture(IGSprite* sprite) = 0;
  virtual IGSprite* GetCapture() = 0;
  virtual void SetRenderer(IGFrameRenderer* renderer, bool clear_targets) = 0;
  virtual IGFrameRenderer* GetRenderer() = 0;
};
