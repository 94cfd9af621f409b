// Page forming, text macros, variables and the page history.
#include <gtest/gtest.h>

#include "game/program_classes.h"
#include "scenario/page_history.h"
#include "scenario/story_support.h"

namespace {

using namespace scenario_test;
using vela_cdb::ReadLong;
using vela_cdb::ReadString;

// A performer that keeps a copy of every page.
class PageKeeper final : public VelaTracked<IGPerformer> {
 public:
  // Attach keeps the engine so PerformPage can read its current page; Detach leaves the pointer
  // set, and nothing here uses it after the run.
  void Attach(VelaScenario* engine) override { engine_ = engine; }
  void Detach() override {}
  int PerformPage() override {
    // A copy is kept so each page can be checked as it was when performed, not as the engine's
    // page node reads after later pages are formed.
    pages.push_back(vela_cdb::CopyTree(engine_->GetPage()));
    return 1;
  }
  void LabelEntered(std::string_view) override {}
  // RunMenu answers 1 without writing a choice; none of the stories in these tests has a menu.
  int RunMenu(IGCDBNode*) override { return 1; }
  int SpecialCommand(IGCDBNode*) override { return 1; }
  void ShowHistory(IGCDBNode*) override {}
  VelaScenario* engine_ = nullptr;
  std::vector<ref_ptr<IGCDBNode>> pages;
};

// Every story here is one "main" table with the columns of Header: line, command, background, cg,
// two stand name/face pairs, music, text and effect.
class PageStateTest : public StoryTest {
 protected:
  std::string Header() {
    return CsvRow({"%line%", "%seq%", "%bg%", "%cg%", "%st0_name%", "%st0_face%", "%st1_name%", "%st1_face%", "%music%",
                   "%text%", "%effect%"});
  }
  // The command cell is left empty so the row is a page; the arguments follow Header's column
  // order.
  std::string Page(std::string_view line, std::string_view bg, std::string_view cg, std::string_view s0,
                   std::string_view f0, std::string_view s1, std::string_view f1, std::string_view music,
                   std::string_view text, std::string_view effect = "") {
    return CsvRow({line, "", bg, cg, s0, f0, s1, f1, music, text, effect});
  }
  void PlayPages(const std::vector<std::string>& pages) {
    std::vector<std::string> rows = {Header(), CsvRow({"1", "@start"})};
    rows.insert(rows.end(), pages.begin(), pages.end());
    // The define table is written before Load so the hero macro exists for
    // TextMacrosAndEffectLines; its text is what "<!hero>" expands to.
    WriteFile("_define.csv", {CsvRow({"%name%", "%replace%"}), CsvRow({"hero", "太郎"})});
    ASSERT_EQ(Load({{"main", rows}}), S_OK) << AllMessages();
    engine_->NewGame("start");
    engine_->Play(keeper_.get());
  }
  // at() throws for a page that was never performed, so a short run fails the test instead of
  // reading past the end.
  IGCDBNode* P(size_t i) { return keeper_->pages.at(i).get(); }
  ref_ptr<PageKeeper> keeper_{new PageKeeper()};
};

TEST_F(PageStateTest, PicturesStandsAndMusic) {
  // Worked cells: "hana,uniform" gives id hana with cloth uniform; "6,80" gives music 6 at volume
  // 80; ",-100,1500" has no number, so music 6 stays, with volume -100 and 1500 in music/from.
  PlayPages({Page("2", "3", "7", "hana,uniform", "1", "taro", "2", "5", "a"),
             Page("3", "", "", "hana", "↓", "ken", "↓", "", "b"),
             Page("4", "", "", ",cloth", "4", "hana", "2", "6,80", "c"),
             Page("5", "", "", "", "", "taro", "x", ",-100,1500", "d")});
  ASSERT_EQ(keeper_->pages.size(), 4u);
  // Page 1: everything from the row.
  EXPECT_EQ(ReadLong(P(0), "plane/bg/no"), 3);
  EXPECT_EQ(ReadLong(P(0), "plane/cg/no"), 7);
  EXPECT_EQ(ReadString(P(0), "plane/stand/0/name"), "hana");
  EXPECT_EQ(ReadString(P(0), "plane/stand/0/cloth"), "uniform");
  EXPECT_EQ(ReadString(P(0), "plane/stand/1/cloth"), "default");
  EXPECT_EQ(ReadLong(P(0), "music/no"), 5);
  EXPECT_EQ(ReadLong(P(0), "music/volume"), 0);
  // Page 2: the background stays, the cg goes; "↓" keeps hana's face, empties ken's slot.
  EXPECT_EQ(ReadLong(P(1), "plane/bg/no"), 3);
  EXPECT_EQ(P(1)->FindData("plane/cg/no"), nullptr);
  EXPECT_EQ(ReadLong(P(1), "plane/stand/0/face"), 1);
  EXPECT_EQ(ReadString(P(1), "plane/stand/0/cloth"), "uniform");  // the cloth sticks
  EXPECT_EQ(ReadString(P(1), "plane/stand/1/name"), "");
  EXPECT_EQ(P(1)->FindData("plane/stand/1/face"), nullptr);
  // The slot emptied by "↓" still tells which name it held, taro, under last_stand.
  EXPECT_EQ(ReadString(P(1), "plane/last_stand/1/name"), "taro");
  EXPECT_EQ(ReadLong(P(1), "music/no"), 5);
  // Page 3: a cell without an id is an empty slot; the music volume comes from the cell.
  EXPECT_NE(P(2)->FindNode("plane/stand/0"), nullptr);
  EXPECT_EQ(P(2)->FindData("plane/stand/0/name"), nullptr);
  EXPECT_EQ(ReadLong(P(2), "music/no"), 6);
  EXPECT_EQ(ReadLong(P(2), "music/volume"), 80);
  EXPECT_EQ(ReadLong(P(2), "music/from"), 0);
  // Page 4: a face that is not a number is 0; an empty number keeps the music.
  EXPECT_EQ(ReadLong(P(3), "plane/stand/1/face", -1), 0);
  EXPECT_EQ(ReadLong(P(3), "music/no"), 6);
  EXPECT_EQ(ReadLong(P(3), "music/volume"), -100);
  EXPECT_EQ(ReadLong(P(3), "music/from"), 1500);
  EXPECT_EQ(ReadString(P(3), "exec_ptr/label"), "start");
  EXPECT_EQ(ReadLong(P(3), "exec_ptr/lineno"), 5);
}

// A stand cell "id,cloth": the id runs to the first comma; after it blanks
// are skipped and one word is the cloth, which the character keeps on
// later pages.
TEST_F(PageStateTest, StandCellsGiveAnIdAndOneClothWord) {
  const struct {
    const char* cell;
    const char* cloth;  // of the page, then remembered
  } cases[] = {
      {"hana,uniform", "uniform"}, {"hana,", "uniform"}, {"hana", "uniform"},
      {"hana, casual", "casual"},  {"hana,a b", "a"},    {"hana,\tswim\t", "swim"},
  };
  std::vector<std::string> pages;
  int line = 2;
  for (const auto& c : cases) {
    pages.push_back(Page(std::to_string(line++), "", "", c.cell, "1", "", "", "", c.cell));
  }
  PlayPages(pages);
  ASSERT_EQ(keeper_->pages.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].cell);
    EXPECT_EQ(ReadString(P(i), "plane/stand/0/name"), "hana");
    EXPECT_EQ(ReadString(P(i), "plane/stand/0/cloth"), cases[i].cloth);
    // cloth_info holds the cloth remembered for each character id, the same one the page shows.
    EXPECT_EQ(ReadString(P(i), "cloth_info/hana"), cases[i].cloth);
  }
}

TEST_F(PageStateTest, TextMacrosAndEffectLines) {
  PlayPages({Page("2", "", "", "", "", "", "", "", "<!hero>と<!nobody>", "<se file=a.wav> <hide>"),
             CsvRow({"3", "$macro m, , 花子"}), Page("4", "", "", "", "", "", "", "", "x", "<se file=\"x>"),
             CsvRow({"", ""}), CsvRow({"10", "&m"}), Page("11", "", "", "", "", "", "", "", "<!arg1>と<!hero>", "")});
  ASSERT_EQ(keeper_->pages.size(), 3u);
  // "<!nobody>" has no define, so it is replaced by the error text instead of being left as is.
  EXPECT_EQ(ReadString(P(0), "text/text"), "太郎と[置き換えエラー]");
  EXPECT_EQ(ReadString(P(0), "effect/line/0/command"), "se");
  EXPECT_EQ(ReadString(P(0), "effect/line/0/param/file"), "a.wav");
  // uids count from 0 along the page's effect lines, and uid_count holds the next one, 2 after two
  // lines.
  EXPECT_EQ(ReadLong(P(0), "effect/line/0/uid"), 0);
  EXPECT_EQ(ReadLong(P(0), "effect/line/1/uid"), 1);
  EXPECT_EQ(ReadLong(P(0), "effect/setting/uid_count"), 2);
  EXPECT_EQ(ReadString(P(0), "effect/line/1/sys/label"), "start");
  EXPECT_EQ(ReadLong(P(0), "effect/line/1/sys/stack_level"), 1);
  EXPECT_EQ(ReadLong(P(0), "effect/line/1/sys/exec_count"), 1);
  EXPECT_EQ(ReadString(P(1), "text/text"), "花子と太郎");
  EXPECT_EQ(ReadLong(P(1), "effect/line/0/sys/stack_level"), 0);  // a line node of another page is gone
  EXPECT_EQ(P(2)->FindNode("effect/line"), nullptr);              // a malformed cell yields nothing
  // The cell `<se file="x>` leaves its quote open; the 6 in the message is the same number the
  // effect parser gives an unclosed double-quoted value in ErrorsDropTheWholeCell.
  EXPECT_TRUE(HasMessage("[main(5):4] コマンド書式エラー(6)")) << AllMessages();
}

TEST_F(PageStateTest, DeclaredGlobalsKeepSavedValues) {
  ASSERT_EQ(
      Load({{"main", {Header(), CsvRow({"1", "@start"})}}}, {CsvRow({"loc", "", "3"}), CsvRow({"glob", "g", "4"})}),
      S_OK);
  engine_->SetVariable("loc", 30);
  engine_->SetVariable("glob", 40);
  // With these arguments glob keeps the 40 it was set to; the call with true arguments on the next
  // lines replaces loc's 30 by 5.
  engine_->DeclareVariable("glob", false, 4, false);
  EXPECT_EQ(engine_->GetVariable("glob"), 40);
  engine_->DeclareVariable("loc", true, 5, true);
  EXPECT_EQ(engine_->GetVariable("loc"), 5);
  engine_->SetVariable("loc", 6);
  engine_->NewGame("");
  // NewGame resets loc to 5, not to the 6 it was set to nor the 3 of the table, so the redeclared
  // value went into the defaults.
  EXPECT_EQ(engine_->GetVariable("loc"), 5);  // the defaults copy
  // These two are there though the variable table declares neither.
  EXPECT_TRUE(engine_->VariableExists("%cmp_flag%"));
  EXPECT_TRUE(engine_->VariableExists("%memory%"));
  EXPECT_FALSE(engine_->VariableExists("nope"));
}

// Only text and name are written, the two values these history checks read.
ref_ptr<IGCDBNode> TextPage(const std::string& text, const std::string& name = "") {
  ref_ptr<IGCDBNode> page = vela_cdb::NewTree();
  vela_cdb::WriteString(page.get(), "text/text", text);
  vela_cdb::WriteString(page.get(), "text/name", name);
  return page;
}

TEST(PageHistory, MergesPausePagesAndTrims) {
  VelaInterfaceMngScope manager(VelaRegisterProgramClasses);
  VelaPageHistory history;
  // The first limit is the count of entries kept: after "c" and "d" the history would hold four,
  // and "a", the oldest, is trimmed to leave three.
  history.SetLimits(3, 2);
  history.Add(TextPage("a").get(), true);
  // Pages added with false are merged into one entry with the next page added with true: the texts
  // are joined and the last name, z, is kept.
  history.Add(TextPage("b1", "x").get(), false);
  ref_ptr<IGCDBNode> held(history.Page(0));
  history.Add(TextPage("b2", "y").get(), false);
  history.Add(TextPage("b3", "z").get(), true);
  ASSERT_EQ(history.Count(), 2);
  EXPECT_EQ(ReadString(history.Page(0), "text/text"), "b1b2b3");
  EXPECT_EQ(ReadString(history.Page(0), "text/name"), "z");
  EXPECT_EQ(ReadString(held.get(), "text/text"), "b1");  // earlier holders keep their entry
  history.Add(TextPage("c").get(), true);
  history.Add(TextPage("d").get(), true);
  ASSERT_EQ(history.Count(), 3);
  EXPECT_EQ(ReadString(history.Page(0), "text/text"), "d");
  EXPECT_EQ(ReadString(history.Page(2), "text/text"), "b1b2b3");
  EXPECT_EQ(history.Page(3), nullptr);
  // BuildNode numbers entries newest first, so history/1 is "c", the second newest, with the limit
  // and count under info.
  ref_ptr<IGCDBNode> node = history.BuildNode();
  EXPECT_EQ(ReadLong(node.get(), "info/max"), 3);
  EXPECT_EQ(ReadLong(node.get(), "info/num"), 3);
  EXPECT_EQ(ReadString(node.get(), "history/1/text/text"), "c");
  // Changing the limits empties the history, here to a count of 0.
  history.SetLimits(0, 10);
  EXPECT_EQ(history.Count(), 0);
  for (int i = 0; i < 250; ++i) history.Add(TextPage("p").get(), true);
  EXPECT_EQ(history.Count(), 250);  // 0: no limit
}

TEST_F(PageStateTest, EngineHistoryAndSnapshotLimit) {
  ASSERT_EQ(Load({{"main", {Header(), CsvRow({"1", "@start"})}}}), S_OK);
  // The engine keeps 200 pages: of 205 added, "0" to "4" are trimmed, and the newest, "204", is
  // page 0.
  for (int i = 0; i < 205; ++i) engine_->AddHistoryPage(TextPage(std::to_string(i)).get(), true);
  EXPECT_EQ(engine_->HistoryCount(), 200);
  EXPECT_EQ(ReadString(engine_->HistoryPage(0), "text/text"), "204");
  engine_->Go("start");
  engine_->TakeSnapshot();
  // The snapshot holds only the 10 newest pages, newest first.
  ASSERT_EQ(engine_->GetSnapshot().history.size(), 10u);
  EXPECT_EQ(ReadString(engine_->GetSnapshot().history[0].get(), "text/text"), "204");
  engine_->ClearPageHistory();
  EXPECT_EQ(engine_->HistoryCount(), 0);
}

}  // namespace
