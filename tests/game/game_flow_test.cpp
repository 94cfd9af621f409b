// The game flow: from the title through plays of the story, endings counted
// and the staff roll, back to the title; the start-up's default names and
// opening wait.
#include <gtest/gtest.h>

#include <fstream>

#include "framework/component/if_singleton.h"
#include "framework/jobs/counter.h"
#include "game/game_content.h"
#include "game/game_flow_support.h"
#include "platform/clock.h"
#include "storage/stream_mng.h"
#include "support/captured_output.h"

namespace flow_test {
namespace {

// A story of two pages that ends with the given exit code.
std::vector<std::string> StoryEndingWith(const std::string& code) {
  return Story({Page(2, "first"), Page(3, "second"), Row("4", "$exit " + code)});
}

TEST_F(FlowTest, EndingsAreCountedWithTheStaffRollAndTheFlowReturnsToTheTitle) {
  UseStory(StoryEndingWith("nanami"));
  services_->titles = {kTitleChoiceNewGame, kTitleChoiceNewGame};
  app_->Main();

  EXPECT_EQ(app_->GetScenario(), nullptr) << "the engine is released at the end";
  EXPECT_EQ(SavedExitFlag("nanami"), 2);
  // The title stays kept while the story is made (the story's first page
  // fades from it; no fade of the flow's own freezes it first).
  const std::vector<std::string> expected_run = {
      "music stop 2000",
      "start run",
      "keep",
      "stop run",
  };
  const std::vector<std::string>& log = services_->log;
  // Title (no ending yet), a play to the first ending, the title again with
  // one ending, a second play, the title with two, then the end.
  std::vector<std::string> expected = {"logo"};
  expected.insert(expected.end(), kInterfaceSounds.begin(), kInterfaceSounds.end());
  expected.push_back("title 0");
  expected.insert(expected.end(), expected_run.begin(), expected_run.end());
  expected.insert(expected.end(), {"staff roll seen=0", "title 1"});
  expected.insert(expected.end(), expected_run.begin(), expected_run.end());
  expected.insert(expected.end(), {"staff roll seen=1", "title 2", "fade 1200"});
  EXPECT_EQ(log, expected);
  EXPECT_EQ(services_->AllPages(), (std::vector<std::string>{"first", "second", "first", "second"}));
}

TEST_F(FlowTest, ExitFlagsCountOnlyRoutesOfTheTableUpToTheLimit) {
  UseStory(StoryEndingWith("nanami"));
  struct Case {
    const char* code;
    int32_t before, after;
  };
  const Case cases[] = {
      {"nanami", 0, 1},       {"together", 9998, 9999},
      {"shiori", 9999, 9999}, {"nobody", 0, 0},  // not a route: the staff roll still runs, nothing is counted
      {"Nanami", 0, 0},                          // the same bytes only
  };
  for (const Case& c : cases) {
    vela_cdb::WriteLong(Engine().GetGlobalCDB(), std::string("exitflags/") + c.code, c.before);
    app_->AddExitFlag(c.code);
    EXPECT_EQ(ExitFlag(c.code), c.after) << c.code;
  }
}

TEST_F(FlowTest, TheSumCountsNormalTwiceAsTheRouteTableHoldsItTwice) {
  UseStory(StoryEndingWith("nanami"));
  EXPECT_EQ(app_->CountExitFlags(), 0);
  app_->AddExitFlag("normal");
  EXPECT_EQ(ExitFlag("normal"), 1);
  EXPECT_EQ(app_->CountExitFlags(), 2);
  app_->AddExitFlag("shiori");
  EXPECT_EQ(app_->CountExitFlags(), 3);
}

TEST_F(FlowTest, AnEndingOutsideTheTableStillRollsTheCreditsAndReturns) {
  UseStory(StoryEndingWith("epilogue"));
  services_->titles = {kTitleChoiceNewGame};
  app_->Main();
  EXPECT_TRUE(services_->Logged("staff roll seen=0"));
  EXPECT_TRUE(services_->Logged("title 0"));
  EXPECT_FALSE(services_->Logged("title 1"));
}

TEST_F(FlowTest, ANewGameWritesTheNewGameValues) {
  UseStory(StoryEndingWith("nanami"));
  vela_cdb::WriteString(Engine().GetLocalCDB(), "/system/chaptor/title", "old");
  app_->PlayStory(nullptr);
  // The values stay in the local CDB of the play just ended.
  IGCDBNode* local = Engine().GetLocalCDB();
  EXPECT_EQ(vela_cdb::ReadString(local, "/system/chaptor/title"), "");
  EXPECT_EQ(vela_cdb::ReadLong(local, "/autosave/lastload_lineno"), 0);
  for (const char* who : {"default", "current"}) {
    EXPECT_EQ(vela_cdb::ReadString(local, std::string("namemod/") + who + "/first"), kVelaDefaultFirstName);
    EXPECT_EQ(vela_cdb::ReadString(local, std::string("namemod/") + who + "/last"), kVelaDefaultLastName);
  }
}

TEST_F(FlowTest, ReturningToTheTitleEndsThePlayWithoutCountingAnything) {
  UseStory(StoryEndingWith("nanami"));
  services_->on_page["first"] = Raise("return");
  services_->answers = {true};
  app_->PlayStory(nullptr);
  EXPECT_EQ(services_->AllPages(), std::vector<std::string>{"first"});
  EXPECT_TRUE(services_->Logged("ask タイトルに戻ります。よろしいですか？"));
  EXPECT_TRUE(services_->Logged("music stop 1000"));
  // The story's last screen stays kept: the title fades from it.
  EXPECT_FALSE(services_->Logged("fade 1000"));
  EXPECT_EQ(services_->log.back(), "music stop 1000");
  EXPECT_FALSE(services_->Logged("staff roll seen=0"));
  EXPECT_EQ(app_->CountExitFlags(), 0);
}

TEST_F(FlowTest, ADemoEndFadesTheMusicAndTheScreenOut) {
  UseStory(StoryEndingWith("demo"));
  app_->PlayStory(nullptr);
  EXPECT_TRUE(services_->Logged("fade 3000"));
  EXPECT_EQ(app_->CountExitFlags(), 0);
}

TEST_F(FlowTest, QuickLoadChainsTheNextRunFromTheSave) {
  UseStory(Story({Page(2, "first"), Page(3, "second"), Page(4, "third"), Row("5", "$exit nanami")}));
  services_->on_page["second"] = Raise("qsave");
  services_->on_page["third"] = Raise("qload");
  services_->answers = {true};  // load it
  bool loaded_once = false;
  // The second pass comes back to "third" after the load: let it go on.
  services_->on_page["third"] = [&loaded_once](VelaScenario& engine) {
    if (loaded_once) return 1;
    loaded_once = true;
    return Raise("qload")(engine);
  };
  app_->PlayStory(nullptr);
  EXPECT_TRUE(services_->Logged("notice クイックセーブしました 4000"));
  EXPECT_TRUE(services_->Logged("ask クイックロードします。よろしいですか？"));
  EXPECT_EQ(services_->performers.size(), 2u);
  // The save was made at "second", so the next run shows it again.
  EXPECT_EQ(services_->AllPages(), (std::vector<std::string>{"first", "second", "third", "second", "third"}));
  EXPECT_EQ(ExitFlag("nanami"), 1);
}

TEST_F(FlowTest, ASaveWhoseLineAnUpdateRemovedResumesEarlierAndSaysSo) {
  UseStory(Story({Page(2, "first"), Page(3, "second"), Page(4, "third"), Row("5", "$exit nanami")}));
  services_->on_page["second"] = Raise("qsave");
  app_->PlayStory(nullptr);
  ASSERT_TRUE(std::filesystem::exists("save/quick.sav"));

  // The game is updated: the line the save stands at is gone.
  Engine().Terminate();
  UseStory(Story({Page(2, "first"), Page(4, "third"), Row("5", "$exit nanami")}));
  services_->on_page.clear();
  services_->performers.clear();
  services_->log.clear();
  ref_ptr<IGStream> save = VelaOpenStream("save/quick.sav");
  ASSERT_TRUE(save);
  EXPECT_EQ(app_->PlayStory(save.get()), S_OK);
  EXPECT_EQ(services_->AllPages(), (std::vector<std::string>{"first", "third"}));
  const std::string told = "notice " + Engine().LoadGameMessage() + " 4000";
  EXPECT_FALSE(Engine().LoadGameMessage().empty());
  EXPECT_TRUE(services_->Logged(told)) << told;
}

TEST_F(FlowTest, ALoadFromTheTitleThatFailsShowsTheNoticeAndReturns) {
  UseStory(StoryEndingWith("nanami"));
  ref_ptr<VelaMemStream> damaged(new VelaMemStream());
  damaged->Write("SAVEDATA_Ver_2.00 \r\nbroken", 27);
  damaged->Seek(0);
  EXPECT_EQ(app_->PlayStory(damaged.get()), E_FAIL);
  EXPECT_TRUE(services_->Logged("notice ロードに失敗しました。\nファイルが壊れている可能性があります 3000"));
  EXPECT_TRUE(services_->AllPages().empty());
}

TEST_F(FlowTest, TitleChoicesOfScreensNotBuiltSayTheyAreNotThere) {
  UseStory(StoryEndingWith("nanami"));
  services_->titles = {kTitleChoiceLoad, kTitleChoiceConfig, kTitleChoiceVolume, kTitleChoiceGallery};
  app_->Main();
  std::vector<std::string> expected = {"logo"};
  expected.insert(expected.end(), kInterfaceSounds.begin(), kInterfaceSounds.end());
  expected.insert(expected.end(), {
                                      "title 0",
                                      "fade 1200",
                                      "notice ロード画面はまだありません 2000",
                                      "title 0",
                                      "fade 600",
                                      "notice 設定画面はまだありません 2000",
                                      "title 0",
                                      "fade 600",
                                      "notice 設定画面はまだありません 2000",
                                      "title 0",
                                      "fade 700",
                                      "notice ギャラリーはまだありません 2000",
                                      "title 0",
                                      "fade 1200",
                                  });
  EXPECT_EQ(services_->log, expected);
  EXPECT_TRUE(services_->AllPages().empty());
}

// The screens the game has open in the flow's frame instead of the notices.
TEST_F(FlowTest, TitleChoicesOpenTheScreensTheGameHas) {
  UseStory(StoryEndingWith("nanami"));
  UseScreens();
  services_->titles = {kTitleChoiceLoad, kTitleChoiceConfig, kTitleChoiceVolume, kTitleChoiceGallery};
  app_->Main();
  std::vector<std::string> expected = {"logo"};
  expected.insert(expected.end(), kInterfaceSounds.begin(), kInterfaceSounds.end());
  expected.insert(expected.end(),
                  {"title 0", "fade 1200", "load screen", "title 0", "fade 600", "config screen", "title 0", "fade 600",
                   "volume screen", "title 0", "fade 700", "gallery", "title 0", "fade 1200"});
  EXPECT_EQ(services_->log, expected);
}

TEST_F(FlowTest, ALoadChosenOnTheTitlePlaysFromIt) {
  UseStory(Story({Page(2, "first"), Page(3, "second"), Row("4", "$exit nanami")}));
  services_->on_page["first"] = Raise("qsave");
  app_->PlayStory(nullptr);
  ASSERT_TRUE(std::filesystem::exists("save/quick.sav"));

  // A load screen that picks the quick save.
  UseScreens();
  on_load_screen = [](VelaScenario& engine) {
    ref_ptr<IGStream> save = VelaOpenStream("save/quick.sav");
    engine.SetPendingLoad(save.get());
    return VelaScreenOutcome::kLoadChosen;
  };
  services_->on_page.clear();
  services_->performers.clear();
  services_->titles = {kTitleChoiceLoad};
  app_->Main();
  EXPECT_EQ(services_->AllPages(), (std::vector<std::string>{"first", "second"}));
  EXPECT_FALSE(services_->Logged("notice ロード画面はまだありません 2000"));
}

// ---- the start -----------------------------------------------------------------------

class SetupTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    if (IsSkipped()) return;
    WriteStory(StoryEndingWith("nanami"));
  }
  std::string LastEntered(const char* which) {
    return vela_cdb::ReadString(Engine().GetGlobalCDB(), std::string("namemod/last_enter/") + which);
  }
};

TEST_F(SetupTest, AFirstStartOrARefusedGlobalFileGetsTheDefaultNames) {
  struct Case {
    const char* what;
    const char* global_file;  // null: none
  };
  const Case cases[] = {{"no global data", nullptr},
                        {"a damaged global file", "garbage, not a sealed CDB"},
                        {"an empty global file", ""}};
  for (const Case& c : cases) {
    std::filesystem::remove_all("save");
    if (c.global_file) {
      std::filesystem::create_directories("save");
      std::ofstream("save/data0000.sav", std::ios::binary) << c.global_file;
    }
    app_->SetScenario(nullptr);
    EXPECT_EQ(app_->Setup(), S_OK) << c.what << AllMessages();
    EXPECT_EQ(LastEntered("first"), kVelaDefaultFirstName) << c.what;
    EXPECT_EQ(LastEntered("last"), kVelaDefaultLastName) << c.what;
    Engine().Terminate();
  }
}

// The global data file was damaged: the player hears it once, at the title.
TEST_F(SetupTest, ARefusedGlobalFileIsToldOnceBeforeTheTitle) {
  std::filesystem::create_directories("save");
  std::ofstream("save/data0000.sav", std::ios::binary) << "garbage, not a sealed CDB";
  services_->titles = {kTitleChoiceNewGame};
  app_->SetScenario(nullptr);
  app_->Main();
  std::vector<std::string> notices;
  for (const std::string& line : services_->log)
    if (line.rfind("notice ", 0) == 0 || line.rfind("title ", 0) == 0) notices.push_back(line.substr(0, 6));
  EXPECT_EQ(notices, (std::vector<std::string>{"notice", "title ", "title "}));
  EXPECT_TRUE(std::filesystem::exists("save/data0000.sav.refused"));
}

// The global data cannot be written (a folder holds its name): the player
// hears it at the next title, once however often it fails.
TEST_F(SetupTest, AGlobalDataWriteThatFailsIsToldOnce) {
  std::filesystem::create_directories("save/data0000.sav/in the way");
  services_->titles = {kTitleChoiceNewGame, kTitleChoiceNewGame};
  app_->SetScenario(nullptr);
  app_->Main();
  std::vector<std::string> notices;
  for (const std::string& line : services_->log)
    if (line.rfind("notice ", 0) == 0 || line.rfind("title ", 0) == 0) notices.push_back(line.substr(0, 6));
  // What the start could not read, then the first write that failed.
  EXPECT_EQ(notices, (std::vector<std::string>{"notice", "title ", "notice", "title ", "title "}));
}

TEST_F(SetupTest, ALaterStartKeepsTheNamesOfTheGlobalData) {
  ASSERT_EQ(app_->Setup(), S_OK) << AllMessages();
  vela_cdb::WriteString(Engine().GetGlobalCDB(), "namemod/last_enter/first", "七海");
  Engine().Terminate();  // writes the global data

  app_->SetScenario(nullptr);
  ASSERT_EQ(app_->Setup(), S_OK) << AllMessages();
  EXPECT_EQ(LastEntered("first"), "七海");
  EXPECT_EQ(Engine().GetVariable("%memory%"), 0);
  EXPECT_TRUE(services_->Logged("logo"));
  for (const std::string& sound : kInterfaceSounds) EXPECT_TRUE(services_->Logged(sound)) << sound;
}

TEST_F(SetupTest, TheOpeningWaitEndsAfterItsTimeOrAtAPress) {
  // The game's time advances 100 ms a frame.
  uint32_t now = 0;
  platform::SetClockSource([&now] { return now; });
  ref_ptr<IGCounter> counter = VelaCreate<IGCounter>(vela_id::kCounterClass);
  ASSERT_TRUE(counter);
  VelaIfSingleton<IGCounter>::Set(vela_id::kCounter, counter.get());
  counter->Advance();  // the counter's first frame starts its time
  struct Case {
    int pressed_at_step;
    int steps;
  };
  for (const Case& c : {Case{-1, 16}, Case{3, 3}}) {
    host_.on_step = [&] {
      now += 100;
      counter->Advance();
      host_.keys->any_pressed = c.pressed_at_step >= 0 && host_.steps >= c.pressed_at_step;
    };
    host_.steps = 0;
    host_.keys->any_pressed = c.pressed_at_step == 0;
    app_->SetScenario(nullptr);
    app_->Main();  // the title's script is empty: the game ends
    EXPECT_EQ(host_.steps, c.steps) << c.pressed_at_step;
  }
  host_.on_step = nullptr;
  VelaIfSingleton<IGCounter>::Set(vela_id::kCounter, nullptr);
  platform::SetClockSource({});
}

TEST_F(FlowTest, ClosingTheWindowAsksInTheGamesOwnWindowAndOnlyOnce) {
  vela_test::CapturedOutput output;
  const std::string asked = std::string("ask ") + kVelaAskQuit;
  services_->answers = {false, true};
  EXPECT_FALSE(app_->ConfirmClose());
  EXPECT_TRUE(app_->ConfirmClose());
  EXPECT_EQ(services_->log, (std::vector<std::string>{asked, asked}));
  // A close while the question is open is refused, not asked again.
  services_->log.clear();
  services_->answers = {true};
  bool nested = true;
  host_.on_step = [&] { nested = app_->ConfirmClose(); };
  EXPECT_TRUE(app_->ConfirmClose());
  EXPECT_FALSE(nested);
  EXPECT_EQ(services_->log, std::vector<std::string>{asked});
  host_.on_step = nullptr;
  EXPECT_TRUE(output.boxes.empty());
  // When the game's window cannot be shown the message box asks.
  services_->can_ask_to_quit = false;
  output.answer = platform::BoxAnswer::kCancel;
  EXPECT_FALSE(app_->ConfirmClose());
  EXPECT_EQ(output.Count(kVelaAskQuit), 1);
}

}  // namespace
}  // namespace flow_test
