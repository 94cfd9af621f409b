// The application object: configuration, the frame loop, quitting and the
// window's messages, with the real window, display and graphics modules
// (SDL's dummy video driver when no display is given).
#include "framework/app/app.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/fonts/font.h"
#include "framework/jobs/counter.h"
#include "framework/jobs/root_job.h"
#include "framework/module_api/display.h"
#include "framework/module_api/sound.h"
#include "game/program_classes.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/system_fonts.h"
#include "platform/text_codec.h"
#include "platform/window_system.h"
#include "presentation/bg_mng.h"
#include "support/captured_output.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "support/video.h"

namespace {

using vela_test::TempFolder;

// The window is 800×600 in every case. On a 1024×768 screen, (-50, 20000) becomes (0, 168) since
// 768 − 600 = 168, and (300, 100) becomes (224, 100) since 1024 − 800 = 224. On a 640×520 screen,
// which is smaller than the window, the right and bottom limits are applied after the left and top
// ones and win, giving (640 − 800, 520 − 600) = (-160, -80).
TEST(AppConfig, WindowPositionIsClampedLeftAndTopFirst) {
  struct Case {
    VelaPoint pos, expected;
    VelaSize screen;
  };
  for (const Case& c : {Case{{-50, 20000}, {0, 168}, {1024, 768}}, Case{{300, 100}, {224, 100}, {1024, 768}},
                        Case{{10, 10}, {-160, -80}, {640, 520}}}) {
    VelaPoint got = ClampWindowPos(c.pos, {800, 600}, c.screen);
    EXPECT_EQ(got, c.expected) << c.pos.x << "," << c.pos.y;
  }
}

// The SSE module is named only when both arguments are true; either one false gives the MMX
// module.
TEST(AppConfig, GraphicsModuleFollowsTheSseSetting) {
  EXPECT_STREQ(GraphicsModuleName(true, true), "graph_sse.dll");
  EXPECT_STREQ(GraphicsModuleName(false, true), "graph_mmx.dll");
  EXPECT_STREQ(GraphicsModuleName(true, false), "graph_mmx.dll");
}

TEST(AppConfig, ReadsTheKeysOfTheConfigurationFile) {
  struct Case {
    const char* screen;
    const char* pos;
    const char* sse;
    int fullscreen, depth, x, y;
    uint8_t use_sse;
  };
  // The screen value is read without case: full16 and full32 give full screen at that depth, while
  // full24 or Window give a 32-bit window. A pos that is not two numbers gives 0,0. Of the values
  // shown, only FALSE turns use_sse off; an empty or missing key leaves it on.
  const Case cases[] = {
      {"FULL16", "10,20", "FALSE", 1, 16, 10, 20, 0},
      {"full32", "bad", "true", 1, 32, 0, 0, 1},
      {"full24", "-5,7", "", 0, 32, -5, 7, 1},
      {"Window", "", nullptr, 0, 32, 0, 0, 1},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so keys written for one case are not read by the next.
    TempFolder folder;
    std::string config = folder.File("config.cfg");
    platform::WriteProfileString(config, "setting", "screen", c.screen);
    platform::WriteProfileString(config, "setting", "pos", c.pos);
    if (c.sse) platform::WriteProfileString(config, "cpu", "use_sse", c.sse);
    platform::WriteProfileString(config, "system", "module", "mods");
    VelaApp app;
    // An extra reference keeps this stack object's count above zero while it is used.
    app.AddRef();
    app.LoadConfig(config.c_str());
    EXPECT_EQ(app.Mode().fullscreen, c.fullscreen) << c.screen;
    EXPECT_EQ(app.Mode().depth, c.depth) << c.screen;
    EXPECT_EQ(app.Mode().x, c.x) << c.pos;
    EXPECT_EQ(app.Mode().y, c.y) << c.pos;
    EXPECT_EQ(app.Description().use_sse, c.use_sse);
    EXPECT_EQ(app.Description().module_folder.str(), "mods");
  }
}

TEST(AppConfig, MissingFileGivesDefaultsAndSavingWritesTheMode) {
  TempFolder folder;
  std::string config = folder.File("config.cfg");
  VelaApp app;
  app.AddRef();
  app.LoadConfig(config.c_str());
  EXPECT_EQ(app.Mode().fullscreen, 0);
  EXPECT_EQ(app.Mode().depth, 32);
  EXPECT_EQ(app.Description().use_sse, 1);
  EXPECT_TRUE(app.Description().module_folder.empty());

  // x 12, y 34, full screen, 16 bits. It is saved as screen full16 and pos 12,34, and reading it
  // back with upper-case section and key names shows that lookup ignores case.
  VelaDisplayModeRecord mode{12, 34, 1, 16};
  app.SetDescription(nullptr, &mode);
  app.SaveConfig(config.c_str());
  EXPECT_EQ(platform::ReadProfileString(config, "setting", "screen"), "full16");
  EXPECT_EQ(platform::ReadProfileString(config, "SETTING", "POS"), "12,34");
}

// ---- running applications ---------------------------------------------------------

// An application whose main routine is given by the test.
class ScriptedApp : public VelaApp {
 public:
  // Run from Main. main_returned is set only when the script comes back normally, so a test can
  // tell an unwound Main from a finished one.
  std::function<void(ScriptedApp&)> script;
  bool terminated = false;
  bool main_returned = false;
  void Main() override {
    script(*this);
    main_returned = true;
  }
  // Records the call and still does the base class's termination.
  void Terminate() override {
    terminated = true;
    VelaApp::Terminate();
  }
  // Throws away every queued message unhandled: later focus changes of the
  // window system would switch a full screen back.
  void DrainMessages() {
    platform::Message message;
    while (platform::PeekMessage(&message)) {
    }
  }
  // Dispatches queued messages up to and including the first command and leaves later ones queued;
  // it also stops when the queue is empty.
  void PumpUntilCommand() {
    platform::Message message;
    while (platform::PeekMessage(&message)) {
      DispatchMessage(message);
      if (message.id == platform::kMsgCommand) return;
    }
  }
};

class RunningApp : public ::testing::Test {
 protected:
  void SetUp() override {
    vela_test::UseDummyVideoWithoutDisplay();
    // The last argument 0 keeps a driver already named in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // sound even without a sound card
    // The title becomes the caption of the close question checked further down.
    description.title = "Test(Ver.1.00)";
    description.confirm_close = 1;
    // Module file names are appended to this folder, hence the trailing slash.
    description.module_folder = VELA_MODULE_DIR "/";
    app = ref_ptr<ScriptedApp>(new ScriptedApp());
    app->SetDescription(&description, nullptr);
  }
  void TearDown() override { app = nullptr; }
  void Run(std::function<void(ScriptedApp&)> script) {
    app->script = std::move(script);
    app->Run();
  }
  // Only the full-screen output is asked for; the other outputs are passed as null.
  bool Fullscreen() {
    bool full = false;
    app->Display()->GetMode(nullptr, nullptr, nullptr, &full);
    return full;
  }

  // Members are destroyed in reverse order, so the application goes before the manager, and the
  // captured output, declared first, still records anything shown while the manager ends.
  vela_test::CapturedOutput output;
  VelaInterfaceMngScope manager;
  VelaAppDescription description;
  ref_ptr<ScriptedApp> app;
};

TEST_F(RunningApp, StartsTheDevicesAndRegistersThem) {
  Run([](ScriptedApp& self) {
    ASSERT_NE(self.Window(), nullptr);
    ASSERT_NE(self.Display(), nullptr);
    ASSERT_NE(self.RootJob(), nullptr);
    EXPECT_EQ(CurrentApp(), &self);
    for (int i = 0; i < 3; ++i) self.Step();
  });
  EXPECT_TRUE(app->main_returned);
  EXPECT_TRUE(app->terminated);
  // Termination unregisters the application again.
  EXPECT_EQ(CurrentApp(), nullptr);
  IUnknown* out = nullptr;
  EXPECT_EQ(GetInterfaceMng()->GetSingleton(vela_id::kDisplay, &out), E_FAIL);  // removed at termination
}

TEST_F(RunningApp, StartsTheSoundDevicesWhenThereIsAudio) {
  vela_test::ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
  Run([](ScriptedApp& self) {
    EXPECT_TRUE(VelaGetSingleton<IGPcmDevice>(vela_id::kPcmDevice));
    EXPECT_TRUE(VelaGetSingleton<IGMusicMng>(vela_id::kMusicMng));
    ref_ptr<IGSeMng> effects = VelaGetSingleton<IGSeMng>(vela_id::kSeMng);
    ASSERT_TRUE(effects);
    // Missing, and optional: named in the debugger output, played by nobody.
    EXPECT_EQ(effects->Register(0, "se/se_select01.wav", kVelaSoundKeep), E_FAIL);
    for (int i = 0; i < 3; ++i) self.Step();
  });
  EXPECT_TRUE(app->main_returned);
  // The missing effect file gives no message box, only the debugger line below.
  EXPECT_TRUE(output.boxes.empty()) << output.AllTexts();
  EXPECT_NE(output.debug.find("ファイルが開けません se/se_select01.wav"), std::string::npos) << output.debug;
}

TEST_F(RunningApp, WithoutAnAudioDeviceTheGameRunsSilent) {
  // The driver does not exist, so audio start-up fails, none of the three sound singletons is
  // registered, and no box is shown.
  vela_test::ScopedEnv audio("SDL_AUDIODRIVER", "no-such-driver");
  Run([](ScriptedApp& self) {
    EXPECT_FALSE(VelaGetSingleton<IGPcmDevice>(vela_id::kPcmDevice));
    EXPECT_FALSE(VelaGetSingleton<IGMusicMng>(vela_id::kMusicMng));
    EXPECT_FALSE(VelaGetSingleton<IGSeMng>(vela_id::kSeMng));
    for (int i = 0; i < 3; ++i) self.Step();
  });
  EXPECT_TRUE(app->main_returned);
  EXPECT_TRUE(output.boxes.empty());
}

TEST_F(RunningApp, StartsTheGlyphMakerWithTheTwoDefaultFontSets) {
  // Registers the program's classes before start-up, which is what lets the application make its
  // glyph maker.
  VelaRegisterProgramClasses(*GetInterfaceMng());
  Run([](ScriptedApp& self) {
    ASSERT_NE(self.FontMaker(), nullptr);
    // Both font-maker identifiers name the one object the application holds.
    for (const VelaGUID& id : {vela_id::kFontMaker1, vela_id::kFontMaker2})
      EXPECT_EQ(VelaGetSingleton<IGFontMaker>(id).get(), self.FontMaker());
    for (auto [slot, size] : {std::pair{vela_id::kFontSlot16, 16}, std::pair{vela_id::kFontSlot10, 10}}) {
      IGFont* font = nullptr;
      VelaFontStyle style;
      ASSERT_EQ(self.FontMaker()->GetFontSet(slot, &font, &style), S_OK) << size;
      // GetFontSet hands out a reference, and adopting it releases that reference at the end of
      // each pass.
      ref_ptr<IGFont> held = ref_ptr<IGFont>::Adopt(font);
      EXPECT_EQ(font->GetCellSize().height, size);
      EXPECT_STREQ(font->GetFaceName(), "ＭＳ Ｐゴシック");
      EXPECT_EQ(style.flags, kStyleFill | kStyleEdge);
      EXPECT_EQ(style.fill_color, (VelaColor{255, 255, 255, 255}));
      EXPECT_EQ(style.edge_size, 1);
      EXPECT_EQ(style.edge_color2, (VelaColor{0, 0, 0, 0x7F}));
    }
  });
  IUnknown* out = nullptr;
  EXPECT_EQ(GetInterfaceMng()->GetSingleton(vela_id::kFontMaker1, &out), E_FAIL);  // removed at termination
}

TEST(AppConfig, TheFontSectionChangesTheFamiliesOfAFace) {
  TempFolder folder;
  std::string config = folder.File("config.cfg");
  // The key is the CP932 face name and the value a comma-separated list; the expected list shows
  // that the blanks around each name are dropped.
  platform::WriteProfileString(config, "font", "ＭＳ Ｐ明朝", " IPAMincho , Noto Serif CJK JP");
  VelaApp app;
  app.AddRef();
  app.LoadConfig(config.c_str());
  const std::string face = platform::Cp932ToUtf8("ＭＳ Ｐ明朝");
  EXPECT_EQ(platform::FaceFamilies(face), (std::vector<std::string>{"IPAMincho", "Noto Serif CJK JP"}));
  // Empties the list for this face again, since the face families are kept outside the application
  // object.
  platform::SetFaceFamilies(face, {});
}

TEST_F(RunningApp, MakesAndRegistersThePictureManagerByItsClass) {
  GetInterfaceMng()->RegisterFactory(vela_id::kBgMngClass, new VelaFactory<VelaBgMng>());
  // The picture manager exists while the application runs because its class was registered
  // beforehand.
  Run([](ScriptedApp&) { EXPECT_TRUE(VelaGetBgMng()); });
  EXPECT_FALSE(VelaGetBgMng());  // removed at termination
}

TEST_F(RunningApp, WithoutTheDisplayModuleItSaysSoAndEnds) {
  description.module_folder = "no-such-module-folder/";
  app->SetDescription(&description, nullptr);
  Run([](ScriptedApp& self) {
    // Step never comes back. Without the display module, the run ends through Terminate with one
    // system-error box.
    self.Step();
    ADD_FAILURE() << "Step returned";
  });
  EXPECT_TRUE(app->terminated);
  ASSERT_EQ(output.boxes.size(), 1u);
  EXPECT_EQ(output.boxes[0], "[SystemError]|表示モジュールがありません");
}

TEST_F(RunningApp, QuitInsideWaitMsUnwindsMainAndTerminates) {
  Run([](ScriptedApp& self) {
    platform::PostMessage(nullptr, platform::kMsgQuit, 0, 0);
    // The quit message ends the wait by leaving Main, so the lines after it never run; Terminate
    // still runs.
    WaitMs(60000);
    ADD_FAILURE() << "WaitMs returned";
    (void)self;
  });
  EXPECT_FALSE(app->main_returned);
  EXPECT_TRUE(app->terminated);
}

TEST_F(RunningApp, WaitMsWaitsForGameTime) {
  Run([](ScriptedApp&) {
    VelaTimeCounter timer;
    WaitMs(30);
    EXPECT_GE(timer.Get(), 30);
  });
  EXPECT_TRUE(app->main_returned);
}

// An application that has no frame counter (only the application's start-up
// registers one) still waits: on the clock, stepping meanwhile.
TEST(WaitMs, WithoutAFrameCounterWaitsOnTheClock) {
  vela_test::CapturedOutput output;
  VelaInterfaceMngScope manager;
  uint32_t now = 1000;
  // A fake clock that moves only when the application steps.
  platform::SetClockSource([&now] { return now; });
  struct Stuck {};
  struct ClockApp final : VelaAppBase {
    uint32_t* now = nullptr;
    int steps = 0;
    void Step() override {
      // After 1000 steps the wait counts as endless, and the exception makes EXPECT_NO_THROW fail
      // instead of hanging.
      if (++steps > 1000) throw Stuck();  // a wait that never ends
      *now += 4;
    }
  };
  ref_ptr<ClockApp> app(new ClockApp());
  app->now = &now;
  ref_ptr<IGAppManager> apps(new VelaAppManager());
  // WaitMs finds the application through the application manager singleton.
  GetInterfaceMng()->SetSingleton(vela_id::kAppManager, apps.get());
  apps->SetApp(app.get());
  EXPECT_NO_THROW(WaitMs(30));
  // Each step adds 4 ms. After 7 steps 28 ms have passed and after 8 steps 32 ms, so a wait that
  // stops once 30 ms are reached ends at 32, inside [30, 34).
  EXPECT_GE(now - 1000, 30u);  // waited the time, and not a step longer
  EXPECT_LT(now - 1000, 34u);
  EXPECT_TRUE(output.boxes.empty()) << output.AllTexts();
  // The application and the clock source are put back for later tests.
  apps->SetApp(nullptr);
  platform::SetClockSource(nullptr);
}

TEST_F(RunningApp, ClosingAsksAndCancelKeepsRunning) {
  // The first close question is answered Cancel and the second OK.
  output.answer = platform::BoxAnswer::kCancel;
  Run([this](ScriptedApp& self) {
    self.Window()->WindowProc(platform::kMsgClose, 0, 0);
    EXPECT_FALSE(self.QuitRequested());
    output.answer = platform::BoxAnswer::kOk;
    self.Window()->WindowProc(platform::kMsgClose, 0, 0);
    EXPECT_TRUE(self.QuitRequested());
  });
  // Each close asked once, so there are two boxes, each the title and then the question.
  ASSERT_EQ(output.boxes.size(), 2u);
  EXPECT_EQ(output.boxes[0], "Test(Ver.1.00)|終了してもよろしいですか？");
}

TEST_F(RunningApp, ClosingWithoutConfirmationQuitsAtOnce) {
  // With confirm_close 0, the close message sets the quit request without showing a box.
  description.confirm_close = 0;
  app->SetDescription(&description, nullptr);
  Run([](ScriptedApp& self) {
    self.Window()->WindowProc(platform::kMsgClose, 0, 0);
    EXPECT_TRUE(self.QuitRequested());
  });
  EXPECT_TRUE(output.boxes.empty());
}

TEST_F(RunningApp, AltEnterTogglesFullscreenAndMaximiseGoesFullscreen) {
  Run([this](ScriptedApp& self) {
    if (platform::IsHeadless()) GTEST_SKIP() << "no display to go full screen on";
    // Alt+Enter arrives as a system key-down of the Return key.
    platform::Message alt_enter;
    alt_enter.window = self.Window()->GetHandle();
    alt_enter.id = platform::kMsgSysKeyDown;
    alt_enter.wparam = platform::VK_RETURN;
    self.DispatchMessage(alt_enter);
    EXPECT_TRUE(Fullscreen());
    self.DispatchMessage(alt_enter);
    EXPECT_FALSE(Fullscreen());

    // This goes full screen at 16 bits by command; Alt+Enter from there returns to a window at 32
    // bits.
    self.Window()->WindowProc(platform::kMsgCommand, kCmdFullscreen16, 0);
    EXPECT_EQ(self.Mode().depth, 16);
    self.DispatchMessage(alt_enter);  // from 16 bits too
    EXPECT_FALSE(Fullscreen());
    EXPECT_EQ(self.Mode().depth, 32);

    self.DrainMessages();  // what the mode changes left in the queue
    // Maximising posts a full-screen command rather than switching at once; pumping up to that
    // command performs the switch, at 32 bits.
    self.Window()->WindowProc(platform::kMsgSize, platform::kSizeMaximized, 0);
    self.PumpUntilCommand();  // the posted command
    EXPECT_TRUE(Fullscreen());
    EXPECT_EQ(self.Mode().depth, 32);
  });
  // Any box shown during the mode changes fails the test, with its text.
  for (const std::string& box : output.boxes) ADD_FAILURE() << box;
}

}  // namespace
