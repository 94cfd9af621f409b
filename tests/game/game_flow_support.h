// Fixtures of the game flow's tests: services that record what the flow
// asked for and answer from scripts, a performer that plays the pages and
// runs a scripted action on some of them (a request, say), and a game
// folder with a story whose saves and global data lie inside it.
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

// Records every call in log; the title, the questions and the screens
// answer from their scripts (the title ends the game when its script is
// used up, a question says no).
class FakeServices final : public VelaGameServices {
 public:
  bool can_ask_to_quit = true;
  void Step() override {
    ++steps;
    if (on_step) on_step();
  }
  bool AnyPressed() override { return pressed_at_step >= 0 && steps >= pressed_at_step; }
  void KeepScreen() override { log.push_back("keep"); }
  void Fade(int32_t ms) override { log.push_back("fade " + std::to_string(ms)); }
  void StopMusic(int32_t ms) override { log.push_back("music stop " + std::to_string(ms)); }
  void RegisterInterfaceSounds() override { log.push_back("sounds"); }
  std::optional<bool> AskToQuit() override {
    if (!can_ask_to_quit) return std::nullopt;
    Step();  // the question waits a frame or more
    return AskYesNo(kVelaAskQuit);
  }
  bool AskYesNo(const char* message) override {
    log.push_back(std::string("ask ") + message);
    if (answers.empty()) return false;
    bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  void ShowNotice(const char* message, int32_t ms, VelaScenario*) override {
    log.push_back(std::string("notice ") + message + " " + std::to_string(ms));
  }
  void ShowLogo(VelaScenario&) override { log.push_back("logo"); }
  int32_t RunTitle(int32_t exit_flags_sum) override {
    log.push_back("title " + std::to_string(exit_flags_sum));
    if (titles.empty()) return kTitleChoiceQuit;
    int32_t choice = titles.front();
    titles.pop_front();
    return choice;
  }
  VelaScreenOutcome ShowSaveLoadScreen(VelaSaveLoadMode mode, VelaScenario& engine) override {
    log.push_back(mode == VelaSaveLoadMode::kSave ? "save screen" : "load screen");
    if (mode == VelaSaveLoadMode::kLoad && on_load_screen) return on_load_screen(engine);
    return screens;
  }
  VelaScreenOutcome ShowConfigScreen(const char* page, VelaScenario&) override {
    log.push_back(std::string("config screen ") + page);
    return screens;
  }
  VelaScreenOutcome ShowGallery(VelaScenario&) override {
    log.push_back("gallery");
    return screens;
  }
  VelaScreenOutcome ShowSystemMenu(VelaScenario&) override {
    log.push_back("system menu");
    return screens;
  }
  void StaffRoll(bool seen) override { log.push_back(std::string("staff roll seen=") + (seen ? "1" : "0")); }
  std::unique_ptr<IGStoryRun> StartStory(VelaScenario&, std::function<void(VelaScenario&)> registrar) override {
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
  VelaScreenOutcome screens = VelaScreenOutcome::kUnavailable;
  std::function<VelaScreenOutcome(VelaScenario&)> on_load_screen;
  std::map<std::string, std::function<int(VelaScenario&)>> on_page;
  std::vector<ref_ptr<ScriptedPerformer>> performers;
  int steps = 0;
  int pressed_at_step = 0;  // the opening wait ends at once
  std::function<void()> on_step;
};

// The page texts of a story's rows, for its golden lists.
inline std::string Page(int line, const std::string& text) { return Row(std::to_string(line), "", text); }

// A game folder (the working folder while the test runs) with the story of
// rows as "main", and a game application whose services are fakes and
// whose engine runs over the folder.
class FlowTest : public SaveFolderTest {
 protected:
  void SetUp() override {
    SaveFolderTest::SetUp();
    if (IsSkipped()) return;
    std::string error;
    previous_folder_ = std::filesystem::current_path().string();
    ASSERT_TRUE(platform::ChangeFolder(root_.string(), &error)) << error;
    app_ = ref_ptr<VelaGameApp>(new VelaGameApp());
    auto services = std::make_unique<FakeServices>();
    services_ = services.get();
    app_->SetServices(std::move(services));
  }
  void TearDown() override {
    if (app_ && app_->GetScenario() && app_->GetScenario()->GetSystemCDB()) app_->GetScenario()->Terminate();
    app_ = nullptr;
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

  ref_ptr<VelaGameApp> app_;
  FakeServices* services_ = nullptr;
  std::string previous_folder_;
};

}  // namespace flow_test
