// The display module's services: the screen, its frame and its transition.
#pragma once

#include <cstdint>

#include "framework/component/unknown.h"
#include "framework/component/vela_types.h"

class IGBg;
class IGFrameRenderer;
class IGRootJob;

// A scene-fade plug-in (filled in with the fades).
class IGFaderPlugin : public IUnknown {};

class IGTransition : public IUnknown {
 public:
  virtual void KeepScreen() = 0;
  virtual void StartFade(IGFaderPlugin* plugin, int32_t duration_ms) = 0;
  virtual void EndFade() = 0;
  virtual bool IsFading() = 0;
};

class IGDisplay : public IUnknown {
 public:
  // window: the platform window (an SDL_Window*).
  virtual VelaResult Init(void* window, int32_t width, int32_t height, int32_t depth, bool fullscreen,
                          int32_t surface_width, int32_t surface_height, int32_t surface_depth) = 0;
  virtual void Shutdown() = 0;
  virtual VelaResult ChangeMode(int32_t width, int32_t height, int32_t depth, bool fullscreen) = 0;
  // Any output may be null.
  virtual void GetMode(int32_t* width, int32_t* height, int32_t* depth, bool* fullscreen) = 0;
  virtual void SetScreenRect(const VelaRect& rect) = 0;
  // Runs the root job's frame and presents what it changed.
  virtual void Update(int32_t present) = 0;
  virtual IGRootJob* GetRootJob() = 0;
  virtual IGFrameRenderer* GetRenderer() = 0;
  virtual IGTransition* GetTransition() = 0;
  // Pointer positions: a point of the window (in the coordinates the window
  // system reports) to the game's screen through the current scaling, and
  // back (to move the pointer). Points on the black bars map outside the
  // game's screen; without a window the two are the same.
  virtual VelaPoint WindowToGame(VelaPoint point) = 0;
  virtual VelaPoint GameToWindow(VelaPoint point) = 0;
};
