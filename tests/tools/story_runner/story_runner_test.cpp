// The story runner (vela-story) run as an author runs it on a game folder
// that cannot be played: it says what failed and never succeeds.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_command.h"
#include "support/temp_folder.h"

#ifdef VELA_STORY_TOOL

namespace {

namespace fs = std::filesystem;

// The folder is shell-quoted, and LC_ALL=C.UTF-8 is passed as the third argument so the tool runs
// under a fixed locale.
vela_test::CommandRun RunStory(const std::string& folder) {
  return vela_test::RunProgram(VELA_STORY_TOOL, vela_test::ShellQuote(folder), "LC_ALL=C.UTF-8");
}

class StoryRunnerTest : public ::testing::Test {
 protected:
  // Each test starts with an empty scenario folder and writes only the files it needs.
  void SetUp() override { fs::create_directories(Scenario()); }
  fs::path Scenario() const { return fs::path(game_.Path()) / "scenario"; }
  void Write(const std::string& name, const std::string& bytes) {
    // Binary mode writes the bytes unchanged, so the CRLF and LF-only tests get exactly the line
    // ends they give.
    std::ofstream(Scenario() / name, std::ios::binary) << bytes;
  }
  vela_test::TempFolder game_;
};

// The project table lists the single scenario "main", with CRLF line ends.
const char kProject[] = "%filename%\r\nmain\r\n";

TEST_F(StoryRunnerTest, AFolderWithoutTablesNamesWhatWasSearched) {
  vela_test::CommandRun run = RunStory(game_.Path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("--- the story could not be loaded"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("scenario/_project.csv"), std::string::npos) << run.output;
  // The message names the absolute scenario folder with a trailing "/", as well as the relative
  // table path.
  EXPECT_NE(run.output.find((Scenario().string() + "/")), std::string::npos) << run.output;
}

TEST_F(StoryRunnerTest, AMissingScenarioFileIsNamed) {
  Write("_project.csv", kProject);
  vela_test::CommandRun run = RunStory(game_.Path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("scenario/main.csv"), std::string::npos) << run.output;
  // Both main.csv and main.bcs are named as the places searched.
  EXPECT_NE(run.output.find("scenario/main.bcs"), std::string::npos) << run.output;
}

TEST_F(StoryRunnerTest, LfOnlyFilesFailAndSaySo) {
  Write("_project.csv", kProject);
  Write("main.csv", "%line%,%seq%,%text%\n1,@start,\n2,,hello\n");
  vela_test::CommandRun run = RunStory(game_.Path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("scenario/main.csv"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("CRLF"), std::string::npos) << run.output;
}

TEST_F(StoryRunnerTest, AnEmptyStoryIsNoSuccess) {
  Write("_project.csv", kProject);
  // main.csv has only a header row, so the story loads but has nothing to run, and that still
  // exits 1.
  Write("main.csv", "%line%,%seq%,%text%\r\n");
  vela_test::CommandRun run = RunStory(game_.Path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("--- the story is empty"), std::string::npos) << run.output;
}

}  // namespace

#endif
