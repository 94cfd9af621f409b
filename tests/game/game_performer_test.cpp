/*
 * Tests of the game performer that drive it with short CSV stories on the scenario engine, then
 * check the system database, the page, the screens it opened and the requests it dispatched. The
 * fixture builds the performer on a fake frame host and a screen catalogue before any story
 * exists. Load adds a header row and the "@start" label, then starts a new game there, and each
 * test then calls Play. Screen tests either register a callback that returns an outcome, or
 * install a teller that captures the notice shown when no screen is registered.
 */
#include "game/game_performer.h"

#include <gtest/gtest.h>

#include "framework/input/action_codes.h"
#include "framework/input/input_device.h"
#include "scenario/story_support.h"
#include "support/fake_frame_host.h"

namespace {

using scenario_test::CsvRow;
using vela_cdb::ReadLong;
using vela_cdb::ReadString;

// The game's performer without its screen: the commands, the requests, the
// screens it opens and the save data's description.
class GamePerformerTest : public scenario_test::StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    // The performer is given the fixture's host and the engine, so it can only be built after the
    // base SetUp has created engine_.
    performer = ref_ptr<VelaGamePerformer>(new VelaGamePerformer(host, engine_.get()));
    performer->SetScreens(&screens);
  }
  void TearDown() override {
    // The performer is released before the base class tears down.
    performer = nullptr;
    StoryTest::TearDown();
  }
  void Load(std::vector<std::string> body) {
    // Row 1 defines the label that NewGame starts from, so body rows are numbered from 2.
    std::vector<std::string> rows = {CsvRow({"%line%", "%seq%", "%text%"}), CsvRow({"1", "@start"})};
    rows.insert(rows.end(), body.begin(), body.end());
    ASSERT_EQ(StoryTest::Load({{"main", rows}}), S_OK) << AllMessages();
    ASSERT_EQ(engine_->NewGame("start"), S_OK);
  }

  vela_test::FakeFrameHost host;
  VelaScreenCatalogue screens;
  ref_ptr<VelaGamePerformer> performer;
};

// Counts the requests the flow's handler answers.
class CountingHandler final : public VelaTracked<IGRequestHandler> {
 public:
  int HandleRequest(std::string_view name, std::string_view, VelaScenario*) override {
    names.emplace_back(name);
    // Records every request name and answers 1 for each one.
    return 1;
  }
  std::vector<std::string> names;
};

TEST_F(GamePerformerTest, TheFlowRegistersItsRequestsAtEveryAttach) {
  Load({CsvRow({"2", "$request save"}), CsvRow({"3", "$request_proc"})});
  ref_ptr<CountingHandler> handler(new CountingHandler());
  int registrations = 0;
  // The registrar runs on each attach, and one Play attaches once, so the expected count is 1;
  // only "save" is registered.
  performer->SetRequestRegistrar([&](VelaScenario& engine) {
    ++registrations;
    engine.RegisterRequestHandler("save", handler.get());
  });
  engine_->Play(performer.get());
  EXPECT_EQ(registrations, 1);
  // "$request save" is only reached by the handler once "$request_proc" runs, and it runs one
  // time.
  EXPECT_EQ(handler->names, std::vector<std::string>{"save"});
}

TEST_F(GamePerformerTest, OtherViewpointCommandsSetTheWindowsFrame) {
  // "$otherview_begin 3" sets frame type 1 and person 3, and the row after it leaves both in
  // place.
  Load({CsvRow({"2", "$otherview_begin 3"}), CsvRow({"3", "$f3_logic_main a, b"})});
  engine_->Play(performer.get());
  EXPECT_EQ(ReadLong(engine_->GetSystemCDB(), "avg/viewpoint/frametype"), 1);
  EXPECT_EQ(ReadLong(engine_->GetSystemCDB(), "avg/viewpoint/person"), 3);
  // Loading again starts a new game on the same engine, where "$otherview_end" puts both values
  // back to 0.
  Load({CsvRow({"2", "$otherview_begin 3"}), CsvRow({"3", "$otherview_end"})});
  engine_->Play(performer.get());
  EXPECT_EQ(ReadLong(engine_->GetSystemCDB(), "avg/viewpoint/frametype"), 0);
  EXPECT_EQ(ReadLong(engine_->GetSystemCDB(), "avg/viewpoint/person"), 0);
}

TEST_F(GamePerformerTest, AnAbandonedNameEntryStopsTheStory) {
  Load({CsvRow({"2", "$name_entry"}), CsvRow({"3", "", "never"})});
  screens.Register(VelaScreenId::kNameEntry, [](const VelaScreenCall&) { return VelaScreenOutcome::kAbandoned; });
  // An abandoned screen makes Play return 2, where a finished story returns 1, and the "never" row
  // adds no history.
  EXPECT_EQ(engine_->Play(performer.get()), 2);
  EXPECT_EQ(engine_->HistoryCount(), 0);
}

// The row after the name entry marks that the story went on.
TEST_F(GamePerformerTest, WithoutANameEntryTheStoryGoesOnWithTheNames) {
  // No name entry screen is registered here, so person 5 shows that row 3 still ran.
  Load({CsvRow({"2", "$name_entry"}), CsvRow({"3", "$otherview_begin 5"})});
  EXPECT_EQ(engine_->Play(performer.get()), 1);
  EXPECT_EQ(ReadLong(engine_->GetSystemCDB(), "avg/viewpoint/person"), 5);
  int decided = 0;
  screens.Register(VelaScreenId::kNameEntry, [&decided](const VelaScreenCall&) {
    ++decided;
    return VelaScreenOutcome::kClosed;
  });
  Load({CsvRow({"2", "$name_entry"}), CsvRow({"3", "$otherview_begin 6"})});
  EXPECT_EQ(engine_->Play(performer.get()), 1);
  EXPECT_EQ(decided, 1);
  EXPECT_EQ(ReadLong(engine_->GetSystemCDB(), "avg/viewpoint/person"), 6);
}

// Until the game has its name entry, "$name_entry" says so, as the other
// screens do, and the story goes on with the names it has.
TEST_F(GamePerformerTest, ANameEntryNotBuiltIsToldWithItsNotice) {
  Load({CsvRow({"2", "$name_entry"}), CsvRow({"3", "$otherview_begin 4"})});
  std::vector<std::string> told;
  // Each notice is joined with its duration in ms, so a single string checks both; here that is
  // 2000.
  screens.SetTeller([&told](const char* notice, int32_t ms) { told.push_back(notice + std::to_string(ms)); });
  EXPECT_EQ(engine_->Play(performer.get()), 1);
  EXPECT_EQ(told, std::vector<std::string>{"名前入力画面はまだありません2000"});
  EXPECT_EQ(ReadLong(engine_->GetSystemCDB(), "avg/viewpoint/person"), 4);
}

// A zoom page is the page before without its text, stands and commands:
// the continual effects started before it (a loop, a shake) and the
// effects' counter go on through it.
TEST_F(GamePerformerTest, AZoomPageKeepsTheContinualEffects) {
  std::vector<std::string> rows = {CsvRow({"%line%", "%seq%", "%text%", "%effect%"}), CsvRow({"1", "@start"}),
                                   CsvRow({"2", "", "あ", "<se_auto_mute target_id=waves true_name=七海 id=mute>"}),
                                   CsvRow({"3", "$st_L_begin 100"})};
  ASSERT_EQ(StoryTest::Load({{"main", rows}}), S_OK) << AllMessages();
  ASSERT_EQ(engine_->NewGame("start"), S_OK);
  int zoom_frames = 0, kept = 0, lines = 0;
  // On every frame advance is pressed, but only frames whose page zoom mode is 10 are counted.
  host.on_step = [&] {
    host.keys->states[kActionAdvance] = kInputPressed;
    IGCDBNode* page = engine_->GetPage();
    if (ReadLong(page, "plane/zoom/mode") != 10) return;
    ++zoom_frames;
    // A frame counts as kept only if it has both the continual "mute" effect and an effect counter
    // of at least 1.
    kept += page->FindNode("effect/continual/mute") != nullptr && ReadLong(page, "effect/setting/uid_count") >= 1;
    lines += page->FindNode("effect/line") != nullptr;
  };
  EXPECT_EQ(engine_->Play(performer.get()), 1);
  ASSERT_GT(zoom_frames, 0);
  EXPECT_EQ(kept, zoom_frames);
  EXPECT_EQ(lines, 0);
}

TEST_F(GamePerformerTest, TheSaveDescriptionHoldsThePageAndTheChapter) {
  Load({CsvRow({"2", "", "あ"})});
  // Attaching directly, with no Play, lets the test write the page and the local database before
  // PageInfo reads them.
  performer->Attach(engine_.get());
  vela_cdb::WriteString(engine_->GetPage(), "text/text", "あ");
  vela_cdb::WriteString(engine_->GetLocalCDB(), "/system/chaptor/title", "第一章");
  ref_ptr<IGCDBNode> info = vela_cdb::NewTree();
  // PageInfo copies the page under "page/" and the local "/system/chaptor" title to
  // "chaptor/title".
  performer->PageInfo(info.get());
  EXPECT_EQ(ReadString(info.get(), "page/text/text"), "あ");
  EXPECT_EQ(ReadString(info.get(), "chaptor/title"), "第一章");
  performer->Detach();
}

TEST_F(GamePerformerTest, TheHistoryRequestReachesTheHistoryScreen) {
  Load({CsvRow({"2", "$request history"}), CsvRow({"3", "$request_proc"})});
  int shown = 0;
  screens.Register(VelaScreenId::kHistory, [this, &shown](const VelaScreenCall& call) {
    // A call adds 1 only when it carries a history and the fixture's own host.
    shown += call.history != nullptr && &call.host == &host;
    return VelaScreenOutcome::kClosed;
  });
  engine_->Play(performer.get());
  EXPECT_EQ(shown, 1);
}

// Without its history screen the game says so, and the story goes on.
TEST_F(GamePerformerTest, AHistoryNotBuiltIsToldWithItsNotice) {
  Load({CsvRow({"2", "$request history"}), CsvRow({"3", "$request_proc"}), CsvRow({"4", "$otherview_begin 2"})});
  std::vector<std::string> told;
  screens.SetTeller([&told](const char* notice, int32_t ms) { told.push_back(notice + std::to_string(ms)); });
  EXPECT_EQ(engine_->Play(performer.get()), 1);
  // The history notice lasts 1500 ms, and row 4 setting person 2 shows that the story went on.
  EXPECT_EQ(told, std::vector<std::string>{"履歴画面はまだありません1500"});
  EXPECT_EQ(ReadLong(engine_->GetSystemCDB(), "avg/viewpoint/person"), 2);
}

}  // namespace
