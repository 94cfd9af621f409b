// The display: shows the frame renderer's surface in the game window with
// SDL, uploading only the rectangles a frame changed. The window can take
// any size: the game's screen is drawn at the renderer's output size (the
// display's own pixels, so it stays sharp where the window system scales
// windows), as large as it fits, with black bars on the rest. Full screen
// takes the desktop's mode as it is; the colour depth asked for is only
// remembered, the game always draws 32-bit pixels.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "framework/component/ref_ptr.h"
#include "framework/module_api/display.h"
#include "modules/display_dib/screen_fit.h"
#include "modules/display_dib/transition.h"
#include "modules/display_dib/window_mode.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;
union SDL_Event;

// What tests and measurements ask of the display beyond IGDisplay: how
// often it presented the window, what the window shows (the scene, a kept
// picture or a fade's mix), and a replacement for its switch between full
// screen and window (which answers whether the switch was made), and
// which renderer shows the window.
class IGDisplayInspection {
 public:
  virtual int64_t PresentCount() const = 0;
  virtual IGBg* ShownPicture() = 0;
  virtual void SetFullscreenSwitch(std::function<bool(bool fullscreen)> switch_fullscreen) = 0;
  // Whether the window is shown through a graphics driver's renderer.
  virtual bool Accelerated() const = 0;

 protected:
  ~IGDisplayInspection() = default;
};

class VelaDisplay final : public VelaTracked<IGDisplay>, public IGDisplayInspection {
 public:
  ~VelaDisplay() override;

  VelaResult Init(void* window, int32_t width, int32_t height, int32_t depth, bool fullscreen, int32_t surface_width,
                  int32_t surface_height, int32_t surface_depth) override;
  void Shutdown() override;
  VelaResult ChangeMode(int32_t width, int32_t height, int32_t depth, bool fullscreen) override;
  void GetMode(int32_t* width, int32_t* height, int32_t* depth, bool* fullscreen) override;
  void SetScreenRect(const VelaRect& rect) override;
  void Update(int32_t present) override;
  IGRootJob* GetRootJob() override { return root_job_.get(); }
  IGFrameRenderer* GetRenderer() override;
  IGTransition* GetTransition() override { return transition_.get(); }
  VelaPoint WindowToGame(VelaPoint point) override;
  VelaPoint GameToWindow(VelaPoint point) override;

  int64_t PresentCount() const override { return presents_; }
  bool Accelerated() const override { return accelerated_; }
  IGBg* ShownPicture() override { return transition_->Shown(); }
  void SetFullscreenSwitch(std::function<bool(bool fullscreen)> switch_fullscreen) override {
    fullscreen_switch_ = std::move(switch_fullscreen);
  }

 private:
  // The scaling of the window as it is now.
  VelaScreenFit Fit() const;
  bool OpenScreen(bool accelerated);
  // Whether the frame is shown at another size than its own.
  bool NeedsScaling() const;
  // Takes the accelerated renderer once the frame must be scaled.
  void MatchRendererToScaling();
  bool SwitchFullscreen(bool fullscreen);
  void CloseScreen();
  void Present();
  void MarkFirstPictures(IGBg* shown);
  static int WatchEvents(void* self, SDL_Event* event);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  ref_ptr<IGRootJob> root_job_;
  ref_ptr<VelaTransition> transition_{new VelaTransition()};
  int32_t width_ = 800;
  int32_t height_ = 600;
  int32_t depth_ = 32;
  bool fullscreen_ = false;
  VelaRect screen_rect_{0, 0, 800, 600};
  std::atomic<bool> whole_screen_due_{true};     // the window must be shown again in full
  std::atomic<bool> renderer_check_due_{false};  // the window's size or mode changed
  bool accelerated_ = false;
  bool acceleration_tried_ = false;
  int64_t presents_ = 0;
  bool marked_picture_ = false;
  std::function<bool(bool)> fullscreen_switch_;
  std::unique_ptr<IGWindowControl> window_control_;
  std::unique_ptr<VelaWindowModeSwitch> mode_switch_;
};
