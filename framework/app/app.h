// The application object: start-up of the devices, the frame loop and the
// orderly quit. The game derives from VelaApp and runs as blocking code in
// Main; every wait in it calls Step, which does one frame.
#pragma once

#include <cstdint>

#include "framework/app/frame_host.h"
#include "framework/app/frame_pacer.h"
#include "framework/component/callback.h"
#include "framework/component/ref_ptr.h"
#include "framework/component/unknown.h"
#include "framework/component/vela_data.h"
#include "framework/component/vela_types.h"
#include "framework/window/window.h"

class IGCounter;
class IGDisplay;
class IGInput;
class IGMouse;
class IGRootJob;
class IGPcmDevice;
class IGMusicMng;
class IGSeMng;
class IGFontMaker;
class VelaTimeCounter;

// The question a close of the window asks when the description says so.
inline constexpr char kVelaAskQuit[] = "終了してもよろしいですか？";

struct VelaAppDescription {
  VelaString title = "VELA2 APP";
  VelaString class_name;
  VelaString module_folder = "./module/";
  int32_t width = 800;
  int32_t height = 600;
  uint8_t confirm_close = 0;
  uint8_t use_sse = 1;
};

struct VelaDisplayModeRecord {
  int32_t x = 0;
  int32_t y = 0;
  int32_t fullscreen = 0;
  int32_t depth = 32;
};

// Window commands of the program.
enum VelaAppCommand : uintptr_t {
  kCmdFullscreen16 = 10000,
  kCmdFullscreen32 = 10002,
  kCmdWindowed32 = 10003,
  kCmdToggleFullscreen = 10004,
};

// Thrown from the application's Step when a quit was requested; it unwinds
// whatever is waiting and is caught by the application's Run.
class VelaException {
 public:
  virtual ~VelaException() = default;
  virtual const char* Message() const { return ""; }
};
class VelaAppQuitException : public VelaException {};

class IGApp : public IUnknown {
 public:
  virtual VelaResult Run() = 0;
  virtual bool IsRunning() = 0;
  virtual bool IsActive() = 0;
  // One frame; throws VelaAppQuitException once a quit was requested.
  virtual void Step() = 0;
  virtual void RequestQuit(int32_t code) = 0;
  virtual void SetFlag(uint8_t flag) = 0;
  virtual uint8_t GetFlag() = 0;
  virtual void Initialize() = 0;
  virtual void Terminate() = 0;
  virtual void Main() = 0;
};

class VelaAppBase : public VelaPlainCounted<IGApp> {
 public:
  VelaResult Run() override;
  bool IsRunning() override { return running_; }
  bool IsActive() override { return true; }
  void Step() override;
  void RequestQuit(int32_t) override { quit_ = true; }
  void SetFlag(uint8_t flag) override { flag_ = flag; }
  uint8_t GetFlag() override { return flag_; }
  void Initialize() override {}
  void Terminate() override {}
  void Main() override {}

  bool QuitRequested() const { return quit_; }

 protected:
  bool running_ = false;
  uint8_t flag_ = 1;
  bool quit_ = false;
};

// The application is the frame host of the game it runs: its Step, its root
// job and the devices it made.
class VelaApp : public VelaAppBase, public IGFrameHost {
 public:
  VelaApp();
  ~VelaApp() override;

  bool IsActive() override;
  void Step() override;
  void Initialize() override;
  void Terminate() override;
  virtual void DispatchMessage(const platform::Message& message);

  void SetDescription(const VelaAppDescription* description, const VelaDisplayModeRecord* mode);
  void LoadConfig(const char* file_name);
  void SaveConfig(const char* file_name);
  const VelaAppDescription& Description() const { return description_; }
  const VelaDisplayModeRecord& Mode() const { return mode_; }
  IGWindow* Window() const { return window_.get(); }
  IGFontMaker* FontMaker() const { return font_maker_.get(); }

  // ---- IGFrameHost ------------------------------------------------------------
  // Frame periods in ms while active and while in the background.
  void SetFramePeriods(uint32_t active_ms, uint32_t inactive_ms) override;
  // Posts the close message to the window (nothing without one).
  void RequestClose() override;
  IGRootJob* RootJob() const override { return root_job_.get(); }
  IGInput* Input() const override { return input_.get(); }
  IGMouse* Mouse() const override { return mouse_.get(); }
  IGDisplay* Display() const override { return display_.get(); }
  IGTransition* Transition() const override;
  IGPcmDevice* PcmDevice() const override { return pcm_device_.get(); }
  IGMusicMng* Music() const override { return music_mng_.get(); }
  IGSeMng* SoundEffects() const override { return se_mng_.get(); }

 protected:
  // Whether the window may close, asked when the player closes it (or the
  // game asks it to close) and the description wants a confirmation: the
  // question in a message box.
  virtual bool ConfirmClose();
  // Called once the modules are loaded, before the window opens: false ends
  // the start there (the game says first what it lacks), so that no empty
  // window is shown.
  virtual bool CanStart() { return true; }
  long OnWindowMessage(platform::NativeWindow window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                       VelaWindowCallbackInfo& info);

 private:
  void LoadModules();
  void CreateWindow();
  void CreatePictureManager();
  void CreateDisplay();
  void CreateSound();
  void CreateGlyphMaker();
  void PumpMessages();
  // Answers another start of the game (kMsgShowRequest).
  void BringToFront();
  // True when the frame just run changed nothing on the screen and no key
  // is held.
  bool FrameWasIdle();
  void WaitForFrame();
  void OnCommand(uintptr_t command);
  void ChangeMode(int32_t depth, bool fullscreen);

  ref_ptr<IGDisplay> display_;
  ref_ptr<IGRootJob> root_job_;
  ref_ptr<IGCounter> counter_;
  ref_ptr<IGWindow> window_;
  ref_ptr<IUnknown> bg_mng_;  // the picture manager (IGBgMng)
  ref_ptr<IGInput> input_;
  ref_ptr<IGMouse> mouse_;
  ref_ptr<IGPcmDevice> pcm_device_;
  ref_ptr<IGMusicMng> music_mng_;
  ref_ptr<IGSeMng> se_mng_;
  ref_ptr<IGFontMaker> font_maker_;
  uint32_t period_active_ = 5;
  uint32_t period_inactive_ = 20;
  VelaAppDescription description_;
  VelaDisplayModeRecord mode_;
  ref_ptr<VelaTimeCounter> activity_;
  ref_ptr<IGWindowCallback> window_callback_;
  VelaFramePacer pacer_;  // the frame timer
  bool active_ = false;   // IsActive at the start of the frame
};

// The application currently running, through the application manager.
class IGAppManager : public IUnknown {
 public:
  virtual void SetApp(IGApp* app) = 0;
  virtual IGApp* GetApp() = 0;
};

class VelaAppManager final : public VelaTracked<IGAppManager> {
 public:
  void SetApp(IGApp* app) override { app_ = app; }
  IGApp* GetApp() override { return app_.get(); }

 private:
  ref_ptr<IGApp> app_;
};

bool ProcessorHasSse();
// "graph_sse.dll" when SSE may be used and the processor has it.
const char* GraphicsModuleName(bool use_sse, bool processor_has_sse);
// Keeps a window of the given size on the screen, left and top edges first.
VelaPoint ClampWindowPos(VelaPoint pos, VelaSize window, VelaSize screen);

IGApp* CurrentApp();
// Step of the current application (nothing without one).
void StepCurrent();
// Steps the current application until ms milliseconds of game time passed.
void WaitMs(int32_t ms);
