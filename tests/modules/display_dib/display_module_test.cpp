// The display module as the application uses it: loaded from the module
// folder, with the graphics module for its surface.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/jobs/root_job.h"
#include "framework/module_api/display.h"
#include "framework/module_api/draw_target.h"
#include "framework/module_api/picture.h"
#include "framework/module_api/picture_sprite.h"
#include "game/program_classes.h"
#include "modules/display_dib/display.h"
#include "platform/clock.h"
#include "platform/window_system.h"
#include "support/video.h"

namespace {

class DisplayModule : public ::testing::Test {
 protected:
  void SetUp() override {
    vela_test::UseDummyVideoWithoutDisplay();
    ASSERT_EQ(GetInterfaceMng()->LoadModule(VELA_MODULE_DIR "/graph_sse.so"), S_OK);
    ASSERT_EQ(GetInterfaceMng()->LoadModule(VELA_MODULE_DIR "/display_dib.so"), S_OK);
    display = VelaCreate<IGDisplay>(vela_id::kDisplayClass);
    ASSERT_TRUE(display);
  }
  void TearDown() override {
    if (display) display->Shutdown();
    if (display && display->GetRootJob()) display->GetRootJob()->Shutdown();
    display = nullptr;
  }

  // The display module's own operations for tests.
  IGDisplayInspection* Inspection() { return dynamic_cast<IGDisplayInspection*>(display.get()); }

  VelaInterfaceMngScope manager{VelaRegisterProgramClasses};
  ref_ptr<IGDisplay> display;
};

TEST_F(DisplayModule, WithoutAWindowItStillRunsFramesOnItsSurface) {
  ASSERT_EQ(display->Init(nullptr, 800, 600, 32, false, 800, 600, 32), S_OK);
  IGRootJob* root = display->GetRootJob();
  ASSERT_NE(root, nullptr);
  IGFrameRenderer* renderer = display->GetRenderer();
  ASSERT_NE(renderer, nullptr);
  IGBg* surface = renderer->GetSurface();
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->GetWidth(), 800);
  EXPECT_EQ(surface->GetHeight(), 600);

  display->Update(1);
  ASSERT_NE(root->GetUpdateRects()->GetBounds(), nullptr);
  EXPECT_EQ(*root->GetUpdateRects()->GetBounds(), (VelaRect{0, 0, 800, 600}));

  ref_ptr<IGBg> shot = ref_ptr<IGBg>::Adopt(renderer->GetScreenPicture());
  ASSERT_TRUE(shot);
  EXPECT_NE(shot.get(), surface);
  const uint32_t* pixels = shot->GetPixels();
  EXPECT_TRUE(std::all_of(pixels, pixels + 800 * 600, [](uint32_t p) { return p == 0xFF000000u; }));
}

// Where nothing covers the screen any more it shows black: a sprite
// removed (a picture that went missing) leaves none of its pixels behind.
TEST_F(DisplayModule, WhatNothingCoversAnyMoreIsBlack) {
  ASSERT_EQ(display->Init(nullptr, 800, 600, 32, false, 800, 600, 32), S_OK);
  IGRootJob* root = display->GetRootJob();
  ref_ptr<IGFillSprite> fill = VelaCreate<IGFillSprite>(vela_id::kFillSpriteClass);
  ASSERT_TRUE(fill);
  fill->SetColor(255, 255, 255, 255);
  fill->SetSize(200, 100);
  fill->SetPos(100, 100, 0);
  root->AddChild(fill.get(), 0);
  display->Update(1);
  IGBg* surface = display->GetRenderer()->GetSurface();
  auto pixel = [surface](int32_t x, int32_t y) {
    return surface->GetPixels()[y * surface->GetPitch() / 4 + x] & 0xFFFFFF;
  };
  ASSERT_EQ(pixel(150, 150), 0xFFFFFFu);
  fill->Remove();
  display->Update(1);
  EXPECT_EQ(pixel(150, 150), 0u);
  EXPECT_EQ(pixel(299, 199), 0u);
}

TEST_F(DisplayModule, ModeChangesAreRecorded) {
  ASSERT_EQ(display->Init(nullptr, 800, 600, 32, false, 800, 600, 32), S_OK);
  EXPECT_EQ(display->ChangeMode(800, 600, 16, true), S_OK);
  int32_t width = 0, height = 0, depth = 0;
  bool fullscreen = false;
  display->GetMode(&width, &height, &depth, &fullscreen);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  EXPECT_EQ(depth, 16);
  EXPECT_TRUE(fullscreen);
  display->GetMode(nullptr, nullptr, nullptr, nullptr);  // every output may be left out
}

// A switch to full screen that fails leaves the mode as it was: the
// application reads it back and writes it to config.cfg.
TEST_F(DisplayModule, AFailedFullScreenSwitchKeepsTheMode) {
  ASSERT_EQ(display->Init(nullptr, 800, 600, 32, false, 800, 600, 32), S_OK);
  ASSERT_NE(Inspection(), nullptr);
  Inspection()->SetFullscreenSwitch([](bool) { return false; });
  EXPECT_EQ(display->ChangeMode(800, 600, 16, true), E_FAIL);
  int32_t depth = 0;
  bool fullscreen = true;
  display->GetMode(nullptr, nullptr, &depth, &fullscreen);
  EXPECT_EQ(depth, 32);
  EXPECT_FALSE(fullscreen);
}

// Presenting costs: a frame that changed nothing presents nothing; after an
// expose or a mode change the next frame presents the whole screen.
TEST_F(DisplayModule, PresentsOnlyAfterAChangeAnExposeOrAModeChange) {
  platform::NativeWindow window = platform::CreateNativeWindow("test", 0, 0, 800, 600, false);
  if (!window) GTEST_SKIP() << "no video driver";
  ASSERT_EQ(display->Init(window, 800, 600, 32, false, 800, 600, 32), S_OK);
  IGDisplayInspection* shown = Inspection();
  ASSERT_NE(shown, nullptr);
  platform::Message message;
  while (platform::PeekMessage(&message)) {
  }
  display->Update(1);  // the first frame shows the screen, the second what the first changed
  display->Update(1);
  const int64_t first = shown->PresentCount();
  EXPECT_GE(first, 1);
  for (int i = 0; i < 3; ++i) display->Update(1);
  EXPECT_EQ(shown->PresentCount(), first);

  SDL_Event expose{};
  expose.type = SDL_WINDOWEVENT;
  expose.window.event = SDL_WINDOWEVENT_EXPOSED;
  expose.window.windowID = SDL_GetWindowID(window);
  SDL_PushEvent(&expose);
  display->Update(1);
  display->Update(1);
  EXPECT_EQ(shown->PresentCount(), first + 1);

  EXPECT_EQ(display->ChangeMode(800, 600, 32, false), S_OK);
  display->Update(1);
  display->Update(1);
  EXPECT_EQ(shown->PresentCount(), first + 2);
  display->Shutdown();
  platform::DestroyNativeWindow(window);
}

// At the game's own size the frame is shown without a graphics driver;
// once the window is resized, the frame is scaled (by the graphics driver
// where there is one) and shown again in full.
TEST_F(DisplayModule, AWindowOfTheGamesSizeNeedsNoGraphicsDriver) {
  platform::NativeWindow window = platform::CreateNativeWindow("test", 0, 0, 800, 600, true);
  if (!window) GTEST_SKIP() << "no video driver";
  ASSERT_EQ(display->Init(window, 800, 600, 32, false, 800, 600, 32), S_OK);
  IGDisplayInspection* shown = Inspection();
  display->Update(1);
  EXPECT_FALSE(shown->Accelerated());
  const int64_t before = shown->PresentCount();
  EXPECT_GE(before, 1);

  platform::SetWindowSize(window, 1000, 750);
  platform::Message message;
  while (platform::PeekMessage(&message)) {
  }
  display->ChangeMode(800, 600, 32, false);  // as after the size message
  display->Update(1);
  EXPECT_EQ(shown->PresentCount(), before + 1);
  SDL_RendererInfo info{};
  bool driver = false;
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i)
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED)) driver = true;
  if (driver && !platform::IsHeadless()) {
    EXPECT_TRUE(shown->Accelerated());
  }
  display->Shutdown();
  platform::DestroyNativeWindow(window);
}

TEST_F(DisplayModule, OpensTheScreenInAWindow) {
  platform::NativeWindow window = platform::CreateNativeWindow("test", 0, 0, 800, 600, false);
  if (!window) GTEST_SKIP() << "no video driver";
  EXPECT_EQ(display->Init(window, 800, 600, 32, false, 800, 600, 32), S_OK);
  for (int i = 0; i < 3; ++i) display->Update(1);
  display->SetScreenRect(VelaRect{4, -4, 804, 596});  // a shake
  display->Update(1);
  display->Shutdown();
  platform::DestroyNativeWindow(window);
}

// Full screen on and off, twice, on the display the test runs on (under
// Xvfb: a desktop without a window manager): the window really covers the
// display each time, and the frame is drawn for that size (the pointer
// maps through it); back in the window, the window is as it was.
TEST_F(DisplayModule, FullScreenOnAndOffFollowsTheWindowsRealSize) {
  platform::NativeWindow window = platform::CreateNativeWindow("test", 0, 0, 800, 600, false);
  if (!window) GTEST_SKIP() << "no video driver";
  if (platform::IsHeadless()) {
    platform::DestroyNativeWindow(window);
    GTEST_SKIP() << "no window system";
  }
  ASSERT_EQ(display->Init(window, 800, 600, 32, false, 800, 600, 32), S_OK);
  SDL_Rect bounds;
  ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(display->ChangeMode(800, 600, 32, true), S_OK) << round;
    display->Update(1);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, bounds.w) << round;
    EXPECT_EQ(h, bounds.h) << round;
    EXPECT_EQ(display->WindowToGame({bounds.w / 2, bounds.h / 2}), (VelaPoint{400, 300})) << round;
    ASSERT_EQ(display->ChangeMode(800, 600, 32, false), S_OK) << round;
    display->Update(1);
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 800) << round;
    EXPECT_EQ(h, 600) << round;
    EXPECT_EQ(display->WindowToGame({400, 300}), (VelaPoint{400, 300})) << round;
  }
  display->Shutdown();
  platform::DestroyNativeWindow(window);
}

TEST_F(DisplayModule, ThePlayerMayResizeTheWindowAndPointersFollowTheScaling) {
  platform::NativeWindow window = platform::CreateNativeWindow("test", 0, 0, 800, 600, true);
  if (!window) GTEST_SKIP() << "no video driver";
  ASSERT_EQ(display->Init(window, 800, 600, 32, false, 800, 600, 32), S_OK);
  // Drivers without a display keep no window frame to resize by.
  if (!platform::IsHeadless()) {
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE, 0u);
  }
  EXPECT_EQ(display->WindowToGame({640, 360}), (VelaPoint{640, 360}));
  platform::SetWindowSize(window, 1280, 720);
  // The window system takes its time: the mapping follows once it has.
  for (uint32_t start = platform::NowMs(); platform::NowMs() - start < 3000;) {
    SDL_PumpEvents();
    display->Update(1);
    if (display->GameToWindow({0, 0}) != VelaPoint{0, 0}) break;
    platform::SleepMs(10);
  }
  EXPECT_EQ(display->WindowToGame({640, 360}), (VelaPoint{400, 300}));
  EXPECT_EQ(display->GameToWindow({0, 0}), (VelaPoint{160, 0}));
  EXPECT_EQ(display->WindowToGame({100, 0}).x, -50);  // on the bar left of the screen
  display->Shutdown();
  platform::DestroyNativeWindow(window);
}

}  // namespace
