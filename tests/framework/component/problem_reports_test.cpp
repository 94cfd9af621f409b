// What the player is told of problems: a file of the game that is missing
// or damaged is told once in the player's words (an optional one only in
// the debugger output); while the game holds messages they wait for its own
// window, each told once; and the run's problems are written to its log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/component/interface_mng.h"
#include "framework/component/output.h"
#include "support/captured_output.h"
#include "support/temp_folder.h"

namespace {

class ProblemReports : public ::testing::Test {
 protected:
  void TearDown() override { VelaHoldMessages(false); }

  vela_test::CapturedOutput output;
  VelaInterfaceMngScope scope;
  vela_test::TempFolder folder;
};

std::string Missing(const std::string& file) { return VelaProblemDesk::PlayerText(file, VelaFileTrouble::kMissing); }

TEST_F(ProblemReports, TheFileIsNamedInThePlayersWordsWithWhatHappensNext) {
  EXPECT_EQ(Missing("pic/bg/a.pgx"),
            "ゲームのファイル pic/bg/a.pgx が見つかりません。\nこのファイルなしでゲームを続けます。");
  EXPECT_EQ(VelaProblemDesk::PlayerText("se/b.wav", VelaFileTrouble::kDamaged),
            "ゲームのファイル se/b.wav が壊れています。\nこのファイルなしでゲームを続けます。");
}

TEST_F(ProblemReports, EachFileIsToldOnceAndAMissingOptionalOneOnlyInTheDebugOutput) {
  struct Case {
    const char* file;
    VelaFileTrouble trouble;
    bool optional;
    bool shown;
  };
  const Case cases[] = {
      {"pic/bg/a.pgx", VelaFileTrouble::kMissing, false, true},
      {"pic/bg/b.pgx", VelaFileTrouble::kDamaged, false, true},
      {"voice/c.ogg", VelaFileTrouble::kMissing, true, false},
      {"voice/d.ogg", VelaFileTrouble::kDamaged, true, true},  // damaged is a fault of the game
  };
  for (const Case& c : cases) {
    output.Clear();
    for (int i = 0; i < 3; ++i) ReportFileProblem(c.file, c.trouble, c.optional, "Loader::Open %s (%d)", c.file, i);
    const std::string technical = std::string("Loader::Open ") + c.file + " (0)\n";
    EXPECT_NE(output.debug.find(technical), std::string::npos) << output.debug;
    EXPECT_EQ(output.debug.find("(1)"), std::string::npos) << "once: " << output.debug;
    ASSERT_EQ(output.texts.size(), c.shown ? 1u : 0u) << c.file;
    if (c.shown) {
      EXPECT_EQ(output.texts[0], VelaProblemDesk::PlayerText(c.file, c.trouble));
    }
  }
  // Messages of the engine are shown each time while nothing holds them.
  output.Clear();
  ShowSystemError("same");
  ShowSystemError("same");
  EXPECT_EQ(output.texts, (std::vector<std::string>{"same", "same"}));
}

TEST_F(ProblemReports, HeldMessagesWaitForTheGameAndAreToldOnce) {
  VelaHoldMessages(true);
  ShowSystemError("a");
  ShowSystemError("a");
  ShowError("b");
  ReportFileProblem("pic/x.pgx", VelaFileTrouble::kMissing, false,
                    "VelaBgMng ファイルがオープンできません (pic/x.pgx)");
  // The loader that failed on the file says so too, in its own words.
  ShowSystemError("VelaFontMaker ファイルを読み込めません (pic/x.pgx)");
  ReportFileProblem("se/y.wav", VelaFileTrouble::kMissing, true, "VelaPcmVoice ファイルが開けません se/y.wav");
  EXPECT_TRUE(output.boxes.empty());
  EXPECT_EQ(VelaTakeHeldMessages(), (std::vector<std::string>{"a", "b", Missing("pic/x.pgx")}));
  EXPECT_TRUE(VelaTakeHeldMessages().empty());
  ShowSystemError("a");  // told already
  EXPECT_TRUE(VelaTakeHeldMessages().empty());
  // Everything went to the debugger output as it came.
  EXPECT_NE(output.debug.find("VelaFontMaker ファイルを読み込めません (pic/x.pgx)"), std::string::npos);
  EXPECT_NE(output.debug.find("VelaPcmVoice ファイルが開けません se/y.wav"), std::string::npos);

  // What the game did not take shows when it lets go, in one box.
  ShowSystemError("c");
  ShowSystemError("d");
  VelaHoldMessages(false);
  EXPECT_EQ(output.texts, std::vector<std::string>{"c\n\nd"});
  ShowSystemError("a");  // no longer held: shown at once
  EXPECT_EQ(output.texts.back(), "a");
}

TEST_F(ProblemReports, TheLogHoldsTheRunsProblemsInUtf8) {
  const std::string log = folder.File("save/log.txt");  // its folder is made
  VelaSetProblemLog(log);
  EXPECT_EQ(VelaWrittenProblemLog(), "") << "nothing to write yet";
  VelaHoldMessages(true);
  ShowSystemError("字");
  ReportFileProblem("voice/z.ogg", VelaFileTrouble::kMissing, true, "missing voice/z.ogg");
  VelaTakeHeldMessages();
  EXPECT_EQ(VelaWrittenProblemLog(), log);
  std::ifstream in(log, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("[[SystemError]] \xE5\xAD\x97\n"), std::string::npos) << text.str();  // 字 in UTF-8
  EXPECT_NE(text.str().find("missing voice/z.ogg\n"), std::string::npos) << text.str();

  // A log that cannot be written is not pointed to.
  std::ofstream(folder.File("file")) << "x";
  VelaSetProblemLog(folder.File("file/log.txt"));
  ShowSystemError("another");
  EXPECT_EQ(VelaWrittenProblemLog(), "");
}

}  // namespace
