// The program as a user starts it: arguments, the game folder, one instance
// at a time, and an orderly end that writes "config.cfg".
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_identity.h"
#include "platform/instance_lock.h"
#include "platform/text_codec.h"
#include "support/start_folder.h"
#include "support/temp_folder.h"
#include "support/video.h"

namespace fs = std::filesystem;

namespace {

using vela_test::TempFolder;

struct Result {
  int exit_code = -1;
  std::string out;
};

// Starts the program with its own lock folder; returns the child's pid. With
// ready_fd, the program reports on it once its frame loop runs.
pid_t Start(const std::vector<std::string>& args, const std::string& lock_dir, const std::string& out_file,
            int ready_fd = -1) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  if (ready_fd >= 0) setenv("VELA_READY_FD", std::to_string(ready_fd).c_str(), 1);
  setenv("VELA_LOCK_DIR", lock_dir.c_str(), 1);
  setenv("VELA_NO_MESSAGE_BOX", "1", 1);
  vela_test::UseDummyVideoWithoutDisplay();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (freopen(out_file.c_str(), "w", stdout) == nullptr) _exit(127);
  dup2(fileno(stdout), fileno(stderr));  // the messages too
  std::vector<char*> argv;
  std::string program = VELA_PROGRAM;
  argv.push_back(program.data());
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Result RunToEnd(const std::vector<std::string>& args, const TempFolder& work) {
  std::string out = work.Path() + "/out.txt";
  Result result;
  result.exit_code = Wait(Start(args, work.Path(), out));
  result.out = ReadFile(out);
  return result;
}

TEST(Program, AnswersHelpVersionAndBadArguments) {
  TempFolder work;
  Result help = RunToEnd({"--help"}, work);
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("Usage:"), std::string::npos);
  Result version = RunToEnd({"--version"}, work);
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out.rfind("vela ", 0), 0u);
  EXPECT_EQ(RunToEnd({"--bogus"}, work).exit_code, 2);
  EXPECT_EQ(RunToEnd({work.Path() + "/missing"}, work).exit_code, 1);
}

// Waits until the program reports that its frame loop runs; false when it
// ends or stays silent for 30 s.
bool WaitReady(int read_fd) {
  pollfd waiting{read_fd, POLLIN, 0};
  char line[16] = {};
  return poll(&waiting, 1, 30000) == 1 && read(read_fd, line, sizeof line) > 0 && std::string(line) == "ready\n";
}

TEST(Program, AGameFolderThatLacksWhatTheStartNeedsSaysWhatAndFails) {
  TempFolder game, work;
  vela_test::WriteStartFolder(game.Path());
  std::filesystem::remove(game.Path() + "/pic/parts/title/title_btn.pgx");
  std::filesystem::remove(game.Path() + "/scenario/_project.csv");
  Result result = RunToEnd({game.Path()}, work);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.out.find("scenario/_project.csv"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("pic/parts/title/title_btn.pgx"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("title_logo"), std::string::npos) << result.out;
  EXPECT_FALSE(fs::exists(game.Path() + "/config.cfg"));
}

TEST(Program, SecondInstanceExitsAtOnceAndTheFirstEndsInOrder) {
  TempFolder game, work;
  vela_test::WriteStartFolder(game.Path());
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t first = Start({game.Path()}, work.Path(), work.Path() + "/first.txt", ready[1]);
  close(ready[1]);
  // By then the first copy holds the instance lock and has its window.
  ASSERT_TRUE(WaitReady(ready[0]));
  close(ready[0]);

  // The second start brings the first copy's window to the front and ends.
  Result second = RunToEnd({game.Path()}, work);
  EXPECT_EQ(second.exit_code, 0) << second.out;
  EXPECT_FALSE(fs::exists(game.Path() + "/config.cfg"));  // the second wrote nothing
  EXPECT_NE(ReadFile(work.Path() + "/first.txt").find("the window is brought to the front"), std::string::npos);

  kill(first, SIGTERM);  // a quit request: Terminate runs and the settings are written
  EXPECT_EQ(Wait(first), 0);
  std::string config = ReadFile(game.Path() + "/config.cfg");
  EXPECT_NE(config.find("[setting]"), std::string::npos) << config;
  EXPECT_NE(config.find("screen=window"), std::string::npos) << config;
  EXPECT_NE(config.find("pos="), std::string::npos) << config;
}

// A copy of the game that holds the lock but does not answer (here the test
// holds it): a second start says that the game runs already and fails.
TEST(Program, ASecondStartThatCannotShowTheRunningCopySaysSoAndFails) {
  TempFolder game, work;
  vela_test::WriteStartFolder(game.Path());
  setenv("VELA_LOCK_DIR", work.Path().c_str(), 1);
  platform::InstanceLock held;
  ASSERT_TRUE(held.Acquire(VelaReadGameIdentity(game.Path() + "/config.cfg", game.Path()).identification));
  Result second = RunToEnd({game.Path()}, work);
  unsetenv("VELA_LOCK_DIR");
  EXPECT_EQ(second.exit_code, 3);
  // The box without a display goes to standard error, in the terminal's UTF-8.
  EXPECT_NE(second.out.find(platform::Cp932ToUtf8("すでに起動しています")), std::string::npos) << second.out;
  EXPECT_FALSE(fs::exists(game.Path() + "/config.cfg"));
}

}  // namespace
