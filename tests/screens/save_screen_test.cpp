// The save and load screen on real files in a folder of the test's own: the
// page it opens on, the order of the rotating saves, the date and title
// styles, the questions, one history save an opening, the result, damaged
// files (listed, refused, left as they are), failed saves, and the keys.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/keys.h"
#include "save_screen_support.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/yes_no_window.h"
#include "support/scoped_env.h"

namespace {

using namespace savetest;
using platform::VK_DOWN;
using platform::VK_ESCAPE;
using platform::VK_LEFT;
using platform::VK_RETURN;
using platform::VK_RIGHT;
using platform::VK_UP;

// Frames of 20 ms until the question takes keys, and until it has gone.
constexpr int kQuestionOpens = VelaYesNoWindow::kOpenMs / 20 + 2;
constexpr int kFocusTaken = 8;  // the screen's opening frames
constexpr int kQuestionCloses = (VelaYesNoWindow::kCloseHoldMs + VelaYesNoWindow::kCloseMs) / 20 + 2;

int ChildCount(IGJob* job) {
  int count = 0;
  VelaJobEnum* children = job->BeginEnum();
  while (job->EnumNext(children)) ++count;
  job->EndEnum(children);
  return count;
}

// ---- the rules ---------------------------------------------------------------------

TEST(SaveScreenRulesTest, TheOpeningPageFollowsTheLastSaveHeldToTheSlots) {
  const struct {
    int32_t last_save;
    int32_t page;
  } cases[] = {{0, 0}, {-7, 0}, {1, 0}, {10, 0}, {11, 1}, {37, 3}, {40, 3}, {41, 4}, {50, 4}, {51, 4}, {9999, 4}};
  for (const auto& c : cases) EXPECT_EQ(VelaSaveOpeningPage(c.last_save), c.page) << c.last_save;
}

TEST(SaveScreenRulesTest, TheDateIsTheLocalMonthDayHourAndMinute) {
  {
    vela_test::ScopedEnv zone("TZ", "UTC");
    tzset();
    EXPECT_EQ(VelaSaveDateText(1786611060), "8 月13日08時51分");  // 2026-08-13 08:51 UTC
    EXPECT_EQ(VelaSaveDateText(1797379199), "12月15日23時59分");  // 2026-12-15 23:59:59
  }
  {
    vela_test::ScopedEnv tokyo("TZ", "JST-9");
    tzset();
    EXPECT_EQ(VelaSaveDateText(1797379199), "12月16日08時59分");
  }
  tzset();  // the zone of the process again
}

TEST(SaveScreenRulesTest, TheTitleStyleFollowsItsLengthInBytes) {
  const struct {
    size_t bytes;
    VelaGUID set;
    int32_t drop;
  } cases[] = {{0, vela_id::kScreenFontSet, 0},       {16, vela_id::kScreenFontSet, 0},
               {17, vela_id::kScreen12FontSet, 2},    {22, vela_id::kScreen12FontSet, 2},
               {23, vela_id::kScreenSmallFontSet, 6}, {200, vela_id::kScreenSmallFontSet, 6}};
  for (const auto& c : cases) {
    const VelaChapterStyle style = VelaChapterTitleStyle(std::string(c.bytes, 'a'));
    EXPECT_TRUE(style.font_set == c.set) << c.bytes;
    EXPECT_EQ(style.drop, c.drop) << c.bytes;
  }
  // Bytes, not characters: eight double-byte characters are sixteen.
  EXPECT_EQ(VelaChapterTitleStyle("一日目　港町の夏").drop, 0);
  EXPECT_EQ(VelaChapterTitleStyle("一日目　港町の夏祭").drop, 2);
}

TEST(SaveScreenRulesTest, TheQuestionSaysWhatWillHappen) {
  auto entry = [](VelaSaveFileState state, bool earlier = false) {
    VelaSaveEntry made;
    made.file.state = state;
    made.file.resumes_earlier = earlier;
    return made;
  };
  const struct {
    VelaSaveMode mode;
    VelaSaveEntry entry;
    const char* question;
  } cases[] = {
      {VelaSaveMode::kSave, entry(VelaSaveFileState::kMissing), kVelaAskSave},
      {VelaSaveMode::kSave, entry(VelaSaveFileState::kLoadable), kVelaAskOverwrite},
      {VelaSaveMode::kSave, entry(VelaSaveFileState::kDamaged), kVelaAskOverwriteDamaged},
      {VelaSaveMode::kLoad, entry(VelaSaveFileState::kMissing), nullptr},
      {VelaSaveMode::kLoad, entry(VelaSaveFileState::kDamaged), nullptr},
      {VelaSaveMode::kLoad, entry(VelaSaveFileState::kLoadable), kVelaAskLoad},
      {VelaSaveMode::kLoad, entry(VelaSaveFileState::kLoadable, true), kVelaAskLoadEarlier},
  };
  for (const auto& c : cases) {
    const char* asked = VelaSaveQuestion(c.mode, c.entry);
    if (!c.question)
      EXPECT_EQ(asked, nullptr);
    else
      EXPECT_STREQ(asked, c.question);
  }
}

TEST(SaveScreenRulesTest, RotatingSavesComeNewestFirstAndTheLaterNameFirstInOneSecond) {
  std::vector<VelaSaveFileRecord> records = {{"ss202608130900000.sav", 100},
                                             {"ss202608130900001.sav", 100},
                                             {"ss202608131000000.sav", 300},
                                             {"ss202608121000000.sav", 50},
                                             {"old_name_newer_time.sav", 200}};
  VelaSortNewestFirst(&records);
  std::vector<std::string> order;
  for (const auto& record : records) order.push_back(record.path);
  EXPECT_EQ(order,
            (std::vector<std::string>{"ss202608131000000.sav", "old_name_newer_time.sav", "ss202608130900001.sav",
                                      "ss202608130900000.sav", "ss202608121000000.sav"}));
}

// ---- the screen ---------------------------------------------------------------------

TEST_F(SaveScreenTest, ItOpensOnThePageOfTheLastSaveAndSaveModeHasFivePages) {
  for (const auto& c : {std::pair{0, 0}, std::pair{37, 3}, std::pair{99, 4}, std::pair{-5, 0}}) {
    SetLastSave(c.first);
    VelaSaveScreen screen(host, VelaSaveMode::kSave, Parts());
    ASSERT_TRUE(screen.Build());
    EXPECT_EQ(screen.CurrentPage(), c.second) << c.first;
    EXPECT_EQ(screen.PageCount(), 5);
    EXPECT_EQ(screen.ScrollBar(4), nullptr);
    EXPECT_EQ(screen.Entries(c.second).front().slot, c.second * 10 + 1);
    EXPECT_EQ(screen.Entries(c.second).front().path, VelaSlotFileName(c.second * 10 + 1));
  }
  engine->GetGlobalCDB()->RemoveNode("hanamuroi");
  VelaSaveScreen load(host, VelaSaveMode::kLoad, Parts());
  ASSERT_TRUE(load.Build());
  EXPECT_EQ(load.CurrentPage(), 0);
  EXPECT_EQ(load.PageCount(), 7);
  EXPECT_NE(load.ScrollBar(VelaSaveScreen::kHistoryPage), nullptr);
}

TEST_F(SaveScreenTest, TheRotatingPagesListTheirKindNewestFirst) {
  PlayTo(engine.get(), 5);
  const std::string folder_path = folder.File("savestream/");
  std::vector<std::pair<std::string, int>> written = {
      {"ss202601010000000.sav", 30}, {"ss202601010000001.sav", 10}, {"ss202601020000000.sav", 20}};
  VelaSaveData& saves = engine->SaveData();
  int autosaves = 0;
  for (const auto& [name, age] : written) {
    ref_ptr<VelaMemStream> stream(new VelaMemStream());
    ASSERT_EQ(saves.SaveGame(stream.get(), kVelaRotatingHistory), S_OK);
    Bytes bytes(stream->GetSize(), '\0');
    stream->Seek(0);
    stream->Read(bytes.data(), stream->GetSize());
    WriteBytes(folder_path + name, bytes);
    std::filesystem::last_write_time(folder_path + name,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(age));
  }
  ASSERT_EQ(saves.SaveRotating(kVelaRotatingAutosave), S_OK);
  ++autosaves;
  VelaSaveScreen screen(host, VelaSaveMode::kLoad, Parts());
  ASSERT_TRUE(screen.Build());
  std::vector<std::string> names;
  for (const VelaSaveEntry& entry : screen.Entries(VelaSaveScreen::kHistoryPage)) {
    names.push_back(entry.FileName());
    EXPECT_EQ(entry.slot, 0);
    EXPECT_TRUE(entry.Loadable());
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"ss202601010000001.sav", "ss202601020000000.sav", "ss202601010000000.sav"}));
  EXPECT_EQ(static_cast<int>(screen.Entries(VelaSaveScreen::kAutosavePage).size()), autosaves);
}

TEST_F(SaveScreenTest, AnEntryShowsItsDateAndItsChapterInTheStyleOfItsLength) {
  PlayTo(engine.get(), 5);
  ASSERT_EQ(engine->SaveGameToFile(VelaSlotFileName(1), ""), S_OK);
  vela_cdb::WriteString(engine->GetLocalCDB(), vela_local_key::kChapterTitle, "とても長い章の名前がここに入る");
  ASSERT_EQ(engine->SaveGameToFile(VelaSlotFileName(2), ""), S_OK);
  VelaSaveScreen screen(host, VelaSaveMode::kLoad, Parts());
  ASSERT_TRUE(screen.Build());
  UsePendingKeys();
  screen.Open();
  EXPECT_EQ(screen.Entries(0)[0].ChapterTitle(), "一日目　港町");
  VelaSaveEntryButton* short_title = screen.EntryButton(0, 0);
  VelaSaveEntryButton* long_title = screen.EntryButton(0, 1);
  ASSERT_TRUE(short_title && long_title);
  ASSERT_TRUE(short_title->Date() && short_title->Title() && short_title->Thumbnail());
  EXPECT_EQ(short_title->Date()->GetPos()[1], 66);   // "%info" 0
  EXPECT_EQ(short_title->Title()->GetPos()[1], 20);  // "%info" 1, at its top
  ASSERT_TRUE(long_title->Title());
  EXPECT_EQ(long_title->Title()->GetPos()[1], 26);           // more than 22 bytes: 6 lower
  EXPECT_EQ(short_title->Thumbnail()->GetSize().width, 76);  // drawn into "%thumb"
  // The entry is its cell (264 x 102) less 8 x 3.
  EXPECT_EQ(short_title->GetSize().width, 256);
  EXPECT_EQ(short_title->GetSize().height, 99);
  // An empty slot shows no date, but its number: slot 10 in two digits,
  // still there after some frames.
  EXPECT_EQ(screen.EntryButton(0, 2)->Date(), nullptr);
  for (int i = 0; i < 3; ++i) screen.Poll();
  ASSERT_TRUE(screen.EntryButton(0, 9)->Number());
  EXPECT_EQ(ChildCount(screen.EntryButton(0, 9)->Number()), 2);
  EXPECT_EQ(screen.EntryButton(0, 9)->Number()->GetSize().width, 24);
}

TEST_F(SaveScreenTest, SavingTwiceInOneOpeningMakesOneHistorySaveAndRemembersTheSlot) {
  PlayTo(engine.get(), 5);
  auto history_count = [this] {
    int count = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder.File("savestream")))
      count += file.path().extension() == ".sav";
    return count;
  };
  UsePendingKeys();
  for (int opening = 1; opening <= 2; ++opening) {
    VelaSaveScreen screen(host, VelaSaveMode::kSave, Parts());
    ASSERT_TRUE(screen.Build());
    OpenAndSettle(screen);
    // The first opening starts on slot 1, the second on slot 2, the last
    // saved into. Return asks, Return says yes; then the same for the slot
    // beside it.
    EXPECT_EQ(screen.List(0)->GetFocused(), opening - 1);
    PressLater(VK_RETURN);
    Wait(kQuestionOpens);
    PressLater(VK_RETURN);
    Wait(kQuestionCloses);
    PressLater(opening == 1 ? VK_RIGHT : VK_LEFT);
    PressLater(VK_RETURN);
    Wait(kQuestionOpens);
    PressLater(VK_RETURN);
    Wait(kQuestionCloses);
    ASSERT_TRUE(PollUntilKeysDone(screen));
    EXPECT_EQ(history_count(), opening);
    EXPECT_TRUE(screen.Entries(0)[0].Loadable());
    EXPECT_TRUE(screen.Entries(0)[1].Loadable());
    EXPECT_NE(screen.EntryButton(0, 1)->Date(), nullptr);  // rebuilt with what was saved
    EXPECT_EQ(LastSave(), opening == 1 ? 2 : 1);
    screen.Close();
  }
  EXPECT_TRUE(std::filesystem::exists("save/data001.sav"));
  EXPECT_TRUE(std::filesystem::exists("save/data0000.sav"));  // the global data, saved on closing
}

TEST_F(SaveScreenTest, TheResultIsALoadOnlyWhenALoadWasConfirmed) {
  PlayTo(engine.get(), 5);
  ASSERT_EQ(engine->SaveGameToFile(VelaSlotFileName(1), ""), S_OK);
  UsePendingKeys();
  // Declined, then the screen closed by the cancel key.
  Wait(kFocusTaken);
  PressLater(VK_RETURN);
  Wait(kQuestionOpens);
  PressLater(VK_RIGHT);  // to "no"
  PressLater(VK_RETURN);
  Wait(kQuestionCloses);
  PressLater(VK_ESCAPE);
  EXPECT_EQ(VelaShowSaveLoadScreen(host, VelaSaveMode::kLoad, Parts()), VelaScreenOutcome::kClosed);
  EXPECT_FALSE(engine->HasPendingLoad());
  // Saved, then closed: no load either.
  Wait(kFocusTaken);
  PressLater(VK_DOWN);
  PressLater(VK_RETURN);
  Wait(kQuestionOpens);
  PressLater(VK_RETURN);
  Wait(kQuestionCloses);
  PressLater(VK_ESCAPE);
  EXPECT_EQ(VelaShowSaveLoadScreen(host, VelaSaveMode::kSave, Parts()), VelaScreenOutcome::kClosed);
  EXPECT_FALSE(engine->HasPendingLoad());
  // Confirmed: the load is pending, and the game it holds is the save's.
  Wait(kFocusTaken);
  PressLater(VK_RETURN);
  Wait(kQuestionOpens);
  PressLater(VK_RETURN);
  EXPECT_EQ(VelaShowSaveLoadScreen(host, VelaSaveMode::kLoad, Parts()), VelaScreenOutcome::kLoadChosen);
  ASSERT_TRUE(engine->HasPendingLoad());
  IGStream* pending = nullptr;
  ASSERT_EQ(engine->GetPendingLoad(&pending), S_OK);
  ref_ptr<IGStream> stream = ref_ptr<IGStream>::Adopt(pending);
  ref_ptr<VelaScenario> other = NewEngine();
  EXPECT_TRUE(Succeeded(other->LoadGame(stream.get())));
}

// A cancel pressed to answer the question is let go after the question has
// closed: that does not close the screen. A cancel pressed and let go
// while no question is open does.
TEST_F(SaveScreenTest, CancelClosesOnItsReleaseButNotAfterAnsweringAQuestion) {
  PlayTo(engine.get(), 5);
  UsePendingKeys();
  VelaSaveScreen screen(host, VelaSaveMode::kSave, Parts());
  ASSERT_TRUE(screen.Build());
  OpenAndSettle(screen);
  PressLater(VK_RETURN);
  Wait(kQuestionOpens);
  HoldLater(VK_ESCAPE);  // answers no on its press
  ASSERT_TRUE(PollUntilKeysDone(screen, 40)) << "the question's cancel closed the screen";
  EXPECT_FALSE(std::filesystem::exists("save/data001.sav"));
  Key(VK_ESCAPE, false);
  EXPECT_TRUE(screen.Poll()) << "let go after the question had closed";
  EXPECT_TRUE(screen.Poll());
  PressLater(VK_ESCAPE);
  Wait(2);
  bool open = true;
  for (int i = 0; i < 10 && open; ++i) open = screen.Poll();
  EXPECT_FALSE(open);
}

}  // namespace

namespace {

using namespace savetest;

// What a damaged file leaves to look at afterwards: its kind and its bytes.
struct Left {
  bool fifo = false;
  bool folder = false;
  Bytes bytes;
};
Left LeftAt(const std::string& path) {
  Left left;
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return left;
  left.fifo = S_ISFIFO(info.st_mode);
  left.folder = S_ISDIR(info.st_mode);
  if (S_ISREG(info.st_mode)) left.bytes = ReadBytes(path);
  return left;
}
bool operator==(const Left& a, const Left& b) { return a.fifo == b.fifo && a.folder == b.folder && a.bytes == b.bytes; }

class DamagedSavesTest : public SaveScreenTest {
 protected:
  // Slots 1 to 6 hold what is not a save of this game; slot 7 a sound one.
  void WriteDamaged() {
    const Bytes good = SaveBytes();
    VelaSaveHeader header;
    ref_ptr<VelaMemStream> stream(
        new VelaMemStream(const_cast<char*>(good.data()), static_cast<uint32_t>(good.size())));
    ASSERT_TRUE(VelaReadSaveHeader(stream.get(), kApp, &header));
    Bytes thumbnail_byte = good, state_byte = good;
    thumbnail_byte[kVelaSaveHeaderSize + header.description_size + 100] ^= 0x01;
    state_byte[good.size() - kVelaSaveTrailerSize - 10] ^= 0x01;
    WriteBytes(VelaSlotFileName(1), good.substr(0, good.size() / 2));  // cut
    WriteBytes(VelaSlotFileName(2), SaveBytes("AnotherGame"));         // foreign
    WriteBytes(VelaSlotFileName(3), thumbnail_byte);                   // one byte changed in the picture
    WriteBytes(VelaSlotFileName(4), state_byte);                       // and in the state
    ASSERT_EQ(mkfifo(VelaSlotFileName(5).c_str(), 0644), 0);           // a FIFO named like a save
    std::filesystem::create_directories(VelaSlotFileName(6));          // a folder
    WriteBytes(VelaSlotFileName(7), good);
    for (int slot = 1; slot <= 7; ++slot) before_.push_back(LeftAt(VelaSlotFileName(slot)));
  }
  void ExpectLeftAsTheyWere() {
    for (int slot = 1; slot <= 7; ++slot) EXPECT_TRUE(LeftAt(VelaSlotFileName(slot)) == before_[slot - 1]) << slot;
  }

  std::vector<Left> before_;
};

TEST_F(DamagedSavesTest, EachIsListedAsDamagedWithItsNameAndCannotBeLoaded) {
  WriteDamaged();
  VelaSaveScreen screen(host, VelaSaveMode::kLoad, Parts());
  ASSERT_TRUE(screen.Build());
  const std::vector<VelaSaveEntry>& entries = screen.Entries(0);
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(entries[i].Damaged()) << entries[i].path;
    EXPECT_EQ(VelaSaveQuestion(VelaSaveMode::kLoad, entries[i]), nullptr);
    EXPECT_EQ(engine->SaveData().ReadLoadableSave(entries[i].path), nullptr) << entries[i].path;
  }
  EXPECT_TRUE(entries[6].Loadable());
  EXPECT_FALSE(entries[7].Exists());
  UsePendingKeys();
  OpenAndSettle(screen);
  VelaSaveEntryButton* cut = screen.EntryButton(0, 0);
  ASSERT_TRUE(cut);
  EXPECT_NE(cut->Label(), nullptr);
  EXPECT_NE(cut->FileNameText(), nullptr);
  EXPECT_EQ(cut->Date(), nullptr);
  // Chosen: no question, no load; the notice goes and the screen stays.
  PressLater(VK_RETURN);
  Wait(kQuestionCloses);
  PressLater(VK_DOWN);  // slot 3 (the picture's byte)
  PressLater(VK_RETURN);
  Wait(kQuestionCloses);
  ASSERT_TRUE(PollUntilKeysDone(screen, 200));
  EXPECT_TRUE(TakeNoticeSeen());  // over the screen, where it is seen
  EXPECT_FALSE(engine->HasPendingLoad());
  EXPECT_FALSE(screen.LoadChosen());
  screen.Close();
  ExpectLeftAsTheyWere();
}

// The FIFO is never opened and the others are read once, when the list is
// built: a file that changes afterwards keeps the look it was read with
// until it is saved into.
TEST_F(DamagedSavesTest, FilesAreReadOnceWhenTheListIsBuilt) {
  WriteDamaged();
  VelaSaveScreen screen(host, VelaSaveMode::kLoad, Parts());
  ASSERT_TRUE(screen.Build());
  WriteBytes(VelaSlotFileName(7), "changed");
  std::filesystem::remove(VelaSlotFileName(1));
  EXPECT_TRUE(screen.Entries(0)[6].Loadable());
  EXPECT_TRUE(screen.Entries(0)[0].Damaged());
  // Loading what changed meanwhile is refused: the file is checked again.
  EXPECT_EQ(engine->SaveData().ReadLoadableSave(VelaSlotFileName(7)), nullptr);
}

TEST_F(DamagedSavesTest, ADamagedSlotIsOverwrittenOnlyAfterTheQuestionThatSaysSo) {
  WriteDamaged();
  PlayTo(engine.get(), 5);
  UsePendingKeys();
  VelaSaveScreen screen(host, VelaSaveMode::kSave, Parts());
  ASSERT_TRUE(screen.Build());
  OpenAndSettle(screen);
  EXPECT_STREQ(VelaSaveQuestion(VelaSaveMode::kSave, screen.Entries(0)[1]), kVelaAskOverwriteDamaged);
  // Slot 1: declined. Slot 2 (foreign): yes.
  PressLater(VK_RETURN);
  Wait(kQuestionOpens);
  PressLater(VK_RIGHT);
  PressLater(VK_RETURN);
  Wait(kQuestionCloses);
  ASSERT_TRUE(PollUntilKeysDone(screen));
  EXPECT_TRUE(LeftAt(VelaSlotFileName(1)) == before_[0]);
  PressLater(VK_RIGHT);
  PressLater(VK_RETURN);
  Wait(kQuestionOpens);
  PressLater(VK_RETURN);
  Wait(kQuestionCloses);
  ASSERT_TRUE(PollUntilKeysDone(screen));
  EXPECT_TRUE(screen.Entries(0)[1].Loadable());
  EXPECT_EQ(engine->SaveData().CheckSaveFile(VelaSlotFileName(2)).state, VelaSaveFileState::kLoadable);
  screen.Close();
  for (int slot : {1, 3, 4, 5, 6, 7}) EXPECT_TRUE(LeftAt(VelaSlotFileName(slot)) == before_[slot - 1]) << slot;
}

}  // namespace

namespace {

using namespace savetest;

// A write the disk cannot take (as a full disk refuses it): the file size
// limit of the process, whose signal is ignored meanwhile.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &before_);
    signal_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = before_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &before_);
    signal(SIGXFSZ, signal_);
  }

 private:
  rlimit before_{};
  sighandler_t signal_;
};

// A save that fails is told and changes nothing: the old file stays, no
// history save is made, the last slot is not moved, the screen goes on.
TEST_F(SaveScreenTest, ASaveThatFailsIsToldAndTheOldFileStays) {
  PlayTo(engine.get(), 5);
  const Bytes old_save = SaveBytes();
  WriteBytes(VelaSlotFileName(1), old_save);
  SetLastSave(7);
  UsePendingKeys();
  VelaSaveScreen screen(host, VelaSaveMode::kSave, Parts());
  ASSERT_TRUE(screen.Build());
  OpenAndSettle(screen);
  screen.List(0)->FocusEntry(0);
  for (int i = 0; i < 3; ++i) screen.Poll();
  {
    FileSizeLimit full(1024);
    PressLater(VK_RETURN);
    Wait(kQuestionOpens);
    PressLater(VK_RETURN);
    Wait(kQuestionCloses);
    ASSERT_TRUE(PollUntilKeysDone(screen));
  }
  EXPECT_TRUE(TakeNoticeSeen());
  EXPECT_EQ(ReadBytes(VelaSlotFileName(1)), old_save);
  EXPECT_TRUE(std::filesystem::is_empty("savestream"));
  EXPECT_EQ(LastSave(), 7);
  EXPECT_TRUE(screen.Entries(0)[0].Loadable());
  screen.Close();
}

TEST_F(SaveScreenTest, WithoutASavePointNothingIsWritten) {
  ASSERT_EQ(engine->NewGame("start"), S_OK);  // no page shown yet
  UsePendingKeys();
  VelaSaveScreen screen(host, VelaSaveMode::kSave, Parts());
  ASSERT_TRUE(screen.Build());
  OpenAndSettle(screen);
  PressLater(VK_RETURN);
  Wait(kQuestionOpens);
  PressLater(VK_RETURN);
  Wait(kQuestionCloses);
  ASSERT_TRUE(PollUntilKeysDone(screen));
  EXPECT_TRUE(TakeNoticeSeen());
  EXPECT_FALSE(std::filesystem::exists(VelaSlotFileName(1)));
  EXPECT_EQ(LastSave(), 0);
  screen.Close();
}

// The keys alone: along the row, past its side to the page beside it, up to
// the page buttons and along them, down again to the entry left.
TEST_F(SaveScreenTest, TheKeysMoveAlongThePagesAndOntoThePageButtons) {
  UsePendingKeys();
  VelaSaveScreen screen(host, VelaSaveMode::kLoad, Parts());
  ASSERT_TRUE(screen.Build());
  OpenAndSettle(screen);
  auto focus_is = [this](IGSprite* sprite) { return root->GetFocus() == sprite; };
  EXPECT_TRUE(focus_is(screen.EntryButton(0, 0)));
  PressLater(VK_DOWN);
  PressLater(VK_DOWN);
  PressLater(VK_RIGHT);
  ASSERT_TRUE(PollUntilKeysDone(screen));
  EXPECT_TRUE(focus_is(screen.EntryButton(0, 5)));
  PressLater(VK_RIGHT);  // past the right column: page 2, the same row, left
  ASSERT_TRUE(PollUntilKeysDone(screen, 6));
  EXPECT_EQ(screen.CurrentPage(), 1);
  EXPECT_TRUE(focus_is(screen.EntryButton(1, 4)));
  EXPECT_EQ(screen.PanelIndex(), 4);
  PressLater(VK_LEFT);  // and back
  ASSERT_TRUE(PollUntilKeysDone(screen, 6));
  EXPECT_EQ(screen.CurrentPage(), 0);
  EXPECT_TRUE(focus_is(screen.EntryButton(0, 5)));
  PressLater(VK_UP);
  PressLater(VK_UP);
  PressLater(VK_UP);  // from the first row: the page's button
  ASSERT_TRUE(PollUntilKeysDone(screen));
  EXPECT_TRUE(focus_is(screen.PageButton(0)));
  PressLater(VK_RIGHT);
  PressLater(VK_RIGHT);
  PressLater(VK_RETURN);  // page 3 by its button; the keys stay on the buttons
  ASSERT_TRUE(PollUntilKeysDone(screen, 6));
  EXPECT_EQ(screen.CurrentPage(), 2);
  EXPECT_TRUE(focus_is(screen.PageButton(2)));
  PressLater(VK_DOWN);
  ASSERT_TRUE(PollUntilKeysDone(screen));
  EXPECT_TRUE(focus_is(screen.EntryButton(2, 0)));
  screen.Close();
}

// The history page scrolls: the keys past the rows in view, the buttons by
// three rows, and only the entries in view are made.
TEST_F(SaveScreenTest, TheHistoryPageScrollsAndMakesOnlyTheEntriesInView) {
  PlayTo(engine.get(), 5);
  ref_ptr<VelaMemStream> stream(new VelaMemStream());
  ASSERT_EQ(engine->SaveGame(stream.get(), kVelaRotatingHistory), S_OK);
  Bytes bytes(stream->GetSize(), '\0');
  stream->Seek(0);
  stream->Read(bytes.data(), stream->GetSize());
  for (int i = 0; i < 30; ++i) WriteBytes(VelaFormat("savestream/ss2026010100%02d000.sav", i), bytes);
  SetLastSave(0);
  UsePendingKeys();
  VelaSaveScreen screen(host, VelaSaveMode::kLoad, Parts());
  ASSERT_TRUE(screen.Build());
  OpenAndSettle(screen);
  ASSERT_EQ(screen.Entries(VelaSaveScreen::kHistoryPage).size(), 30u);
  screen.PageButton(VelaSaveScreen::kHistoryPage)->SetOn(true);
  for (int i = 0; i < 6; ++i) screen.Poll();
  ASSERT_EQ(screen.CurrentPage(), VelaSaveScreen::kHistoryPage);
  VelaGridList* list = screen.List(VelaSaveScreen::kHistoryPage);
  EXPECT_EQ(list->GetScroll(), 0);
  EXPECT_NE(list->Entry(9), nullptr);
  EXPECT_EQ(list->Entry(12), nullptr);  // not in view: not made, its thumbnail not made
  EXPECT_EQ(screen.Entries(VelaSaveScreen::kHistoryPage)[12].thumbnail, nullptr);
  screen.ScrollButton(VelaSaveScreen::kHistoryPage, true)->SetOn(true);
  for (int i = 0; i < 3; ++i) screen.Poll();
  EXPECT_EQ(list->GetScroll(), 3 * list->GetCellSize().height);
  EXPECT_NE(list->Entry(12), nullptr);
  screen.ScrollButton(VelaSaveScreen::kHistoryPage, false)->SetOn(true);
  for (int i = 0; i < 3; ++i) screen.Poll();
  EXPECT_EQ(list->GetScroll(), 0);
  list->FocusEntry(8);
  for (int i = 0; i < 3; ++i) screen.Poll();
  PressLater(VK_DOWN);  // below the last row in view
  ASSERT_TRUE(PollUntilKeysDone(screen));
  EXPECT_EQ(list->GetFocused(), 10);
  EXPECT_EQ(list->GetScroll(), list->CellRect(10).bottom - list->GetSize().height);
  EXPECT_EQ(screen.ScrollBar(VelaSaveScreen::kHistoryPage)->GetScroll(), list->GetScroll());
  screen.Close();
}

}  // namespace

namespace {

using namespace savetest;

// A gamepad alone: the d-pad to slot 3, A to choose and to answer yes, B to
// close (on its release); the shoulders turn the pages; then A loads what
// was saved.
TEST_F(SaveScreenTest, AGamepadAloneSavesLoadsAndCloses) {
  const int pad = platform::AttachVirtualGamepad();
  if (pad < 0) GTEST_SKIP() << "no virtual gamepad here";
  PlayTo(engine.get(), 5);
  UsePendingKeys();
  Wait(kFocusTaken);
  PadLater(pad, platform::kPadDown);
  PadLater(pad, platform::kPadA);
  Wait(kQuestionOpens);
  PadLater(pad, platform::kPadA);
  Wait(kQuestionCloses);
  PadLater(pad, platform::kPadB);
  EXPECT_EQ(VelaShowSaveLoadScreen(host, VelaSaveMode::kSave, Parts()), VelaScreenOutcome::kClosed);
  EXPECT_TRUE(std::filesystem::exists(VelaSlotFileName(3)));
  EXPECT_EQ(LastSave(), 3);
  // The shoulder buttons turn the pages, the keys staying on the same entry.
  VelaSaveScreen screen(host, VelaSaveMode::kLoad, Parts());
  ASSERT_TRUE(screen.Build());
  OpenAndSettle(screen);  // on slot 3
  PadLater(pad, platform::kPadRightShoulder);
  ASSERT_TRUE(PollUntilKeysDone(screen, 6));
  EXPECT_EQ(screen.CurrentPage(), 1);
  EXPECT_EQ(root->GetFocus(), screen.EntryButton(1, 2));
  PadLater(pad, platform::kPadLeftShoulder);
  ASSERT_TRUE(PollUntilKeysDone(screen, 6));
  EXPECT_EQ(screen.CurrentPage(), 0);
  EXPECT_EQ(root->GetFocus(), screen.EntryButton(0, 2));
  PadLater(pad, platform::kPadA);
  Wait(kQuestionOpens);
  PadLater(pad, platform::kPadA);
  EXPECT_FALSE(PollUntilKeysDone(screen));
  EXPECT_TRUE(screen.LoadChosen());
  EXPECT_TRUE(engine->HasPendingLoad());
  platform::DetachVirtualGamepad(pad);
}

}  // namespace
