// The start check names each piece a game folder lacks: the modules that
// show pictures (and the cipher for archives), the project table and the
// title pictures.
#include "game/start_check.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(Problems(), (std::vector<std::string>{"モジュール display_dib", "モジュール graph", "モジュール loader",
                                                  "scenario/_project.csv (シナリオの一覧)", "parts/title/torv.pgx",
                                                  "pic/parts/title/title.pgx", "pic/parts/title/title_btn.pgx",
                                                  "pic/parts/title/title_logo.pgx", "pic/parts/title/logo_bk.pgx"}));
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

}  // namespace
