// The title: its motion at given times, the voices chosen for an injected
// tick, and the screen itself on the fake clock: the buttons flying in one
// after another, the logo's drop, the disabled gallery, the sub-menu's
// "閉じる" and the logo's clicks.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "framework/jobs/job_support.h"
#include "framework/module_api/sound.h"
#include "screens/title_screen.h"
#include "support/screen_support.h"

namespace {

using platform::VK_DOWN;
using platform::VK_RETURN;

// The tick count of a list of readings, each read once.
std::function<uint32_t()> Ticks(std::deque<uint32_t> readings) {
  return [readings]() mutable {
    uint32_t tick = readings.empty() ? 0 : readings.front();
    if (!readings.empty()) readings.pop_front();
    return tick;
  };
}

TEST(TitleMotionTest, ButtonsArriveWideAndSettle) {
  EXPECT_EQ(VelaTitleButtonArrival(0).scale_x, 3.0);
  EXPECT_EQ(VelaTitleButtonArrival(0).alpha, 0);
  EXPECT_EQ(VelaTitleButtonArrival(400).alpha, 127);
  // After the stretch (160 ms) only the wobble is left, within 0.2 and dying.
  double last_peak = 0.2;
  for (int32_t t = 160; t < 800; t += 160) {
    double peak = 0;
    for (int32_t s = t; s < t + 160; ++s) peak = std::max(peak, std::abs(VelaTitleButtonArrival(s).scale_x - 1));
    EXPECT_LE(peak, last_peak) << t;
    last_peak = peak;
  }
  EXPECT_EQ(VelaTitleButtonArrival(800).scale_x, 1.0);
  EXPECT_EQ(VelaTitleButtonArrival(800).alpha, 255);
}

TEST(TitleMotionTest, TheFocusGrowsByATenthAndRaisesTheFace) {
  struct Case {
    int32_t u;
    double scale;
    int32_t rise;
  } cases[] = {{-50, 1.0, 0}, {0, 1.0, 0}, {240, 1.0 + 0.1 * std::sin(M_PI / 2 * 0.6), -4}, {400, 1.1, -4}};
  for (const Case& c : cases) {
    EXPECT_NEAR(VelaTitleButtonFocus(c.u).scale, c.scale, 1e-6) << c.u;
    EXPECT_EQ(VelaTitleButtonFocus(c.u).rise, c.rise) << c.u;
  }
}

TEST(TitleMotionTest, TheLogoFallsFourHundredPixelsAndItsSquashDiesAway) {
  EXPECT_EQ(VelaTitleLogoDrop(-10), -400);
  EXPECT_EQ(VelaTitleLogoDrop(0), -400);
  EXPECT_NEAR(VelaTitleLogoDrop(70), -400 * std::sqrt(0.5), 1e-9);
  EXPECT_EQ(VelaTitleLogoDrop(140), 0);
  EXPECT_NEAR(VelaTitleLogoSettle(0).scale_x, 1, 1e-9);  // stretched up as it lands
  EXPECT_NEAR(VelaTitleLogoSettle(0).scale_y, 1.6, 1e-9);
  EXPECT_EQ(VelaTitleLogoSettle(2000).scale_x, 1);
  EXPECT_EQ(VelaTitleLogoSettle(2500).scale_y, 1);
  double left = -1;
  EXPECT_NEAR(VelaTitleLogoWobble(0, 0.05, &left).scale_y, 1.05, 1e-9);
  EXPECT_EQ(left, 0.05);
  VelaTitleLogoWobble(900, 0.05, &left);
  EXPECT_NEAR(left, 0.05 * 0.25, 1e-9);
  EXPECT_EQ(VelaTitleLogoWobble(1800, 0.05, &left).scale_y, 1);
  EXPECT_EQ(left, 0);
}

TEST(TitleVoiceTest, TheTitleCallFollowsTheTick) {
  const VelaTitleContent content;
  auto voice = [&](int set, int n) { return content.calls[set - 1][n - 1]; };
  struct Case {
    const char* name;
    bool first;
    std::deque<uint32_t> ticks;
    std::vector<std::string> voices;
    int32_t volume;
  } cases[] = {
      {"first start, whatever the draw", true, {4099, 3}, {voice(1, 1), voice(1, 2)}, 0},
      {"m 24", false, {124, 3}, {voice(1, 1), voice(1, 2)}, 0},
      {"m 25: all five, softer",
       false,
       {25, 3},
       {voice(1, 1), voice(1, 2), voice(1, 3), voice(1, 4), voice(1, 5)},
       -1000},
      {"m 29", false, {1029, 0}, {voice(1, 1), voice(1, 2), voice(1, 3), voice(1, 4), voice(1, 5)}, -1000},
      {"m 30, k 1", false, {30, 8}, {voice(1, 1)}, 0},
      {"m 69, k 3", false, {69, 10}, {voice(1, 2)}, 0},
      {"m 70, k 4", false, {170, 4}, {voice(2, 3)}, 0},
      {"m 96, k 5", false, {96, 12}, {voice(2, 4)}, 0},
      {"m 97, k 6", false, {97, 6}, {voice(3, 5)}, 0},
      {"m 99, k 0", false, {99, 7}, {voice(3, 1)}, 0},
  };
  for (const Case& c : cases) {
    const VelaTitleCall call = VelaChooseTitleCall(content, c.first, Ticks(c.ticks));
    EXPECT_EQ(call.voices, c.voices) << c.name;
    EXPECT_EQ(call.volume, c.volume) << c.name;
  }
  EXPECT_EQ(VelaChooseClickVoice(content, 1000, Ticks({})), "");
  EXPECT_EQ(VelaChooseClickVoice(content, 1001, Ticks({})), content.click_voice);
  EXPECT_EQ(VelaChooseClickVoice(content, 2000, Ticks({})), content.click_voice);
  EXPECT_EQ(VelaChooseClickVoice(content, 2001, Ticks({13})), content.click_voices[3]);
}

// The sound-effect manager, recording what it is asked to play.
class FakeEffects final : public VelaPlainCounted<IGSeMng> {
 public:
  VelaResult Init(IGPcmDevice*) override { return S_OK; }
  VelaResult Register(int32_t, const char*, uint32_t) override { return S_OK; }
  void Frame() override {}
  VelaResult Play(const char* name, uint32_t, uint32_t* handle) override {
    played.push_back(name);
    if (handle) *handle = static_cast<uint32_t>(played.size());
    return S_OK;
  }
  VelaResult PlayId(int32_t, uint32_t, uint32_t* handle) override {
    if (handle) *handle = 0;
    return S_OK;
  }
  void Stop(uint32_t, uint32_t) override {}
  bool IsPlaying(uint32_t) override { return false; }
  void FadeIn(uint32_t, uint32_t) override {}
  void SetEffectVolume(int32_t) override {}
  int32_t GetEffectVolume() override { return 0; }
  void Mute() override {}
  void Unmute() override {}
  bool IsMuted() override { return false; }
  void SetVolume(uint32_t handle, int32_t volume) override { volumes[handle - 1] = volume; }

  std::vector<std::string> played;
  std::map<uint32_t, int32_t> volumes;  // by the index of the play
};

class TitleTest : public screentest::ScreenTest {
 protected:
  TitleTest() {
    WriteCommonPictures();
    std::vector<screentest::Layer> layers;
    for (int32_t i = 0; i < 5; ++i) layers.push_back({"%btn", {560, 300 + i * 52, 760, 344 + i * 52}});
    layers.push_back({"%logo", {40, 60, 480, 236}});
    layers.push_back({"%logo_bk", {20, 40, 500, 256}});
    WritePicture("parts/title/title.pgx", 800, 600, 1, layers);
    std::vector<screentest::Layer> parts;
    for (int32_t i = 0; i < 5; ++i) parts.push_back({"%parts", {0, i * 52, 200, i * 52 + 44}});
    WritePicture("parts/title/title_btn.pgx", 200, 252, 6, parts);
    WritePicture("parts/title/title_logo.pgx", 552, 176, 1);
    WritePicture("parts/title/logo_bk.pgx", 480, 216, 1);
    WritePicture("parts/title/torv.pgx", 800, 600, 1);
    effects_ = ref_ptr<FakeEffects>(new FakeEffects());
    host.sound_effects = effects_;
  }

  VelaTitleSettings Settings(int32_t exit_flags = 0) {
    VelaTitleSettings settings;
    settings.exit_flags_sum = exit_flags;
    settings.screens.Add(VelaScreenId::kGallery);
    settings.tick = Ticks({});
    return settings;
  }
  // A title built and entered, and stepped to ms after its entry.
  std::unique_ptr<VelaTitleScreen> Enter(const VelaTitleSettings& settings) {
    auto title = std::make_unique<VelaTitleScreen>(host, settings);
    EXPECT_TRUE(title->Build());
    title->Enter();
    return title;
  }
  // Steps the title's loop for ms; the first result, or kTitleNone.
  int32_t RunFor(VelaTitleScreen* title, int32_t ms) {
    for (int32_t t = 0; t < ms; t += 20) {
      if (int32_t result = title->Poll()) return result;
      Step();
    }
    return title->Poll();
  }
  static VelaPoint Middle(VelaTitleButton* button) {
    return VelaPoint{button->GetTarget().x + 100, button->GetTarget().y + 22};
  }

  ref_ptr<FakeEffects> effects_;
};

TEST_F(TitleTest, TheButtonsComeInOneAfterAnotherAndTheLogoDrops) {
  auto title = Enter(Settings());
  EXPECT_EQ(effects_->played, (std::vector<std::string>{"voice/title_open_1.ogg", "voice/title_open_2.ogg"}));
  EXPECT_EQ(effects_->volumes[0], -500);
  EXPECT_EQ(effects_->volumes[1], -500);
  RunFor(title.get(), 100);
  EXPECT_EQ(title->Button(0)->GetPos()[0], 560);  // arriving
  EXPECT_EQ(title->Button(1)->GetPos()[0], 800);  // still waiting off-screen
  EXPECT_EQ(title->Logo()->GetTag(), VelaTitleLogo::kHidden);
  RunFor(title.get(), 300);  // 400 ms in: button 2 has begun, the logo drops
  EXPECT_EQ(title->Button(2)->GetPos()[0], 560);
  EXPECT_EQ(title->Button(3)->GetPos()[0], 800);
  EXPECT_EQ(title->Logo()->GetTag(), VelaTitleLogo::kDropping);
  RunFor(title.get(), 1180);  // 1580 ms: the last button is not yet in
  EXPECT_EQ(title->Button(4)->GetAppearanceTag(), VelaTitleButton::kArriving);
  RunFor(title.get(), 40);  // 1620 ms
  for (int32_t i = 0; i < kTitleButtonCount; ++i) {
    EXPECT_EQ(title->Button(i)->GetAppearanceTag(), VelaTitleButton::kShown) << i;
    EXPECT_EQ(title->Button(i)->GetAlpha(), 255) << i;
  }
  EXPECT_EQ(title->Logo()->GetBackdropTag(), 1);  // a second after the drop
}

TEST_F(TitleTest, TheGalleryWaitsForAnEnding) {
  for (int32_t exit_flags : {0, 2}) {
    SCOPED_TRACE(exit_flags);
    auto title = Enter(Settings(exit_flags));
    RunFor(title.get(), 1700);
    VelaTitleButton* gallery = title->Button(kTitleButtonGallery);
    EXPECT_EQ(gallery->IsEnabled(), exit_flags != 0);
    EXPECT_EQ(gallery->GetPos()[0], 560);  // shown either way
    Click(Middle(gallery).x, Middle(gallery).y);
    EXPECT_EQ(RunFor(title.get(), 20), exit_flags != 0 ? kTitleGallery : kTitleNone);
  }
}

TEST_F(TitleTest, ClosingTheSubMenuLeavesTheTitleRunning) {
  // The sub-menu runs inside Poll; the step answers it once it is open. Its
  // first two items lead to screens that do not exist: down focuses the
  // third, "閉じる".
  std::unique_ptr<VelaTitleScreen> title;
  int32_t frames = 0;
  int32_t first_focus = -2;
  const uint32_t keys[] = {VK_DOWN, VK_DOWN, VK_RETURN, VK_RETURN};
  VelaTitleSettings settings = Settings();
  host.on_step = [&] {
    VelaSelectWindow* menu = title ? title->SubMenu() : nullptr;
    if (menu && !menu->IsEffectRunning() && menu->IsRunning()) {
      if (frames == 0) first_focus = menu->GetFocusedIndex();
      if (frames < 4) Key(keys[frames], frames % 2 == 0);
      ++frames;
    }
    Step();
  };
  title = Enter(settings);
  RunFor(title.get(), 1700);
  VelaTitleButton* button = title->Button(kTitleButtonSettings);
  Click(Middle(button).x, Middle(button).y);
  EXPECT_EQ(title->Poll(), kTitleNone);  // the sub-menu ran and closed
  EXPECT_EQ(first_focus, -1);
  EXPECT_EQ(title->SubMenu(), nullptr);
  EXPECT_FALSE(button->IsOn());
  EXPECT_FALSE(button->IsExcluded());
  // And the title still answers.
  VelaTitleButton* quit = title->Button(kTitleButtonQuit);
  Click(Middle(quit).x, Middle(quit).y);
  EXPECT_EQ(RunFor(title.get(), 20), kTitleQuit);
}

// The arrows always move the focus: after the pointer hovered a button and
// went on to rest over the logo (which reacts to clicks but takes no
// keys), they start from the last button focused; with nothing focused, from
// the first one.
TEST_F(TitleTest, TheArrowsWorkAfterThePointerHoveredAButtonAndTheLogo) {
  auto title = Enter(Settings(1));
  RunFor(title.get(), 300 + 2100);
  VelaTitleButton* settings = title->Button(kTitleButtonSettings);
  PointAt(Middle(settings).x, Middle(settings).y);
  RunFor(title.get(), 40);
  ASSERT_EQ(root->GetFocus(), settings);
  PointAt(200, 150);  // over the logo
  RunFor(title.get(), 40);
  EXPECT_EQ(root->GetHovered(), title->Logo()->Picture());
  EXPECT_EQ(root->GetFocus(), settings);
  Tap(VK_DOWN);
  RunFor(title.get(), 40);
  EXPECT_EQ(root->GetFocus(), title->Button(3));
  Tap(VK_DOWN);
  RunFor(title.get(), 40);
  EXPECT_EQ(root->GetFocus(), title->Button(4));
}

TEST_F(TitleTest, TheArrowsStartFromTheFirstButtonWithNothingFocused) {
  auto title = Enter(Settings(1));
  RunFor(title.get(), 300 + 2100);
  PointAt(200, 150);  // the pointer rests over the logo
  RunFor(title.get(), 40);
  EXPECT_EQ(root->GetFocus(), nullptr);
  Tap(VK_DOWN);
  RunFor(title.get(), 40);
  EXPECT_EQ(root->GetFocus(), title->Button(0));
}

TEST_F(TitleTest, LogoClicksWithinTwoSecondsOfTheLastAreIgnored) {
  auto title = Enter(Settings());
  RunFor(title.get(), 300 + 2100);  // dropped and settled
  VelaTitleLogo* logo = title->Logo();
  const VelaPoint on_logo{200, 150};
  Click(on_logo.x, on_logo.y);
  RunFor(title.get(), 20);
  EXPECT_EQ(logo->GetClicks(), 1);
  EXPECT_EQ(logo->GetTag(), VelaTitleLogo::kWobbling);
  EXPECT_NEAR(logo->GetAmplitude(), 0.024, 0.002);
  RunFor(title.get(), 1000);
  Click(on_logo.x, on_logo.y);
  RunFor(title.get(), 20);
  EXPECT_EQ(logo->GetClicks(), 1);  // too soon
  RunFor(title.get(), 1100);
  Click(on_logo.x, on_logo.y);
  RunFor(title.get(), 20);
  EXPECT_EQ(logo->GetClicks(), 2);
}

TEST_F(TitleTest, TheLogoMarksTheFirstStartAndPlaysItsCall) {
  ref_ptr<IGCDBNode> global(new VelaCDBNode());
  VelaTitleSettings settings = Settings();
  settings.tick = Ticks({50, 3, 50, 3});  // m 50, k 3: voice 2 of the first set
  VelaShowLogo(host, global.get(), settings);
  EXPECT_EQ(global->GetLong("mirekosta/isfirst")->Get(), 1);
  EXPECT_EQ(effects_->played, (std::vector<std::string>{"voice/title_call_1_1.ogg", "voice/title_call_1_2.ogg"}));
  effects_->played.clear();
  VelaShowLogo(host, global.get(), settings);
  EXPECT_EQ(effects_->played, (std::vector<std::string>{"voice/title_call_1_2.ogg"}));
  Step();
  EXPECT_TRUE(jobtest::Children(root.get()).empty());  // the logo sprite has gone
}

TEST_F(TitleTest, ATitleThatCannotWaitEndsTheGame) {
  VelaFrameParts frameless;  // no step: no frame would pass
  frameless.root = root;
  EXPECT_EQ(VelaRunTitle(frameless, Settings()), kTitleQuit);
}

}  // namespace
