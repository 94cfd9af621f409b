// The global save data is never lost to a file that could not be read: each
// write keeps the file it replaces as the backup, a refused file is moved
// aside under a new name and the backup read in its place, and the player
// is told once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "scenario/save_support.h"

namespace {

using namespace save_test;
using vela_cdb::ReadLong;
using vela_cdb::WriteLong;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class GlobalDataTest : public SaveFolderTest {
 protected:
  void SetUp() override {
    SaveFolderTest::SetUp();
    if (IsSkipped()) return;
    WriteStory({Header(), Row("1", "@start"), Row("2", "", "one")});
  }

  std::string Main() const { return Path("save/data0000.sav"); }
  std::string Backup() const { return Path("save/data0000.sav.bak"); }
  std::string Aside(const char* suffix = "") const { return Path(std::string("save/data0000.sav.refused") + suffix); }

  // Global data written twice: "labels/start" 1, then 2; the backup holds 1.
  void SaveTwice() {
    ref_ptr<VelaScenario> engine = NewEngine();
    for (int32_t value : {1, 2}) {
      WriteLong(engine->GetGlobalCDB(), "labels/start", value);
      ASSERT_EQ(engine->SaveGlobal(), S_OK);
    }
  }
};

TEST_F(GlobalDataTest, EachWriteKeepsTheFileItReplacesAsTheBackup) {
  SaveTwice();
  ASSERT_TRUE(std::filesystem::exists(Backup()));
  std::filesystem::rename(Backup(), Main());
  ref_ptr<VelaScenario> engine = NewEngine();
  EXPECT_EQ(ReadLong(engine->GetGlobalCDB(), "labels/start"), 1);
}

// A damaged, cut or empty file: moved aside as it was, the backup
// read in its place, the player told once; the next write leaves it alone.
TEST_F(GlobalDataTest, ARefusedFileIsMovedAsideAndTheBackupTakesItsPlace) {
  struct Case {
    const char* name;
    std::function<std::string(const std::string& good)> damage;
  } cases[] = {
      {"cut", [](const std::string& good) { return good.substr(0, good.size() / 2); }},
      {"a byte changed", [](std::string good) { return good.back() ^= 0x40, good; }},
      {"empty", [](const std::string&) { return std::string(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(Path("save"));
    SaveTwice();
    const std::string refused = c.damage(ReadText(Main()));
    WriteText(Main(), refused);

    ref_ptr<VelaScenario> engine = NewEngine();
    EXPECT_EQ(engine->SaveData().LastGlobalLoad(), S_OK);
    EXPECT_EQ(ReadLong(engine->GetGlobalCDB(), "labels/start"), 1);
    EXPECT_EQ(ReadText(Aside()), refused);
    EXPECT_NE(engine->SaveData().TakeGlobalNotice(), "");
    EXPECT_EQ(engine->SaveData().TakeGlobalNotice(), "");  // once
    EXPECT_EQ(engine->SaveGlobal(), S_OK);
    EXPECT_EQ(ReadText(Aside()), refused);
  }
}

TEST_F(GlobalDataTest, AnotherGamesFileIsMovedAsideNotOverwritten) {
  {
    ref_ptr<VelaScenario> other = NewEngine("AnotherGame");
    WriteLong(other->GetGlobalCDB(), "labels/start", 9);
    ASSERT_EQ(other->SaveGlobal(), S_OK);
  }
  const std::string theirs = ReadText(Main());
  ref_ptr<VelaScenario> engine = NewEngine();
  EXPECT_EQ(engine->SaveData().LastGlobalLoad(), E_FAIL);
  EXPECT_EQ(ReadLong(engine->GetGlobalCDB(), "labels/start"), 0);  // the defaults
  EXPECT_NE(engine->SaveData().TakeGlobalNotice(), "");
  EXPECT_EQ(engine->SaveGlobal(), S_OK);
  EXPECT_EQ(ReadText(Aside()), theirs);
}

// Without a backup the defaults are used; each refused file gets a name of
// its own, and a refused file is never replaced by a write.
TEST_F(GlobalDataTest, RefusedFilesKeepNamesOfTheirOwn) {
  std::filesystem::create_directories(Path("save"));
  WriteText(Main(), "first damaged file");
  ref_ptr<VelaScenario> engine = NewEngine();
  EXPECT_EQ(engine->SaveData().LastGlobalLoad(), E_FAIL);
  EXPECT_NE(engine->SaveData().TakeGlobalNotice(), "");
  WriteText(Main(), "second damaged file");
  WriteLong(engine->GetGlobalCDB(), "labels/start", 3);
  EXPECT_EQ(engine->SaveGlobal(), S_OK);
  EXPECT_EQ(ReadText(Aside()), "first damaged file");
  EXPECT_EQ(ReadText(Aside("2")), "second damaged file");
  EXPECT_EQ(ReadLong(NewEngine()->GetGlobalCDB(), "labels/start"), 3);
}

// A lost file (the backup left) is taken back from the backup; a first
// start (neither) has nothing to tell.
TEST_F(GlobalDataTest, AMissingFileFallsBackOnTheBackupAndAFirstStartIsQuiet) {
  ref_ptr<VelaScenario> first = NewEngine();
  EXPECT_EQ(first->SaveData().LastGlobalLoad(), E_FAIL);
  EXPECT_EQ(first->SaveData().TakeGlobalNotice(), "");
  SaveTwice();
  std::filesystem::remove(Main());
  ref_ptr<VelaScenario> engine = NewEngine();
  EXPECT_EQ(ReadLong(engine->GetGlobalCDB(), "labels/start"), 1);
  EXPECT_NE(engine->SaveData().TakeGlobalNotice(), "");
}

// A write that fails is told: each one in the debugger output, the first
// to the player.
TEST_F(GlobalDataTest, AFailedWriteIsReportedAndThePlayerToldOnce) {
  std::filesystem::create_directories(Main() + "/in the way");
  ref_ptr<VelaScenario> engine = NewEngine();
  engine->SaveData().TakeGlobalNotice();  // what the start found
  output_.debug.clear();
  EXPECT_EQ(engine->SaveGlobal(), E_FAIL);
  EXPECT_NE(output_.debug.find("VelaScenario::SaveGlobal"), std::string::npos) << output_.debug;
  EXPECT_NE(engine->SaveData().TakeGlobalNotice(), "");
  output_.debug.clear();
  EXPECT_EQ(engine->SaveGlobal(), E_FAIL);
  EXPECT_NE(output_.debug.find("VelaScenario::SaveGlobal"), std::string::npos);
  EXPECT_EQ(engine->SaveData().TakeGlobalNotice(), "");
  EXPECT_TRUE(std::filesystem::is_directory(Main() + "/in the way"));
}

}  // namespace
