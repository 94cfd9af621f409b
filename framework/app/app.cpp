/*
 * Runs the application's lifetime and its frames. VelaAppBase::Run makes this object the
 * application manager's current app, calls Initialize, Main and Terminate, and treats a
 * VelaAppQuitException thrown from Step as the normal way out of Main. VelaApp reads and writes
 * the configuration file, then loads the modules and makes the window, picture manager, display,
 * input, sound and glyph maker in that order, registering what it makes as interface singletons,
 * because later parts need earlier ones (the display and sound take the window's handle, input is
 * handed to the display's root job). Step runs one frame: counter, input, sound, drawing, then a
 * paced wait that dispatches window messages into OnWindowMessage, OnCommand and ChangeMode. The
 * free functions at the end reach the current app through the manager, so other code can step
 * frames or wait in game time.
 */
#include "framework/app/app.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "framework/component/guids.h"
#include "framework/component/if_singleton.h"
#include "framework/component/interface_mng.h"
#include "framework/component/output.h"
#include "framework/fonts/font.h"
#include "framework/input/input_device.h"
#include "framework/jobs/counter.h"
#include "framework/jobs/root_job.h"
#include "framework/module_api/display.h"
#include "framework/module_api/draw_target.h"
#include "framework/module_api/sound.h"
#include "platform/clock.h"
#include "platform/instance_lock.h"
#include "platform/keys.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/system_fonts.h"
#include "platform/text_codec.h"

namespace {

// Caps one WaitMessage call; the loop in WaitForFrame reads the time left again after each wake,
// so a longer wait is taken in slices of at most 20 s.
constexpr uint32_t kMessageWaitLimitMs = 20000;
// Step restarts the activity counter at 0 while the window is in the background or Alt is held, so
// IsActive turns true again only 200 ms after both end.
constexpr int32_t kActivityDelayMs = 200;

IGAppManager* AppManager() { return VelaIfSingleton<IGAppManager>::Get(vela_id::kAppManager); }

// "section/entry" keys of the configuration file.
std::string ReadConfig(const char* file, const char* key) {
  // The key splits at its first slash: "setting/screen" gives section "setting", entry "screen".
  // Without a slash, find gives npos, npos + 1 wraps to 0, and the whole key is used as both
  // section and entry.
  std::string k(key);
  size_t slash = k.find('/');
  return platform::ReadProfileString(file, k.substr(0, slash), k.substr(slash + 1));
}

void WriteConfig(const char* file, const char* key, const std::string& value) {
  std::string k(key);
  size_t slash = k.find('/');
  // A failed write is reported in a box but not returned, so SaveConfig goes on to the next key.
  if (!platform::WriteProfileString(file, k.substr(0, slash), k.substr(slash + 1), value))
    ShowSystemError("%s の書き込みに失敗しました", file);
}

// "[font]" entries name the installed families that stand for a face:
// "ＭＳ Ｐ明朝=IPAexMincho,IPAPMincho".
void LoadFaceTable(const char* file) {
  for (const auto& [face, value] : platform::ReadProfileSection(file, "font")) {
    std::vector<std::string> families;
    // The loop runs while start <= size, so the piece after the last comma is read too. For "A,
    // B," the pieces are "A", "B" and an empty one, which is skipped; start then becomes size + 1
    // and the loop ends. An empty value gives one empty piece and no families.
    for (size_t start = 0; start <= value.size();) {
      size_t comma = value.find(',', start);
      if (comma == std::string::npos) comma = value.size();
      std::string family = vela_ascii::Trim(value.substr(start, comma - start));
      // Family names and the face key are converted from CP932 to UTF-8 before they reach the
      // platform layer.
      if (!family.empty()) families.push_back(platform::Cp932ToUtf8(family));
      start = comma + 1;
    }
    platform::SetFaceFamilies(platform::Cp932ToUtf8(face), families);
  }
}

// The style of the two default font sets: white, with an edge of 1 in
// half-transparent black.
VelaFontStyle DefaultFontStyle() {
  VelaFontStyle style;
  style.flags = kStyleFill | kStyleEdge;
  style.fill_color = style.fill_color2 = {0xFF, 0xFF, 0xFF, 0xFF};
  style.edge_size = 1;
  style.edge_color = style.edge_color2 = {0x00, 0x00, 0x00, 0x7F};
  return style;
}

}  // namespace

bool ProcessorHasSse() {
#if defined(__x86_64__) || defined(__i386__)
  // A run-time check of the processor, not of the build flags; on other architectures the answer
  // is false, so GraphicsModuleName picks graph_mmx.dll.
  return __builtin_cpu_supports("sse2");
#else
  return false;
#endif
}

const char* GraphicsModuleName(bool use_sse, bool processor_has_sse) {
  // Both must hold; LoadConfig sets use_sse unless the configuration says "false".
  return use_sse && processor_has_sse ? "graph_sse.dll" : "graph_mmx.dll";
}

VelaPoint ClampWindowPos(VelaPoint pos, VelaSize window, VelaSize screen) {
  // The lower bound first: a window wider than the screen ends at a negative x.
  pos.x = std::min(std::max(pos.x, 0), screen.width - window.width);
  // Example: screen 1920x1080, window 800x600, pos (1500, -40): x becomes min(1500, 1120) = 1120,
  // y becomes min(0, 480) = 0.
  pos.y = std::min(std::max(pos.y, 0), screen.height - window.height);
  return pos;
}

// ---- VelaAppBase -----------------------------------------------------------

namespace {

// The application manager, made and registered the first time it is needed.
IGAppManager* RegisteredAppManager() {
  // Reuses a registered manager; otherwise makes one and registers it, then returns what the
  // lookup gives, or null when there is no interface manager.
  if (IGAppManager* manager = AppManager()) return manager;
  VelaInterfaceMngClass* interfaces = GetInterfaceMng();
  if (!interfaces) return nullptr;
  ref_ptr<IGAppManager> created(new VelaAppManager());
  interfaces->SetSingleton(vela_id::kAppManager, created.get());
  return AppManager();
}

// Leaves the manager without a current application, asking a running one to
// quit first.
void ReleaseCurrentApp(IGAppManager* manager) {
  if (!manager) return;
  IGApp* current = manager->GetApp();
  // Only a running app is asked to quit; the manager is cleared in either case.
  if (current && current->IsRunning()) current->RequestQuit(0);
  manager->SetApp(nullptr);
}

}  // namespace

VelaResult VelaAppBase::Run() {
  running_ = true;
  ReleaseCurrentApp(AppManager());
  // Registered before Initialize, so CurrentApp, StepCurrent and WaitMs find this app during
  // start-up, Main and Terminate.
  if (IGAppManager* manager = RegisteredAppManager()) manager->SetApp(this);

  Initialize();
  platform::ReportReady();
  try {
    Main();
  } catch (const VelaAppQuitException&) {
  }
  // Runs whether Main returned or left by the quit exception.
  Terminate();

  ReleaseCurrentApp(AppManager());
  running_ = false;
  return S_OK;
}

void VelaAppBase::Step() {
  // Quitting happens here: once quit_ is set, the next Step throws and unwinds through Main to
  // Run's catch, so a loop that calls Step, such as WaitMs, never returns after a quit.
  if (quit_) throw VelaAppQuitException();
}

// ---- VelaApp: configuration -------------------------------------------------

VelaApp::VelaApp() = default;
VelaApp::~VelaApp() = default;

void VelaApp::SetDescription(const VelaAppDescription* description, const VelaDisplayModeRecord* mode) {
  // A null argument leaves the current value untouched.
  if (description) description_ = *description;
  if (mode) mode_ = *mode;
}

void VelaApp::LoadConfig(const char* file_name) {
  description_.module_folder = ReadConfig(file_name, "system/module");

  std::string screen = ReadConfig(file_name, "setting/screen");
  // Any screen value other than full16 or full32, compared without case, including an empty or
  // missing entry, means windowed at 32 bits.
  mode_.fullscreen = 0;
  mode_.depth = 32;
  if (vela_ascii::EqualsNoCase(screen, "full16")) {
    mode_.fullscreen = 1;
    mode_.depth = 16;
  } else if (vela_ascii::EqualsNoCase(screen, "full32")) {
    mode_.fullscreen = 1;
  }

  int x = 0, y = 0;
  std::string pos = ReadConfig(file_name, "setting/pos");
  // The position is kept only when both numbers parse: "100,abc" leaves mode_.x and mode_.y as
  // they were.
  if (std::sscanf(pos.c_str(), "%d,%d", &x, &y) == 2) {
    mode_.x = x;
    mode_.y = y;
  }

  // Only the word "false", in any case, turns SSE off; a missing entry turns it on.
  description_.use_sse = vela_ascii::EqualsNoCase(ReadConfig(file_name, "cpu/use_sse"), "false") ? 0 : 1;
  LoadFaceTable(file_name);
}

void VelaApp::SaveConfig(const char* file_name) {
  // Writes what LoadConfig reads back; a windowed mode at depth 16 is saved as "window" and read
  // back as 32 bits. The module folder and use_sse are not written.
  const char* screen = !mode_.fullscreen ? "window" : mode_.depth == 16 ? "full16" : "full32";
  WriteConfig(file_name, "setting/screen", screen);
  WriteConfig(file_name, "setting/pos", std::to_string(mode_.x) + "," + std::to_string(mode_.y));
}

void VelaApp::SetFramePeriods(uint32_t active_ms, uint32_t inactive_ms) {
  period_active_ = active_ms;
  period_inactive_ = inactive_ms;
}

void VelaApp::RequestClose() {
  if (window_) platform::PostMessage(window_->GetHandle(), platform::kMsgClose, 0, 0);
}

IGTransition* VelaApp::Transition() const { return display_ ? display_->GetTransition() : nullptr; }

// ---- VelaApp: start-up ------------------------------------------------------

void VelaApp::Initialize() {
  std::string folder = description_.module_folder.str();
  // A trailing separator lets LoadModules append file names directly; an empty folder stays empty,
  // so module names are used as they are.
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') description_.module_folder.Append("\\");

  pacer_.Arm(platform::NowMs(), 0, 0);  // the first frame is due at once
  LoadModules();
  platform::StartupMark("modules loaded");
  // When CanStart refuses, nothing after this is made, so window_, display_ and the rest stay null
  // and Step and Terminate skip them.
  if (!CanStart()) {
    RequestQuit(0);
    return;
  }

  counter_ = VelaCreate<IGCounter>(vela_id::kCounterClass);
  if (counter_) {
    counter_->Reset(0);
    VelaIfSingleton<IGCounter>::Set(vela_id::kCounter, counter_.get());
  }

  // The order matters: the display and sound take the window's native handle, and the root job
  // that gets input below comes from the display.
  CreateWindow();
  platform::StartupMark("window made (SDL video started)");
  CreatePictureManager();
  platform::StartupMark("picture manager made");
  CreateDisplay();
  platform::StartupMark("display and renderer made");

  input_ = VelaCreate<IGInput>(vela_id::kInputClass);
  mouse_ = VelaCreate<IGMouse>(vela_id::kMouseClass);
  if (VelaInterfaceMngClass* manager = GetInterfaceMng()) {
    if (input_) manager->SetSingleton(vela_id::kInput, input_.get());
    if (mouse_) manager->SetSingleton(vela_id::kMouse, mouse_.get());
  }
  if (input_) input_->Attach(window_.get());
  if (mouse_) mouse_->Attach(window_.get());
  if (root_job_) root_job_->SetInput(mouse_.get(), input_.get());

  CreateSound();
  platform::StartupMark("sound started");
  CreateGlyphMaker();
  platform::StartupMark("glyph maker and default fonts made");

  // Made after everything else; Step uses activity_ only inside its window_ branch, and window_ is
  // never set when Initialize returned early.
  activity_ = ref_ptr<VelaTimeCounter>(new VelaTimeCounter());
  activity_->Set(1000, 0);  // active at once
}

void VelaApp::LoadModules() {
  VelaInterfaceMngClass* manager = GetInterfaceMng();
  if (!manager) return;
  std::string folder = description_.module_folder.str();
  std::replace(folder.begin(), folder.end(), '\\', '/');
  const char* graphics = GraphicsModuleName(description_.use_sse, ProcessorHasSse());
  // Backslashes were turned into slashes above, so "modules\" plus "loader.dll" gives
  // "modules/loader.dll".
  for (const char* name : {graphics, "loader.dll", "sound.dll", "display_dib.dll", "secure.dll"})
    manager->LoadModules((folder + name).c_str());  // a missing module leaves its classes out
}

void VelaApp::CreateWindow() {
  window_ = VelaCreate<IGWindow>(vela_id::kWindowClass);
  if (!window_) return;
  int32_t screen_w = 0, screen_h = 0;
  platform::InitVideo();
  platform::GetScreenSize(&screen_w, &screen_h);
  // The clamped position is stored back in mode_, so SaveConfig writes where the window really
  // opened.
  VelaPoint pos = ClampWindowPos({mode_.x, mode_.y}, {description_.width, description_.height}, {screen_w, screen_h});
  mode_.x = pos.x;
  mode_.y = pos.y;
  if (Failed(window_->Create(description_.title.c_str(), kStyleGameWindow, mode_.x, mode_.y, description_.width,
                             description_.height, description_.class_name.c_str()))) {
    ShowSystemError("ウィンドウを作成できません");
    // With window_ null, the display gets a null native handle and Step skips input, sound and the
    // frame wait.
    window_ = nullptr;
    RequestQuit(0);  // nothing to play in
    return;
  }
  platform::SetMessageBoxOwner(window_->GetHandle());
  // Routes the window's messages to OnWindowMessage; kept in a member so it stays alive while the
  // window holds it.
  window_callback_ = ref_ptr<IGWindowCallback>(
      new VelaClassCallBackProc_mr5<VelaApp, long, platform::NativeWindow, uint32_t, uintptr_t, intptr_t,
                                    VelaWindowCallbackInfo&>(this, &VelaApp::OnWindowMessage));
  window_->AddCallback(window_callback_.get());
  if (VelaInterfaceMngClass* manager = GetInterfaceMng()) manager->SetSingleton(vela_id::kWindow, window_.get());
}

// The picture manager is a class of a higher layer: made by its id.
void VelaApp::CreatePictureManager() {
  bg_mng_ = VelaCreate<IUnknown>(vela_id::kBgMngClass);
  VelaInterfaceMngClass* manager = GetInterfaceMng();
  if (bg_mng_ && manager) manager->SetSingleton(vela_id::kBgMng, bg_mng_.get());
}

void VelaApp::CreateDisplay() {
  // Without a screen there is nothing to play on: say so and end.
  display_ = VelaCreate<IGDisplay>(vela_id::kDisplayClass);
  if (!display_) {
    ShowSystemError("表示モジュールがありません");
    RequestQuit(0);
    return;
  }
  // On a failed Init the quit is requested, yet the root job is still taken and the display still
  // registered below.
  void* native = window_ ? static_cast<void*>(window_->GetHandle()) : nullptr;
  if (Failed(display_->Init(native, description_.width, description_.height, mode_.depth, mode_.fullscreen != 0,
                            description_.width, description_.height, 32))) {
    ShowSystemError("画面を初期化できません");
    RequestQuit(0);
  }
  root_job_ = display_->GetRootJob();
  if (VelaInterfaceMngClass* manager = GetInterfaceMng()) {
    manager->SetSingleton(vela_id::kDisplay, display_.get());
    if (root_job_) manager->SetSingleton(vela_id::kRootJob, root_job_.get());
  }
}

void VelaApp::CreateSound() {
  pcm_device_ = VelaCreate<IGPcmDevice>(vela_id::kPcmDeviceClass);
  music_mng_ = VelaCreate<IGMusicMng>(vela_id::kMusicMngClass);
  se_mng_ = VelaCreate<IGSeMng>(vela_id::kSeMngClass);
  // Without the module or without an audio device the game runs silent: the
  // managers are then neither started nor registered.
  if (pcm_device_ && Failed(pcm_device_->Init(window_ ? static_cast<void*>(window_->GetHandle()) : nullptr)))
    pcm_device_ = nullptr;
  if (!pcm_device_) {
    music_mng_ = nullptr;
    se_mng_ = nullptr;
    return;
  }
  if (music_mng_) music_mng_->Init(pcm_device_.get());
  if (se_mng_) se_mng_->Init(pcm_device_.get());
  VelaInterfaceMngClass* manager = GetInterfaceMng();
  manager->SetSingleton(vela_id::kPcmDevice, pcm_device_.get());
  if (music_mng_) manager->SetSingleton(vela_id::kMusicMng, music_mng_.get());
  if (se_mng_) manager->SetSingleton(vela_id::kSeMng, se_mng_.get());
}

void VelaApp::CreateGlyphMaker() {
  font_maker_ = VelaCreate<IGFontMaker>(vela_id::kFontMakerClass);
  VelaInterfaceMngClass* manager = GetInterfaceMng();
  if (!font_maker_ || !manager) return;
  manager->SetSingleton(vela_id::kFontMaker1, font_maker_.get());
  manager->SetSingleton(vela_id::kFontMaker2, font_maker_.get());
  const VelaFontStyle style = DefaultFontStyle();
  const struct {
    int32_t size;
    const VelaGUID& slot;
  } defaults[] = {{16, vela_id::kFontSlot16}, {10, vela_id::kFontSlot10}};
  for (const auto& font_set : defaults) {
    ref_ptr<IGFont> font = VelaCreate<IGFont>(vela_id::kFontClass);
    if (!font) continue;
    // A failed Create is reported, yet the font is still registered in its slot.
    if (Failed(font->Create(font_set.size, "ＭＳ Ｐゴシック", 4)))
      ShowSystemError("システムフォントを作成できません(%s %dpx)", "ＭＳ Ｐゴシック", font_set.size);
    font_maker_->RegisterFontSet(font_set.slot, font.get(), style);
  }
}

// ---- VelaApp: frames --------------------------------------------------------

bool VelaApp::IsActive() {
  // Inactive without a window, while not in front, or until 200 ms after the activity counter was
  // last reset.
  if (!window_ || !platform::IsForegroundWindow(window_->GetHandle())) return false;
  return activity_ && activity_->Get() > kActivityDelayMs;
}

void VelaApp::Step() {
  // The counter moves at the start of the frame, before input is read and the frame drawn.
  if (counter_) counter_->Advance();
  const bool active = IsActive();
  active_ = active;
  if (window_) {
    // The mouse first: the input reads its buttons and wheel.
    if (mouse_) mouse_->Update(active);
    if (input_) input_->Update(active);
    if (se_mng_) se_mng_->Frame();
    if (music_mng_) music_mng_->Frame();
    if (pcm_device_) pcm_device_->Frame();  // decodes ahead and starts what was played
    // Alt+Tab, for example, resets the counter on the Alt press and keeps resetting it while the
    // window is behind.
    if (!platform::IsForegroundWindow(window_->GetHandle()) || platform::IsAltDown()) activity_->Set(0, 0);
  }
  // With a display, Update draws the frame; without one, only the root job's frame runs.
  if (display_)
    display_->Update(1);
  else if (root_job_)
    root_job_->Frame();
  // In the background the game leaves the processor to others a little
  // longer. In front, giving up the time slice would only cost a switch:
  // the wait below sleeps anyway.
  if (!active) platform::SleepMs(4);
  if (window_) WaitForFrame();
  if (counter_) counter_->SetPaused(0);  // the frame is over
  // Last, so a requested quit ends the loop only after the frame is drawn and waited for.
  VelaAppBase::Step();
}

void VelaApp::PumpMessages() {
  platform::Message message;
  while (platform::PeekMessage(&message)) DispatchMessage(message);
}

// Waits for the frame timer, handling messages while waiting, then arms it
// for the next frame. The wait sleeps in the window system until a message
// comes or the frame is due: an idle frame asks the window system once for
// its messages and once to sleep, and never spins.
void VelaApp::WaitForFrame() {
  // The idle test reads the update rects of the frame just drawn, so it must run after the display
  // update in Step.
  pacer_.SetIdle(FrameWasIdle());
  bool looked = false;  // the window system was asked for messages
  for (;;) {
    uint32_t left = pacer_.Left(platform::NowMs());
    if (left == 0) break;
    looked = true;
    // A timeout returns false and the loop reads the time left again; a message empties the whole
    // queue before the next wait.
    if (!platform::WaitMessage(std::min(left, kMessageWaitLimitMs))) continue;
    PumpMessages();
    pacer_.NoteMessage();
  }
  // A frame that took its whole period still takes what came meanwhile.
  if (!looked) PumpMessages();
  // The next period follows active_ from the start of this Step, so a change of foreground takes
  // effect one frame later.
  pacer_.Arm(platform::NowMs(), active_ ? period_active_ : period_inactive_, period_inactive_);
}

// Idle means nothing was redrawn, no transition is fading and no key is down; without a root job
// or its rects the frame counts as busy.
bool VelaApp::FrameWasIdle() {
  if (!root_job_) return false;
  IGMultiRects* drawn = root_job_->GetUpdateRects();
  if (!drawn || drawn->GetCount() != 0) return false;
  if (IGTransition* transition = display_ ? display_->GetTransition() : nullptr; transition && transition->IsFading())
    return false;
  return !(input_ && input_->AnyDown());
}

void VelaApp::DispatchMessage(const platform::Message& message) {
  // The quit and show requests carry no window, so they are handled before the target window is
  // looked up.
  if (message.id == platform::kMsgQuit) {
    RequestQuit(0);
    return;
  }
  if (message.id == platform::kMsgShowRequest) {
    BringToFront();
    return;
  }
  VelaWindow* target = VelaWindow::FromHandle(message.window);
  // Messages for a handle that is not a VelaWindow are dropped.
  if (!target) return;
  // The accelerator: Alt+Enter toggles the screen mode.
  if (message.id == platform::kMsgSysKeyDown && message.wparam == platform::VK_RETURN) {
    // Only an lparam of 0 toggles; any other Alt+Enter is swallowed without reaching the window.
    if (message.lparam == 0) target->WindowProc(platform::kMsgCommand, kCmdToggleFullscreen, 0);
    return;
  }
  target->WindowProc(message.id, message.wparam, message.lparam);
}

// Another start of the game asked for this one: its window comes to the
// front, and the other start is told so (it then ends quietly).
void VelaApp::BringToFront() {
  const bool shown = window_ != nullptr;
  if (shown) {
    platform::BringToFront(window_->GetHandle());
    platform::DebugOutput("VelaApp: another start of the game: the window is brought to the front\n");
  }
  // Answers even without a window, reporting that none was shown.
  platform::AnswerShowRequest(shown);
}

// ---- VelaApp: window messages -------------------------------------------------

long VelaApp::OnWindowMessage(platform::NativeWindow window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                              VelaWindowCallbackInfo& info) {
  using namespace platform;
  switch (message) {
    case kMsgDestroy:
      RequestQuit(0);
      info.handled = true;
      return 0;
    case kMsgMove:
      // Tracked only in windowed mode, so a fullscreen switch does not overwrite the window
      // position that SaveConfig writes.
      if (!mode_.fullscreen && window_) window_->GetPos(&mode_.x, &mode_.y);
      (void)lparam;
      return 0;
    case kMsgSize:
      if (wparam != kSizeMaximized) return 0;
      // Posted rather than called, so the switch runs after this message has been handled.
      if (!mode_.fullscreen) PostMessage(window, kMsgCommand, kCmdFullscreen32, 0);
      info.handled = true;
      return 0;
    case kMsgClose:
      info.handled = true;
      // Cancel in the box keeps the game running; the close stays handled either way.
      if (description_.confirm_close && !ConfirmClose()) return 0;
      RequestQuit(0);
      return 0;
    case kMsgActivateApp:
      // Losing activation (wparam 0) in fullscreen drops to a window at the current depth.
      if (wparam == 0 && mode_.fullscreen) ChangeMode(mode_.depth, false);
      return 0;
    case kMsgKeyDown:
    case kMsgKeyUp:
    case kMsgSysKeyDown:
    case kMsgSysKeyUp:
      if (wparam == VK_F10) info.handled = true;  // no menu activation
      return 0;
    case kMsgCommand:
      OnCommand(wparam);
      return 0;
    case kMsgSysCommand:
      if (wparam == kSysCmdMaximize && !mode_.fullscreen) {
        PostMessage(window, kMsgCommand, kCmdFullscreen32, 0);
        info.handled = true;
      }
      return 0;
    default:
      return 0;
  }
}

bool VelaApp::ConfirmClose() {
  using namespace platform;
  // Any answer other than Cancel, such as closing the box, counts as yes.
  return ShowMessageBox(description_.title.view(), kVelaAskQuit, BoxKind::kOkCancel, true) != BoxAnswer::kCancel;
}

void VelaApp::OnCommand(uintptr_t command) {
  // Each command, even an unknown one, clears the key state first.
  if (input_) input_->ClearKeyState();
  switch (command) {
    case kCmdFullscreen16:
      ChangeMode(16, true);
      break;
    case kCmdFullscreen32:
      ChangeMode(32, true);
      break;
    case kCmdWindowed32:
      ChangeMode(32, false);
      break;
    case kCmdToggleFullscreen:
      // The toggle always goes to 32 bits, even from a 16-bit fullscreen.
      ChangeMode(32, !mode_.fullscreen);
      break;
    default:
      break;
  }
}

void VelaApp::ChangeMode(int32_t depth, bool fullscreen) {
  if (display_) {
    display_->ChangeMode(description_.width, description_.height, depth, fullscreen);
    bool now_full = false;
    int32_t now_depth = depth;
    // mode_ takes what the display reports after the change, so a refused switch leaves mode_
    // matching the screen; without a display the requested values are stored.
    display_->GetMode(nullptr, nullptr, &now_depth, &now_full);
    depth = now_depth;
    fullscreen = now_full;
  }
  mode_.depth = depth;
  mode_.fullscreen = fullscreen ? 1 : 0;
}

// ---- VelaApp: termination -----------------------------------------------------

void VelaApp::Terminate() {
  if (display_) {
    bool fullscreen = false;
    int32_t depth = mode_.depth;
    // The mode is read back before shutdown, so the configuration saved afterwards holds the final
    // screen mode.
    display_->GetMode(nullptr, nullptr, &depth, &fullscreen);
    mode_.depth = depth;
    mode_.fullscreen = fullscreen ? 1 : 0;
    display_->Shutdown();
    ref_ptr<IGRootJob> root(display_->GetRootJob());
    // Falls back to the stored root job when the display no longer gives one.
    if (!root) root = root_job_;
    if (root) root->Shutdown();
  } else if (root_job_) {
    root_job_->Shutdown();
  }
  VelaInterfaceMngClass* manager = GetInterfaceMng();
  if (!manager) return;
  // The counter and the application manager are not in this list and stay registered.
  for (const VelaGUID& id :
       {vela_id::kDisplay, vela_id::kRootJob, vela_id::kInputCounter, vela_id::kWindow, vela_id::kBgMng,
        vela_id::kTerminateExtra, vela_id::kMouse, vela_id::kInput, vela_id::kPcmDevice, vela_id::kMusicMng,
        vela_id::kSeMng, vela_id::kFontMaker2, vela_id::kFontMaker1})
    manager->SetSingleton(id, nullptr);
}

// ---- free functions -------------------------------------------------------------

IGApp* CurrentApp() {
  IGAppManager* manager = AppManager();
  return manager ? manager->GetApp() : nullptr;
}

void StepCurrent() {
  if (IGApp* app = CurrentApp()) app->Step();
}

// Null when there is no current app or it is not a VelaApp.
IGFrameHost* VelaAppFrameHost() { return dynamic_cast<VelaApp*>(CurrentApp()); }

void WaitMs(int32_t ms) {
  IGApp* app = CurrentApp();
  if (!app) return;
  // WaitMs does nothing without a current app; a wait of 0 or less returns without a step.
  if (!VelaIfSingleton<IGCounter>::Get(vela_id::kCounter)) {
    // No frame counter, so no game time would ever pass: wait on the clock.
    const uint32_t start = platform::NowMs();
    while (static_cast<int32_t>(platform::NowMs() - start) < ms) app->Step();
    return;
  }
  // With a frame counter the wait is in game time, which moves only as Step advances frames, so a
  // paused counter lengthens it. Each Step may throw the quit exception out of WaitMs.
  VelaTimeCounter timer;
  while (timer.Get() < ms) app->Step();
}
