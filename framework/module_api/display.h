// The display module's services: the screen, its frame and its transition.
#pragma once

#include <cstdint>

#include "framework/component/unknown.h"
#include "framework/component/vela_types.h"

class IGBg;
class IGFrameRenderer;
class IGRootJob;

// A scene-fade plug-in: turns the old screen into the new one. The
// transition sets it up with the old screen, then each frame updates it
// with the time and has it draw the mix of the old picture and the new
// scene; it is made for one scene change.
class IGFaderPlugin : public IUnknown {
 public:
  // A constant of the plug-in's kind (kFaderCapsCross, kFaderCapsShaped).
  virtual uint32_t GetCapabilities() = 0;
  // Keeps the old picture (a reference) and prepares for a screen of this
  // size. E_FAIL when the plug-in cannot fade these pictures.
  virtual VelaResult Setup(const VelaSize& screen, IGBg* old_picture) = 0;
  // Called once with the new scene before its first Update, for plug-ins
  // that make something of the new scene ahead.
  virtual void PrepareNewScene(IGBg* new_picture, const VelaRect& rect, int32_t duration_ms) = 0;
  // This frame's state after elapsed of duration ms.
  virtual void Update(int32_t duration_ms, int32_t elapsed_ms) = 0;
  // Drops the old picture and what was made of it.
  virtual void Reset() = 0;
  // Writes the mix for the rectangle of the screen into destination, a
  // picture of the screen's size.
  virtual void Draw(IGBg* destination, const VelaRect& rect, IGBg* new_picture) = 0;
};

inline constexpr uint32_t kFaderCapsCross = 0xE001;   // the cross fades
inline constexpr uint32_t kFaderCapsShaped = 0x3001;  // the blur, panel and rotate fades

// The display's scene transition. KeepScreen takes what the screen shows
// now as the old picture of the next fade, and the screen goes on showing
// it while the next scene is drawn behind it, until StartFade. While a fade
// runs, each frame shows the plug-in's mix of the old picture and the scene.
class IGTransition : public IUnknown {
 public:
  virtual void KeepScreen() = 0;
  // Takes a reference to the plug-in for the fade. Without a kept picture
  // the old picture is what the screen shows now (in the middle of a fade,
  // its mix); a fade that is running gives way to the new one. Fades
  // shorter than kVelaInstantFadeMs are instant.
  virtual void StartFade(IGFaderPlugin* plugin, int32_t duration_ms) = 0;
  // Finishes a running fade at once: the scene shows.
  virtual void EndFade() = 0;
  virtual bool IsFading() = 0;
  // A kept picture is shown in place of the scene (between KeepScreen and
  // the next fade): what the scene draws now is not seen.
  virtual bool IsScreenKept() = 0;
};

// Fades shorter than this are instant: some plug-ins cut their time into
// stages of a third of it.
inline constexpr int32_t kVelaInstantFadeMs = 3;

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
