// Fixtures of the game flow's tests: services and a frame host that record
// what the flow asked for and answer from scripts, screens that record
// their openings, a performer that plays the pages and runs a scripted
// action on some of them (a request, say), and a game folder with a story
// whose saves and global data lie inside it.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/game_app.h"
#include "game/game_content.h"
#include "game/game_services.h"
#include "platform/file_system.h"
#include "scenario/save_support.h"
#include "scenario/scenario.h"
#include "storage/cdb_access.h"
#include "support/fake_frame_host.h"

namespace flow_test {

using namespace save_test;

// Plays every page; on_page (by the page's text) may act and give the
// page's result (1 go on, 2 stop).
class ScriptedPerformer final : public VelaTracked<IGPerformer> {
 public:
  void Attach(VelaScenario* engine) override {
    engine_ = engine;
    if (registrar) registrar(*engine);
  }
  void Detach() override { engine_ = nullptr; }
  int PerformPage() override {
    const std::string text = vela_cdb::ReadString(engine_->GetPage(), "text/text");
    pages.push_back(text);
    auto action = on_page.find(text);
    return action == on_page.end() ? 1 : action->second(*engine_);
  }
  void LabelEntered(std::string_view) override {}
  int RunMenu(IGCDBNode*) override { return 1; }
  int SpecialCommand(IGCDBNode*) override { return 1; }
  void ShowHistory(IGCDBNode*) override {}

  std::function<void(VelaScenario&)> registrar;
  std::map<std::string, std::function<int(VelaScenario&)>> on_page;
  std::vector<std::string> pages;

 private:
  VelaScenario* engine_ = nullptr;
};

// A request as the toolbar raises it inside a page, run at once.
inline std::function<int(VelaScenario&)> Raise(std::string name, std::string parameter = "") {
  return [name, parameter](VelaScenario& engine) {
    engine.Request(name, parameter);
    return engine.ProcessRequest();
  };
}

class FakeRun final : public IGStoryRun {
 public:
  FakeRun(ScriptedPerformer* performer, std::vector<std::string>* log) : performer_(performer), log_(log) {}
  IGPerformer* Performer() override { return performer_.get(); }
  void Stop() override { log_->push_back("stop run"); }
  ref_ptr<IGStream> ReturnStream() override { return nullptr; }

 private:
  ref_ptr<ScriptedPerformer> performer_;
  std::vector<std::string>* log_;
};

// Fakes of the frame host's transition and sound managers that write what
// the flow asks of them into the log: "keep", "fade <ms>", "music stop
// <ms>", "sound <id> <name>".
class LoggedTransition final : public VelaTracked<IGTransition> {
 public:
  explicit LoggedTransition(std::vector<std::string>* log) : log_(log) {}
  void KeepScreen() override {
    log_->push_back("keep");
    keeping_ = true;
  }
  void StartFade(IGFaderPlugin*, int32_t ms) override {
    log_->push_back("fade " + std::to_string(ms));
    keeping_ = false;
  }
  void EndFade() override {}
  bool IsFading() override { return false; }
  bool IsScreenKept() override { return keeping_; }

 private:
  std::vector<std::string>* log_;
  bool keeping_ = false;
};

class LoggedMusic final : public VelaTracked<IGMusicMng> {
 public:
  explicit LoggedMusic(std::vector<std::string>* log) : log_(log) {}
  VelaResult Init(IGPcmDevice*) override { return S_OK; }
  VelaResult Play(const char*, bool, uint32_t, uint32_t, uint32_t) override { return S_OK; }
  void Stop(uint32_t ms) override { log_->push_back("music stop " + std::to_string(ms)); }
  bool IsPlaying() override { return false; }
  void SetVolume(int32_t) override {}
  int32_t GetVolume() override { return 0; }
  void SetPageVolume(int32_t) override {}
  int32_t GetPageVolume() override { return 0; }
  void Frame() override {}

 private:
  std::vector<std::string>* log_;
};

class LoggedSounds final : public VelaTracked<IGSeMng> {
 public:
  explicit LoggedSounds(std::vector<std::string>* log) : log_(log) {}
  VelaResult Init(IGPcmDevice*) override { return S_OK; }
  VelaResult Register(int32_t id, const char* name, uint32_t) override {
    log_->push_back("sound " + std::to_string(id) + " " + name);
    return S_OK;
  }
  void Frame() override {}
  VelaResult Play(const char*, uint32_t, uint32_t*) override { return S_OK; }
  VelaResult PlayId(int32_t, uint32_t, uint32_t*) override { return S_OK; }
  void Stop(uint32_t, uint32_t) override {}
  bool IsPlaying(uint32_t) override { return false; }
  void FadeIn(uint32_t, uint32_t) override {}
  void SetEffectVolume(int32_t) override {}
  int32_t GetEffectVolume() override { return 0; }
  void Mute() override {}
  void Unmute() override {}
  bool IsMuted() override { return false; }
  void SetVolume(uint32_t, int32_t) override {}

 private:
  std::vector<std::string>* log_;
};

// The two entries the start's interface sounds leave in the log.
inline const std::vector<std::string> kInterfaceSounds = {"sound 0 se/se_select01.wav", "sound 1 se/se_confirm01.wav"};

// Records every call in log; the title and the questions answer from their
// scripts (the title ends the game when its script is used up, a question
// says no). The questions wait in the host's frame.
class FakeServices final : public VelaGameServices {
 public:
  explicit FakeServices(vela_test::FakeFrameHost* host) : host_(host) {}

  bool can_ask_to_quit = true;
  std::optional<bool> AskToQuit() override {
    if (!can_ask_to_quit) return std::nullopt;
    host_->Step();  // the question waits a frame or more
    return AskYesNo(kVelaAskQuit);
  }
  bool AskYesNo(const char* message) override {
    log.push_back(std::string("ask ") + message);
    if (answers.empty()) return false;
    bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  void ShowNotice(const char* message, int32_t ms, VelaScenario* engine) override {
    log.push_back(std::string("notice ") + message + " " + std::to_string(ms));
    if (on_notice) on_notice(engine);
  }
  void ShowLogo(IGCDBNode*) override { log.push_back("logo"); }
  int32_t RunTitle(int32_t exit_flags_sum, const VelaScreenSet&) override {
    log.push_back("title " + std::to_string(exit_flags_sum));
    if (titles.empty()) return kTitleChoiceQuit;
    int32_t choice = titles.front();
    titles.pop_front();
    return choice;
  }
  void StaffRoll(bool seen) override { log.push_back(std::string("staff roll seen=") + (seen ? "1" : "0")); }
  std::unique_ptr<IGStoryRun> StartStory(VelaScenario&, const VelaScreenCatalogue&,
                                         std::function<void(VelaScenario&)> registrar) override {
    log.push_back("start run");
    ref_ptr<ScriptedPerformer> performer(new ScriptedPerformer());
    performer->registrar = std::move(registrar);
    performer->on_page = on_page;
    performers.push_back(performer);
    return std::make_unique<FakeRun>(performer.get(), &log);
  }

  bool Logged(const std::string& entry) const {
    for (const std::string& line : log)
      if (line == entry) return true;
    return false;
  }
  // The pages every run played, in order.
  std::vector<std::string> AllPages() const {
    std::vector<std::string> all;
    for (const auto& performer : performers) all.insert(all.end(), performer->pages.begin(), performer->pages.end());
    return all;
  }

  std::vector<std::string> log;
  std::deque<int32_t> titles;
  std::deque<bool> answers;
  // Runs while a notice stands (a key the player presses meanwhile).
  std::function<void(VelaScenario*)> on_notice;
  std::map<std::string, std::function<int(VelaScenario&)>> on_page;
  std::vector<ref_ptr<ScriptedPerformer>> performers;

 private:
  vela_test::FakeFrameHost* host_;
};

// The page texts of a story's rows, for its golden lists.
inline std::string Page(int line, const std::string& text) { return Row(std::to_string(line), "", text); }

// A game folder (the working folder while the test runs) with the story of
// rows as "main", and a game application whose services and frame host are
// fakes and whose engine runs over the folder. No screen is registered
// until the test does (UseScreens).
class FlowTest : public SaveFolderTest {
 protected:
  void SetUp() override {
    SaveFolderTest::SetUp();
    if (IsSkipped()) return;
    std::string error;
    previous_folder_ = std::filesystem::current_path().string();
    ASSERT_TRUE(platform::ChangeFolder(root_.string(), &error)) << error;
    app_ = ref_ptr<VelaGameApp>(new VelaGameApp());
    auto services = std::make_unique<FakeServices>(&host_);
    services_ = services.get();
    app_->SetServices(std::move(services));
    host_.transition = ref_ptr<IGTransition>(new LoggedTransition(&services_->log));
    host_.music = ref_ptr<IGMusicMng>(new LoggedMusic(&services_->log));
    host_.sound_effects = ref_ptr<IGSeMng>(new LoggedSounds(&services_->log));
    host_.keys->any_pressed = true;  // the opening wait ends at once
    app_->SetFrameHost(&host_);
  }
  void TearDown() override {
    if (app_ && app_->GetScenario() && app_->GetScenario()->GetSystemCDB()) app_->GetScenario()->Terminate();
    app_ = nullptr;
    host_.transition = nullptr;
    host_.music = nullptr;
    host_.sound_effects = nullptr;
    if (!previous_folder_.empty()) {
      std::string error;
      platform::ChangeFolder(previous_folder_, &error);
    }
    SaveFolderTest::TearDown();
  }
  // The story, and an engine over it given to the game.
  void UseStory(const std::vector<std::string>& rows) {
    WriteStory(rows);
    ref_ptr<VelaScenario> engine(new VelaScenario());
    ASSERT_EQ(engine->Initialize(SystemCDB(kVelaAppName).get(), true), S_OK) << AllMessages();
    app_->SetScenario(engine);
  }
  VelaScenario& Engine() { return *app_->GetScenario(); }
  // An ending counter as the global save data holds it.
  int32_t SavedExitFlag(const std::string& route) {
    ref_ptr<VelaScenario> engine(new VelaScenario());
    EXPECT_EQ(engine->Initialize(SystemCDB(kVelaAppName).get(), true), S_OK);
    const int32_t count = vela_cdb::ReadLong(engine->GetGlobalCDB(), "exitflags/" + route);
    engine->Terminate();
    return count;
  }
  int32_t ExitFlag(const std::string& route) {
    return vela_cdb::ReadLong(Engine().GetGlobalCDB(), "exitflags/" + route);
  }
  // Screens that log their openings ("save screen", "load screen", "config
  // screen", "volume screen", "gallery", "system menu") and end with the
  // outcome; the load screen runs on_load_screen when it is given.
  void UseScreens(VelaScreenOutcome outcome = VelaScreenOutcome::kClosed) {
    const std::pair<VelaScreenId, const char*> screens[] = {
        {VelaScreenId::kSave, "save screen"},     {VelaScreenId::kLoad, "load screen"},
        {VelaScreenId::kConfig, "config screen"}, {VelaScreenId::kVolume, "volume screen"},
        {VelaScreenId::kGallery, "gallery"},      {VelaScreenId::kSystemMenu, "system menu"},
    };
    for (const auto& [id, name] : screens) {
      app_->Screens().Register(id, [this, id, name, outcome](const VelaScreenCall& call) {
        services_->log.push_back(name);
        EXPECT_EQ(&call.host, &host_) << name;
        if (id == VelaScreenId::kLoad && on_load_screen) return on_load_screen(Engine());
        return outcome;
      });
    }
  }

  vela_test::FakeFrameHost host_;
  ref_ptr<VelaGameApp> app_;
  FakeServices* services_ = nullptr;
  std::function<VelaScreenOutcome(VelaScenario&)> on_load_screen;
  std::string previous_folder_;
};

}  // namespace flow_test
