// The history screen on the fake clock, over a stage that records what it
// is asked: where it opens and how the index stays in its range, the values
// it keeps for the controls, moving by keys (two entries at each repeat
// after a second's hold), the voices replayed part by part, the pictures
// replayed behind the veil, closing, and its own controls.
#include "screens/history_screen.h"

#include <gtest/gtest.h>

#include "base/string_format.h"
#include "framework/app/app.h"
#include "framework/jobs/job_support.h"
#include "platform/input_injection.h"
#include "scenario/config.h"
#include "screens/history_controls.h"
#include "storage/cdb_access.h"
#include "storage/page_keys.h"
#include "storage/story_keys.h"
#include "support/screen_support.h"

namespace {

using vela_cdb::ReadLong;
using vela_cdb::ReadString;
using vela_cdb::WriteLong;
using vela_cdb::WriteString;
namespace key = vela_local_key;

// Gives the job and the controls three separate, empty trees; the enable and input values the
// tests read and write live in the local one, and the config switches under the global one's
// "config" node.
class Trees final : public IGStoryTrees {
 public:
  IGCDBNode* GetSystemCDB() const override { return system.get(); }
  IGCDBNode* GetLocalCDB() const override { return local.get(); }
  IGCDBNode* GetGlobalCDB() const override { return global.get(); }
  ref_ptr<IGCDBNode> system = vela_cdb::NewTree();
  ref_ptr<IGCDBNode> local = vela_cdb::NewTree();
  ref_ptr<IGCDBNode> global = vela_cdb::NewTree();
};

// Records what the screen asks of the page; a voice plays until the test
// ends it.
class FakeStage final : public IGHistoryStage {
 public:
  void HideStoryWidgets() override { log.push_back("hide widgets"); }
  void RestoreStoryWidgets() override { log.push_back("restore widgets"); }
  // Sets the window's name, true name and text as one run, and keeps the text so a test can tell
  // which entry is shown from messages.back().
  void WriteMessage(IGStoryTextWindow& window, IGCDBNode* entry) override {
    window.SetMessage(ReadString(entry, vela_page_key::kName), ReadString(entry, vela_page_key::kTrueName));
    window.AddMessageRun(ReadString(entry, vela_page_key::kText), "");
    messages.push_back(ReadString(entry, vela_page_key::kText));
  }
  // Only the background number is compared, so two entries with the same bg count as the same
  // pictures and the screen shows nothing new between them.
  bool PicturesDiffer(IGCDBNode* entry, IGCDBNode* shown) override {
    return ReadLong(entry, vela_page_key::kBgNo) != ReadLong(shown, vela_page_key::kBgNo);
  }
  // A null shown stands for the page itself, which is what the screen compares against on its
  // first round.
  void ShowPictures(IGCDBNode* entry, IGCDBNode* shown) override {
    log.push_back(VelaFormat("show bg %d after %s", ReadLong(entry, vela_page_key::kBgNo),
                             shown ? std::to_string(ReadLong(shown, vela_page_key::kBgNo)).c_str() : "the page"));
  }
  void RestorePictures() override { log.push_back("restore pictures"); }
  // The files come first in the record, then the true names, then the volume; playing stays true
  // until the test clears it, so the next queued part waits.
  void PlayVoice(std::string_view true_names, std::string_view files, int32_t volume) override {
    voices.push_back(
        VelaFormat("%.*s/%.*s/%d", int(files.size()), files.data(), int(true_names.size()), true_names.data(), volume));
    playing = true;
  }
  bool IsVoicePlaying() override { return playing; }
  // Each stop's fade is kept; 0 means a cut when another entry is shown,
  // kVelaHistoryVoiceFadeOutMs means a close.
  void StopVoices(int32_t fade_ms) override {
    stops.push_back(fade_ms);
    playing = false;
  }

  std::vector<std::string> log;
  std::vector<std::string> messages;
  std::vector<std::string> voices;  // "files/true names/volume"
  std::vector<int32_t> stops;
  bool playing = false;
};

// An empty voice means the entry has no voice, and bg 0 is the background of entries built without
// one.
struct EntryRow {
  std::string text;
  std::string voice = {};
  int32_t bg = 0;
};

class HistoryTest : public screentest::ScreenTest {
 protected:
  // Binds every default action with its repeat, so arrows, Escape and Return reach the job as
  // actions. It also turns both history replays on and registers the test font for slot 10 and for
  // each of the ten rows of the three speaker sets.
  HistoryTest() {
    for (const VelaActionBinding& binding : VelaDefaultActionBindings()) {
      input->SetRepeat(binding.code, binding.repeat);
      for (uint32_t k : binding.keys) input->AddKey(binding.code, k);
    }
    WriteString(Config(), "history/voice_auto_replay", "enable");
    WriteString(Config(), "history/screen_replay", "enable");
    // The text window's sets, all in the test's font.
    std::vector<VelaGUID> sets = {vela_id::kFontSlot10};
    for (int32_t row = 0; row < 10; ++row)
      for (const VelaGUID* rows :
           {vela_id::kSpeakerMessageFontSets, vela_id::kSpeakerNameFontSets, vela_id::kSpeakerRubyFontSets})
        sets.push_back(rows[row]);
    for (const VelaGUID& set : sets)
      EXPECT_EQ(VelaRegisterStyleString(maker.get(), set, font.get(), "<font color=FFFFFFFF>"), S_OK);
  }
  // The job may still sit in the root; the Step applies the removal, since the tree's edits are
  // made in the frame.
  ~HistoryTest() override {
    if (job_ && job_->HasParent()) job_->Remove();
    Step();
  }

  IGCDBNode* Config() { return trees_.global->GetNode("config"); }
  IGCDBNode* Local() { return trees_.local.get(); }

  // A history node of the entries, newest first.
  static ref_ptr<IGCDBNode> History(const std::vector<EntryRow>& rows) {
    // info/max and info/num both hold the row count, and row i is written to history/i, so
    // history/0 is the newest entry.
    ref_ptr<IGCDBNode> node = vela_cdb::NewTree();
    WriteLong(node.get(), "info/max", static_cast<int32_t>(rows.size()));
    WriteLong(node.get(), "info/num", static_cast<int32_t>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
      IGCDBNode* entry = node->GetNode(VelaFormat("history/%zu", i));
      WriteString(entry, vela_page_key::kText, rows[i].text);
      WriteString(entry, vela_page_key::kName, "湊");
      WriteString(entry, vela_page_key::kTrueName, "minato");
      WriteString(entry, vela_page_key::kVoice, rows[i].voice);
      WriteLong(entry, vela_page_key::kVoiceVolume, -300);
      WriteLong(entry, vela_page_key::kBgNo, rows[i].bg);
    }
    return node;
  }
  // Entries "entry 0" … "entry N-1", none with a voice, all on bg 0.
  static ref_ptr<IGCDBNode> History(int32_t count) {
    std::vector<EntryRow> rows;
    for (int32_t i = 0; i < count; ++i) rows.push_back({"entry " + std::to_string(i)});
    return History(rows);
  }

  // The job alone in the root job, as the screen adds it.
  VelaHistoryJob* Job(IGCDBNode* history) {
    // Replaces job_, adds it under the root at the screen's priority, and steps once so the job
    // has run a frame before the test looks.
    job_ = ref_ptr<VelaHistoryJob>(new VelaHistoryJob(history, trees_, stage_, input.get(), NoPictures()));
    root->AddChild(job_.get(), kVelaHistoryPriority);
    Step();
    return job_.get();
  }
  // Every picture name loads as a null background.
  static VelaStoryPictures NoPictures() {
    return [](std::string_view) { return ref_ptr<IGBg>(); };
  }
  // One frame after the value is set, the job has taken it and written it back to 0, which the
  // move tests check.
  void Press(const char* input_key) {
    WriteLong(Local(), input_key, 1);
    Step();
  }
  // The enable values: voice, next, prev.
  std::vector<int32_t> Enables() {
    // The order is voice, next, prev, the same as the cases' enables.
    return {ReadLong(Local(), key::kHistoryEnableVoice), ReadLong(Local(), key::kHistoryEnableNext),
            ReadLong(Local(), key::kHistoryEnablePrev)};
  }

  Trees trees_;
  FakeStage stage_;
  ref_ptr<VelaHistoryJob> job_;
};

// ---- where it opens -------------------------------------------------------------------------

TEST_F(HistoryTest, ItOpensOnTheEntryBeforeThePagesOwnAndHoldsTheIndexInRange) {
  struct Case {
    const char* what;
    ref_ptr<IGCDBNode> history;
    int32_t index, count;
    std::vector<int32_t> enables;  // voice, next, prev
  } cases[] = {
      // The history at a run's first menu: nothing to show, nowhere to go.
      {"empty", History(0), 0, 0, {0, 0, 0}},
      {"no node at all", nullptr, 0, 0, {0, 0, 0}},
      {"one entry", History(1), 0, 1, {0, 0, 0}},
      {"two entries: on the older, the oldest", History(2), 1, 2, {0, 1, 0}},
      {"five entries", History(5), 1, 5, {0, 1, 1}},
      {"a voice", History({{"a"}, {"b", "v.ogg"}}), 1, 2, {1, 1, 0}},
  };
  // Prev is set to 7 first, so a 0 afterwards shows the constructor itself wrote the value. These
  // jobs are never added to the root: the constructor alone fixes index, count and enables. With
  // five entries it opens on 1 with both next and prev 1; with two, index 1 is the oldest, so prev
  // is 0.
  for (Case& c : cases) {
    WriteLong(Local(), key::kHistoryEnablePrev, 7);
    ref_ptr<VelaHistoryJob> job(new VelaHistoryJob(c.history.get(), trees_, stage_, input.get(), NoPictures()));
    EXPECT_EQ(job->Index(), c.index) << c.what;
    EXPECT_EQ(job->Count(), c.count) << c.what;
    EXPECT_EQ(Enables(), c.enables) << c.what;
  }
  // A count that says more than the node holds is held to what is there.
  ref_ptr<IGCDBNode> short_node = History(3);
  // The node holds three entries, yet the count claims 40; the job counts only the three it finds.
  WriteLong(short_node.get(), "info/num", 40);
  ref_ptr<VelaHistoryJob> job(new VelaHistoryJob(short_node.get(), trees_, stage_, input.get(), NoPictures()));
  EXPECT_EQ(job->Count(), 3);
}

TEST_F(HistoryTest, TheEnableValuesFollowTheIndexToBothEnds) {
  ref_ptr<IGCDBNode> history = History(4);
  VelaHistoryJob* job = Job(history.get());
  ASSERT_EQ(job->Index(), 1);
  // From index 1 of four, older goes 2, 3 and then stays on 3, the last; each Press leaves the
  // input at 0 again.
  for (int32_t expected : {2, 3, 3, 3}) {
    Press(key::kHistoryInputPrev);
    EXPECT_EQ(job->Index(), expected);
    EXPECT_EQ(ReadLong(Local(), key::kHistoryInputPrev), 0) << "taken";
  }
  EXPECT_EQ(Enables(), (std::vector<int32_t>{0, 1, 0}));  // the oldest
  EXPECT_EQ(stage_.messages.back(), "entry 3");
  // Newer goes back 2, 1, 0 and stays on 0, where next is disabled and prev enabled.
  for (int32_t expected : {2, 1, 0, 0}) {
    Press(key::kHistoryInputNext);
    EXPECT_EQ(job->Index(), expected);
  }
  EXPECT_EQ(Enables(), (std::vector<int32_t>{0, 0, 1}));  // the newest
  EXPECT_EQ(stage_.messages.back(), "entry 0");
}

// ---- moving by keys --------------------------------------------------------------------------

// The repeat fires at 400 ms and every 150 ms after; past a second of
// holding each repeat moves two entries. On 20 ms frames the repeats come
// at 400, 560, 700, 860 and 1000 ms (a second, not more: one entry), then
// at 1160, 1300 and 1460 ms.
TEST_F(HistoryTest, HoldingAKeyMovesTwoEntriesAtEachRepeatAfterASecond) {
  struct Case {
    uint32_t key;
    int32_t direction;  // +1 older
  } cases[] = {{platform::VK_UP, 1},    {platform::VK_LEFT, 1},   {platform::VK_PRIOR, 1},
               {platform::VK_DOWN, -1}, {platform::VK_RIGHT, -1}, {platform::VK_NEXT, -1}};
  for (const Case& c : cases) {
    ref_ptr<IGCDBNode> history = History(40);
    VelaHistoryJob* job = Job(history.get());
    // For the newer keys, the job first goes to the oldest entry, 39, so twelve steps down have
    // room.
    if (c.direction < 0)
      while (job->Index() < 39) Press(key::kHistoryInputPrev);
    std::vector<int32_t> steps;
    int32_t at = job->Index();
    Key(c.key, true);
    // 76 frames of 20 ms, from 0 to 1500 ms held. Each move's size is recorded in the key's
    // direction. The first 1 is the press itself, five more come from the repeats up to 1000 ms,
    // and three 2s from 1160, 1300 and 1460 ms: twelve entries in all.
    for (int32_t held = 0; held <= 1500; held += 20) {
      Step();
      if (job->Index() != at) steps.push_back((job->Index() - at) * c.direction);
      at = job->Index();
    }
    Key(c.key, false);
    Step();
    EXPECT_EQ(steps, (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 2, 2, 2})) << c.key;
    // The job leaves the root before the next case, so each case's job is alone.
    job_->Remove();
    Step();
  }
}

TEST_F(HistoryTest, TheWheelMovesAndTheEndsHoldTheIndex) {
  ref_ptr<IGCDBNode> history = History(3);
  VelaHistoryJob* job = Job(history.get());
  // Two frames per notch; a forward notch moves to an older entry. From index 1 of three, one
  // forward notch reaches 2, the oldest, and a second one holds there.
  const auto wheel = [this](int notches) {
    platform::InjectWheel(Handle(), notches);
    Step();
    Step();
  };
  wheel(1);  // forward: older
  EXPECT_EQ(job->Index(), 2);
  wheel(1);
  EXPECT_EQ(job->Index(), 2);
  wheel(-1);
  wheel(-1);
  EXPECT_EQ(job->Index(), 0);
  wheel(-1);
  EXPECT_EQ(job->Index(), 0);
}

TEST_F(HistoryTest, CancelAndTheStopValueClose) {
  ref_ptr<IGCDBNode> history = History(3);
  VelaHistoryJob* job = Job(history.get());
  EXPECT_FALSE(job->IsClosing());
  // Escape is bound to cancel by the default bindings, and cancel starts the job closing.
  Tap(platform::VK_ESCAPE);
  EXPECT_TRUE(job->IsClosing());
  job_->Remove();
  job = Job(history.get());
  // The stop value closes as well and is taken back to 0.
  Press(key::kHistoryInputStop);
  EXPECT_TRUE(job->IsClosing());
  EXPECT_EQ(ReadLong(Local(), key::kHistoryInputStop), 0);
}

// ---- the voices ------------------------------------------------------------------------------

TEST_F(HistoryTest, AVoiceStringPlaysItsPartsOneAfterTheOther) {
  struct Case {
    const char* voice;
    std::vector<std::string> parts;
  } cases[] = {
      {"a.ogg", {"a.ogg"}},
      {"a.ogg|b.ogg", {"a.ogg", "b.ogg"}},
      // "＠" joins voices that sound together: one part, the stage opens both.
      {"a.ogg＠b.ogg", {"a.ogg＠b.ogg"}},
      {"a.ogg＠b.ogg|c.ogg", {"a.ogg＠b.ogg", "c.ogg"}},
      // The second byte of "ポ" is the code of "|": it does not split.
      {"ポ.ogg|d.ogg", {"ポ.ogg", "d.ogg"}},
      {"|e.ogg||", {"e.ogg"}},
  };
  for (const Case& c : cases) {
    // A fresh stage for each case, so voices and playing start empty.
    stage_ = FakeStage();
    // The job opens on entry 1, "then", so its voice starts by itself, since the automatic replay
    // is enabled.
    ref_ptr<IGCDBNode> history = History({{"now"}, {"then", c.voice}});
    VelaHistoryJob* job = Job(history.get());
    std::vector<std::string> expected;
    // Two frames let the next part start; clearing playing ends it, so the part after can follow.
    // An empty part, as in "|e.ogg||", never plays.
    for (size_t i = 0; i < c.parts.size(); ++i) {
      // The next part waits while one plays.
      Step();
      Step();
      expected.push_back(c.parts[i] + "/minato/-300");
      EXPECT_EQ(stage_.voices, expected) << c.voice;
      stage_.playing = false;
    }
    // After the last part, one more frame plays nothing and the queue is empty.
    Step();
    EXPECT_EQ(stage_.voices, expected) << c.voice;
    EXPECT_EQ(job->Voices().Queued(), 0u);
    job_->Remove();
  }
}

TEST_F(HistoryTest, ShowingAnotherEntryReplacesTheVoiceAndPlayAsksAgain) {
  // The job opens on entry 1, so x.ogg plays first while y.ogg waits.
  ref_ptr<IGCDBNode> history = History({{"0"}, {"1", "x.ogg|y.ogg"}, {"2", "z.ogg"}, {"3"}});
  Job(history.get());
  Step();
  EXPECT_EQ(stage_.voices, std::vector<std::string>{"x.ogg/minato/-300"});
  // Entry 2 stops what plays with a fade of 0 and starts z.ogg; the y.ogg still queued is dropped.
  Press(key::kHistoryInputPrev);  // entry 2: its voice at once, y.ogg forgotten
  Step();
  EXPECT_EQ(stage_.voices.back(), "z.ogg/minato/-300");
  EXPECT_EQ(stage_.stops.back(), 0);
  stage_.playing = false;
  // With no voice on entry 3, the voice enable goes to 0.
  Press(key::kHistoryInputPrev);  // entry 3 has no voice
  EXPECT_EQ(Enables()[0], 0);
  Press(key::kHistoryInputNext);
  stage_.playing = false;
  Step();
  const size_t played = stage_.voices.size();
  // Back on entry 2, play starts z.ogg once more, and the play value is taken back to 0.
  Press(key::kHistoryInputPlay);
  Step();
  EXPECT_EQ(stage_.voices.size(), played + 1);
  EXPECT_EQ(stage_.voices.back(), "z.ogg/minato/-300");
  EXPECT_EQ(ReadLong(Local(), key::kHistoryInputPlay), 0);
}

TEST_F(HistoryTest, WithoutTheAutomaticReplayOnlyPlayPlays) {
  // With the replay off, nothing plays on opening, but the voice enable is still 1 because the
  // entry has a voice.
  WriteString(Config(), "history/voice_auto_replay", "disable");
  ref_ptr<IGCDBNode> history = History({{"0"}, {"1", "x.ogg"}});
  Job(history.get());
  Step();
  EXPECT_TRUE(stage_.voices.empty());
  EXPECT_EQ(Enables()[0], 1);
  Press(key::kHistoryInputPlay);
  Step();
  EXPECT_EQ(stage_.voices, std::vector<std::string>{"x.ogg/minato/-300"});
}

// ---- the whole screen ------------------------------------------------------------------------

class HistoryScreenTest : public HistoryTest {
 protected:
  // Runs the screen; each frame, actions[frame] runs first (when there is
  // one). The frames of the screen are counted.
  void Run(IGCDBNode* history, std::vector<std::function<void()>> actions) {
    // The root's children are counted first. VelaShowHistory runs the host's frames until the
    // screen ends, with the script on each step, and then a plain Step goes back on the host, so
    // later frames do not run the script.
    children_before_ = jobtest::Children(root.get()).size();
    host.on_step = Scripted(std::move(actions));
    outcome_ = VelaShowHistory(host, history, trees_, stage_, NoPictures());
    host.on_step = [this] { Step(); };
  }
  // Frames that do nothing, then the action.
  static std::vector<std::function<void()>> After(size_t frames, std::function<void()> action,
                                                  std::vector<std::function<void()>> before = {}) {
    // The frames and the action come after the actions already in before; empty entries are frames
    // with no action.
    before.resize(before.size() + frames);
    before.push_back(std::move(action));
    return before;
  }
  std::function<void()> Write(const char* input_key) {
    return [this, input_key] { WriteLong(Local(), input_key, 1); };
  }
  // How many jobs in the root are more than there were when Run began.
  size_t ChildrenAdded() { return jobtest::Children(root.get()).size() - children_before_; }
  VelaScreenOutcome outcome_ = VelaScreenOutcome::kUnavailable;
  size_t children_before_ = 0;
};

TEST_F(HistoryScreenTest, ItReplaysThePicturesThatChangeAndGivesThePageBack) {
  // The backgrounds are 1, 1, 2, 2 and 3. The screen opens on entry 1 (bg 1) and shows it after
  // the page. Entry 2 (bg 2) differs and is shown after 1, entry 3 (bg 2) shows nothing, and entry
  // 4 (bg 3) is shown after 2.
  ref_ptr<IGCDBNode> history = History({{"0", "", 1}, {"1", "", 1}, {"2", "", 2}, {"3", "", 2}, {"4", "", 3}});
  int32_t active_inside = -1;
  std::vector<std::function<void()>> script = Frames(12);
  // Reads the active value while the screen runs, to set against the 0 it holds after closing.
  script.push_back([&] { active_inside = ReadLong(Local(), key::kHistoryActive); });
  for (int i = 0; i < 3; ++i) {
    script.push_back(Write(key::kHistoryInputPrev));
    script.resize(script.size() + 12);
  }
  script.push_back(Write(key::kHistoryInputStop));
  Run(history.get(), script);
  EXPECT_EQ(outcome_, VelaScreenOutcome::kClosed);
  EXPECT_EQ(active_inside, 1);
  EXPECT_EQ(ReadLong(Local(), key::kHistoryActive), 0);
  // Entry 1 on the first round, then only where the background changes.
  EXPECT_EQ(stage_.log, (std::vector<std::string>{"hide widgets", "show bg 1 after the page", "show bg 2 after 1",
                                                  "show bg 3 after 2", "restore pictures", "restore widgets"}));
  // What played is faded out; nothing is left in the root job.
  EXPECT_EQ(stage_.stops.back(), kVelaHistoryVoiceFadeOutMs);
  // The removal is made in this frame; after it the root holds no more jobs than before Run.
  Step();
  EXPECT_EQ(ChildrenAdded(), 0u);
}

TEST_F(HistoryScreenTest, WithoutScreenReplayThePicturesStay) {
  // With the screen replay off, only the hiding and the two restores are logged, with no picture
  // shown.
  WriteString(Config(), "history/screen_replay", "disable");
  ref_ptr<IGCDBNode> history = History({{"0", "", 1}, {"1", "", 2}, {"2", "", 3}});
  Run(history.get(), After(10, Write(key::kHistoryInputPrev), After(10, Write(key::kHistoryInputStop))));
  EXPECT_EQ(stage_.log, (std::vector<std::string>{"hide widgets", "restore pictures", "restore widgets"}));
}

TEST_F(HistoryScreenTest, AnEmptyHistoryOpensAndCloses) {
  ref_ptr<IGCDBNode> history = History(0);
  Run(history.get(), After(10, [this] { Key(platform::VK_ESCAPE, true); }));
  // Escape is pressed in frame 10 and released only once the screen has returned.
  Key(platform::VK_ESCAPE, false);
  EXPECT_EQ(outcome_, VelaScreenOutcome::kClosed);
  EXPECT_EQ(stage_.log, (std::vector<std::string>{"hide widgets", "restore pictures", "restore widgets"}));
}

TEST_F(HistoryScreenTest, AQuitLeavesNoHistoryBehind) {
  ref_ptr<IGCDBNode> history = History({{"0", "", 1}, {"1", "", 2}});
  // The quit thrown in frame 20 passes out of VelaShowHistory; Run never reaches its own reset of
  // on_step, so the test sets it.
  EXPECT_THROW(Run(history.get(), After(20, [] { throw VelaAppQuitException(); })), VelaAppQuitException);
  host.on_step = [this] { Step(); };
  // Even after the quit the active value is back to 0, and restoring the widgets was the last
  // thing the stage was asked.
  EXPECT_EQ(ReadLong(Local(), key::kHistoryActive), 0);
  EXPECT_EQ(stage_.log.back(), "restore widgets");
  Step();
  EXPECT_EQ(ChildrenAdded(), 0u);
}

// ---- the controls ----------------------------------------------------------------------------

class HistoryControlsTest : public HistoryTest {
 protected:
  HistoryControlsTest() {
    std::vector<screentest::Layer> faces;
    // The button faces: four of 36 by 32 side by side.
    for (int32_t k = 0; k < 4; ++k) faces.push_back({"%his_btn", {k * 36, 0, k * 36 + 36, 32}});
    WritePicture("parts/toolbar/buttons.pgx", 4 * 36, 32, 6, faces);
    std::vector<screentest::Layer> places;
    // Places 36 wide every 46 pixels from x 14, between y 32 and 64 of a 210 by 74 frame.
    for (int32_t k = 0; k < 4; ++k) places.push_back({"%btn", {14 + k * 46, 32, 50 + k * 46, 64}});
    WritePicture("parts/frame/his_ctrl.pgx", 210, 74, 1, places);
    // Built, placed under the root at priority 10, shown and taking input, with one frame run so
    // it is on screen.
    controls_ = ref_ptr<VelaHistoryControls>(new VelaHistoryControls(trees_));
    EXPECT_TRUE(controls_->Build());
    root->AddChild(controls_.get(), 10);
    controls_->SetShown(true);
    controls_->SetTakingInput(true);
    Step();
  }
  ~HistoryControlsTest() override { controls_->Remove(); }
  // The middle of button k on the screen: the panel stands at the top right.
  static VelaPoint OnButton(int32_t k) {
    // The panel's left is 800 - kEdgeGap - 210. Button k's middle is 14 + 18 + 46k into it, and 32
    // + 16 down; button 1 is at 78 from the panel's left.
    return VelaPoint{800 - VelaHistoryControls::kEdgeGap - 210 + 32 + k * 46, VelaHistoryControls::kEdgeGap + 48};
  }
  ref_ptr<VelaHistoryControls> controls_;
};

TEST_F(HistoryControlsTest, TheButtonsWriteTheInputsAndFollowTheEnables) {
  // The inputs in the buttons' order: older, voice, newer, close.
  const char* inputs[] = {key::kHistoryInputPrev, key::kHistoryInputPlay, key::kHistoryInputNext,
                          key::kHistoryInputStop};
  // With every enable 1, each of the four buttons writes its input; the test puts it back to 0
  // after each.
  for (const char* k : {key::kHistoryEnableVoice, key::kHistoryEnableNext, key::kHistoryEnablePrev})
    WriteLong(Local(), k, 1);
  Step();
  for (int32_t k = 0; k < 4; ++k) {
    Click(OnButton(k).x, OnButton(k).y);
    Step();
    EXPECT_EQ(ReadLong(Local(), inputs[k]), 1) << k;
    WriteLong(Local(), inputs[k], 0);
  }
  // At the oldest entry without a voice: older and the voice do nothing.
  WriteLong(Local(), key::kHistoryEnablePrev, 0);
  WriteLong(Local(), key::kHistoryEnableVoice, 0);
  Step();
  EXPECT_FALSE(controls_->ButtonAt(VelaHistoryControls::kOlder)->IsEnabled());
  EXPECT_FALSE(controls_->ButtonAt(VelaHistoryControls::kVoice)->IsEnabled());
  EXPECT_TRUE(controls_->ButtonAt(VelaHistoryControls::kNewer)->IsEnabled());
  // The disabled older and voice buttons leave their inputs at 0 when clicked.
  for (int32_t k : {0, 1}) {
    Click(OnButton(k).x, OnButton(k).y);
    Step();
    EXPECT_EQ(ReadLong(Local(), inputs[k]), 0) << k;
  }
  // Not taking input (the pictures behind change): no button acts.
  controls_->SetTakingInput(false);
  Click(OnButton(3).x, OnButton(3).y);
  Step();
  EXPECT_EQ(ReadLong(Local(), key::kHistoryInputStop), 0);
}

// A player with a pad only: the d-pad and the shoulders move, A plays the
// shown entry's voice again (through the controls), B closes.
TEST_F(HistoryControlsTest, TheGamepadAloneMovesPlaysAndCloses) {
  REQUIRE_WINDOW();
  const int pad = platform::AttachVirtualGamepad();
  // Without a virtual pad the test is skipped, not failed.
  if (pad < 0) GTEST_SKIP() << "no virtual gamepad can be plugged in";
  const auto tap = [&](uint32_t pad_key) {
    platform::SetVirtualGamepadButton(pad, pad_key, true);
    Step();
    platform::SetVirtualGamepadButton(pad, pad_key, false);
    Step();
  };
  // Four entries, each with a voice; the job opens on entry 1.
  ref_ptr<IGCDBNode> history = History({{"0", "v0.ogg"}, {"1", "v1.ogg"}, {"2", "v2.ogg"}, {"3", "v3.ogg"}});
  VelaHistoryJob* job = Job(history.get());
  const struct {
    uint32_t pad_key;
    int32_t index;
  } moves[] = {{platform::kPadUp, 2},   {platform::kPadLeftShoulder, 3},
               {platform::kPadDown, 2}, {platform::kPadRightShoulder, 1},
               {platform::kPadLeft, 2}, {platform::kPadRight, 1}};
  for (const auto& move : moves) {
    tap(move.pad_key);
    EXPECT_EQ(job->Index(), move.index) << move.pad_key;
  }
  Step();
  const size_t played = stage_.voices.size();
  ASSERT_GT(played, 0u) << "each entry's voice plays as it is shown";
  tap(platform::kPadA);
  Step();
  ASSERT_EQ(stage_.voices.size(), played + 1);
  // The voice record begins with the files, so the prefix check shows entry 1's own voice played
  // again.
  EXPECT_EQ(stage_.voices.back().rfind("v1.ogg", 0), 0u) << stage_.voices.back();
  EXPECT_FALSE(job->IsClosing());
  tap(platform::kPadB);
  EXPECT_TRUE(job->IsClosing());
  platform::DetachVirtualGamepad(pad);
}

TEST_F(HistoryControlsTest, TheDecideKeyAsksForTheVoice) {
  // Return asks for the voice only while the voice enable is 1 and the controls are shown; here
  // the enable is not yet set.
  Tap(platform::VK_RETURN);
  EXPECT_EQ(ReadLong(Local(), key::kHistoryInputPlay), 0) << "no voice to play";
  WriteLong(Local(), key::kHistoryEnableVoice, 1);
  Tap(platform::VK_RETURN);
  EXPECT_EQ(ReadLong(Local(), key::kHistoryInputPlay), 1);
  WriteLong(Local(), key::kHistoryInputPlay, 0);
  // Once hidden, the controls are not visible, and Return writes nothing.
  controls_->SetShown(false);
  Tap(platform::VK_RETURN);
  EXPECT_EQ(ReadLong(Local(), key::kHistoryInputPlay), 0) << "hidden";
  EXPECT_FALSE(controls_->IsVisible());
}

}  // namespace
