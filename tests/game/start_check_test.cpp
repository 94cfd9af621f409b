// The start check names each piece a game folder lacks: the modules that
// show pictures (and the cipher for archives), the project table and the
// title pictures.
#include "game/start_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "framework/component/interface_mng.h"
#include "game/program_classes.h"
#include "platform/file_system.h"
#include "support/start_folder.h"
#include "support/temp_folder.h"

namespace {

class StartCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    previous_ = std::filesystem::current_path().string();
    ASSERT_TRUE(platform::ChangeFolder(folder_.Path(), &error)) << error;
  }
  void TearDown() override {
    std::string error;
    platform::ChangeFolder(previous_, &error);
  }
  void LoadModules(std::initializer_list<const char*> names) {
    for (const char* name : names)
      ASSERT_EQ(GetInterfaceMng()->LoadModule((std::string(VELA_MODULE_DIR "/") + name + ".so").c_str()), S_OK) << name;
  }
  std::vector<std::string> Problems(const VelaArchiveSettings& places = {}) {
    VelaMapStartFolders(VelaGetStreamMng(), places);
    return VelaFindStartProblems(VelaGetStreamMng(), places);
  }

  vela_test::TempFolder folder_;
  VelaInterfaceMngScope manager_{VelaRegisterProgramClasses};
  std::string previous_;
};

TEST_F(StartCheckTest, AnEmptyFolderWithoutModulesNamesTheModulesFirst) {
  std::vector<std::string> expected = {"モジュール display_dib", "モジュール graph", "モジュール loader",
                                       "scenario/_project.csv (シナリオの一覧)"};
  // Then what the logo, the title, the text window, the menu and the
  // dialogs cannot do without, each with what it is for.
  for (const VelaNeededFile& file : VelaStartFiles())
    if (file.need == VelaFileNeed::kRequired) expected.push_back(file.name + " (" + file.use + ")");
  EXPECT_EQ(Problems(), expected);
  EXPECT_NE(std::find(expected.begin(), expected.end(), "pic/parts/title/title_btn.pgx (タイトル画面のボタン)"),
            expected.end());
  EXPECT_NE(std::find(expected.begin(), expected.end(), "pic/parts/frame/textwin.pgx (テキストウインドウ)"),
            expected.end());
}

TEST_F(StartCheckTest, EachMissingFileIsNamedAndAFolderWithAllStarts) {
  LoadModules({"display_dib", "graph_sse", "loader"});
  vela_test::WriteStartFolder(folder_.Path());
  EXPECT_TRUE(Problems().empty());
  for (const char* gone : {"scenario/_project.csv", "pic/parts/title/title_logo.pgx"}) {
    std::filesystem::rename(gone, std::string(gone) + ".away");
    std::vector<std::string> problems = Problems();
    ASSERT_EQ(problems.size(), 1u) << gone;
    EXPECT_NE(problems[0].find(std::filesystem::path(gone).filename().string()), std::string::npos) << problems[0];
    std::filesystem::rename(std::string(gone) + ".away", gone);
  }
}

TEST_F(StartCheckTest, ArchivesWithoutTheCipherAreNamedAloneAndTheMessageListsAll) {
  LoadModules({"display_dib", "graph_sse", "loader"});
  VelaArchiveSettings places;
  places.pic = "pic.arc";
  std::vector<std::string> problems = Problems(places);
  EXPECT_EQ(problems, std::vector<std::string>{"モジュール secure (アーカイブの暗号)"});
  std::string message = VelaStartProblemMessage({"a", "b"});
  EXPECT_NE(message.find("\n  a\n  b"), std::string::npos);
}

// What the game does without is listed apart, each file once with what it
// is for: fonts and pictures that something stands in for, and the sounds,
// which are skipped.
TEST_F(StartCheckTest, WhatTheGameDoesWithoutIsListedApartByNeed) {
  LoadModules({"display_dib", "graph_sse", "loader"});
  vela_test::WriteStartFolder(folder_.Path(), /*every_file=*/true);
  VelaMapStartFolders(VelaGetStreamMng(), {});
  VelaStartReport whole = VelaCheckStartFiles(VelaGetStreamMng(), {});
  EXPECT_TRUE(whole.CanStart());
  EXPECT_TRUE(whole.replaced.empty());
  EXPECT_TRUE(whole.optional.empty());
  EXPECT_NE(VelaStartReportText(whole).find("every file"), std::string::npos);
  EXPECT_EQ(VelaReplacedFilesMessage(whole), "");

  for (const char* gone : {"pic/font/name.ft", "voice/title_call_1_1.ogg", "se/se_select01.wav"})
    ASSERT_TRUE(std::filesystem::remove(gone)) << gone;
  VelaStartReport report = VelaCheckStartFiles(VelaGetStreamMng(), {});
  EXPECT_TRUE(report.CanStart());
  ASSERT_EQ(report.replaced.size(), 1u);
  EXPECT_EQ(report.replaced[0].name, "pic/font/name.ft");
  EXPECT_EQ(report.replaced[0].use, "名前の文字");
  ASSERT_EQ(report.optional.size(), 2u);
  EXPECT_EQ(report.optional[0].name, "se/se_select01.wav");
  EXPECT_EQ(report.optional[1].name, "voice/title_call_1_1.ogg");
  EXPECT_EQ(VelaReplacedFilesMessage(report),
            "次のゲームのファイルが見つかりません。\nこれらなしでゲームを続けます:\n  pic/font/name.ft (名前の文字)");
  EXPECT_EQ(VelaStartReportText(report),
            "the game can start\n"
            "missing, the game does without (something stands in, or it is not shown):\n"
            "  pic/font/name.ft (名前の文字)\n"
            "missing, optional (skipped):\n"
            "  se/se_select01.wav (ボタンの選択音)\n"
            "  voice/title_call_1_1.ogg (タイトルコール)\n");
}

// A place of config.cfg that is not there is named itself, instead of
// every file in it: the pictures' place stops the start, the sounds' do not.
TEST_F(StartCheckTest, AMissingPlaceIsNamedInsteadOfItsFiles) {
  LoadModules({"display_dib", "graph_sse", "loader", "secure"});
  vela_test::WriteStartFolder(folder_.Path(), /*every_file=*/true);
  VelaArchiveSettings places;
  places.voice = "voice.arc";
  places.se = "se";  // the folder is there
  VelaMapStartFolders(VelaGetStreamMng(), places);
  VelaStartReport report = VelaCheckStartFiles(VelaGetStreamMng(), places);
  EXPECT_TRUE(report.CanStart());
  ASSERT_EQ(report.optional.size(), 1u);
  EXPECT_EQ(report.optional[0].name, "voice.arc");

  places.pic = "pictures.arc";
  VelaMapStartFolders(VelaGetStreamMng(), places);
  report = VelaCheckStartFiles(VelaGetStreamMng(), places);
  EXPECT_EQ(report.cannot_start, std::vector<std::string>{"pictures.arc (画像のアーカイブかフォルダ)"});
  EXPECT_TRUE(report.replaced.empty());
  EXPECT_NE(VelaStartReportText(report).find("the game cannot start; missing:\n  pictures.arc"), std::string::npos);
}

}  // namespace
