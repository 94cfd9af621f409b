// Live editing: the script loaded anew while a page is shown, and the page
// played again from its row in the edited script with the story kept;
// edits that do not load, or that take the page's place away, change
// nothing.
#include "scenario/live_reload.h"

#include <gtest/gtest.h>

#include "scenario/story_support.h"
#include "storage/cdb_access.h"

namespace {

using namespace scenario_test;
using vela_cdb::ReadLong;
using vela_cdb::ReadString;

// Records pages; at a chosen page (the first time it shows) the test edits
// the script and reloads it, as the game's live editing does between
// frames of the page.
class EditingPerformer final : public VelaTracked<IGPerformer> {
 public:
  void Attach(VelaScenario* engine) override { engine_ = engine; }
  void Detach() override { engine_ = nullptr; }
  int PerformPage() override {
    IGCDBNode* page = engine_->GetPage();
    const std::string text = ReadString(page, "text/text");
    pages.push_back(text);
    previous.push_back(ReadString(engine_->GetPreviousPage(), "text/text"));
    backgrounds.push_back(ReadLong(page, "plane/bg/no"));
    if (text == edit_at && !edited) {
      edited = true;
      if (edit) edit();
      result = VelaReloadScript(*engine_, &message);
    }
    return 1;
  }
  void LabelEntered(std::string_view) override {}
  int RunMenu(IGCDBNode* menu) override {
    menu_result = VelaReloadScript(*engine_, &message);
    vela_cdb::WriteLong(menu, "result/id", 1);
    return 1;
  }
  int SpecialCommand(IGCDBNode*) override { return 1; }
  void ShowHistory(IGCDBNode*) override {}
  void LeavePage() override { ++left; }

  VelaScenario* engine_ = nullptr;
  std::vector<std::string> pages;
  std::vector<std::string> previous;  // the previous page's text at each page
  std::vector<int32_t> backgrounds;
  std::string edit_at;
  std::function<void()> edit;
  bool edited = false;
  VelaReloadResult result = VelaReloadResult::kFailed;
  VelaReloadResult menu_result = VelaReloadResult::kFailed;
  std::string message;
  int left = 0;
};

std::string Page(std::string_view line, std::string_view text, std::string_view bg = "") {
  return CsvRow({line, "", bg, text});
}
std::string Command(std::string_view line, std::string_view seq) { return CsvRow({line, seq, "", ""}); }

class LiveReloadTest : public StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    editor_ = ref_ptr<EditingPerformer>(new EditingPerformer());
  }
  void TearDown() override {
    editor_ = nullptr;
    StoryTest::TearDown();
  }
  static std::vector<std::string> Main(std::initializer_list<std::string> body) {
    std::vector<std::string> rows = {CsvRow({"%line%", "%seq%", "%bg%", "%text%"}), Command("1", "@start")};
    rows.insert(rows.end(), body.begin(), body.end());
    return rows;
  }
  void Play(const std::vector<std::string>& rows, const std::vector<std::string>& variables = {}) {
    ASSERT_EQ(Load({{"main", rows}}, variables), S_OK) << AllMessages();
    ASSERT_EQ(engine_->NewGame("start"), S_OK);
    engine_->Play(editor_.get());
  }
  void Edit(std::string_view at, std::vector<std::string> rows) {
    editor_->edit_at = at;
    editor_->edit = [this, rows] { WriteFile("main.csv", rows); };
  }

  ref_ptr<EditingPerformer> editor_;
};

// The page plays again with its new text, over the page that was shown,
// formed from the page before it; the rows before it on its line (a
// command) do not run again, and the story goes on in the edited script.
TEST_F(LiveReloadTest, ThePagePlaysAgainFromItsRowWithTheStoryKept) {
  Edit("two", Main({Page("2", "one", "4"), Command("3", "$fadd n, 1"), Page("↓", "TWO"), Page("4", "THREE")}));
  Play(Main({Page("2", "one", "4"), Command("3", "$fadd n, 1"), Page("↓", "two"), Page("4", "three")}),
       {CsvRow({"n", "", "0"})});
  EXPECT_EQ(editor_->result, VelaReloadResult::kReplayed) << editor_->message;
  EXPECT_EQ(editor_->pages, (std::vector<std::string>{"one", "two", "TWO", "THREE"}));
  EXPECT_EQ(editor_->previous[2], "two");  // shown over the page on the screen
  EXPECT_EQ(editor_->backgrounds[2], 4);   // formed from the page before it
  EXPECT_EQ(Var("n"), 1);                  // the line's command ran once
  EXPECT_EQ(editor_->left, 1);
}

TEST_F(LiveReloadTest, RowsAddedAboveDoNotMoveThePage) {
  Edit("two", Main({Page("2", "one"), Page("10", "new one"), Page("11", "new two"), Page("3", "TWO")}));
  Play(Main({Page("2", "one"), Page("3", "two"), Page("4", "three")}));
  EXPECT_EQ(editor_->result, VelaReloadResult::kReplayed) << editor_->message;
  EXPECT_EQ(editor_->pages, (std::vector<std::string>{"one", "two", "TWO"}));
}

TEST_F(LiveReloadTest, APageWhoseLineWasTakenOutPlaysFromTheLineBefore) {
  Edit("two", Main({Page("2", "ONE"), Page("4", "THREE")}));
  Play(Main({Page("2", "one"), Page("3", "two"), Page("4", "three")}));
  EXPECT_EQ(editor_->result, VelaReloadResult::kReplayed) << editor_->message;
  EXPECT_EQ(editor_->pages, (std::vector<std::string>{"one", "two", "ONE", "THREE"}));
}

// An edit that does not load, or whose label is gone, leaves the script
// and the story as they were; the message says why.
TEST_F(LiveReloadTest, AnEditThatCannotBeFollowedChangesNothing) {
  const struct {
    const char* what;
    std::vector<std::string> rows;
  } cases[] = {
      {"a row that does not load", Main({Page("2", "one"), CsvRow({"3", "!bad", "", "TWO"})})},
      {"the label gone", {CsvRow({"%line%", "%seq%", "%bg%", "%text%"}), Command("1", "@other"), Page("2", "x")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    editor_ = ref_ptr<EditingPerformer>(new EditingPerformer());
    engine_ = ref_ptr<VelaScenario>(new VelaScenario());
    Edit("two", c.rows);
    Play(Main({Page("2", "one"), Page("3", "two"), Page("4", "three")}));
    EXPECT_EQ(editor_->result, VelaReloadResult::kFailed);
    EXPECT_FALSE(editor_->message.empty());
    EXPECT_EQ(editor_->pages, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(editor_->left, 0);
  }
}

TEST_F(LiveReloadTest, AMenuWaitsForTheNextPage) {
  Play(Main({Command("2", "$menu_begin"), Command("↓", "$menu_item 1, A, start.a"), Command("↓", "$menu_end"),
             Command("3", "*a"), Page("4", "after")}));
  EXPECT_EQ(editor_->menu_result, VelaReloadResult::kLater);
  EXPECT_EQ(editor_->pages, (std::vector<std::string>{"", "after"}));  // the bare page before a first menu
}

// Without a story running the script is only loaded; variables the edited
// tables declare are declared, those that were keep their values.
TEST_F(LiveReloadTest, WithoutAStoryTheScriptIsLoaded) {
  ASSERT_EQ(Load({{"main", Main({Page("2", "one")})}}, {CsvRow({"kept", "", "0"})}), S_OK);
  engine_->SetVariable("kept", 7);
  WriteFile("main.csv", Main({Page("2", "one"), Command("5", "@added")}));
  WriteFile("_variable.csv",
            {CsvRow({"%name%", "%type%", "%default%"}), CsvRow({"kept", "", "0"}), CsvRow({"added", "", "3"})});
  std::string message;
  EXPECT_EQ(VelaReloadScript(*engine_, &message), VelaReloadResult::kLoaded) << message;
  EXPECT_NE(engine_->FindLabel("added"), nullptr);
  EXPECT_EQ(Var("kept"), 7);
  EXPECT_EQ(Var("added"), 3);
}

}  // namespace
