// The story runner (vela-story) run as an author runs it on a game folder
// that cannot be played: it says what failed and never succeeds.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_folder.h"

#ifdef VELA_STORY_TOOL

namespace {

namespace fs = std::filesystem;

struct RunnerRun {
  int status = -1;
  std::string output;  // stdout and stderr together
};

RunnerRun RunStory(const std::string& folder) {
  RunnerRun run;
  std::string command = std::string("LC_ALL=C.UTF-8 '") + VELA_STORY_TOOL + "' '" + folder + "' 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  while (size_t got = std::fread(buffer, 1, sizeof(buffer), pipe)) run.output.append(buffer, got);
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class StoryRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(Scenario()); }
  fs::path Scenario() const { return fs::path(game_.Path()) / "scenario"; }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(Scenario() / name, std::ios::binary) << bytes;
  }
  vela_test::TempFolder game_;
};

const char kProject[] = "%filename%\r\nmain\r\n";

TEST_F(StoryRunnerTest, AFolderWithoutTablesNamesWhatWasSearched) {
  RunnerRun run = RunStory(game_.Path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("--- the story could not be loaded"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("scenario/_project.csv"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find((Scenario().string() + "/")), std::string::npos) << run.output;
}

TEST_F(StoryRunnerTest, AMissingScenarioFileIsNamed) {
  Write("_project.csv", kProject);
  RunnerRun run = RunStory(game_.Path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("scenario/main.csv"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("scenario/main.bcs"), std::string::npos) << run.output;
}

TEST_F(StoryRunnerTest, LfOnlyFilesFailAndSaySo) {
  Write("_project.csv", kProject);
  Write("main.csv", "%line%,%seq%,%text%\n1,@start,\n2,,hello\n");
  RunnerRun run = RunStory(game_.Path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("scenario/main.csv"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("CRLF"), std::string::npos) << run.output;
}

TEST_F(StoryRunnerTest, AnEmptyStoryIsNoSuccess) {
  Write("_project.csv", kProject);
  Write("main.csv", "%line%,%seq%,%text%\r\n");
  RunnerRun run = RunStory(game_.Path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("--- the story is empty"), std::string::npos) << run.output;
}

}  // namespace

#endif
