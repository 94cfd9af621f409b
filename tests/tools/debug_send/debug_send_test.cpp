// vela-send end to end: the blocks it makes from standard input, from a
// range of a CSV file and from a place in a file, as the game's link
// receives them, and its exit status from the game's answer.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "scenario/debug_link.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

// The link's begin and end marks, each ending in CRLF, frame every block the tests expect.
const std::string kBegin = std::string(kVelaDebugLinkBegin) + "\r\n";
const std::string kEnd = std::string(kVelaDebugLinkEnd) + "\r\n";

struct Sent {
  // Left empty when the receiver got no block during the whole run.
  std::optional<std::string> block;  // as the link received it
  // Stays -1 unless the child exits normally.
  int status = -1;                   // vela-send's exit status
  std::string output;
};

// Each test gets a fresh temporary folder with a game folder under it, and the receiver opens its
// link folder there in SetUp. That happens before any Send, so it is listening when the tool
// starts.
class DebugSendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = folder_.Path() + "/game";
    std::string error;
    ASSERT_TRUE(receiver_.Open(game_ + "/" + kVelaDebugLinkFolder, &error)) << error;
  }
  // Runs vela-send in a child process while the link takes what comes.
  Sent Send(const std::string& arguments, const std::string& input = "") {
    // Standard input always comes from a file, empty by default, so the tool never reads the
    // test's own terminal.
    const std::string input_file = folder_.Path() + "/input";
    std::ofstream(input_file, std::ios::binary) << input;
    // Standard output and error go to one file, which is read back after the child exits.
    const std::string output_file = folder_.Path() + "/output";
    const std::string command = vela_test::ShellQuote(VELA_SEND_TOOL) + " " + arguments + " " +
                                vela_test::ShellQuote(game_) + " < " + vela_test::ShellQuote(input_file) + " > " +
                                vela_test::ShellQuote(output_file) + " 2>&1";
    Sent sent;
    // The tool runs in a forked child through /bin/sh, so the parent stays free to poll the
    // receiver while the tool is running.
    const pid_t child = fork();
    if (child == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      // Reached only if execl fails; 127 is the shell's usual code for a command that could not be
      // run.
      _exit(127);
    }
    int status = 0;
    // Checks every millisecond until the child ends. Only the first block is kept, and polling the
    // receiver stops once one has arrived.
    while (waitpid(child, &status, WNOHANG) == 0) {
      if (!sent.block) sent.block = receiver_.Poll();
      usleep(1000);
    }
    sent.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(output_file);
    sent.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return sent;
  }

  vela_test::TempFolder folder_;
  std::string game_;
  VelaDebugLinkReceiver receiver_;
};

// A block that already carries its begin and end marks reaches the link unchanged, and the tool
// prints "ok".
TEST_F(DebugSendTest, ABlockOnStandardInputGoesAsItIs) {
  const std::string block = kBegin + "exec_from,main,2\r\n" + kEnd;
  const Sent sent = Send("", block);
  EXPECT_EQ(sent.block, block);
  EXPECT_EQ(sent.status, 0) << sent.output;
  EXPECT_EQ(sent.output, "ok\n");
}

// Rows without marks are wrapped in exec_this, begin and end, line ends become CRLF, and the text
// cell arrives as the escaped non-UTF-8 bytes shown. The quoted cell with its comma stays quoted.
TEST_F(DebugSendTest, RowsOnStandardInputAreConvertedAndPlayedAsTheyAre) {
  const Sent sent = Send("", "%line%,%seq%,%text%\n1,@a,\n2,,\"こんにちは, 世界\"\n");
  EXPECT_EQ(sent.block,
            kBegin +
                "exec_this\r\nbegin\r\n%line%,%seq%,%text%\r\n1,@a,\r\n2,,\"\x82\xb1\x82\xf1\x82\xc9\x82\xbf"
                "\x82\xcd, \x90\xa2\x8a\x45\"\r\nend\r\n" +
                kEnd);
  EXPECT_EQ(sent.status, 0) << sent.output;
}

TEST_F(DebugSendTest, ARangeOfAFileGoesWithItsHeader) {
  const std::string file = folder_.Path() + "/common.csv";
  std::ofstream(file) << "%line%,%seq%,%text%\n1,@a,\n2,,one\n3,,two\n4,,three\n";
  const Sent sent = Send("--rows " + vela_test::ShellQuote(file + ":3-4"));
  EXPECT_EQ(sent.block, kBegin + "exec_this\r\nbegin\r\n%line%,%seq%,%text%\r\n2,,one\r\n3,,two\r\nend\r\n" + kEnd);
  EXPECT_EQ(sent.status, 0) << sent.output;
  for (const char* range : {":1-2", ":3-9", ":4-3", ":x"}) {
    const Sent refused = Send("--rows " + vela_test::ShellQuote(file + range));
    EXPECT_FALSE(refused.block.has_value()) << range;
    EXPECT_NE(refused.status, 0) << range;
  }
}

// Only the file's base name without .csv and the line number go into exec_from, and the folders in
// the path are dropped. The path need not exist.
TEST_F(DebugSendTest, APlaceInAFileNamesItsProjectEntry) {
  const Sent sent = Send("--from demo/source/scenario/common.csv:12");
  EXPECT_EQ(sent.block, kBegin + "exec_from,common,12\r\n" + kEnd);
  EXPECT_EQ(sent.status, 0) << sent.output;
}

// A begin mark with no end mark never reaches the link as a block. The tool exits 1, and its
// output starts with "refused: ".
TEST_F(DebugSendTest, ARefusedBlockFailsWithTheGamesAnswer) {
  const Sent sent = Send("", kBegin + "no end mark\r\n");
  EXPECT_FALSE(sent.block.has_value());
  EXPECT_EQ(sent.status, 1);
  EXPECT_EQ(sent.output.rfind("refused: ", 0), 0u) << sent.output;
}

// With no receiver open under the given folder, the tool exits 1 and says no game listens.
TEST(DebugSendWithoutGame, NoListeningGameIsAnError) {
  vela_test::TempFolder folder;
  const vela_test::CommandRun run =
      vela_test::RunProgram(VELA_SEND_TOOL, "--from main:2 " + vela_test::ShellQuote(folder.Path()));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("no game listens"), std::string::npos) << run.output;
}

}  // namespace
