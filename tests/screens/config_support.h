// The settings screen's tests: its pictures laid out small, an engine whose
// configuration the screen works on (in the test's frame, with a display
// of its own), a game folder with the speakers' table and the global data
// file, and a way to run the screen's blocking loop a frame at a time.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "scenario/config_support.h"
#include "scenario/scenario.h"
#include "screens/config_screen.h"
#include "storage/cdb_access.h"
#include "support/screen_support.h"

namespace configtest {

// What the samples played: each voice's file and volume, each effect.
struct PlayLog {
  std::vector<std::pair<std::string, int32_t>> voices;
  std::vector<std::string> effects;
};

class RecordingVoice final : public VelaTracked<IGPcmVoice> {
 public:
  explicit RecordingVoice(PlayLog* log) : log_(log) {}
  VelaResult Open(const char* name, uint32_t) override {
    name_ = name;
    return S_OK;
  }
  void SetVolume(int32_t volume) override { volume_ = volume; }
  int32_t GetVolume() override { return volume_; }
  void SetStartPosition(uint32_t) override {}
  VelaResult Play(uint32_t) override {
    log_->voices.emplace_back(name_, volume_);
    return S_OK;
  }
  void FadeIn(uint32_t) override {}
  void FadeOut(uint32_t) override {}
  bool IsPlaying() override { return false; }

 private:
  PlayLog* log_;
  std::string name_;
  int32_t volume_ = 0;
};

class RecordingPcm final : public VelaTracked<IGPcmDevice> {
 public:
  explicit RecordingPcm(PlayLog* log) : log_(log) {}
  VelaResult Init(void*) override { return S_OK; }
  void SetMasterVolume(int32_t volume) override { master = volume; }
  int32_t GetMasterVolume() override { return master; }
  VelaResult CreateVoice(IGPcmVoice** out) override {
    *out = new RecordingVoice(log_);
    (*out)->AddRef();
    return S_OK;
  }
  void Frame() override {}
  int32_t master = 0;

 private:
  PlayLog* log_;
};

class RecordingEffects final : public VelaTracked<IGSeMng> {
 public:
  explicit RecordingEffects(PlayLog* log) : log_(log) {}
  VelaResult Init(IGPcmDevice*) override { return S_OK; }
  VelaResult Register(int32_t, const char*, uint32_t) override { return S_OK; }
  void Frame() override {}
  VelaResult Play(const char* name, uint32_t, uint32_t*) override {
    log_->effects.push_back(name);
    return S_OK;
  }
  VelaResult PlayId(int32_t, uint32_t, uint32_t*) override { return S_OK; }
  void Stop(uint32_t, uint32_t) override {}
  bool IsPlaying(uint32_t) override { return false; }
  void FadeIn(uint32_t, uint32_t) override {}
  void SetEffectVolume(int32_t level) override { volume = level; }
  int32_t GetEffectVolume() override { return volume; }
  void Mute() override {}
  void Unmute() override {}
  bool IsMuted() override { return false; }
  void SetVolume(uint32_t, int32_t) override {}
  int32_t volume = 0;

 private:
  PlayLog* log_;
};

// The window's frame: a content area of 400 x 196 at (20, 52) in 440 x 300,
// so that the frame adds 40 across and 104 down.
inline constexpr VelaRect kTextArea{20, 52, 420, 248};
inline constexpr VelaSize kFrameSize{440, 300};

class ConfigScreenTest : public screentest::ScreenTest {
 protected:
  ConfigScreenTest() {
    WriteCommonPictures();
    std::vector<screentest::Layer> buttons;
    for (int32_t i = 0; i < 9; ++i) buttons.push_back({"%parts", {i * 100, 0, i * 100 + 80, 28}});
    WritePicture("parts/common/cmn_buttons.pgx", 900, 28, 6, buttons);
    WritePicture("parts/config/cfg_window.pgx", kFrameSize.width, kFrameSize.height, 1,
                 {{"%zoom", {40, 60, 400, 240}, "true;true"},
                  {"%text", kTextArea},
                  {"%default", {20, 254, 140, 294}},
                  {"%ok", {164, 254, 284, 294}},
                  {"%cancel", {300, 254, 420, 294}},
                  {"%tab", {20, 10, 150, 44}},
                  {"%tab", {156, 10, 286, 44}},
                  {"%tab", {292, 10, 422, 44}}});
    WritePicture("parts/config/cfg_tab.pgx", 400, 34, 6,
                 {{"%parts", {0, 0, 130, 34}}, {"%parts", {136, 0, 266, 34}}, {"%parts", {272, 0, 400, 34}}});
    for (const char* button : {"parts/config/cfg_textbtn.pgx", "parts/config/cfg_keybtn.pgx"})
      WritePicture(button, 200, 32, 6, {{"%parts", {0, 0, 200, 32}}, {"%zoom", {16, 6, 168, 26}, "true;true"}});
    WritePicture("parts/config/cfg_slider_base.pgx", 220, 24, 6);
    WritePicture("parts/config/cfg_pick.pgx", 16, 24, 4);
    WritePicture("parts/config/cfg_slider_bar.pgx", 220, 24, 2, {{"%sld_area", {10, 0, 210, 24}}});
    for (const VelaGUID& set : {vela_id::kGradientFontSet, vela_id::kFontSlot10, vela_id::kSpeakerMessageFontSets[0],
                                vela_id::kSpeakerRubyFontSets[0]})
      EXPECT_EQ(VelaRegisterStyleString(maker.get(), set, font.get(), "<font color=FFFFFFFF>"), S_OK);

    std::filesystem::create_directories(folder.File("scenario"));
    std::filesystem::create_directories(folder.File("save"));
    system_ = vela_cdb::NewTree();
    VelaStoreSystemDefaults(system_.get(), "VELA_CONFIG_TEST");
    vela_cdb::WriteString(system_.get(), "global_savedata/filename", GlobalFile());
    vela_cdb::WriteString(system_.get(), "savestream/path", "");
    vela_cdb::WriteString(system_.get(), "folder/scenario", folder.File("scenario"));
    host.display = display;
    host.pcm = pcm;
    host.sound_effects = effects;
  }
  ~ConfigScreenTest() override {
    if (engine_) engine_->Terminate();
    engine_ = nullptr;
    host.display = nullptr;
    host.pcm = nullptr;
  }

  std::string GlobalFile() const { return folder.File("save/data0000.sav"); }

  // The engine started in the test's frame (its job in the root job).
  VelaScenario& Engine() {
    if (!engine_) engine_ = StartEngine();
    return *engine_;
  }
  ref_ptr<VelaScenario> StartEngine() {
    ref_ptr<VelaScenario> engine(new VelaScenario());
    engine->SetFrameHost(&host);
    EXPECT_EQ(engine->Initialize(system_.get(), false), S_OK);
    return engine;
  }
  IGCDBNode* Config() { return Engine().Config().Tree(); }

  // Writes the speakers' table as the engine reads it (Shift-JIS, CRLF).
  void WriteSpeakers(const std::vector<std::string>& rows) {
    std::string text = "%name%,%id%,%voice%\r\n";
    for (const std::string& row : rows) text += row + "\r\n";
    vela_test::WriteFile(folder.File("scenario/_speaker.csv"), std::vector<uint8_t>(text.begin(), text.end()));
  }

  // Runs the screen on the page; each action runs before a frame of the
  // screen, once it returns true (an action that returns false is tried
  // again next frame: it waits for something).
  void Run(VelaConfigPage page, std::vector<std::function<bool()>> actions, VelaConfigContent content = {}) {
    size_t next = 0;
    int frames = 0;
    host.on_step = [&] {
      if (next < actions.size() && actions[next]()) ++next;
      if (++frames > 5000) throw std::runtime_error("the screen never closed");
      Step();
    };
    VelaShowConfigScreen(host, Engine().Config(), page, content);
    host.on_step = [this] { Step(); };
    Step();  // the window leaves the tree
    EXPECT_EQ(next, actions.size()) << "the screen closed before every action ran";
  }

  // The screen's window while it is open.
  VelaConfigWindow* Window() const {
    VelaJobEnum* cursor = root->BeginEnum();
    VelaConfigWindow* found = nullptr;
    while (IGJob* job = root->EnumNext(cursor))
      if (auto* window = dynamic_cast<VelaConfigWindow*>(job)) found = window;
    root->EndEnum(cursor);
    return found;
  }

  ref_ptr<IGCDBNode> system_;
  ref_ptr<VelaScenario> engine_;
  ref_ptr<config_test::FakeDisplay> display{new config_test::FakeDisplay()};
  PlayLog played;
  ref_ptr<RecordingPcm> pcm{new RecordingPcm(&played)};
  ref_ptr<RecordingEffects> effects{new RecordingEffects(&played)};
};

}  // namespace configtest
