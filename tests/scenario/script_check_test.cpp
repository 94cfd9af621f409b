// The script check: its report line by line, its log on the screen, the
// file check of the tables, and the engine's state put back afterwards.
#include "scenario/script_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "framework/app/app.h"
#include "platform/process.h"
#include "scenario/story_support.h"
#include "scenario/tool_view_support.h"
#include "storage/cdb_access.h"
#include "storage/mem_stream.h"

namespace {

using namespace scenario_test;

// A performer that knows one extension command and checks that a page's
// text is short.
class CheckingPerformer final : public VelaTracked<IGPerformer> {
 public:
  // Attach keeps the engine and Detach clears it; TheStoryIsPutBackHoweverTheCheckEnds reads
  // engine_ back as null to prove the check detached this performer.
  void Attach(VelaScenario* engine) override { engine_ = engine; }
  void Detach() override { engine_ = nullptr; }
  int PerformPage() override { return 1; }
  void LabelEntered(std::string_view) override {}
  int RunMenu(IGCDBNode*) override { return 1; }
  int SpecialCommand(IGCDBNode*) override { return 1; }
  void ShowHistory(IGCDBNode*) override {}
  // Only "$mine" is known here, so the "$mine 1" row passes while "$bogus" is reported as a
  // possibly undefined sequence command.
  bool KnowsCommand(std::string_view name) override { return name == "$mine"; }
  // Each checked page adds one to pages. size() counts bytes, not characters, so the
  // three-character "はじめ" and the two-character "短い" stay under 12 while the ten-character
  // "長すぎるテキストです" goes over and is reported through the engine.
  int CheckPage(VelaScenario* engine, IGCDBNode* page) override {
    ++pages;
    const std::string text = vela_cdb::ReadString(page, "text/text");
    if (text.size() > 12) engine->ReportScriptError("テキストがはみ出している:" + text);
    return 0;
  }
  VelaScenario* engine_ = nullptr;
  int pages = 0;
};

class ScriptCheckTest : public StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    // checker_ is separate from the StoryTest performer_ and is the one RunCheck hands to Run.
    checker_ = ref_ptr<CheckingPerformer>(new CheckingPerformer());
  }
  // Runs one check into an in-memory report, keeps its counts in counts_, and returns the report's
  // bytes; a Run result other than 0 fails the test.
  std::string RunCheck() {
    ref_ptr<VelaMemStream> report(new VelaMemStream());
    VelaScriptCheck check(*engine_, view_);
    EXPECT_EQ(check.Run(checker_.get(), report.get()), 0);
    counts_ = check.Counts();
    // The string is sized to the whole stream first. Writing left the position at the end, so the
    // stream is rewound before the bytes are read back.
    std::string text(report->GetSize(), '\0');
    report->Seek(0);
    report->Read(text.data(), static_cast<uint32_t>(text.size()));
    return text;
  }
  // The path is relative to the game folder root_, not to scenario/, and the parent folders are
  // made first; the contents only need to exist for the file check.
  void WritePicture(const std::string& path) {
    std::filesystem::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path) << "picture";
  }

  FakeView view_;
  ref_ptr<CheckingPerformer> checker_;
  VelaScriptCheckCounts counts_;
};

// Both section headings with nothing between them: the form of a report that found no errors and
// no missing files.
constexpr char kCleanReport[] = "§スクリプトエラーチェック\r\n\r\n\r\n§ファイル存在チェック\r\n";

TEST_F(ScriptCheckTest, ACleanStoryGivesOkAndAnEmptyErrorSection) {
  // "$go start" names the label Story writes on row 1, so the only error source left would be the
  // page text, which is short enough.
  ASSERT_EQ(Load({{"main", Story({Row("2", "", "はじめ"), Row("3", "$mine 1"), Row("4", "$go start")})}}), S_OK);
  EXPECT_EQ(RunCheck(), kCleanReport);
  EXPECT_EQ(view_.log,
            "スクリプトエラーチェック・・・・OK!\nファイル存在チェック\n　　ＢＧ・・・・OK!\n　　ＣＧ・・・・OK!\n"
            "　　ＳＴ・・・・OK!\n　　音楽・・・・OK!\n終了\n");
  // front() is the priority of the first ShowLog call.
  EXPECT_EQ(view_.priorities.front(), kVelaScriptCheckLogPriority);
  EXPECT_EQ(checker_->pages, 1);
  EXPECT_EQ(counts_.rows, 5);     // with the empty row after the last line break
  EXPECT_EQ(view_.key_waits, 1);  // the log stays until a key is pressed
  EXPECT_EQ(AllMessages(), "");   // nothing echoed to the error output
}

TEST_F(ScriptCheckTest, EachRowWithErrorsGivesItsRowLineAndErrors) {
  // The "↓" line column and the second file "second" show that each report heading quotes the
  // row's line cell as written and that rows restart per file.
  ASSERT_EQ(Load({{"main", Story({Row("2", "$go nowhere"), Row("3", "", "長すぎるテキストです"), Row("↓", "$bogus"),
                                  Row("4", "", "短い")})},
                  {"second", {Header(), Row("1", "@second"), Row("2", "$cmp a, <>, 1")}}}),
            S_OK);
  // Each row with errors gives a heading, with the file row counting the header as 1 and the line
  // cell in brackets, then one line per error as [file(row):line]. For example, "$go nowhere" is
  // row 3 of main, under the header and @start.
  EXPECT_EQ(RunCheck(),
            "§スクリプトエラーチェック\r\n"
            "■[エラー発生:       3行目(2)]\r\n"
            "[main(3):2] go:指定ラベルが見つからない:(nowhere);\r\n"
            "■[エラー発生:       4行目(3)]\r\n"
            "[main(4):3] テキストがはみ出している:長すぎるテキストです\r\n"
            "■[エラー発生:       5行目(↓)]\r\n"
            "[main(5):3] 未定義のシーケンスコマンドかも知れません:$bogus\r\n"
            "■[エラー発生:       3行目(2)]\r\n"
            "[second(3):2] $cmp:演算子が異常です\r\n"
            "\r\n\r\n§ファイル存在チェック\r\n");
  EXPECT_EQ(counts_.rows_in_error, 4);
  // The header is not counted: main has @start, four body rows and the empty row after the last
  // line break, giving 6. second has two rows plus its empty row, giving 3. That makes 9.
  EXPECT_EQ(counts_.rows, 9);
  EXPECT_NE(view_.log.find("スクリプトエラーチェック・・・・エラー件数 4/9\n"), std::string::npos) << view_.log;
}

TEST_F(ScriptCheckTest, RowsOfAMacroBlockAreOnlyParsed) {
  ASSERT_EQ(
      Load({{"main", Story({Row("2", "#macro_begin"), Row("3", "$go <!arg1>"), Row("4", "", "長すぎるテキストです"),
                            Row("5", "#macro_end"), Row("6", "$go elsewhere")})}}),
      S_OK);
  const std::string report = RunCheck();
  EXPECT_EQ(report.find("<!arg1>"), std::string::npos) << report;
  EXPECT_EQ(report.find("はみ出している"), std::string::npos) << report;
  EXPECT_NE(report.find("[main(7):6] go:指定ラベルが見つからない:(elsewhere);"), std::string::npos) << report;
  EXPECT_EQ(checker_->pages, 0);
}

TEST_F(ScriptCheckTest, MissingFilesOfTheTablesAreListedGroupByGroup) {
  // Of the two BG rows only bg/b.pgx gets a picture, so only entry 10 is listed.
  WriteFile("_bg.csv", {CsvRow({"%no%", "%filename%", "%info%"}), CsvRow({"2", "bg/b.pgx", "駅"}),
                        CsvRow({"10", "bg/gone.pgx", "海"})});
  // CG row 1 lacks both its picture and its thumbnail; row 3 lacks only its thumbnail, and its
  // empty info leaves the line ending in a colon.
  WriteFile("_cg.csv",
            {CsvRow({"%no%", "%filename%", "%thumbnail%", "%info%"}),
             CsvRow({"1", "cg/gone.pgx", "tn/gone.pgx", "両方"}), CsvRow({"3", "cg/c.pgx", "tn/gone3.pgx", ""})});
  WriteFile("_music.csv", {CsvRow({"%no%", "%filename%"}), CsvRow({"1", "a.ogg"})});
  // Pictures are looked for under pic/. a.ogg is never written, so the music table gives one
  // missing file. Missing-file lines end in \n, unlike the \r\n of the section lines.
  WritePicture("pic/bg/b.pgx");
  WritePicture("pic/cg/c.pgx");
  ASSERT_EQ(Load({{"main", Story({Row("2", "", "x")})}}), S_OK);
  EXPECT_EQ(RunCheck(),
            "§スクリプトエラーチェック\r\n\r\n\r\n§ファイル存在チェック\r\n"
            "[ファイルが存在しない]:BG 10:bg/gone.pgx:海\n"
            "[ファイルが存在しない]:CG 1:cg/gone.pgx:両方\n"
            "[ファイルが存在しない]:Thumbnail 1:tn/gone.pgx:両方\n"
            "[ファイルが存在しない]:Thumbnail 3:tn/gone3.pgx:\n"
            "[ファイルが存在しない]:MUSIC 1:a.ogg:\n");
  // CG reads 3/2 because the missing count includes thumbnails while the total counts table rows.
  // counts_.files is 2 BG, 2 CG, 2 thumbnails and 1 music, which is 7; the missing ones are
  // 1+1+2+1, which is 5.
  EXPECT_NE(view_.log.find("　　ＢＧ・・・・エラー件数 1/2\n　　ＣＧ・・・・エラー件数 3/2\n"), std::string::npos)
      << view_.log;
  EXPECT_EQ(counts_.files, 7);
  EXPECT_EQ(counts_.missing_files, 5);
}

// The check sets the story aside and puts it back, also when the quit
// exception ends it half way; it takes no read marks.
TEST_F(ScriptCheckTest, TheStoryIsPutBackHoweverTheCheckEnds) {
  ASSERT_EQ(Load({{"main", Story({Row("2", "", "一"), Row("3", "@other"), Row("4", "", "二")})}}), S_OK);
  // NewGame gives the state the check must restore: one frame at label start, row 1, with its page
  // and previous page.
  ASSERT_EQ(engine_->NewGame("start"), S_OK);
  ref_ptr<IGStream> log(new VelaMemStream());
  // The engine's own error log must be the one in place after the check, and it must still be
  // empty at the end, since check errors go to the report instead.
  engine_->SetErrorLog(log.get());
  IGCDBNode* page = engine_->GetPage();
  IGCDBNode* previous = engine_->GetPreviousPage();
  // The first pass lets the check end normally. The second makes the view's Step throw the quit
  // exception part way through. Both must leave the same state behind.
  for (bool quit : {false, true}) {
    SCOPED_TRACE(quit ? "quit" : "to the end");
    if (quit) view_.on_step = [] { throw VelaAppQuitException(); };
    if (quit)
      EXPECT_THROW(RunCheck(), VelaAppQuitException);
    else
      RunCheck();
    ASSERT_EQ(engine_->StackLevel(), 1);
    EXPECT_EQ(engine_->CurrentFrame()->label.key, "start");
    EXPECT_EQ(engine_->CurrentFrame()->row, 1);
    EXPECT_EQ(engine_->GetPage(), page);
    EXPECT_EQ(engine_->GetPreviousPage(), previous);
    EXPECT_EQ(engine_->Interpreter().ErrorLog(), log.get());
    EXPECT_TRUE(engine_->Interpreter().ErrorEcho());
    EXPECT_FALSE(engine_->CheckMode());
    EXPECT_EQ(engine_->GetPerformer(), nullptr);
    EXPECT_EQ(checker_->engine_, nullptr);                                  // detached
    // The check passes the @other label, yet the global data gets no labels/other entry.
    EXPECT_EQ(engine_->GetGlobalCDB()->FindData("labels/other"), nullptr);  // no read mark taken
  }
  EXPECT_EQ(log->GetSize(), 0u);
}

// A folder sitting at the report path can never be opened as a file. VelaOpenCheckReport must give
// null without any Wait and log the message that it cannot write there.
TEST(ScriptCheckReport, AFolderThatCannotTakeTheReportEndsTheWait) {
  vela_test::TempFolder folder;
  const std::string report = folder.Path() + "/debug.txt";
  std::filesystem::create_directory(report);  // never a file, however long one waits
  FakeView view;
  EXPECT_EQ(VelaOpenCheckReport(report.c_str(), view), nullptr);
  EXPECT_EQ(view.waited_ms, 0);
  EXPECT_NE(view.log.find("に書き込めません"), std::string::npos) << view.log;
}

TEST(ScriptCheckReport, AReadOnlyFolderEndsTheWait) {
  // Running as root could still write into the folder, so the case would not fail.
  if (geteuid() == 0) GTEST_SKIP() << "root may write into a read-only folder";
  vela_test::TempFolder folder;
  // Leaving the owner only read and execute rights makes creating debug.txt fail.
  std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  FakeView view;
  const std::string report = folder.Path() + "/debug.txt";
  EXPECT_EQ(VelaOpenCheckReport(report.c_str(), view), nullptr);
  EXPECT_EQ(view.waited_ms, 0);
  // Full owner rights come back before the TempFolder is destroyed, so its contents can be
  // removed.
  std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all);
}

TEST(ScriptCheckReport, AWritableFolderGetsTheReport) {
  vela_test::TempFolder folder;
  const std::string report = folder.Path() + "/debug.txt";
  std::ofstream(report) << "old report";
  FakeView view;
  ref_ptr<IGStream> stream = VelaOpenCheckReport(report.c_str(), view);
  ASSERT_NE(stream, nullptr);
  // The existing "old report" file is truncated rather than appended to, and nothing is logged.
  EXPECT_EQ(stream->GetSize(), 0u);  // made anew
  EXPECT_EQ(view.log, "");
}

}  // namespace
