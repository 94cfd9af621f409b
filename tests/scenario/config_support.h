// Fakes of what the settings act on, in the tests' frame host (whose
// scripted input keeps the bindings and which records the frame periods and
// reports the activity and the focus the test sets): the mouse, the
// display's mode and fade, the three sound volumes.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "framework/input/input_device.h"
#include "framework/jobs/interactive_sprite.h"
#include "framework/jobs/job_support.h"
#include "framework/module_api/display.h"
#include "framework/module_api/sound.h"
#include "scenario/config.h"
#include "support/fake_frame_host.h"

namespace config_test {

class FakeMouse final : public VelaTracked<IGMouse> {
 public:
  void Attach(IGWindow*) override {}
  // Each call is appended in call order, whatever the flag, so a test can count the moves and read
  // where each one went.
  void SetPos(int32_t x, int32_t y, bool) override { moves.push_back(VelaPoint{x, y}); }
  void ConsumeButtons() override {}
  uint32_t GetButton(int32_t) override { return 0; }
  int32_t GetWheel() override { return 0; }
  VelaPoint GetPos() override { return {}; }
  bool Moved() override { return false; }
  void ForceMoved() override {}
  void SetHideDelay(int32_t ms) override { hide_delay = ms; }
  void ResetIdle() override {}
  void Update(bool) override {}

  // Empty until SetHideDelay is called, which lets a test tell a setting that was ignored from one
  // that set a delay of 0; the mouse hiding test resets it before each case.
  std::optional<int32_t> hide_delay;
  std::vector<VelaPoint> moves;
};

// Only the fade state can be controlled; the pointer test sets fading to true to check that no
// move happens during a fade.
class FakeTransition final : public VelaTracked<IGTransition> {
 public:
  void KeepScreen() override {}
  void StartFade(IGFaderPlugin*, int32_t) override {}
  void EndFade() override {}
  bool IsFading() override { return fading; }
  bool IsScreenKept() override { return false; }
  bool fading = false;
};

// Always reports an 800 x 600 screen. The depth and fullscreen flag come from mode, so a test can
// stage the display's state before BeginConfig or EndConfig reads it.
class FakeDisplay final : public VelaTracked<IGDisplay> {
 public:
  struct Mode {
    int32_t depth;
    bool fullscreen;
    // The defaulted equality lets EXPECT_EQ compare whole vectors of modes.
    bool operator==(const Mode&) const = default;
  };
  VelaResult Init(void*, int32_t, int32_t, int32_t, bool, int32_t, int32_t, int32_t) override { return S_OK; }
  void Shutdown() override {}
  // Any size other than 800 x 600 fails the running test, but the change is still recorded. mode
  // is updated too, so a later GetMode sees the new state.
  VelaResult ChangeMode(int32_t width, int32_t height, int32_t depth, bool fullscreen) override {
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    changes.push_back(Mode{depth, fullscreen});
    mode = Mode{depth, fullscreen};
    return S_OK;
  }
  // A null out-pointer is skipped, so a caller can ask for only part of the mode.
  void GetMode(int32_t* width, int32_t* height, int32_t* depth, bool* fullscreen) override {
    if (width) *width = 800;
    if (height) *height = 600;
    if (depth) *depth = mode.depth;
    if (fullscreen) *fullscreen = mode.fullscreen;
  }
  void SetScreenRect(const VelaRect&) override {}
  void Update(int32_t) override {}
  IGRootJob* GetRootJob() override { return nullptr; }
  IGFrameRenderer* GetRenderer() override { return nullptr; }
  IGTransition* GetTransition() override { return transition.get(); }
  VelaPoint WindowToGame(VelaPoint point) override { return point; }
  VelaPoint GameToWindow(VelaPoint point) override { return point; }

  // Windowed at 32 bits, which BeginConfig records as "window".
  Mode mode{32, false};
  // Every ChangeMode in order; empty means that EndConfig left the display alone.
  std::vector<Mode> changes;
  // Owned by the display and handed out as a raw pointer by GetTransition.
  ref_ptr<FakeTransition> transition{new FakeTransition()};
};

class FakePcmDevice final : public VelaTracked<IGPcmDevice> {
 public:
  VelaResult Init(void*) override { return S_OK; }
  void SetMasterVolume(int32_t volume) override { master = volume; }
  // Reads as 0 while no volume has been set, but the tests compare master itself, so that case
  // stays distinct from a set 0.
  int32_t GetMasterVolume() override { return master.value_or(0); }
  // Always fails, so no voice can be created through this device.
  VelaResult CreateVoice(IGPcmVoice**) override { return E_FAIL; }
  void Frame() override {}
  std::optional<int32_t> master;
};

class FakeMusicMng final : public VelaTracked<IGMusicMng> {
 public:
  VelaResult Init(IGPcmDevice*) override { return S_OK; }
  VelaResult Play(const char*, bool, uint32_t, uint32_t, uint32_t) override { return S_OK; }
  void Stop(uint32_t) override {}
  bool IsPlaying() override { return false; }
  void SetVolume(int32_t level) override { volume = level; }
  int32_t GetVolume() override { return volume.value_or(0); }
  void SetPageVolume(int32_t) override {}
  int32_t GetPageVolume() override { return 0; }
  void Frame() override {}
  // Only SetVolume writes this; SetPageVolume is ignored.
  std::optional<int32_t> volume;
};

class FakeSeMng final : public VelaTracked<IGSeMng> {
 public:
  VelaResult Init(IGPcmDevice*) override { return S_OK; }
  VelaResult Register(int32_t, const char*, uint32_t) override { return S_OK; }
  void Frame() override {}
  VelaResult Play(const char*, uint32_t, uint32_t*) override { return S_OK; }
  VelaResult PlayId(int32_t, uint32_t, uint32_t*) override { return S_OK; }
  void Stop(uint32_t, uint32_t) override {}
  bool IsPlaying(uint32_t) override { return false; }
  void FadeIn(uint32_t, uint32_t) override {}
  // Only the effect volume is recorded; the per-sound SetVolume further down is ignored.
  void SetEffectVolume(int32_t level) override { volume = level; }
  int32_t GetEffectVolume() override { return volume.value_or(0); }
  void Mute() override {}
  void Unmute() override {}
  bool IsMuted() override { return false; }
  void SetVolume(uint32_t, int32_t) override {}
  std::optional<int32_t> volume;
};

// A button: a sprite with a state, and a navigation record when asked.
class FakeButton final : public jobtest::FakeSpriteT<IGUISprite> {
 public:
  // The base sprite is given this button's own log. It is placed once and has its state updated
  // once, which gives the pointer test its rectangle: (300, 400, 41, 11) has its centre at 320.5,
  // 405.5.
  FakeButton(float x, float y, int32_t width, int32_t height, bool navigable)
      : FakeSpriteT<IGUISprite>("button", &log_), navigable_(navigable) {
    Place(x, y, width, height);
    UpdateState(nullptr, nullptr);
  }
  // A matrix that moves the corners to these points.
  void SetCorners(const float corners[4][2]) {
    // Marks the state as transformed, so the given corners are used in place of the rectangle.
    // Corners (10,10), (30,10), (10,50), (30,50) lead the pointer test to expect 20, 30.
    current_.hasMatrix = 1;
    for (int i = 0; i < 4; ++i) {
      current_.corners[i][0] = corners[i][0];
      current_.corners[i][1] = corners[i][1];
    }
  }
  void SetFocus() override {}
  void KillFocus() override {}
  bool IsFocused() override { return false; }
  void SetEnable(bool) override {}
  bool IsEnabled() override { return true; }
  void SetExclude(bool) override {}
  bool IsExcluded() override { return false; }
  void SetNavigation(const VelaNavigation*) override {}
  // A button made without navigation answers null here; the pointer test shows that focus on such
  // a sprite moves nothing.
  const VelaNavigation* GetNavigation() override { return navigable_ ? &navigation_ : nullptr; }
  const char* GetHelpText(int32_t) override { return nullptr; }
  void SetHelpText(const char*) override {}
  IUnknown* GetUser(int32_t) override { return nullptr; }
  void SetUser(IUnknown*) override {}
  void SetLevel(int32_t) override {}
  int32_t GetLevel() override { return 0; }
  bool UpdateUI(int32_t, IGMouse*, IGInput*) override { return false; }
  void OnFocusGained() override {}
  void OnFocusLost() override {}

 private:
  jobtest::Log log_;
  bool navigable_;
  // Default-constructed; only whether it is returned matters.
  VelaNavigation navigation_;
};

// Everything the settings reach, as fakes the test looks into, in the frame
// host the engine is given.
struct FakeDevices {
  // The fakes already exist when this body runs, because member initialisers come first. Sharing
  // them with the host lets the engine act on the same objects the test inspects.
  FakeDevices() {
    host.mouse = mouse;
    host.display = display;
    host.pcm = pcm;
    host.music = music;
    host.sound_effects = effects;
  }
  vela_test::FakeFrameHost host;
  // A reference into the host's scripted input, so the key bindings the engine writes there can be
  // read as devices_.input. It is bound after host is built, because host is declared first.
  ref_ptr<vela_test::ScriptedInput>& input = host.keys;
  ref_ptr<FakeMouse> mouse{new FakeMouse()};
  ref_ptr<FakeDisplay> display{new FakeDisplay()};
  ref_ptr<FakePcmDevice> pcm{new FakePcmDevice()};
  ref_ptr<FakeMusicMng> music{new FakeMusicMng()};
  ref_ptr<FakeSeMng> effects{new FakeSeMng()};
};

}  // namespace config_test
