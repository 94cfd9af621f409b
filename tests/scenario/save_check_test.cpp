// The save screen's checks of the save files: each file read once and all
// of it checked (what is not a whole save of this game is damaged, what is
// not a plain file is never opened), the state checked against the script
// (a line gone resumes earlier, a label gone is damaged), and the loadable
// copy that no later change to the file reaches.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "scenario/save_support.h"

namespace {

using namespace save_test;
using Bytes = std::string;

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class SaveCheckTest : public SaveFolderTest {
 protected:
  void SetUp() override {
    SaveFolderTest::SetUp();
    if (IsSkipped()) return;
    std::filesystem::create_directories(Path("save"));
    WriteStory(Story({}));
  }

  // Three pages; the save is made at "b" (line 3).
  static std::vector<std::string> Story(const std::vector<int>& removed, const char* label = "@start") {
    std::vector<std::string> rows = {Header(), Row("1", label)};
    const char* texts[] = {"a", "b", "c", "d"};
    for (int line = 2; line <= 5; ++line)
      if (std::find(removed.begin(), removed.end(), line) == removed.end())
        rows.push_back(Row(std::to_string(line), "", texts[line - 2]));
    return rows;
  }

  // A save at the page "b", with a thumbnail.
  Bytes GoodSave(std::string_view app = kAppName) {
    ref_ptr<VelaScenario> game = NewEngine(app);
    EXPECT_EQ(game->NewGame("start"), S_OK);
    ref_ptr<PlayingPerformer> performer(new PlayingPerformer());
    performer->on_event = [](VelaScenario*, size_t index) { return index < 1; };
    game->Play(performer.get());
    ref_ptr<IGBg> screen = VelaCreate<IGBg>(vela_id::kBgClass);
    EXPECT_EQ(screen->Create(800, 600, kPixelOpaque), S_OK);
    game->SaveData().SetCapture(screen.get());
    const std::string path = Path("save/made.sav");
    EXPECT_EQ(game->SaveGameToFile(path, ""), S_OK);
    Bytes bytes = ReadAll(path);
    std::filesystem::remove(path);
    return bytes;
  }
};

TEST_F(SaveCheckTest, WhatIsNotAWholeSaveOfThisGameIsDamagedAndLeftAsItIs) {
  const Bytes good = GoodSave();
  ref_ptr<VelaScenario> engine = NewEngine();
  VelaSaveHeader header;
  ref_ptr<VelaMemStream> stream(new VelaMemStream(const_cast<char*>(good.data()), static_cast<uint32_t>(good.size())));
  ASSERT_TRUE(VelaReadSaveHeader(stream.get(), kAppName, &header));
  auto flipped = [&](size_t at) {
    Bytes bytes = good;
    bytes[at] ^= 0x10;
    return bytes;
  };
  const size_t description_at = kVelaSaveHeaderSize, thumbnail_at = description_at + header.description_size;
  const size_t state_at = thumbnail_at + header.ThumbnailBytes();
  const struct {
    const char* what;
    Bytes bytes;
    VelaSaveFileState state;
  } cases[] = {
      {"a sound save", good, VelaSaveFileState::kLoadable},
      {"cut", good.substr(0, good.size() - 1), VelaSaveFileState::kDamaged},
      {"cut in the header", good.substr(0, 300), VelaSaveFileState::kDamaged},
      {"empty", "", VelaSaveFileState::kDamaged},
      {"another game's", GoodSave("AnotherGame"), VelaSaveFileState::kDamaged},
      {"a byte of the kind", flipped(280), VelaSaveFileState::kDamaged},
      {"a byte of the description", flipped(description_at + 4), VelaSaveFileState::kDamaged},
      {"a byte of the thumbnail", flipped(thumbnail_at + 999), VelaSaveFileState::kDamaged},
      {"a byte of the state", flipped(state_at + 17), VelaSaveFileState::kDamaged},
      {"a byte of the trailer", flipped(good.size() - 1), VelaSaveFileState::kDamaged},
  };
  for (const auto& c : cases) {
    const std::string path = Path("save/data001.sav");
    WriteAll(path, c.bytes);
    const VelaSaveFileCheck check = engine->SaveData().CheckSaveFile(path);
    EXPECT_EQ(check.state, c.state) << c.what;
    EXPECT_EQ(engine->SaveData().ReadLoadableSave(path) != nullptr, c.state == VelaSaveFileState::kLoadable) << c.what;
    EXPECT_EQ(ReadAll(path), c.bytes) << c.what;
  }
  WriteAll(Path("save/data001.sav"), good);
  const VelaSaveFileCheck sound = engine->SaveData().CheckSaveFile(Path("save/data001.sav"));
  EXPECT_EQ(sound.kind, "SaveData");
  EXPECT_EQ(sound.thumbnail.width, 128u);
  EXPECT_FALSE(vela_cdb::ReadString(sound.description.get(), "page/text/text").empty());
  EXPECT_GT(sound.write_time, 0);
  EXPECT_EQ(engine->SaveData().CheckSaveFile(Path("save/none.sav")).state, VelaSaveFileState::kMissing);
}

// A FIFO (which would wait for a writer), a folder and a symbolic link
// named like a save are damaged without being opened; each is still there.
TEST_F(SaveCheckTest, WhatIsNotAPlainFileIsNeverOpened) {
  ref_ptr<VelaScenario> engine = NewEngine();
  WriteAll(Path("save/target.sav"), GoodSave());
  ASSERT_EQ(mkfifo(Path("save/data001.sav").c_str(), 0644), 0);
  std::filesystem::create_directories(Path("save/data002.sav"));
  std::filesystem::create_symlink(Path("save/target.sav"), Path("save/data003.sav"));
  for (const char* name : {"save/data001.sav", "save/data002.sav", "save/data003.sav"}) {
    EXPECT_EQ(engine->SaveData().CheckSaveFile(Path(name)).state, VelaSaveFileState::kDamaged) << name;
    EXPECT_EQ(engine->SaveData().ReadLoadableSave(Path(name)), nullptr) << name;
  }
  struct stat info {};
  ASSERT_EQ(lstat(Path("save/data001.sav").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_TRUE(std::filesystem::is_symlink(Path("save/data003.sav")));
}

// A file the game may not read is damaged (as another user than root, who
// reads every file: a child process that gives up root checks it).
TEST_F(SaveCheckTest, AFileThatCannotBeReadIsDamaged) {
  const std::string path = Path("save/data001.sav");
  const Bytes good = GoodSave();
  WriteAll(path, good);
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  ref_ptr<VelaScenario> engine = NewEngine();
  if (geteuid() != 0) {
    EXPECT_EQ(engine->SaveData().CheckSaveFile(path).state, VelaSaveFileState::kDamaged);
  } else {
    for (std::filesystem::path folder = Path("save"); folder != root_.parent_path(); folder = folder.parent_path())
      chmod(folder.c_str(), 0755);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const uid_t nobody = 65534;
      if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(3);
      const VelaSaveFileCheck check = engine->SaveData().CheckSaveFile(path);
      _exit(check.state == VelaSaveFileState::kDamaged && !engine->SaveData().ReadLoadableSave(path) ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  chmod(path.c_str(), 0644);
  EXPECT_EQ(ReadAll(path), good);
}

// The state is checked against the script of the game as it is now: a line
// gone resumes earlier, a label gone cannot be loaded.
TEST_F(SaveCheckTest, TheStateIsCheckedAgainstTheScript) {
  const std::string path = Path("save/data001.sav");
  WriteAll(path, GoodSave());
  const struct {
    const char* what;
    std::vector<int> removed;
    const char* label;
    VelaSaveFileState state;
    bool earlier;
  } cases[] = {
      {"as it was", {}, "@start", VelaSaveFileState::kLoadable, false},
      {"its lines removed", {2, 3}, "@start", VelaSaveFileState::kLoadable, true},
      {"its label renamed", {}, "@begin", VelaSaveFileState::kDamaged, false},
  };
  for (const auto& c : cases) {
    WriteStory(Story(c.removed, c.label));
    ref_ptr<VelaScenario> engine = NewEngine();
    VelaSaveFileCheck check = engine->SaveData().CheckSaveFile(path);
    EXPECT_EQ(check.state, VelaSaveFileState::kLoadable) << c.what;  // whole, as far as the file goes
    EXPECT_FALSE(check.bytes.empty()) << c.what;
    engine->SaveData().CheckSaveState(&check);
    EXPECT_TRUE(check.state_checked) << c.what;
    EXPECT_EQ(check.state, c.state) << c.what;
    EXPECT_EQ(check.resumes_earlier, c.earlier) << c.what;
    EXPECT_TRUE(check.bytes.empty()) << c.what;  // let go
  }
}

// What is handed on to be loaded is the bytes that were checked: the file
// may change afterwards without reaching the load.
TEST_F(SaveCheckTest, TheLoadableCopyIsTheBytesChecked) {
  const std::string path = Path("save/data001.sav");
  const Bytes good = GoodSave();
  WriteAll(path, good);
  ref_ptr<VelaScenario> engine = NewEngine();
  ref_ptr<IGStream> copy = engine->SaveData().ReadLoadableSave(path);
  ASSERT_TRUE(copy);
  WriteAll(path, "something else");
  EXPECT_EQ(copy->GetSize(), good.size());
  EXPECT_TRUE(Succeeded(engine->LoadGame(copy.get())));
}

}  // namespace
