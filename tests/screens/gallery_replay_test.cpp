// A scene of the gallery played again over the real engine: it runs as a
// replay (the memory flags, the names last entered, a game of its own) and
// leaves the game the engine held as it was, also when the quit passes.
#include "screens/gallery_replay.h"

#include <gtest/gtest.h>

#include "framework/app/app.h"
#include "scenario/story_support.h"
#include "storage/story_keys.h"

namespace {

using namespace scenario_test;
using vela_cdb::ReadLong;
using vela_cdb::ReadString;
using vela_cdb::WriteLong;
using vela_cdb::WriteString;

class GalleryReplayTest : public StoryTest {
 protected:
  // What the replayed scene sees at its command row "$look".
  struct Seen {
    std::string current_first, current_last, default_first;
    int32_t names_changed = 0, memory_flag = 0, memory = 0, points = -1;
  };

  void SetUp() override {
    StoryTest::SetUp();
    ASSERT_EQ(Load({{"main",
                     {Header(), Row("1", "@start"), Row("2", "", "story page"), Row("", ""), Row("10", "@scene"),
                      Row("11", "", "scene page"), Row("12", "$look"), Row("13", "$event_return"),
                      Row("14", "", "after the return")}}},
                   {CsvRow({"points", "l", "0"})}),
              S_OK)
        << AllMessages();
    performer_->special = [this](IGCDBNode* page) {
      const std::string command = ReadString(page, "sequence/command");
      if (command == "$look") seen_.push_back(Look());
      if (command == "$look" && quit_in_scene_) throw VelaAppQuitException();
      return 1;
    };
    WriteString(engine_->GetGlobalCDB(), vela_global_key::kLastFirstName, "翼");
    WriteString(engine_->GetGlobalCDB(), vela_global_key::kLastLastName, "星野");
  }

  Seen Look() {
    IGCDBNode* local = engine_->GetLocalCDB();
    return Seen{ReadString(local, vela_local_key::kCurrentFirstName),
                ReadString(local, vela_local_key::kCurrentLastName),
                ReadString(local, vela_local_key::kDefaultFirstName),
                ReadLong(local, vela_local_key::kNamesChanged),
                ReadLong(engine_->GetSystemCDB(), vela_system_key::kMemoryReplay),
                ReadLong(engine_->GetGlobalCDB(), vela_global_key::kMemory, -1),
                engine_->GetVariable("points")};
  }

  // A game in the engine: a page shown, a variable and the names set.
  void StartRunningGame() {
    ASSERT_EQ(engine_->NewGame(""), S_OK);
    ASSERT_TRUE(engine_->SetVariable("points", 7));
    WriteString(engine_->GetLocalCDB(), vela_local_key::kCurrentFirstName, "running");
    WriteString(engine_->GetPage(), "text/text", "the page of the game");
    WriteString(engine_->GetSystemCDB(), vela_system_key::kExitCode, "earlier");
    local_before_ = engine_->GetLocalCDB();
    page_before_ = engine_->GetPage();
  }

  void ExpectRunningGameUntouched() {
    EXPECT_EQ(engine_->GetLocalCDB(), local_before_.get());
    EXPECT_EQ(engine_->GetVariable("points"), 7);
    EXPECT_EQ(ReadString(engine_->GetLocalCDB(), vela_local_key::kCurrentFirstName), "running");
    EXPECT_EQ(ReadString(engine_->GetPage(), "text/text"), "the page of the game");
    EXPECT_EQ(engine_->GetPage(), page_before_.get());
    EXPECT_EQ(ReadString(engine_->GetSystemCDB(), vela_system_key::kExitCode), "earlier");
    EXPECT_EQ(ReadLong(engine_->GetSystemCDB(), vela_system_key::kMemoryReplay, -1), 0);
    EXPECT_EQ(ReadLong(engine_->GetGlobalCDB(), vela_global_key::kMemory, -1), 0);
    EXPECT_TRUE(engine_->IsIdle());
  }

  std::vector<Seen> seen_;
  bool quit_in_scene_ = false;
  ref_ptr<IGCDBNode> local_before_, page_before_;
};

TEST_F(GalleryReplayTest, TheSceneRunsAsAReplayAndTheGameStaysAsItWas) {
  StartRunningGame();
  EXPECT_EQ(VelaPlayGalleryScene(*engine_, performer_.get(), "scene", {"航", "朝倉"}), 1);
  EXPECT_EQ(performer_->pages, std::vector<std::string>{"scene page"});
  ASSERT_EQ(seen_.size(), 1u);
  // A game of its own (the variable at its default), the hero named as the
  // player last did, no autosave, "%memory%" 2.
  EXPECT_EQ(seen_[0].points, 0);
  EXPECT_EQ(seen_[0].current_first, "翼");
  EXPECT_EQ(seen_[0].current_last, "星野");
  EXPECT_EQ(seen_[0].default_first, "航");
  EXPECT_EQ(seen_[0].names_changed, 1);
  EXPECT_EQ(seen_[0].memory_flag, 1);
  EXPECT_EQ(seen_[0].memory, 2);
  ExpectRunningGameUntouched();
  // What it showed is marked in the global data.
  EXPECT_NE(ReadLong(engine_->GetGlobalCDB(), "labels/scene"), 0);
}

TEST_F(GalleryReplayTest, ASceneThatCannotBeFoundOrAQuitLeavesTheGameAsItWas) {
  StartRunningGame();
  EXPECT_EQ(VelaPlayGalleryScene(*engine_, performer_.get(), "nowhere", {"航", "朝倉"}), 0);
  EXPECT_TRUE(performer_->pages.empty());
  ExpectRunningGameUntouched();

  quit_in_scene_ = true;
  EXPECT_THROW(VelaPlayGalleryScene(*engine_, performer_.get(), "scene", {"航", "朝倉"}), VelaAppQuitException);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].memory_flag, 1);
  EXPECT_EQ(engine_->GetLocalCDB(), local_before_.get());
  EXPECT_EQ(ReadLong(engine_->GetSystemCDB(), vela_system_key::kMemoryReplay, -1), 0);
  EXPECT_EQ(ReadLong(engine_->GetGlobalCDB(), vela_global_key::kMemory, -1), 0);
}

}  // namespace
