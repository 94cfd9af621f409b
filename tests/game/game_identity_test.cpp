// The game's identity comes from its folder: the section [game] of its
// config.cfg, with defaults of its own (never another game's) for what the
// section leaves out; the flow starts, names, counts endings and keeps
// saves by it.
#include "game/game_identity.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "framework/component/output.h"
#include "game/game_flow_support.h"
#include "platform/text_codec.h"
#include "storage/stream_mng.h"
#include "support/temp_folder.h"

namespace flow_test {
namespace {

// The literals here are Shift-JIS (the program's); UTF-8 bytes are written
// out as escapes.
TEST(GameIdentity, TheSectionGameGivesEachValueAndTheRestHasDefaults) {
  // The folder only holds config.cfg here; each case rewrites it or leaves it out, so every case
  // reads only its own bytes.
  vela_test::TempFolder folder;
  struct Case {
    const char* what;
    std::string config;  // bytes of config.cfg; "" for none
    std::string folder_name;
    std::string title, version, id, first, last, start;
    std::vector<std::string> routes;
    std::string credits;
  };
  // Beyond the defaults, the cases show how the reader parses: the [game] section is found among
  // other sections, and "[GAME]" and "Title" still match. Bare LF line ends work as well as CRLF.
  // An empty value keeps the default. The routes list "normal, nanami,,normal" loses its spaces
  // and its empty item but keeps the duplicate "normal".
  const Case cases[] = {
      {"no config.cfg: the folder's name",
       "",
       "/games/tiny",
       "tiny",
       "1.00",
       "VELA:tiny",
       "太郎",
       "山田",
       "start",
       {},
       ""},
      {"a UTF-8 folder name",
       "",
       "/games/\xE5\xB0\x8F\xE3\x81\x95\xE3\x81\xAA\xE7\x89\xA9\xE8\xAA\x9E/",
       "小さな物語",
       "1.00",
       "VELA:小さな物語",
       "太郎",
       "山田",
       "start",
       {},
       ""},
      {"a title only, in UTF-8: the identification is made from it",
       "[game]\r\ntitle=\xE6\x98\x9F\xE3\x81\xAE\xE5\xA4\x9C\r\n",
       "/games/x",
       "星の夜",
       "1.00",
       "VELA:星の夜",
       "太郎",
       "山田",
       "start",
       {},
       ""},
      {"every key, in Shift-JIS, with other sections around",
       "[archive]\r\npic=pic.arc\r\n[game]\r\ntitle=潮風\r\nversion=2.10\r\nid=MY_GAME\r\nfirst_name=航\r\n"
       "last_name=朝倉\r\nstart=prologue\r\nroutes=normal, nanami,,normal\r\ncredits=credits.txt\r\n"
       "thanks=ありがとう\r\nthanks_again=また\r\n[setting]\r\nscreen=window\r\n",
       "/games/x",
       "潮風",
       "2.10",
       "MY_GAME",
       "航",
       "朝倉",
       "prologue",
       {"normal", "nanami", "normal"},
       "credits.txt"},
      {"empty values keep the defaults",
       "[GAME]\nTitle=A\nfirst_name=\nstart=\n",
       "/games/x",
       "A",
       "1.00",
       "VELA:A",
       "太郎",
       "山田",
       "start",
       {},
       ""},
  };
  for (const Case& c : cases) {
    const std::string path = folder.File("config.cfg");
    // Removing first keeps the previous case's file from being read by a case that wants no
    // config.cfg.
    std::filesystem::remove(path);
    // An empty config means no file is written at all, so that case tests a missing file, not an
    // empty one.
    if (!c.config.empty()) std::ofstream(path, std::ios::binary) << c.config;
    const VelaGameIdentity identity = VelaReadGameIdentity(path, c.folder_name);
    EXPECT_EQ(identity.title, c.title) << c.what;
    EXPECT_EQ(identity.version, c.version) << c.what;
    EXPECT_EQ(identity.identification, c.id) << c.what;
    // Only an id written in the file counts as given; the default, "VELA:" plus the title, leaves
    // the flag false.
    EXPECT_EQ(identity.identification_given, c.id == "MY_GAME") << c.what;
    EXPECT_EQ(identity.first_name, c.first) << c.what;
    EXPECT_EQ(identity.last_name, c.last) << c.what;
    EXPECT_EQ(identity.start_label, c.start) << c.what;
    EXPECT_EQ(identity.routes, c.routes) << c.what;
    EXPECT_EQ(identity.credits_file, c.credits) << c.what;
    // The caption joins title and version, so case "A" gives "A(Ver.1.00)".
    EXPECT_EQ(identity.Caption(), c.title + "(Ver." + c.version + ")") << c.what;
  }
}

// Each character of the title is two bytes, so a cut at an odd byte count would split one; the
// test shows the cut lands on a whole character.
TEST(GameIdentity, AnIdentificationFitsASaveFileAndIsNeverCutInsideACharacter) {
  vela_test::TempFolder folder;
  std::string title;
  for (int i = 0; i < 200; ++i) title += "星";  // 400 bytes
  std::ofstream(folder.File("config.cfg"), std::ios::binary) << "[game]\ntitle=" << title << "\n";
  const VelaGameIdentity identity = VelaReadGameIdentity(folder.File("config.cfg"), "x");
  EXPECT_LE(identity.identification.size(), kVelaIdentificationLimit);
  // Nothing was cut inside a character: "VELA:" plus 250 bytes gives 255, exactly 125 whole
  // two-byte characters. Passing this also needs the limit to be at least 255.
  EXPECT_EQ(identity.identification.size(), 5u + 250u);  // "VELA:" and 125 whole characters
  EXPECT_EQ(identity.identification.substr(identity.identification.size() - 2), "星");
}

// The names the name entry refuses are the game's: lists in [game], none
// without them.
TEST(GameIdentity, TheReservedNamesAreTheGamesLists) {
  vela_test::TempFolder folder;
  const std::string path = folder.File("config.cfg");
  // No config.cfg exists yet at this path, so both reserved lists must come out empty.
  EXPECT_TRUE(VelaReadGameIdentity(path, "x").reserved_names.given.empty());
  std::ofstream(path, std::ios::binary) << "[game]\nreserved_first_names=七海, ななみ,,湊\nreserved_last_names=汐見\n";
  const VelaGameIdentity identity = VelaReadGameIdentity(path, "x");
  // As with routes, items are trimmed and the empty item between the commas is dropped, leaving
  // three names in file order.
  EXPECT_EQ(identity.reserved_names.given, (std::vector<std::string>{"七海", "ななみ", "湊"}));
  EXPECT_EQ(identity.reserved_names.family, (std::vector<std::string>{"汐見"}));
}

// ---- the flow by the identity -------------------------------------------------------

TEST_F(FlowTest, ANewGameStartsAtTheGamesLabelWithItsNames) {
  // The story has two labels; only the identity's start_label decides where a new game begins, so
  // "from start" must never play.
  UseStory({Header(), Row("1", "@start"), Page(2, "from start"), Row("3", "@prologue"), Page(4, "from prologue")});
  VelaGameIdentity identity = TestIdentity();
  identity.start_label = "prologue";
  identity.first_name = "七海";
  app_->SetIdentity(identity);
  app_->PlayStory(nullptr);
  EXPECT_EQ(services_->AllPages(), std::vector<std::string>{"from prologue"});
  // The identity's first name becomes the new game's default name in the play's local CDB.
  EXPECT_EQ(vela_cdb::ReadString(Engine().GetLocalCDB(), "namemod/default/first"), "七海");
}

// With the route table cleared, any non-empty exit code is counted under its own name, so the sum
// here is 2 + 1 = 3.
TEST_F(FlowTest, WithoutARouteTableEveryEndingIsCounted) {
  UseStory(Story({Page(2, "first"), Row("3", "$exit epilogue")}));
  VelaGameIdentity identity = TestIdentity();
  identity.routes.clear();
  app_->SetIdentity(identity);
  EXPECT_EQ(app_->CountExitFlags(), 0);
  app_->AddExitFlag("epilogue");
  app_->AddExitFlag("epilogue");
  app_->AddExitFlag("other");
  // An empty code is ignored: neither a counter nor the sum changes.
  app_->AddExitFlag("");  // not an ending
  EXPECT_EQ(ExitFlag("epilogue"), 2);
  EXPECT_EQ(ExitFlag("other"), 1);
  EXPECT_EQ(app_->CountExitFlags(), 3);
  // A play to an ending rolls the credits for a player who has seen one.
  app_->PlayStory(nullptr);
  // Counts were already above zero before the play, so the credits report the player as having
  // seen an ending; the play's own "$exit epilogue" then raises epilogue from 2 to 3.
  EXPECT_TRUE(services_->Logged("staff roll seen=1"));
  EXPECT_EQ(ExitFlag("epilogue"), 3);
}

// Two games in one folder: each refuses the other's saves with the
// load-failure notice, and plays its own.
TEST_F(FlowTest, AnotherGamesSavesAreRefusedWithTheLoadFailureNotice) {
  // The two identities differ only in identification, so any refusal below can come only from the
  // identification stored in the save.
  const std::vector<std::string> story = Story({Page(2, "first"), Page(3, "second"), Row("4", "$exit nanami")});
  VelaGameIdentity ours = TestIdentity(), theirs = TestIdentity();
  theirs.identification = "VELA:another game";
  std::map<std::string, std::string> saves;
  for (const VelaGameIdentity* game : {&ours, &theirs}) {
    app_->SetIdentity(*game);
    UseStory(story);
    services_->on_page["first"] = Raise("qsave");
    app_->PlayStory(nullptr);
    std::ifstream in("save/quick.sav", std::ios::binary);
    // The whole quick save is kept as bytes under the maker's identification, because the next
    // game's save overwrites the same file.
    saves[game->identification].assign(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(saves[game->identification].empty());
    // The engine is ended before the next UseStory, so each game starts from its own fresh engine.
    Engine().Terminate();
  }
  services_->on_page.clear();
  const std::string refused = "notice ロードに失敗しました。\nファイルが壊れている可能性があります 3000";
  for (const VelaGameIdentity* game : {&ours, &theirs}) {
    for (const VelaGameIdentity* maker : {&ours, &theirs}) {
      app_->SetIdentity(*game);
      UseStory(story);
      services_->log.clear();
      services_->performers.clear();
      // The chosen game's save is written back over quick.sav, so every pair of loader and maker
      // uses the same path.
      std::ofstream("save/quick.sav", std::ios::binary) << saves[maker->identification];
      ref_ptr<IGStream> save = VelaOpenStream("save/quick.sav");
      ASSERT_TRUE(save);
      const bool own = game == maker;
      // Loading its own save succeeds and plays pages. The other game's save fails with E_FAIL and
      // the damaged-file notice, and no page is shown.
      EXPECT_EQ(app_->PlayStory(save.get()), own ? S_OK : E_FAIL) << game->identification;
      EXPECT_EQ(services_->Logged(refused), !own) << game->identification << " loading " << maker->identification;
      EXPECT_EQ(services_->AllPages().empty(), !own);
      Engine().Terminate();
    }
  }
}

// ---- problems in the game's own window ------------------------------------------------

TEST(ProblemsMessage, OneIsShownAsItIsSeveralAsOneThatPointsToTheLog) {
  // A single problem is shown as it is. Several become one count sentence, followed by the log's
  // path only when a path is given.
  EXPECT_EQ(VelaProblemsMessage({"a"}, "/g/save/log.txt"), "a");
  EXPECT_EQ(VelaProblemsMessage({"a", "b", "c"}, "/g/save/log.txt"),
            "3件の問題が起きました。\n詳しくはログをご覧ください:\n/g/save/log.txt");
  EXPECT_EQ(VelaProblemsMessage({"a", "b"}, ""), "2件の問題が起きました。");
}

class ProblemTest : public FlowTest {
 protected:
  void TearDown() override {
    // Holding messages is global state, so it is turned off here before the next test runs.
    VelaHoldMessages(false);
    FlowTest::TearDown();
  }
};

TEST_F(ProblemTest, HeldProblemsAreShownOnceAFrameWhereTheWindowCanBeSeen) {
  WriteStory(Story({Page(2, "first")}));
  // The log lies in the game folder, which FlowTest made the working folder.
  VelaSetProblemLog((std::filesystem::current_path() / "save/log.txt").string());
  VelaHoldMessages(true);
  ShowSystemError("before the fonts");
  app_->PresentProblems();
  // Before Setup the game has no window to show the problem in, so the held problem must stay
  // unseen.
  EXPECT_FALSE(services_->Logged("problem before the fonts")) << "the game's window cannot show it yet";
  ASSERT_EQ(app_->Setup(), S_OK) << AllMessages();
  // The logo is kept on the screen through the opening wait: a window
  // opened now would not be seen.
  host_.transition->KeepScreen();
  app_->PresentProblems();
  EXPECT_FALSE(services_->Logged("problem before the fonts"));
  // The fade clears the kept state, so the next PresentProblems can show the held problem.
  host_.transition->StartFade(nullptr, 600);
  app_->PresentProblems();
  EXPECT_TRUE(services_->Logged("problem before the fonts"));

  // A burst in one frame: one message that points to the log.
  services_->log.clear();
  ShowSystemError("one");
  ShowSystemError("two");
  ReportFileProblem("pic/bg/gone.pgx", VelaFileTrouble::kMissing, false, "technical");
  // Three problems held within one frame, two errors and one missing file, give one message.
  app_->PresentProblems();
  const std::string log = (std::filesystem::current_path() / "save/log.txt").string();
  // The log path is expected in Shift-JIS, converted from the UTF-8 path, to match the rest of the
  // message.
  EXPECT_EQ(services_->log, std::vector<std::string>{"problem 3件の問題が起きました。\n詳しくはログをご覧ください:\n" +
                                                     platform::Utf8ToCp932(log)});
  EXPECT_TRUE(std::filesystem::exists(log));
  // The held problems were cleared when shown, so a second call in a quiet frame logs nothing.
  app_->PresentProblems();
  EXPECT_EQ(services_->log.size(), 1u) << "nothing new, nothing shown";
}

}  // namespace
}  // namespace flow_test
