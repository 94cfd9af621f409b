// Dirty-rectangle sets, draw targets and the frame renderer of the display.
#pragma once

#include <cstdint>

#include "framework/component/unknown.h"
#include "framework/component/vela_types.h"

class IGBg;
struct SpriteState;

// A set of dirty rectangles kept per grid cell as one union each.
class IGMultiRects : public IUnknown {
 public:
  virtual void Clear() = 0;
  // Null marks the whole area.
  virtual bool AddRect(const VelaRect* rect) = 0;
  virtual void AddRects(IGMultiRects* other) = 0;
  virtual void AddQuad(const float points[4][2]) = 0;
  virtual void AddSpriteState(const SpriteState& state) = 0;
  virtual int32_t GetCount() = 0;
  virtual const VelaRect* GetRects() = 0;
  // Null when the set is empty.
  virtual const VelaRect* GetBounds() = 0;
  virtual void Setup(const VelaRect& bounds, int32_t cell_width, int32_t cell_height) = 0;
};

// Something sprites draw into: a surface with its own dirty set.
class IGDrawTarget : public IUnknown {
 public:
  virtual IGBg* GetSurface() = 0;
  virtual IGMultiRects* GetDirtyRects() = 0;
  virtual void ClearRect(const VelaRect& rect) = 0;
  // Resets the dirty set (0: empty).
  virtual void ResetRects(int32_t mode) = 0;
};

// Renderer modes: what the root job's frame does.
enum VelaRenderMode : int32_t {
  kRenderOff = 0,
  kRenderUpdateAndDraw = 1,
  kRenderUpdateOnly = 2,
};

// The frame renderer: the screen's main draw target, made by the root job.
class IGFrameRenderer : public IGDrawTarget {
 public:
  virtual VelaResult Init(void* argument) = 0;
  virtual int32_t GetMode() = 0;
  virtual int32_t GetState() = 0;
  // A copy of the current screen picture with a reference added, or null.
  virtual IGBg* GetScreenPicture() = 0;
};
