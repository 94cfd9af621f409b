// Rotating saves: names from the local time and a digit, the limits of the
// settings ("infinite", a number, 0, and values that do not parse), old
// saves to the trash; and the listing of the save folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "scenario/save_support.h"

namespace {

using namespace save_test;
namespace fs = std::filesystem;

class RotatingSavesTest : public SaveFolderTest {
 protected:
  void SetUp() override {
    SaveFolderTest::SetUp();
    if (IsSkipped()) return;
    WriteStory({Header(), Row("1", "@start"), Row("2", "", "one"), Row("3", "", "two")});
    engine_ = NewEngine();
    ASSERT_EQ(engine_->NewGame("start"), S_OK);
    ref_ptr<PlayingPerformer> performer(new PlayingPerformer());
    performer->on_event = [](VelaScenario*, size_t) { return false; };
    engine_->Play(performer.get());
    // Every save of a test is made in the same second unless it moves on.
    engine_->SaveData().SetClock([this] { return now_; });
  }

  void SetLimit(const char* kind, const char* limit) {
    vela_cdb::WriteString(engine_->GetGlobalCDB(), std::string("config/system/max_save/") + kind, limit);
  }

  // The files of the save folder, in name order.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(RotatingFolder())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> Trashed() const {
    std::vector<std::string> names;
    fs::path trash = fs::path(folder_.Path()) / "xdg/Trash/files";
    if (!fs::exists(trash)) return names;
    for (const auto& entry : fs::directory_iterator(trash)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Saves of the kind made one second apart.
  void SaveSeconds(const char* kind, int count) {
    for (int i = 0; i < count; ++i) {
      ++now_.second;
      ASSERT_EQ(engine_->SaveRotating(kind), S_OK);
    }
  }

  ref_ptr<VelaScenario> engine_;
  platform::LocalDateTime now_{2024, 3, 9, 14, 5, 0};
};

TEST_F(RotatingSavesTest, NamesCarryTheTimeAndADigitForSavesOfOneSecond) {
  SetLimit("history", "infinite");
  for (int i = 0; i < 10; ++i) ASSERT_EQ(engine_->SaveRotating("history"), S_OK);
  // Ten names of this second are taken: no save, nothing overwritten.
  EXPECT_EQ(engine_->SaveRotating("history"), E_FAIL);
  std::vector<std::string> files = Files();
  ASSERT_EQ(files.size(), 10u);
  EXPECT_EQ(files[0], "ss202403091405000.sav");
  EXPECT_EQ(files[1], "ss202403091405001.sav");
  EXPECT_EQ(files[9], "ss202403091405009.sav");
}

TEST_F(RotatingSavesTest, TheLimitKeepsTheNewestAndTrashesTheRest) {
  SetLimit("history", "2");
  SaveSeconds("history", 3);
  EXPECT_EQ(Files(), (std::vector<std::string>{"ss202403091405020.sav", "ss202403091405030.sav"}));
  EXPECT_EQ(Trashed(), std::vector<std::string>{"ss202403091405010.sav"});
  // The trash keeps where it came from.
  std::ifstream info(fs::path(folder_.Path()) / "xdg/Trash/info/ss202403091405010.sav.trashinfo");
  std::string record((std::istreambuf_iterator<char>(info)), {});
  EXPECT_NE(record.find("[Trash Info]\nPath=" + fs::canonical(RotatingFolder()).string() +
                        "/ss202403091405010.sav\nDeletionDate="),
            std::string::npos)
      << record;
}

// The names hold the local time, which can go back (the end of summer time,
// travel, a corrected clock): the saves go by the time they were written,
// and the save just made is never the one that goes.
TEST_F(RotatingSavesTest, ThePruningGoesByTheTimeWrittenAndSparesTheNewSave) {
  const auto now = fs::file_time_type::clock::now();
  const struct Case {
    const char* what;
    fs::file_time_type first, second;  // when the two older saves were written
    std::vector<std::string> kept;
  } cases[] = {
      // An hour back: the new save's name sorts first, but it is the newest.
      {"summer time ended",
       now - std::chrono::minutes(61),
       now - std::chrono::minutes(60),
       {"ss202403091305030.sav", "ss202403091405020.sav"}},
      // The older saves were written "later" by a clock since corrected: the
      // new save is kept all the same, and the oldest of the others goes.
      {"clock corrected",
       now + std::chrono::hours(2),
       now + std::chrono::hours(3),
       {"ss202403091305030.sav", "ss202403091405020.sav"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(RotatingFolder());
    fs::create_directories(RotatingFolder());
    now_ = {2024, 3, 9, 14, 5, 0};
    SetLimit("history", "infinite");
    SaveSeconds("history", 2);
    fs::last_write_time(RotatingFolder() + "/ss202403091405010.sav", c.first);
    fs::last_write_time(RotatingFolder() + "/ss202403091405020.sav", c.second);
    SetLimit("history", "2");
    now_.hour = 13;  // the clock went back an hour
    SaveSeconds("history", 1);
    EXPECT_EQ(Files(), c.kept);
  }
}

TEST_F(RotatingSavesTest, LimitsOfEveryKind) {
  // Four saves after an older one of the kind.
  const struct Case {
    const char* limit;
    int saved;
    size_t kept;
  } cases[] = {
      {"infinite", 4, 5},
      {"3", 4, 3},
      {"0", 0, 0},  // saves nothing and clears the kind
      // Values that do not parse keep the default (above 0) and delete nothing.
      {"", 4, 5},
      {"lots", 4, 5},
      {"-1", 4, 5},
      {"2x", 4, 5},
      {" 2", 4, 5},
      {"INFINITE", 4, 5},
      {"99999999999", 4, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    fs::remove_all(RotatingFolder());
    fs::create_directories(RotatingFolder());
    // Another kind's saves are never counted or pruned.
    SetLimit("autosave", "infinite");
    SaveSeconds("autosave", 2);
    SetLimit("history", "infinite");
    SaveSeconds("history", 1);  // an older save of the kind
    SetLimit("history", c.limit);
    int saved = 0;
    for (int i = 0; i < 4; ++i) {
      ++now_.second;
      saved += Succeeded(engine_->SaveRotating("history")) ? 1 : 0;
    }
    EXPECT_EQ(saved, c.saved);
    engine_->SetSaveListFilter("history");
    size_t kept = 0;
    VelaSaveFileRecord record;
    while (engine_->NextSaveFile(&record)) ++kept;
    EXPECT_EQ(kept, c.kept);
    engine_->SetSaveListFilter("autosave");
    size_t others = 0;
    while (engine_->NextSaveFile(&record)) ++others;
    EXPECT_EQ(others, 2u);
  }
}

TEST_F(RotatingSavesTest, TheDefaultLimitsComeFromTheSettings) {
  EXPECT_EQ(vela_cdb::ReadString(engine_->GetGlobalCDB(), "config/system/max_save/history"), "100");
  EXPECT_EQ(vela_cdb::ReadString(engine_->GetGlobalCDB(), "config/system/max_save/autosave"), "20");
  SaveSeconds("autosave", 22);
  EXPECT_EQ(Files().size(), 20u);
  EXPECT_EQ(Trashed().size(), 2u);
}

// The listing walks the save folder's saves of this game in name order,
// with their kind filtered; other files, other games' saves and the
// temporary files of an interrupted save are passed over.
TEST_F(RotatingSavesTest, TheListingShowsThisGamesSavesOfTheKind) {
  SetLimit("history", "infinite");
  SetLimit("autosave", "infinite");
  SaveSeconds("history", 2);
  SaveSeconds("autosave", 1);
  ref_ptr<VelaScenario> other = NewEngine("AnotherGame");
  other->SaveData().SetClock([this] { return now_; });
  ASSERT_EQ(other->NewGame("start"), S_OK);
  ref_ptr<PlayingPerformer> performer(new PlayingPerformer());
  performer->on_event = [](VelaScenario*, size_t) { return false; };
  other->Play(performer.get());
  ++now_.second;
  ASSERT_EQ(other->SaveRotating("history"), S_OK);
  for (const char* name : {"notes.txt", "ss202403091405990.sav.tmpAbCdEf", "broken.sav"})
    std::ofstream(RotatingFolder() + "/" + name) << "not a save";

  const struct Case {
    const char* filter;
    std::vector<std::string> names;
  } cases[] = {
      {"", {"ss202403091405010.sav", "ss202403091405020.sav", "ss202403091405030.sav"}},
      {"history", {"ss202403091405010.sav", "ss202403091405020.sav"}},
      {"autosave", {"ss202403091405030.sav"}},
      {"SaveData", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    engine_->SetSaveListFilter(c.filter);
    std::vector<std::string> names;
    VelaSaveFileRecord record;
    while (engine_->NextSaveFile(&record)) {
      EXPECT_EQ(record.path.rfind(RotatingFolder() + "/", 0), 0u) << record.path;
      EXPECT_GT(record.write_time, 1000000000);
      names.push_back(fs::path(record.path).filename());
    }
    EXPECT_EQ(names, c.names);
    // The end closes the listing: the next call starts over.
    EXPECT_TRUE(c.names.empty() || engine_->NextSaveFile(&record));
    engine_->EndSaveList();
  }
}

// Only plain files are listed: a symbolic link named "*.sav" is not
// followed, and a FIFO is never opened (opening it would wait for a writer
// and hold the game). A writer waits on the FIFO here: it gets through only
// if the listing opens it.
TEST_F(RotatingSavesTest, TheListingOpensOnlyPlainFiles) {
  SetLimit("history", "infinite");
  SaveSeconds("history", 1);
  const std::string save = RotatingFolder() + "/ss202403091405010.sav";
  fs::create_directories(Path("elsewhere"));
  fs::copy_file(save, Path("elsewhere/kept.sav"));
  fs::create_symlink(Path("elsewhere/kept.sav"), RotatingFolder() + "/link.sav");
  const std::string fifo = RotatingFolder() + "/pipe.sav";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::atomic<bool> writer_got_through{false};
  std::thread writer([&] {
    int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);  // waits for a reader
    writer_got_through = fd >= 0;
    if (fd >= 0) close(fd);
  });

  engine_->SetSaveListFilter("");
  std::vector<std::string> listed;
  VelaSaveFileRecord record;
  while (engine_->NextSaveFile(&record)) listed.push_back(record.path);
  EXPECT_EQ(listed, std::vector<std::string>{save});
  EXPECT_FALSE(writer_got_through);

  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // lets the writer go
  writer.join();
  if (reader >= 0) close(reader);
}

TEST_F(RotatingSavesTest, WithoutASaveFolderThereAreNoRotatingSaves) {
  ref_ptr<IGCDBNode> system = SystemCDB();
  vela_cdb::WriteString(system.get(), "savestream/path", "");
  ref_ptr<VelaScenario> engine(new VelaScenario());
  ASSERT_EQ(engine->Initialize(system.get(), true), S_OK);
  ASSERT_EQ(engine->NewGame("start"), S_OK);
  ref_ptr<PlayingPerformer> performer(new PlayingPerformer());
  performer->on_event = [](VelaScenario*, size_t) { return false; };
  engine->Play(performer.get());
  EXPECT_EQ(engine->SaveRotating("history"), E_FAIL);
  VelaSaveFileRecord record;
  EXPECT_FALSE(engine->NextSaveFile(&record));
}

}  // namespace
