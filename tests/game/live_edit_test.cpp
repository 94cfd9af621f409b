// Live editing in the game: the sources converted into the game's own
// folder, a saved change taken once the sources are quiet, converted and
// loaded; a change that does not convert is told and loads nothing.
#include "game/live_edit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/component/interface_mng.h"
#include "game/program_classes.h"
#include "platform/clock.h"
#include "scenario/resource_opener.h"
#include "scenario/scenario.h"
#include "support/captured_output.h"
#include "support/fake_frame_host.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The test's converter: the sources' "<" marks a row it cannot convert;
// otherwise "\n" line ends become "\r\n".
bool Convert(std::string_view source, std::string* engine_csv, std::string* message) {
  if (source.find('<') != std::string_view::npos) {
    *message = "row 3: a character Shift-JIS cannot hold";
    return false;
  }
  engine_csv->clear();
  for (char c : source) *engine_csv += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return true;
}

class LiveEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetClockSource([this] { return now_; });
    sources_ = fs::path(folder_.Path()) / "sources";
    fs::create_directories(sources_);
    Write("_project.csv", "%filename%\nmain\n");
    Write("main.csv", "%line%,%seq%,%text%\n1,@start,\n2,,one\n");
    Write("notes.txt", "not a table");
  }
  void TearDown() override {
    SetResourceOpener({});
    platform::SetClockSource(nullptr);
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(sources_ / name, std::ios::binary) << text;
  }

  vela_test::CapturedOutput output_;
  VelaInterfaceMngScope manager_{VelaRegisterProgramClasses};
  vela_test::TempFolder folder_;
  fs::path sources_;
  uint32_t now_ = 1000;
};

TEST_F(LiveEditTest, SavedChangesAreConvertedAndLoaded) {
  VelaLiveEdit live(sources_.string(), Convert);
  std::string place, error;
  ASSERT_TRUE(live.Prepare(&place, &error)) << error;
  EXPECT_NE(place, sources_.string());
  EXPECT_TRUE(fs::exists(fs::path(place) / "main.csv"));
  EXPECT_FALSE(fs::exists(fs::path(place) / "notes.txt"));
  // The game reads its scenario folder from the converted tables.
  const fs::path game = fs::path(folder_.Path()) / "game";
  fs::create_directories(game);
  fs::create_directory_symlink(place, game / "scenario");
  SetResourceOpener(MakeFolderOpener(game.string()));

  ref_ptr<VelaScenario> engine(new VelaScenario());
  ASSERT_EQ(engine->Initialize(nullptr, true), S_OK);
  vela_test::FakeFrameHost host;  // no root job: the frames are the test's own calls
  live.Start(*engine, host);
  EXPECT_EQ(engine->FindLabel("added"), nullptr);

  Write("main.csv", "%line%,%seq%,%text%\n1,@start,\n2,,one\n3,@added,\n");
  live.Frame();  // seen, but the sources have not been quiet for long
  EXPECT_EQ(engine->FindLabel("added"), nullptr);
  now_ += VelaLiveEdit::kSettleMs;
  live.Frame();
  EXPECT_NE(engine->FindLabel("added"), nullptr);
  engine->Terminate();
}

TEST_F(LiveEditTest, AChangeThatDoesNotConvertIsToldAndLoadsNothing) {
  VelaLiveEdit live(sources_.string(), Convert);
  std::string place, error;
  ASSERT_TRUE(live.Prepare(&place, &error)) << error;
  Write("main.csv", "%line%,%seq%,%text%\n1,@start,\n2,,<bad>\n");
  live.Frame();
  now_ += VelaLiveEdit::kSettleMs;
  live.Frame();
  EXPECT_TRUE(output_.Contains("main.csv: row 3")) << output_.AllTexts();
  std::ifstream kept(fs::path(place) / "main.csv");
  std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "%line%,%seq%,%text%\r\n1,@start,\r\n2,,one\r\n");  // the last good conversion stays
}

TEST_F(LiveEditTest, SourcesThatDoNotConvertAtTheStartAreNamed) {
  Write("main.csv", "<bad>\n");
  VelaLiveEdit live(sources_.string(), Convert);
  std::string place, error;
  EXPECT_FALSE(live.Prepare(&place, &error));
  EXPECT_NE(error.find("main.csv: row 3"), std::string::npos) << error;
}

}  // namespace
