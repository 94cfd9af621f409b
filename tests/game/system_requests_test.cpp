// The system commands as the story raises them: the screens open through
// the catalogue and those the game does not have say so, the quick save tells whether it saved, the quick load
// refuses a damaged or foreign file before it stops the story.
#include "game/system_requests.h"

#include <gtest/gtest.h>

#include <fstream>

#include "game/game_flow_support.h"
#include "storage/cdb_access.h"
#include "storage/story_keys.h"
#include "support/captured_output.h"

namespace flow_test {
namespace {

using vela_cdb::ReadLong;
using vela_cdb::WriteLong;

// Three pages; the request is raised on the first.
class RequestTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    if (IsSkipped()) return;
    UseStory(Story({Page(2, "first"), Page(3, "second"), Page(4, "third")}));
  }
  // Plays the story with the request raised on the first page; the pages
  // played.
  std::vector<std::string> PlayWith(const std::string& name, const std::string& parameter = "") {
    services_->on_page["first"] = Raise(name, parameter);
    app_->PlayStory(nullptr);
    return services_->AllPages();
  }
  const std::vector<std::string> kWholeStory{"first", "second", "third"};
};

// Each screen request opens its screen through the catalogue: one the game
// has is shown, one it does not have is told with its notice, and either
// way the story goes on.
TEST_F(RequestTest, ScreenRequestsOpenTheScreenOrSayItIsNotThere) {
  struct Case {
    const char* request;
    const char* shown;
    const char* notice;
  };
  const Case cases[] = {
      {"save", "save screen", "セーブ画面はまだありません"},
      {"load", "load screen", "ロード画面はまだありません"},
      {"config", "config screen", "設定画面はまだありません"},
      {"volume", "volume screen", "設定画面はまだありません"},
      {"system", "system menu", "システムメニューはまだありません"},
  };
  for (bool built : {false, true}) {
    if (built) UseScreens();
    for (const Case& c : cases) {
      services_->log.clear();
      services_->performers.clear();
      EXPECT_EQ(PlayWith(c.request), kWholeStory) << c.request;
      EXPECT_EQ(services_->Logged(c.shown), built) << c.request;
      EXPECT_EQ(services_->Logged(std::string("notice ") + c.notice + " 2000"), !built) << c.request;
      EXPECT_EQ(Engine().GetPendingRequest(), nullptr) << c.request;
    }
  }
}

TEST_F(RequestTest, ALoadChosenOnTheLoadScreenStopsTheStory) {
  UseScreens(VelaScreenOutcome::kLoadChosen);
  EXPECT_EQ(PlayWith("load"), std::vector<std::string>{"first"});
  EXPECT_TRUE(services_->Logged("load screen"));
  EXPECT_FALSE(services_->Logged("notice ロード画面はまだありません 2000"));
}

// A request that nobody handles is passed over with a debug line; the story
// goes on.
TEST_F(RequestTest, ARequestNobodyHandlesWritesADebugLine) {
  vela_test::CapturedOutput output;
  EXPECT_EQ(PlayWith("no_such_request"), kWholeStory);
  EXPECT_NE(output.debug.find("(no_such_request)"), std::string::npos) << output.debug;
}

TEST_F(RequestTest, ReturnAsksTheQuestionOfTheRunningStory) {
  struct Case {
    int32_t memory;
    bool yes;
    const char* question;
    std::vector<std::string> pages;
  };
  const Case cases[] = {
      {0, false, kVelaAskReturnToTitle, {"first", "second", "third"}},
      {0, true, kVelaAskReturnToTitle, {"first"}},
      {1, false, kVelaAskEndReplay, {"first", "second", "third"}},
  };
  for (const Case& c : cases) {
    services_->log.clear();
    services_->performers.clear();
    services_->answers = {c.yes};
    services_->on_page["first"] = [&c](VelaScenario& engine) {
      engine.SetVariable("%memory%", c.memory);
      return Raise("return")(engine);
    };
    app_->PlayStory(nullptr);
    EXPECT_EQ(services_->AllPages(), c.pages) << c.question << c.yes;
    EXPECT_TRUE(services_->Logged(std::string("ask ") + c.question)) << c.question;
  }
}

TEST_F(RequestTest, QuickSaveAsksOnlyWhenToldAndTellsWhetherItSaved) {
  struct Case {
    const char* parameter;
    std::deque<bool> answers;
    bool saved;
    bool asked;
  };
  const Case cases[] = {
      {"", {}, true, false},
      {"other", {}, true, false},
      {"need_conf", {true}, true, true},
      {"need_conf", {false}, false, true},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all("save");
    services_->log.clear();
    services_->performers.clear();
    services_->answers = c.answers;
    WriteLong(Engine().GetGlobalCDB(), vela_global_key::kQuickSaved, 0);
    EXPECT_EQ(PlayWith("qsave", c.parameter), kWholeStory);
    // Quick load is offered once the quick save exists.
    EXPECT_EQ(ReadLong(Engine().GetGlobalCDB(), vela_global_key::kQuickSaved), c.saved ? 1 : 0) << c.parameter;
    EXPECT_EQ(std::filesystem::exists(kVelaQuickSaveFile), c.saved) << c.parameter;
    EXPECT_EQ(services_->Logged(std::string("ask ") + kVelaAskQuickSave), c.asked) << c.parameter;
    EXPECT_EQ(services_->Logged(std::string("notice ") + kVelaQuickSavedNotice + " 4000"), c.saved) << c.parameter;
  }
}

TEST_F(RequestTest, AQuickSaveThatFailsIsNotReportedAsMade) {
  std::filesystem::remove_all("save");
  std::ofstream("save") << "a file where the save folder should be";
  EXPECT_EQ(PlayWith("qsave"), kWholeStory);
  EXPECT_FALSE(services_->Logged(std::string("notice ") + kVelaQuickSavedNotice + " 4000"));
  EXPECT_TRUE(services_->Logged(std::string("notice ") + kVelaQuickSaveFailedNotice + " 4000"));
  EXPECT_EQ(ReadLong(Engine().GetGlobalCDB(), vela_global_key::kQuickSaved), 0);
  std::filesystem::remove("save");
}

TEST_F(RequestTest, QuickLoadRefusesWhatItCannotLoadBeforeStoppingTheStory) {
  // A sound quick save of this story, to damage.
  services_->on_page["second"] = Raise("qsave");
  app_->PlayStory(nullptr);
  std::string sound;
  {
    std::ifstream in(kVelaQuickSaveFile, std::ios::binary);
    sound.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(sound.size(), 700u);
  std::string truncated = sound.substr(0, sound.size() / 2);
  std::string flipped = sound;
  flipped[flipped.size() - 40] ^= 0x5A;
  std::string foreign = sound;
  const size_t name = foreign.find(kVelaAppName);
  ASSERT_NE(name, std::string::npos);
  foreign[name] = 'X';

  struct Case {
    const char* what;
    const std::string* file;  // null: no quick save
    bool asked;
    bool refused;
  };
  const Case cases[] = {
      {"no quick save", nullptr, false, true},         {"a truncated file", &truncated, false, true},
      {"a damaged state", &flipped, false, true},      {"another game's save", &foreign, false, true},
      {"a sound save, declined", &sound, true, false},
  };
  services_->on_page.erase("second");
  for (const Case& c : cases) {
    std::filesystem::remove(kVelaQuickSaveFile);
    if (c.file) std::ofstream(kVelaQuickSaveFile, std::ios::binary) << *c.file;
    services_->log.clear();
    services_->performers.clear();
    services_->answers = {false};
    EXPECT_EQ(PlayWith("qload"), kWholeStory) << c.what;
    EXPECT_EQ(services_->Logged(std::string("ask ") + kVelaAskQuickLoad), c.asked) << c.what;
    EXPECT_EQ(services_->Logged(std::string("notice ") + kVelaLoadFailedNotice + " 3000"), c.refused) << c.what;
    EXPECT_FALSE(Engine().HasPendingLoad()) << c.what;
  }
}

// The quick save deleted behind the game's back: the quick load says it
// cannot load, and is offered no more (the toolbar reads the mark) until
// the next quick save.
TEST_F(RequestTest, AQuickLoadWhoseSaveIsGoneSaysSoAndIsOfferedNoMore) {
  std::filesystem::remove(kVelaQuickSaveFile);
  WriteLong(Engine().GetGlobalCDB(), vela_global_key::kQuickSaved, 1);
  EXPECT_EQ(PlayWith("qload"), kWholeStory);
  EXPECT_TRUE(services_->Logged(std::string("notice ") + kVelaLoadFailedNotice + " 3000"));
  EXPECT_EQ(ReadLong(Engine().GetGlobalCDB(), vela_global_key::kQuickSaved), 0);
}

// A key pressed while a notice stands (a function key for the save screen
// during the quick load's notice) is not lost: its request runs once the
// request that showed the notice has returned.
TEST_F(RequestTest, ARequestRaisedDuringANoticeRunsAfterIt) {
  UseScreens();
  std::filesystem::remove(kVelaQuickSaveFile);
  services_->on_notice = [](VelaScenario* engine) {
    engine->Request("save", "");
    EXPECT_EQ(engine->ProcessRequest(), 1);  // not inside the running one
  };
  std::vector<std::string> order;
  services_->on_page["first"] = [&order, this](VelaScenario& engine) {
    engine.Request("qload", "");
    const int result = engine.ProcessRequest();
    order.push_back(engine.GetPendingRequest() ? *engine.GetPendingRequest() : "none");
    engine.ProcessRequest();
    order.push_back(services_->Logged("save screen") ? "saved" : "not saved");
    return result;
  };
  app_->PlayStory(nullptr);
  EXPECT_EQ(order, (std::vector<std::string>{"save", "saved"}));
}

// The same after the notice of a screen the game does not have: a quick
// save asked for while it stands is made after it.
TEST_F(RequestTest, AQuickSaveAskedDuringANotBuiltNoticeIsMadeAfterIt) {
  std::filesystem::remove(kVelaQuickSaveFile);
  bool raised = false;
  services_->on_notice = [&raised](VelaScenario* engine) {
    if (raised) return;
    raised = true;
    engine->Request("qsave", "");
  };
  services_->on_page["first"] = [](VelaScenario& engine) {
    engine.Request("system", "");
    const int result = engine.ProcessRequest();
    engine.ProcessRequest();
    return result;
  };
  app_->PlayStory(nullptr);
  EXPECT_TRUE(services_->Logged("notice システムメニューはまだありません 2000"));
  EXPECT_TRUE(std::filesystem::exists(kVelaQuickSaveFile));
}

}  // namespace
}  // namespace flow_test
