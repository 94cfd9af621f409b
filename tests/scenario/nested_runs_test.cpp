// Labels run as nested stories: CallLabel (the effect-line macro) and
// PlayMemory (the gallery's scene replay).
#include <gtest/gtest.h>

#include "scenario/story_support.h"

namespace {

using namespace scenario_test;
using vela_cdb::ReadLong;
using vela_cdb::ReadString;

class NestedRunsTest : public StoryTest {};

// What the engine looks like from inside a nested run, seen by a page.
struct Seen {
  int stack_level = 0;
  bool snapshot_on = true;
  int exec_count = 0;
  std::string arg1;
  std::string save_point;  // the outermost label of the snapshot's call stack
};

TEST_F(NestedRunsTest, CallLabelSetsTheStackAsideAndPutsEverythingBack) {
  std::vector<Seen> seen;
  std::vector<int> results;
  performer_->special = [&](IGCDBNode* page) {
    std::string command = ReadString(page, "sequence/command");
    if (command == "$call") results.push_back(engine_->CallLabel(nullptr, "called", {"x1", "x2"}));
    if (command == "$call_nowhere") results.push_back(engine_->CallLabel(nullptr, "nowhere", {"y"}));
    if (command == "$look") {
      seen.push_back(Seen{engine_->StackLevel(), engine_->SnapshotEnabled(), engine_->ExecCount(),
                          ReadString(engine_->GetLocalCDB(), "define/arg1"),
                          ReadString(engine_->GetSnapshot().sequence.get(), "0/label")});
    }
    return 1;
  };
  PlayStory(
      Story({Row("2", "$gosub sub, start.back"), Row("3", "*back"), Row("4", "", "done"), Row("", ""),
             Row("10", "&sub"), Row("11", "", "before"), Row("12", "$look"), Row("13", "$call"), Row("14", "$look"),
             Row("15", "$call_nowhere"), Row("16", "$look"), Row("17", "", "after"), Row("18", "$return"),
             Row("30", "@called"), Row("31", "", "in call <!arg1> <!arg2>"), Row("32", "$look")}));
  EXPECT_EQ(performer_->pages, (std::vector<std::string>{"before", "in call x1 x2", "after", "done"}));
  EXPECT_EQ(results, (std::vector<int>{1, 0}));
  EXPECT_TRUE(HasMessage("go:指定ラベルが見つからない:(nowhere);")) << AllMessages();
  ASSERT_EQ(seen.size(), 4u);
  // In the sub before the call; in the call: a stack of its own, no save
  // points (its page left the save point as it was), one run deeper, its
  // arguments; after the call and after the failed one: all as before.
  const Seen expected[] = {{2, true, 1, "", "start.back"},
                           {1, false, 2, "x1", "start.back"},
                           {2, true, 1, "", "start.back"},
                           {2, true, 1, "", "start.back"}};
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].stack_level, expected[i].stack_level);
    EXPECT_EQ(seen[i].snapshot_on, expected[i].snapshot_on);
    EXPECT_EQ(seen[i].exec_count, expected[i].exec_count);
    EXPECT_EQ(seen[i].arg1, expected[i].arg1);
    EXPECT_EQ(seen[i].save_point, expected[i].save_point);
  }
}

// A scene replayed from the gallery ends at $event_return; in the story
// itself $event_return does nothing.
TEST_F(NestedRunsTest, PlayMemoryEndsAtEventReturn) {
  std::vector<int32_t> memory;
  performer_->special = [&](IGCDBNode*) {
    memory.push_back(ReadLong(engine_->GetGlobalCDB(), "flags/%memory%", -1));
    return 1;
  };
  ASSERT_EQ(Load({{"main",
                   {Header(), Row("1", "@scene"), Row("2", "", "s1"), Row("3", "$look"), Row("4", "$event_return"),
                    Row("5", "", "s2")}}}),
            S_OK);
  for (bool mode : {true, false}) {
    SCOPED_TRACE(mode);
    performer_->pages.clear();
    memory.clear();
    engine_->PlayMemory(performer_.get(), "scene", mode);
    EXPECT_EQ(performer_->pages, std::vector<std::string>{"s1"});
    EXPECT_EQ(memory, std::vector<int32_t>{mode ? 1 : 2});
    EXPECT_EQ(ReadLong(engine_->GetGlobalCDB(), "flags/%memory%", -1), 0);
    EXPECT_TRUE(engine_->IsIdle());
  }
  performer_->pages.clear();
  ASSERT_EQ(engine_->NewGame("scene"), S_OK);
  engine_->Play(performer_.get());
  EXPECT_EQ(performer_->pages, (std::vector<std::string>{"s1", "s2"}));
}

}  // namespace
