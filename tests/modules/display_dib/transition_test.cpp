// The display's scene transition on a test clock: a kept screen stays shown
// while the next scene draws behind it, each fade frame shows the plug-in's
// mix, and the program's helpers wait for the fade by stepping.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "framework/app/frame_host.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/jobs/counter.h"
#include "framework/jobs/root_job.h"
#include "framework/module_api/display.h"
#include "framework/module_api/draw_target.h"
#include "framework/module_api/picture_sprite.h"
#include "game/program_classes.h"
#include "modules/display_dib/display.h"
#include "platform/clock.h"
#include "platform/window_system.h"
#include "presentation/fades/cross_fade.h"
#include "support/video.h"

namespace {

constexpr int32_t kW = 64, kH = 48;

std::vector<uint32_t> PixelsOf(IGBg* picture) {
  const uint32_t* p = picture->GetPixels();
  return std::vector<uint32_t>(p, p + static_cast<size_t>(picture->GetWidth()) * picture->GetHeight());
}

bool AllAre(IGBg* picture, uint32_t colour) {
  std::vector<uint32_t> pixels = PixelsOf(picture);
  return std::all_of(pixels.begin(), pixels.end(), [&](uint32_t p) { return p == colour; });
}

class TransitionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vela_test::UseDummyVideoWithoutDisplay();
    platform::SetClockSource([this] { return now; });
    ASSERT_EQ(GetInterfaceMng()->LoadModule(VELA_MODULE_DIR "/graph_sse.so"), S_OK);
    ASSERT_EQ(GetInterfaceMng()->LoadModule(VELA_MODULE_DIR "/display_dib.so"), S_OK);
    counter = VelaCreate<IGCounter>(vela_id::kCounterClass);
    counter->Reset(0);
    GetInterfaceMng()->SetSingleton(vela_id::kCounter, counter.get());
    display = VelaCreate<IGDisplay>(vela_id::kDisplayClass);
    ASSERT_TRUE(display);
    GetInterfaceMng()->SetSingleton(vela_id::kDisplay, display.get());
  }
  void TearDown() override {
    scene = nullptr;
    if (display) {
      display->Shutdown();
      if (display->GetRootJob()) display->GetRootJob()->Shutdown();
    }
    GetInterfaceMng()->SetSingleton(vela_id::kDisplay, nullptr);
    display = nullptr;
    platform::SetClockSource(nullptr);
  }

  void Open(void* window = nullptr) {
    ASSERT_EQ(display->Init(window, kW, kH, 32, false, kW, kH, 32), S_OK);
    scene = VelaCreate<IGFillSprite>(vela_id::kFillSpriteClass);
    scene->SetSize(kW, kH);
    display->GetRootJob()->AddChild(scene.get(), 0);
    Paint(255, 0, 0);
    Frame(0);
  }
  // One frame ms after the last, as the application's Step runs it.
  void Frame(uint32_t ms) {
    now += ms;
    counter->Advance();
    display->Update(1);
  }
  void Paint(uint8_t r, uint8_t g, uint8_t b) { scene->SetColor(r, g, b, 255); }
  IGBg* Shown() { return dynamic_cast<IGDisplayInspection*>(display.get())->ShownPicture(); }
  IGBg* Surface() { return display->GetRenderer()->GetSurface(); }
  IGTransition* Transition() { return display->GetTransition(); }

  VelaInterfaceMngScope manager{VelaRegisterProgramClasses};
  uint32_t now = 5000;
  ref_ptr<IGCounter> counter;
  ref_ptr<IGDisplay> display;
  ref_ptr<IGFillSprite> scene;
};

TEST_F(TransitionTest, AKeptScreenStaysShownWhileTheNextSceneDrawsBehindIt) {
  Open();
  ASSERT_NE(Transition(), nullptr);
  EXPECT_TRUE(AllAre(Shown(), 0xFFFF0000u));
  Transition()->KeepScreen();
  Paint(0, 0, 255);
  Frame(16);
  Frame(16);
  EXPECT_TRUE(AllAre(Surface(), 0xFF0000FFu));  // the scene has changed...
  EXPECT_TRUE(AllAre(Shown(), 0xFFFF0000u));    // ...behind the kept screen
  EXPECT_FALSE(Transition()->IsFading());
  Transition()->KeepScreen();  // keeping again keeps what is shown
  Frame(16);
  EXPECT_TRUE(AllAre(Shown(), 0xFFFF0000u));
}

// Each frame of the fade shows what the plug-in draws from the kept
// picture and the scene at the elapsed game time.
TEST_F(TransitionTest, FadeFramesAreThePluginsMixUntilTheTimeIsUp) {
  Open();
  ref_ptr<IGBg> old_screen = VelaCreate<IGBg>(vela_id::kBgClass);
  ASSERT_EQ(old_screen->CopyFrom(Shown()), S_OK);
  Transition()->KeepScreen();
  Paint(0, 0, 255);
  Frame(16);
  Transition()->StartFade(ref_ptr<IGFaderPlugin>(new SfCrossFade(kEaseLinear)).get(), 1000);
  EXPECT_TRUE(Transition()->IsFading());
  Frame(400);
  ref_ptr<IGBg> expected = VelaCreate<IGBg>(vela_id::kBgClass);
  ASSERT_EQ(expected->Create(kW, kH, kPixelOpaque), S_OK);
  ref_ptr<SfCrossFade> same(new SfCrossFade(kEaseLinear));
  ASSERT_EQ(same->Setup(VelaSize{kW, kH}, old_screen.get()), S_OK);
  same->Update(1000, 400);
  same->Draw(expected.get(), VelaRect{0, 0, kW, kH}, Surface());
  EXPECT_EQ(PixelsOf(Shown()), PixelsOf(expected.get()));
  EXPECT_FALSE(AllAre(Shown(), 0xFF0000FFu));

  Frame(599);
  EXPECT_TRUE(Transition()->IsFading());
  Frame(1);
  EXPECT_FALSE(Transition()->IsFading());
  EXPECT_EQ(Shown(), Surface());
  EXPECT_TRUE(AllAre(Shown(), 0xFF0000FFu));
}

TEST_F(TransitionTest, ShortFadesAreInstantAndEndFadeFinishes) {
  Open();
  Transition()->KeepScreen();
  Paint(0, 255, 0);
  Transition()->StartFade(ref_ptr<IGFaderPlugin>(new SfCrossFade(kEaseLinear)).get(), 2);
  EXPECT_FALSE(Transition()->IsFading());
  Frame(16);
  EXPECT_TRUE(AllAre(Shown(), 0xFF00FF00u));

  Transition()->KeepScreen();
  Paint(0, 0, 255);
  Transition()->StartFade(ref_ptr<IGFaderPlugin>(new SfCrossFade(kEaseLinear)).get(), 1000);
  Frame(100);
  Transition()->EndFade();
  EXPECT_FALSE(Transition()->IsFading());
  EXPECT_TRUE(AllAre(Shown(), 0xFF0000FFu));
  Transition()->StartFade(nullptr, 500);  // no plug-in: the scene shows
  EXPECT_FALSE(Transition()->IsFading());
}

// Without a kept picture a fade starts from what the screen shows; a
// kept picture taken during a fade is the mix of that moment.
TEST_F(TransitionTest, FadesStartFromWhatTheScreenShows) {
  Open();
  Transition()->StartFade(ref_ptr<IGFaderPlugin>(new SfCrossFade(kEaseLinear)).get(), 1000);
  Paint(0, 0, 255);
  Frame(500);
  const uint32_t middle = PixelsOf(Shown())[0];
  EXPECT_NE(middle, 0xFFFF0000u);
  EXPECT_NE(middle, 0xFF0000FFu);
  Transition()->KeepScreen();
  EXPECT_FALSE(Transition()->IsFading());
  Paint(0, 255, 0);
  Frame(16);
  EXPECT_TRUE(AllAre(Shown(), middle));
}

// The window is shown again in full for every fade frame, and not at all
// while a kept picture hides the scene's changes.
TEST_F(TransitionTest, TheWindowShowsEachFadeFrameAndNothingWhileKept) {
  platform::NativeWindow window = platform::CreateNativeWindow("test", 0, 0, kW, kH, false);
  if (!window) GTEST_SKIP() << "no video driver";
  Open(window);
  auto* inspection = dynamic_cast<IGDisplayInspection*>(display.get());
  Frame(16);
  Transition()->KeepScreen();
  Frame(16);  // shows the kept picture once
  const int64_t kept = inspection->PresentCount();
  for (int i = 0; i < 3; ++i) {
    Paint(0, 0, static_cast<uint8_t>(100 + i));
    Frame(16);
  }
  EXPECT_EQ(inspection->PresentCount(), kept);
  Transition()->StartFade(ref_ptr<IGFaderPlugin>(new SfCrossFade(kEaseLinear)).get(), 100);
  for (int i = 0; i < 4; ++i) Frame(16);
  EXPECT_EQ(inspection->PresentCount(), kept + 4);
  display->Shutdown();
  platform::DestroyNativeWindow(window);
}

// A frame host's FadeAndWait steps the host until the display's fade is
// over; on a host that runs no frames it ends the fade at once.
TEST_F(TransitionTest, AFrameHostsFadeAndWaitStepsUntilTheFadeIsOver) {
  Open();
  int steps = 0;
  VelaFrameParts host;
  host.display = display;
  host.step = [this, &steps] {
    ++steps;
    Frame(20);
  };
  ASSERT_EQ(host.Transition(), Transition());

  host.KeepScreen();
  Paint(0, 0, 255);
  host.FadeAndWait(ref_ptr<IGFaderPlugin>(new SfCrossFade(kEaseSineInOut)).get(), 200);
  EXPECT_EQ(steps, 10);  // 200 ms of 20 ms frames
  EXPECT_FALSE(host.IsFading());
  EXPECT_TRUE(AllAre(Shown(), 0xFF0000FFu));

  host.StartFade(ref_ptr<IGFaderPlugin>(new SfCrossFade(kEaseSineInOut)).get(), 200);
  EXPECT_TRUE(host.IsFading());
  host.EndFade();
  EXPECT_FALSE(host.IsFading());

  VelaFrameParts frameless;
  frameless.display = display;
  frameless.FadeAndWait(ref_ptr<IGFaderPlugin>(new SfCrossFade(kEaseSineInOut)).get(), 200);
  EXPECT_FALSE(frameless.IsFading());
  EXPECT_EQ(steps, 10);
}

}  // namespace
