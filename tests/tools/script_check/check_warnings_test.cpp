// The warnings of vela-check, kind by kind: each planted in a small story,
// found at its file, row and column as a spreadsheet shows them, and a
// story without them gives none.
#include "tools/script_check/check_warnings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "scenario/story_support.h"

namespace {

using namespace scenario_test;

// The file is the table name without ".csv". Rows count from 1 with the header as row 1, and
// columns count from 1 as A.
struct Expected {
  std::string file;
  int row;
  int column;
  std::string part;  // of the message
};

// Rows in main are placed after the header and the @start row that Find adds. Each table is
// written as its own file before the load.
struct Case {
  const char* what;
  std::vector<std::string> main;                                         // rows of main.csv
  std::vector<std::pair<std::string, std::vector<std::string>>> tables;  // further tables
  std::vector<Expected> expected;
};

// The columns follow MainHeader: line in A, seq in B, effect in C, name in D, text in E. A page's
// text therefore reports column 5 and its effect column 3.
std::string Page(std::string_view line, std::string_view text, std::string_view effect = "") {
  return CsvRow({line, "", effect, "", text});
}
// A command sits in column B, so warnings about commands report column 2.
std::string Command(std::string_view line, std::string_view seq) { return CsvRow({line, seq, "", "", ""}); }
std::string MainHeader() { return CsvRow({"%line%", "%seq%", "%effect%", "%name%", "%text%"}); }

class CheckWarningsTest : public StoryTest {
 protected:
  // The header and "@start" take rows 1 and 2, so the first row of a case is row 3. Only main is
  // loaded directly, and the search starts from the label "start".
  std::vector<VelaCheckWarning> Find(const Case& c) {
    std::vector<std::string> rows = {MainHeader(), Command("1", "@start")};
    rows.insert(rows.end(), c.main.begin(), c.main.end());
    for (const auto& [name, table] : c.tables) WriteFile(name + ".csv", table);
    EXPECT_EQ(Load({{"main", rows}}), S_OK) << AllMessages();
    return VelaFindCheckWarnings(*engine_, "start");
  }
};

// Rows 3 and 4 show "001" as "1" and "1.0" as "1.000000". The full-width digit on row 5 gives no
// warning. In _cg, number 9 is row 2 and 20-29 fill rows 3-12, so 29 is reported on row 12.
TEST_F(CheckWarningsTest, EachKindIsFoundWhereItIs) {
  const Case cases[] = {
      {"text read as a number",
       {Page("2", "001"), Page("3", "1.0"), Page("4", "１")},
       {},
       {{"main", 3, 5, "shows \"1\""}, {"main", 4, 5, "shows \"1.000000\""}}},
      {"a name read as a number", {CsvRow({"2", "", "", "12", "x"})}, {}, {{"main", 3, 4, "shows \"12\""}}},
      {"a table's text read as a number",
       {Page("2", "x")},
       {{"_define", {CsvRow({"%name%", "%replace%"}), CsvRow({"n", "0.5"})}}},
       {{"_define", 2, 2, "shows \"0.500000\""}}},
      {"a comma after a quoted parameter",
       {Command("2", "$menu_begin"), Command("↓", "$menu_item 1, \"A, B\", start"), Command("↓", "$menu_end")},
       {},
       {{"main", 4, 2, "quoted parameter 2 of $menu_item"}}},
      {"a carriage return in a cell", {Page("2", "one\rtwo")}, {}, {{"main", 3, 5, "carriage return"}}},
      {"an unknown effect command",
       {Page("2", "x", "<se file=a.ogg> <sparkle time=1>")},
       {},
       {{"main", 3, 3, "\"sparkle\""}}},
      {"a tenth event picture of a decade",
       {Page("2", "x")},
       {{"_cg",
         {CsvRow({"%no%", "%filename%", "%thumbnail%"}), CsvRow({"9", "a", "b"}), CsvRow({"20", "a", "b"}),
          CsvRow({"21", "a", "b"}), CsvRow({"22", "a", "b"}), CsvRow({"23", "a", "b"}), CsvRow({"24", "a", "b"}),
          CsvRow({"25", "a", "b"}), CsvRow({"26", "a", "b"}), CsvRow({"27", "a", "b"}), CsvRow({"28", "a", "b"}),
          CsvRow({"29", "a", "b"})}}},
       {{"_cg", 12, 1, "event picture 29 is the tenth of the numbers 20-29"}}},
      {"a label nothing jumps to",
       {Page("2", "x"), CsvRow({"", "", "", "", ""}), Command("5", "@lonely")},
       {},
       {{"main", 5, 2, "label lonely"}}},
  };
  // A fresh engine for each case keeps nothing from the case before. The tables are removed after
  // the search so the next case's load cannot find them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine_ = ref_ptr<VelaScenario>(new VelaScenario());
    const std::vector<VelaCheckWarning> warnings = Find(c);
    for (const auto& table : c.tables) std::filesystem::remove(root_ / "scenario" / (table.first + ".csv"));
    // When the counts differ, the first message is shown to help. Warnings are then matched one by
    // one in the order given.
    ASSERT_EQ(warnings.size(), c.expected.size()) << (warnings.empty() ? "" : warnings.front().message);
    for (size_t i = 0; i < warnings.size(); ++i) {
      EXPECT_EQ(warnings[i].file, c.expected[i].file);
      EXPECT_EQ(warnings[i].row, c.expected[i].row);
      EXPECT_EQ(warnings[i].column, c.expected[i].column);
      EXPECT_NE(warnings[i].message.find(c.expected[i].part), std::string::npos) << warnings[i].message;
    }
  }
}

// Labels that something reaches: a jump, a call and its return label, a
// menu, a computed jump, a macro, an effect macro, the gallery, the start,
// and the blocks that run on into a label.
TEST_F(CheckWarningsTest, LabelsThatAreReachedAreNotReported) {
  // Each label below is reached one way: a jump, a gosub and its return label, a macro, a menu
  // item, a jump item, an effect's macro, the _event table's "replayed", or running on from the
  // row above, as with run_into. Any warning at all fails the test.
  const Case c = {"reached labels",
                  {Command("2", "$go *minor"),
                   Command("3", "*minor"),
                   Command("4", "@run_into"),
                   Command("5", "$gosub sub, back"),
                   Command("6", "$macro sub2, start.minor"),
                   Command("7", "$menu_begin"),
                   Command("↓", "$menu_item 1, A, chosen"),
                   Command("↓", "$menu_end"),
                   Command("8", "$jump_begin"),
                   Command("↓", "$jump_item 1, A, computed"),
                   Command("↓", "$jump_end"),
                   Page("9", "x", "<macro label=effect_macro>"),
                   CsvRow({"", "", "", "", ""}),
                   Command("20", "@back"),
                   Command("21", "@chosen"),
                   Command("22", "@computed"),
                   Command("23", "@replayed"),
                   CsvRow({"", "", "", "", ""}),
                   Command("30", "&sub"),
                   Command("31", "$return"),
                   Command("32", "&sub2"),
                   Command("33", "$return"),
                   Command("34", "&effect_macro"),
                   Command("35", "$return")},
                  {{"_event", {CsvRow({"%no%", "%label%"}), CsvRow({"1", "replayed"})}}},
                  {}};
  const std::vector<VelaCheckWarning> warnings = Find(c);
  for (const VelaCheckWarning& warning : warnings) ADD_FAILURE() << warning.message;
}

// The letters count from 1 with no zero digit: 26 is Z and 27 is AA. 702 = 26 x 26 + 26 is ZZ, and
// 703 is AAA.
TEST(CheckWarningsColumns, LettersAsASpreadsheetNamesThem) {
  EXPECT_EQ(VelaColumnLetters(1), "A");
  EXPECT_EQ(VelaColumnLetters(26), "Z");
  EXPECT_EQ(VelaColumnLetters(27), "AA");
  EXPECT_EQ(VelaColumnLetters(702), "ZZ");
  EXPECT_EQ(VelaColumnLetters(703), "AAA");
}

}  // namespace
