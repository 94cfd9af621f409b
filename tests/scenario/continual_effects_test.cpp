// Continual effects in the page state: how they live across pages and
// commands, and how pruning after jumps and returns ends them.
#include <gtest/gtest.h>

#include <map>

#include "base/string_format.h"
#include "scenario/story_support.h"

namespace {

using namespace scenario_test;
using vela_cdb::ReadLong;
using vela_cdb::ReadString;

// Plays the part of the performer for the effect column: "<start id=x>"
// starts a continual effect, "<continue id=x>" carries it over one change
// of scope, "<call label=x>" runs a label as a nested story. Records the
// continual effects of every page (id -> lifetime) as it is shown.
class EffectPerformer final : public VelaTracked<IGPerformer> {
 public:
  void Attach(VelaScenario* engine) override { engine_ = engine; }
  void Detach() override {}
  int PerformPage() override {
    IGCDBNode* page = engine_->GetPage();
    for (int n = 0;; ++n) {
      IGCDBNode* line = page->FindNode(VelaFormat("effect/line/%d", n));
      if (!line) break;
      std::string command = ReadString(line, "command");
      if (command == "start") engine_->StartContinualEffect(ReadString(line, "param/id"), line);
      if (command == "continue") engine_->ContinueEffect(ReadString(line, "param/id"));
      if (command == "call") engine_->CallLabel(nullptr, ReadString(line, "param/label"), {});
    }
    std::map<std::string, int> effects;
    if (IGCDBNode* continual = page->FindNode("effect/continual")) {
      VelaCDBChildEnum* cursor = continual->BeginChildren();
      while (IGCDBNode* effect = continual->NextChild(cursor))
        effects[effect->GetName()] = ReadLong(effect, "sys/lifetime");
      continual->EndChildren(cursor);
    }
    pages[ReadString(page, "text/text")] = effects;
    return 1;
  }
  void LabelEntered(std::string_view) override {}
  int RunMenu(IGCDBNode*) override { return 1; }
  int SpecialCommand(IGCDBNode*) override { return 1; }
  void ShowHistory(IGCDBNode*) override {}

  VelaScenario* engine_ = nullptr;
  std::map<std::string, std::map<std::string, int>> pages;  // text -> effects
};

class ContinualEffectsTest : public StoryTest {
 protected:
  using Effects = std::map<std::string, int>;
  static std::string Header() { return CsvRow({"%line%", "%seq%", "%text%", "%effect%"}); }
  static std::string Page(std::string_view line, std::string_view text, std::string_view effect = "") {
    return CsvRow({line, "", text, effect});
  }
  static std::string Command(std::string_view line, std::string_view seq) { return CsvRow({line, seq}); }
  void Play(std::vector<std::string> rows) {
    rows.insert(rows.begin(), Header());
    ASSERT_EQ(Load({{"main", rows}}, {CsvRow({"a", "", "0"})}), S_OK) << AllMessages();
    ASSERT_EQ(engine_->NewGame("start"), S_OK);
    engine_->Play(performer_.get());
    EXPECT_TRUE(output_.texts.empty()) << AllMessages();
  }
  Effects On(const std::string& page) { return performer_->pages.at(page); }
  ref_ptr<EffectPerformer> performer_{new EffectPerformer()};
};

TEST_F(ContinualEffectsTest, ContinueCarriesAnEffectOverExactlyOneChangeOfScope) {
  Play({Command("1", "@start"), Page("2", "a", "<start id=loop>"), Page("3", "b", "<continue id=loop>"),
        Command("4", "$go next"), Command("10", "@next"), Page("11", "c"), Command("12", "$go third"),
        Command("20", "@third"), Page("21", "d")});
  EXPECT_EQ(On("b").count("loop"), 1u);
  EXPECT_EQ(On("c").count("loop"), 1u);  // bound to the new label
  EXPECT_EQ(On("d").count("loop"), 0u);  // the second change ends it
}

TEST_F(ContinualEffectsTest, ReturnEndsAnEffectStartedInTheSubroutine) {
  Play({Command("1", "@start"), Page("2", "main", "<start id=main>"), Command("3", "$gosub sub, start.back"),
        Command("4", "*back"), Page("5", "after"), CsvRow({"", ""}), Command("10", "&sub"),
        Page("11", "in sub", "<start id=sub>"), Command("12", "$return")});
  // main: its page, the $gosub; then the page in sub and the $return.
  EXPECT_EQ(On("in sub"), (Effects{{"main", 2}, {"sub", 0}}));
  EXPECT_EQ(On("after"), (Effects{{"main", 4}}));
}

TEST_F(ContinualEffectsTest, LifetimesGrowPerCommandAndPageAndRestartWithTheSameId) {
  Play({Command("1", "@start"), Page("2", "start x", "<start id=x>"), Command("3", "$fset a, 1"),
        Command("4", "$fset a, 2"), Page("5", "two commands later"), Page("6", "restart", "<start id=x>"),
        Page("7", "next page")});
  EXPECT_EQ(On("start x"), (Effects{{"x", 0}}));
  EXPECT_EQ(On("two commands later"), (Effects{{"x", 3}}));  // one page, two commands
  EXPECT_EQ(On("restart"), (Effects{{"x", 0}}));
  EXPECT_EQ(On("next page"), (Effects{{"x", 1}}));
}

// A nested run (CallLabel) jumps and returns at its own exec count: the
// effects of the run around it are left alone.
TEST_F(ContinualEffectsTest, PruningLeavesEffectsOfAnotherExecCountAlone) {
  Play({Command("1", "@start"), Page("2", "outer", "<start id=outer>"), Page("3", "calls", "<call label=called>"),
        Page("4", "after"), CsvRow({"", ""}), Command("10", "@called"), Page("11", "in call"),
        Command("12", "$go elsewhere"), Command("20", "@elsewhere"), Page("21", "elsewhere")});
  EXPECT_EQ(On("elsewhere").count("outer"), 1u);
  EXPECT_EQ(On("after").count("outer"), 1u);
}

}  // namespace
