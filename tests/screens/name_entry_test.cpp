// The name entry: the procedure on the story's trees with scripted answers
// (decide, change, cancel, default, and the "namemod/enable" it leaves),
// and the question window answered by keys and the pointer.
#include "screens/name_entry.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "framework/jobs/job_support.h"
#include "screens/name_question.h"
#include "storage/cdb_access.h"
#include "storage/cdb_node.h"
#include "support/screen_support.h"

namespace {

using platform::VK_RETURN;
using platform::VK_UP;

// Stands in for the story's three trees, each a fresh empty VelaCDBNode held by the fields, so the
// getters hand out nodes that live as long as this object.
class StoryTrees final : public IGStoryTrees {
 public:
  IGCDBNode* GetSystemCDB() const override { return system.get(); }
  IGCDBNode* GetLocalCDB() const override { return local.get(); }
  IGCDBNode* GetGlobalCDB() const override { return global.get(); }

  ref_ptr<IGCDBNode> system{new VelaCDBNode()};
  ref_ptr<IGCDBNode> local{new VelaCDBNode()};
  ref_ptr<IGCDBNode> global{new VelaCDBNode()};
};

// The default names; the fixture writes them as the default, the current names and the global last
// names, so a test sees a different candidate only after it rewrites one of these.
const VelaNamePair kDefaults{"朝倉", "航"};

// The story of a new game: the default names in force, and the last
// decided ones in the global data.
class NameEntryFlowTest : public ::testing::Test {
 protected:
  NameEntryFlowTest() {
    WritePair(story.local.get(), "namemod/default/", kDefaults);
    WritePair(story.local.get(), "namemod/current/", kDefaults);
    WritePair(story.global.get(), "namemod/last_enter/", kDefaults);
  }
  // Each pair is written as two strings, the family name under "last" and the given name under
  // "first", so the path must end in a slash.
  static void WritePair(IGCDBNode* tree, const std::string& path, const VelaNamePair& names) {
    vela_cdb::WriteString(tree, path + "last", names.family);
    vela_cdb::WriteString(tree, path + "first", names.given);
  }
  static VelaNamePair ReadPair(IGCDBNode* tree, const std::string& path) {
    return {vela_cdb::ReadString(tree, path + "last"), vela_cdb::ReadString(tree, path + "first")};
  }
  // Reads the flag the procedure leaves; after a decision the tests expect 0 for the default names
  // and 1 otherwise.
  int32_t Enable() const { return vela_cdb::ReadLong(story.local.get(), "namemod/enable"); }

  // Runs the procedure with the answers in turn; each change is answered by
  // the next of edits (nothing: cancelled). Records the questions' texts.
  bool Run(std::deque<int32_t> answers, std::deque<std::optional<VelaNamePair>> edits = {}) {
    VelaNameEntryParts parts;
    // The answers are captured by value and consumed from the front, so each Run has its own
    // queue; once it is empty the question reports kNameCannotAsk, which makes the procedure
    // return false.
    parts.ask = [&, answers](const std::string& text) mutable {
      asked.push_back(text);
      if (answers.empty()) return static_cast<int32_t>(kNameCannotAsk);
      const int32_t answer = answers.front();
      answers.pop_front();
      return answer;
    };
    // Records the names the dialog would start on; an empty queue and an explicit nullopt both
    // mean the dialog was cancelled.
    parts.edit = [&, edits](const VelaNamePair& names) mutable -> std::optional<VelaNamePair> {
      edited_from.push_back(names);
      if (edits.empty()) return std::nullopt;
      std::optional<VelaNamePair> result = edits.front();
      edits.pop_front();
      return result;
    };
    return VelaRunNameEntrySteps(story, parts);
  }

  StoryTrees story;
  std::vector<std::string> asked;
  std::vector<VelaNamePair> edited_from;
};

TEST_F(NameEntryFlowTest, DecidingTheDefaultNamesRewritesNothing) {
  // Enable is preset to 1 so the test shows that deciding the defaults writes 0 over it.
  vela_cdb::WriteLong(story.local.get(), "namemod/enable", 1);
  EXPECT_TRUE(Run({kNameDecide}));
  EXPECT_EQ(Enable(), 0);
  EXPECT_EQ(ReadPair(story.local.get(), "namemod/current/"), kDefaults);
  ASSERT_EQ(asked.size(), 1u);
  // Each character of the names is preceded by a backslash, and a full-width space separates the
  // family name from the given name.
  EXPECT_EQ(asked[0], "主人公の名前を決定してください。\n現在の名前は「\\朝\\倉　\\航」です。");
}

TEST_F(NameEntryFlowTest, ChangedNamesAreDecidedIntoTheStoryAndTheGlobalData) {
  const VelaNamePair changed{"星野", "悠"};
  EXPECT_TRUE(Run({kNameChange, kNameDecide}, {changed}));
  EXPECT_EQ(Enable(), 1);
  EXPECT_EQ(ReadPair(story.local.get(), "namemod/current/"), changed);
  EXPECT_EQ(ReadPair(story.global.get(), "namemod/last_enter/"), changed);
  ASSERT_EQ(edited_from.size(), 1u);
  EXPECT_EQ(edited_from[0], kDefaults);  // the dialog starts on the candidate
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_NE(asked[1].find("\\星\\野　\\悠"), std::string::npos);  // asked again with the new names
}

// The candidate comes from the global last names, not from the current ones, and a cancel leaves
// it alone, so both questions show the same text.
TEST_F(NameEntryFlowTest, ACancelledDialogKeepsTheCandidate) {
  const VelaNamePair last{"星野", "悠"};
  WritePair(story.global.get(), "namemod/last_enter/", last);
  EXPECT_TRUE(Run({kNameChange, kNameDecide}, {std::nullopt}));
  EXPECT_EQ(edited_from[0], last);
  EXPECT_EQ(asked[0], asked[1]);
  EXPECT_EQ(Enable(), 1);
  EXPECT_EQ(ReadPair(story.local.get(), "namemod/current/"), last);
}

// Default replaces the candidate with kDefaults, so the next change starts the dialog on them, and
// deciding them writes enable 0.
TEST_F(NameEntryFlowTest, DefaultBringsTheDefaultNamesBackAndAsksAgain) {
  const VelaNamePair last{"星野", "悠"};
  WritePair(story.global.get(), "namemod/last_enter/", last);
  EXPECT_TRUE(Run({kNameDefault, kNameChange, kNameDecide}, {std::nullopt}));
  EXPECT_EQ(edited_from[0], kDefaults);  // the dialog starts on the default names now
  EXPECT_EQ(Enable(), 0);
  // Deciding the default names leaves the global data's last names alone.
  EXPECT_EQ(ReadPair(story.global.get(), "namemod/last_enter/"), last);
}

// Neither kNameUndecided nor an unknown 7 ends the procedure: three answers give three questions.
TEST_F(NameEntryFlowTest, OtherAnswersAskAgain) {
  EXPECT_TRUE(Run({kNameUndecided, 7, kNameDecide}));
  EXPECT_EQ(asked.size(), 3u);
}

TEST_F(NameEntryFlowTest, EnableFollowsWhetherEitherNameDiffersFromTheDefault) {
  struct Case {
    const char* what;
    VelaNamePair last;
    int32_t enable;
  };
  const std::vector<Case> cases = {
      {"both default", kDefaults, 0},
      {"the given name differs", {"朝倉", "悠"}, 1},
      {"the family name differs", {"星野", "航"}, 1},
      {"both differ", {"星野", "悠"}, 1},
      {"no last names (a first game): the defaults", {"", ""}, 0},
      {"half of the last names: the defaults", {"星野", ""}, 0},
  };
  // Each case resets the last names, the current names and enable to -1, so nothing carries over
  // from the case before; a pair with one name empty is treated as no last names at all.
  for (const Case& c : cases) {
    WritePair(story.global.get(), "namemod/last_enter/", c.last);
    WritePair(story.local.get(), "namemod/current/", kDefaults);
    vela_cdb::WriteLong(story.local.get(), "namemod/enable", -1);
    EXPECT_TRUE(Run({kNameDecide})) << c.what;
    EXPECT_EQ(Enable(), c.enable) << c.what;
    const VelaNamePair current = ReadPair(story.local.get(), "namemod/current/");
    EXPECT_EQ(current, c.enable ? c.last : kDefaults) << c.what;
  }
}

// With no answers the very first question fails: the enable node is never created and the current
// names stay the defaults.
TEST_F(NameEntryFlowTest, AQuestionThatCannotBeAskedWritesNothing) {
  WritePair(story.global.get(), "namemod/last_enter/", {"星野", "悠"});
  EXPECT_FALSE(Run({}));
  EXPECT_EQ(story.local->FindNode("namemod/enable"), nullptr);
  EXPECT_EQ(ReadPair(story.local.get(), "namemod/current/"), kDefaults);
}

// Markup characters, half-width or full-width, are escaped like any other character, so they show
// as typed.
TEST(NameQuestionText, ShowsNamesAsTheyAreEvenWithMarkupCharacters) {
  const std::string text = VelaNameQuestionText({"<b>", "＜＃"});
  EXPECT_NE(text.find("\\<\\b\\>　\\＜\\＃"), std::string::npos) << text;
}

// The question window with three buttons: its window 300 x 160 centred at
// (250, 220); decide at "%no" (160, 110), change at "%yes" raised to
// (40, 70), default at "%no" raised to (160, 70), each 100 x 30.
class NameQuestionTest : public screentest::ScreenTest {
 protected:
  NameQuestionTest() {
    WriteCommonPictures();
    std::vector<screentest::Layer> parts;
    for (int32_t i = 0; i < 9; ++i) parts.push_back({"%parts", {i * 10, 0, i * 10 + 100, 30}});
    WritePicture("parts/common/cmn_buttons.pgx", 190, 30, 6, parts);
  }
  // The pointer is moved to the point before the button changes, so the press and release land on
  // the button under it.
  std::function<void()> PointerAction(VelaPoint at, bool down) {
    return [this, at, down] {
      platform::InjectPointerMove(Handle(), at.x, at.y);
      platform::InjectPointerButton(Handle(), 1, down, at.x, at.y);
    };
  }
  std::function<void()> KeyAction(uint32_t key, bool down) {
    return [this, key, down] { Key(key, down); };
  }
};

TEST_F(NameQuestionTest, EachButtonGivesItsAnswer) {
  REQUIRE_WINDOW();
  struct Case {
    const char* what;
    std::vector<std::function<void()>> actions;
    int32_t answer;
  };
  // Button centres in the window: decide at (160, 110) and 100 x 30 gives (250 + 210, 220 + 125);
  // change at (40, 70) gives (250 + 90, 220 + 85); default at (160, 70) gives (250 + 210, 220 +
  // 85).
  const VelaPoint decide{250 + 210, 220 + 125}, change{250 + 90, 220 + 85}, standard{250 + 210, 220 + 85};
  std::vector<Case> cases = {
      {"Return on the first focus", {KeyAction(VK_RETURN, true), KeyAction(VK_RETURN, false)}, kNameDecide},
      {"up, then Return",
       {KeyAction(VK_UP, true), KeyAction(VK_UP, false), KeyAction(VK_RETURN, true), KeyAction(VK_RETURN, false)},
       kNameDefault},
      {"a click on decide", {PointerAction(decide, true), PointerAction(decide, false)}, kNameDecide},
      {"a click on change", {PointerAction(change, true), PointerAction(change, false)}, kNameChange},
      {"a click on default", {PointerAction(standard, true), PointerAction(standard, false)}, kNameDefault},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Seventeen frames pass for the window's opening before the case's own actions, as in the
    // dialog tests.
    std::vector<std::function<void()>> actions = Frames(17);
    actions.insert(actions.end(), c.actions.begin(), c.actions.end());
    host.on_step = Scripted(std::move(actions));
    EXPECT_EQ(VelaAskName(host, "主人公の名前を決定してください。"), c.answer);
    // One more step runs before checking that no question window is left among the root's children
    // and no modal is set, so each case starts on an empty root.
    Step();
    for (IGJob* job : jobtest::Children(root.get())) EXPECT_EQ(dynamic_cast<VelaNameQuestionWindow*>(job), nullptr);
    EXPECT_EQ(root->GetModal(), nullptr);
    // The pointer is parked at the bottom-right corner, away from every button, so a click case
    // leaves no hover for the next case.
    PointAt(799, 599);
  }
}

// Two ways it cannot ask: a host that cannot wait, then a host that can but lacks the yes/no
// window picture; can_wait is restored first so the second result comes from the picture alone.
TEST_F(NameQuestionTest, WithoutItsPicturesOrFramesItCannotAsk) {
  host.can_wait = false;
  EXPECT_EQ(VelaAskName(host, "?"), kNameCannotAsk);
  host.can_wait = true;
  std::filesystem::remove(folder.File("pic/parts/common/cmn_window_yesno.pgx"));
  EXPECT_EQ(VelaAskName(host, "?"), kNameCannotAsk);
}

}  // namespace
