#include "modules/display_dib/display.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if VELA_HAVE_X11
#include <X11/Xlib.h>
#endif

#include <algorithm>
#include <cstring>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/component/output.h"
#include "framework/jobs/root_job.h"
#include "framework/module_api/draw_target.h"
#include "framework/module_api/picture.h"
#include "modules/display_dib/frame_renderer.h"
#include "platform/process.h"

namespace {

// The game's window as SDL shows it, with its real size from the window
// system where SDL can be wrong about it (X without a window manager).
class SdlWindowControl final : public IGWindowControl {
 public:
  explicit SdlWindowControl(SDL_Window* window) : window_(window) {}
  void SetDesktopFullscreen(bool on) override {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
  void SetBordered(bool bordered) override { SDL_SetWindowBordered(window_, bordered ? SDL_TRUE : SDL_FALSE); }
  void Place(const VelaRect& rect) override {
    SDL_SetWindowSize(window_, rect.Width(), rect.Height());
    SDL_SetWindowPosition(window_, rect.left, rect.top);
  }
  VelaRect Placement() override {
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    return VelaRect{x, y, x + w, y + h};
  }
  VelaSize RealSize() override {
#if VELA_HAVE_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
      XSync(info.info.x11.display, False);
      XWindowAttributes attributes;
      if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes))
        return VelaSize{attributes.width, attributes.height};
    }
#endif
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return VelaSize{w, h};
  }
  VelaRect DisplayBounds() override {
    SDL_Rect bounds{0, 0, 0, 0};
    SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &bounds);
    return VelaRect{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
  }
  void LetWindowSystemAct() override {
    SDL_PumpEvents();
    SDL_Delay(20);
  }

 private:
  SDL_Window* window_;
};

}  // namespace

VelaDisplay::~VelaDisplay() { CloseScreen(); }

VelaResult VelaDisplay::Init(void* window, int32_t width, int32_t height, int32_t depth, bool fullscreen,
                             int32_t surface_width, int32_t surface_height, int32_t) {
  window_ = static_cast<SDL_Window*>(window);
  width_ = width;
  height_ = height;
  depth_ = depth;
  screen_rect_ = VelaRect{0, 0, width, height};

  root_job_ = VelaCreate<IGRootJob>(vela_id::kRootJobClass);
  if (!root_job_) return E_FAIL;
  VelaRendererSetup setup{surface_width, surface_height};
  if (Failed(root_job_->Init(&setup))) return E_FAIL;
  // Every changed rectangle is cleared to black before it is drawn again:
  // where nothing covers the screen any more (a sprite removed, a picture
  // that is missing), it shows black, never what was drawn there before.
  root_job_->SetRenderer(root_job_->GetRenderer(), true);
  transition_->SetScene(GetRenderer() ? GetRenderer()->GetSurface() : nullptr);

  platform::StartupMark("root job and frame renderer made");
  if (window_ && !OpenScreen(false)) return E_FAIL;
  if (fullscreen) ChangeMode(width, height, depth, true);
  return S_OK;
}

// The renderer only uploads the finished frame and scales it to the window.
// At the game's own size there is nothing to scale, and SDL's software
// renderer (writing to the window through shared memory) shows the frame
// without starting a graphics driver, which costs much of the start-up and
// memory when the driver is itself a software rasteriser. Once the frame
// must be scaled (a resized window, full screen), the accelerated renderer
// takes over where there is one.
bool VelaDisplay::OpenScreen(bool accelerated) {
  // Without a real display there is nothing to accelerate.
  const char* driver = SDL_GetCurrentVideoDriver();
  bool headless = driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
  if (accelerated && !headless) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  accelerated_ = renderer_ != nullptr;
  if (!renderer_) {
    // The window's own surface, not a texture of a graphics driver.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  platform::StartupMark("SDL renderer made");
  if (!renderer_) {
    ShowSystemError("VelaDisplay::Init %s", SDL_GetError());
    return false;
  }
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width_, height_);
  if (!texture_) {
    ShowSystemError("VelaDisplay::Init %s", SDL_GetError());
    return false;
  }
  // The player may give the window any size; below a quarter of the game's
  // screen nothing can be read any more.
  SDL_SetWindowResizable(window_, SDL_TRUE);
  SDL_SetWindowMinimumSize(window_, std::max(width_ / 4, 1), std::max(height_ / 4, 1));
  SDL_AddEventWatch(&VelaDisplay::WatchEvents, this);
  whole_screen_due_ = true;
  return true;
}

bool VelaDisplay::NeedsScaling() const {
  if (fullscreen_ || !window_) return fullscreen_;
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  return w != width_ || h != height_;
}

void VelaDisplay::MatchRendererToScaling() {
  // An accelerated renderer scales and shows at any size: it stays. A
  // graphics driver that failed once is not tried again.
  if (accelerated_ || acceleration_tried_ || !NeedsScaling()) return;
  acceleration_tried_ = true;
  CloseScreen();
  OpenScreen(true);
}

VelaScreenFit VelaDisplay::Fit() const {
  VelaScreenFit fit;
  fit.game = VelaSize{width_, height_};
  fit.output = fit.game;
  fit.window = fit.game;
  if (renderer_ && window_) {
    SDL_GetRendererOutputSize(renderer_, &fit.output.width, &fit.output.height);
    SDL_GetWindowSize(window_, &fit.window.width, &fit.window.height);
  }
  return fit;
}

VelaPoint VelaDisplay::WindowToGame(VelaPoint point) { return Fit().WindowToGame(point); }

VelaPoint VelaDisplay::GameToWindow(VelaPoint point) { return Fit().GameToWindow(point); }

void VelaDisplay::CloseScreen() {
  if (renderer_) SDL_DelEventWatch(&VelaDisplay::WatchEvents, this);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
}

// Runs on the thread that queues events: only sets a flag.
int VelaDisplay::WatchEvents(void* self, SDL_Event* event) {
  auto* display = static_cast<VelaDisplay*>(self);
  if (event->type != SDL_WINDOWEVENT || SDL_GetWindowFromID(event->window.windowID) != display->window_) return 0;
  switch (event->window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      display->renderer_check_due_ = true;
      display->whole_screen_due_ = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
      display->whole_screen_due_ = true;
      break;
    default:
      break;
  }
  return 0;
}

void VelaDisplay::Shutdown() { CloseScreen(); }

VelaResult VelaDisplay::ChangeMode(int32_t width, int32_t height, int32_t depth, bool fullscreen) {
  (void)width;
  (void)height;
  // The mode is recorded only once it is applied: the application reads it
  // back and writes it to config.cfg.
  if (fullscreen != fullscreen_ && !SwitchFullscreen(fullscreen)) return E_FAIL;
  depth_ = depth;
  fullscreen_ = fullscreen;
  whole_screen_due_ = true;
  renderer_check_due_ = true;
  return S_OK;
}

// The switch is checked against the window's real size: a full screen the
// window system did not give is made by a window over the whole display,
// or not made (the window stays as it was), so that the frame is always
// drawn for the window's real size. Leaving full screen always ends in a
// window.
bool VelaDisplay::SwitchFullscreen(bool fullscreen) {
  if (fullscreen_switch_) return fullscreen_switch_(fullscreen);
  if (!window_) return true;
  if (!window_control_) window_control_ = std::make_unique<SdlWindowControl>(window_);
  if (!mode_switch_) mode_switch_ = std::make_unique<VelaWindowModeSwitch>(*window_control_);
  if (!fullscreen) {
    mode_switch_->Leave();
    return true;
  }
  if (mode_switch_->Enter()) return true;
  DebugLine("VelaDisplay::ChangeMode 全画面にできません。ウィンドウのまま続けます");
  return false;
}

void VelaDisplay::GetMode(int32_t* width, int32_t* height, int32_t* depth, bool* fullscreen) {
  if (width) *width = width_;
  if (height) *height = height_;
  if (depth) *depth = depth_;
  if (fullscreen) *fullscreen = fullscreen_;
}

void VelaDisplay::SetScreenRect(const VelaRect& rect) {
  if (rect == screen_rect_) return;
  screen_rect_ = rect;
  whole_screen_due_ = true;
}

IGFrameRenderer* VelaDisplay::GetRenderer() { return root_job_ ? root_job_->GetRenderer() : nullptr; }

void VelaDisplay::Update(int32_t present) {
  if (!root_job_) return;
  root_job_->Frame();
  transition_->AfterFrame();
  if (present && renderer_) Present();
}

// Uploads the changed rectangles (or everything after an expose, a mode
// change or a change of the transition) and shows the window; a frame that
// changed nothing shows nothing. While the transition shows a kept picture
// or a fade, the scene's own changes wait behind it.
void VelaDisplay::Present() {
  IGFrameRenderer* renderer = GetRenderer();
  IGBg* surface = renderer ? renderer->GetSurface() : nullptr;
  IGMultiRects* update = root_job_->GetUpdateRects();
  if (!surface || !update) return;
  if (renderer_check_due_.exchange(false)) MatchRendererToScaling();
  if (!renderer_) return;
  bool whole = whole_screen_due_.exchange(false);
  whole = transition_->TakeWholeChange() || whole;
  IGBg* shown = transition_->Shown();
  int32_t count = shown == surface ? update->GetCount() : 0;
  if (!whole && count == 0) return;
  if (shown) surface = shown;

  const uint8_t* pixels = reinterpret_cast<const uint8_t*>(surface->GetPixels());
  int32_t pitch = surface->GetPitch();
  VelaRect bounds{0, 0, std::min(surface->GetWidth(), width_), std::min(surface->GetHeight(), height_)};
  auto upload = [&](const VelaRect& r) {
    VelaRect c{std::max(r.left, bounds.left), std::max(r.top, bounds.top), std::min(r.right, bounds.right),
               std::min(r.bottom, bounds.bottom)};
    if (c.IsEmpty()) return;
    SDL_Rect area{c.left, c.top, c.Width(), c.Height()};
    SDL_UpdateTexture(texture_, &area, pixels + static_cast<size_t>(c.top) * pitch + c.left * 4, pitch);
  };
  if (whole) {
    upload(bounds);
  } else {
    const VelaRect* rects = update->GetRects();
    for (int32_t i = 0; i < count; ++i) upload(rects[i]);
  }

  // The frame is scaled once, into the renderer's own pixels; a whole
  // scale keeps the pixels sharp, any other is smoothed.
  VelaScreenFit fit = Fit();
  VelaRect placed = fit.Place(screen_rect_);
  SDL_SetTextureScaleMode(texture_, fit.WholeScale() ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  SDL_Rect target{placed.left, placed.top, placed.Width(), placed.Height()};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
  ++presents_;
  if (platform::StartupTracing()) MarkFirstPictures(surface);
}

// For start-up measurements: the first frame shown, and the first that is
// not all black (the logo).
void VelaDisplay::MarkFirstPictures(IGBg* shown) {
  if (presents_ == 1) platform::StartupMark("first frame presented");
  if (marked_picture_) return;
  const uint32_t* pixels = shown->GetPixels();
  const int32_t stride = shown->GetPitch() / 4;
  for (int32_t y = 0; y < shown->GetHeight(); ++y)
    for (int32_t x = 0; x < shown->GetWidth(); ++x)
      if ((pixels[static_cast<size_t>(y) * stride + x] & 0xFFFFFF) != 0) {
        marked_picture_ = true;
        platform::StartupMark("first picture presented");
        return;
      }
}
