// Story coverage: the choice search over a tree of menus, the row ranges,
// and vela-story --coverage on stories with a branch no choice reaches, a
// bound that stops the search and a menu that loops.
#include "tools/story_runner/coverage.h"

#include <gtest/gtest.h>

#include <map>

#include "support/run_command.h"

namespace {

// A story's menus as a tree: the answers so far name the menu met next
// and the ids it offers.
struct TreeStory {
  std::map<std::vector<int>, std::vector<int>> menus;
  std::vector<std::vector<int>> plays;

  VelaPlayRecord Play(const std::vector<int>& answers) {
    VelaPlayRecord record;
    std::vector<int> taken;
    for (;;) {
      auto menu = menus.find(taken);
      if (menu == menus.end()) break;
      const int chosen = taken.size() < answers.size() ? answers[taken.size()] : menu->second.front();
      record.menus.push_back({menu->second, chosen});
      taken.push_back(chosen);
    }
    plays.push_back(taken);
    return record;
  }
};

TEST(ChoiceSearch, EveryCombinationIsPlayedOnce) {
  TreeStory story;
  story.menus = {{{}, {1, 2, 3}}, {{2}, {5, 6}}, {{2, 6}, {7, 8}}};
  const VelaChoiceSearch search =
      VelaSearchChoices(100, [&story](const std::vector<int>& answers) { return story.Play(answers); });
  EXPECT_TRUE(search.complete);
  EXPECT_EQ(search.plays, 5);
  std::sort(story.plays.begin(), story.plays.end());
  EXPECT_EQ(story.plays, (std::vector<std::vector<int>>{{1}, {2, 5}, {2, 6, 7}, {2, 6, 8}, {3}}));
}

TEST(ChoiceSearch, TheBoundStopsTheSearchAndSaysSo) {
  TreeStory story;
  story.menus = {{{}, {1, 2, 3}}};
  const VelaChoiceSearch search =
      VelaSearchChoices(2, [&story](const std::vector<int>& answers) { return story.Play(answers); });
  EXPECT_FALSE(search.complete);
  EXPECT_EQ(search.plays, 2);
}

TEST(CoverageRows, RangesAsTheyAreRead) {
  EXPECT_EQ(VelaRowRanges({}), "");
  EXPECT_EQ(VelaRowRanges({7}), "7");
  EXPECT_EQ(VelaRowRanges({12, 13, 14, 15, 30}), "12-15, 30");
  EXPECT_EQ(VelaRowRanges({2, 4, 5}), "2, 4-5");
}

#ifdef VELA_STORY_TOOL

vela_test::CommandRun Coverage(const std::string& game, const std::string& options = "") {
  return vela_test::RunProgram(
      VELA_STORY_TOOL, "--coverage " + options + " " + vela_test::ShellQuote(VELA_TEST_DATA "/coverage/" + game),
      "LC_ALL=C.UTF-8");
}

// The hidden menu item's branch, and only it, is never reached.
TEST(StoryCoverage, ExactlyTheUnreachableBranchIsReported) {
  const vela_test::CommandRun run = Coverage("game");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output,
            "--- coverage: 3 plays, every combination of menu choices\n"
            "main: rows 20-22 never reached\n"
            "main: label start.secret (row 20) never reached\n"
            "--- 3 rows and 1 label never reached\n");
}

TEST(StoryCoverage, TheBoundOfPlaysIsToldAndFails) {
  const vela_test::CommandRun run = Coverage("game", "--max-plays 2");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("stopped after 2 plays (--max-plays)"), std::string::npos) << run.output;
}

TEST(StoryCoverage, AMenuThatLoopsIsCutShort) {
  const vela_test::CommandRun run = Coverage("loop", "--max-menus 5");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("--- coverage: 6 plays, every combination"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("1 play was cut short: more than 5 menus"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("--- every row and label was reached"), std::string::npos) << run.output;
}

#endif

}  // namespace
