// Saves made before the story was edited (a game update): a save whose line
// was removed resumes at the nearest earlier line of its label and says so;
// a save whose label or calling line is gone is refused, names what is
// missing and leaves the running story as it was.
#include <gtest/gtest.h>

#include <algorithm>

#include "scenario/save_support.h"
#include "storage/file_stream.h"

namespace {

using namespace save_test;

// Rows by line number; an edit leaves some out, or renames a label.
struct Line {
  int line;
  const char* seq;
  const char* text;
};

struct Edit {
  std::vector<int> removed;
  int renamed_line = 0;
  const char* new_label = "";
};

std::vector<std::string> Rows(const std::vector<Line>& lines, const Edit& edit) {
  std::vector<std::string> rows = {Header()};
  for (const Line& line : lines) {
    if (std::find(edit.removed.begin(), edit.removed.end(), line.line) != edit.removed.end()) continue;
    const char* seq = line.line == edit.renamed_line ? edit.new_label : line.seq;
    rows.push_back(line.line < 0 ? Row("", "") : Row(std::to_string(line.line), seq, line.text));
  }
  return rows;
}

// One label of pages, a minor label, a macro called at line 8 without a
// return label (its caller goes on after the call), and a label that no
// edit touches, where the game in progress stands when the save is loaded.
const std::vector<Line> kStory = {
    {1, "@start", ""},  {2, "", "a"},      {3, "", "b"},          {4, "", "c"},        {5, "", "d"},
    {6, "*next", ""},   {7, "", "e"},      {8, "$macro sub", ""}, {9, "", "after"},    {-1, "", ""},
    {10, "&sub", ""},   {11, "", "sub 1"}, {12, "", "sub 2"},     {13, "$return", ""}, {-1, "", ""},
    {20, "@other", ""}, {21, "", "other"}, {22, "", "other 2"},
};

class SaveEditsTest : public SaveFolderTest {
 protected:
  // Plays the story as written and saves at the page with the text.
  void SaveAt(const std::string& text) {
    WriteStory(Rows(kStory, Edit{}));
    ref_ptr<VelaScenario> engine = NewEngine();
    ASSERT_EQ(engine->NewGame("start"), S_OK);
    ref_ptr<PlayingPerformer> performer(new PlayingPerformer());
    bool saved = false;
    performer->on_event = [&](VelaScenario* playing, size_t index) {
      if (performer->events[index] != "page:" + text) return true;
      saved = Succeeded(playing->SaveGameToFile(Path("save/data001.sav"), ""));
      return false;
    };
    engine->Play(performer.get());
    ASSERT_TRUE(saved);
  }

  // A new start of the edited game, part way into a story of its own.
  void StartEditedGame(const Edit& edit) {
    WriteStory(Rows(kStory, edit));
    engine_ = NewEngine();
    ASSERT_EQ(engine_->NewGame("other"), S_OK);
    ref_ptr<PlayingPerformer> before(new PlayingPerformer());
    before->on_event = [](VelaScenario*, size_t index) { return index < 1; };
    engine_->Play(before.get());
    ASSERT_EQ(engine_->Go("other"), S_OK);
  }

  VelaResult LoadSave() {
    ref_ptr<VelaFileStream> file(new VelaFileStream());
    EXPECT_TRUE(file->Open(Path("save/data001.sav").c_str(), "rb"));
    return engine_->LoadGame(file.get());
  }

  VelaResult LoadAfterEdit(const Edit& edit) {
    StartEditedGame(edit);
    return LoadSave();
  }

  Events PlayOn() {
    ref_ptr<PlayingPerformer> performer(new PlayingPerformer());
    engine_->Play(performer.get());
    return performer->events;
  }

  ref_ptr<VelaScenario> engine_;
};

TEST_F(SaveEditsTest, AnEditElsewhereLoadsAsSaved) {
  SaveAt("c");
  ASSERT_EQ(LoadAfterEdit(Edit{{12}}), S_OK);  // an edit elsewhere changes nothing
  EXPECT_EQ(engine_->LoadGameMessage(), "");
  EXPECT_EQ(PlayOn(), (Events{"page:c", "page:d", "page:e", "page:sub 1", "page:after"}));
}

// The save's own line is gone: it resumes at the nearest earlier line of
// the same label block that is left, down to the label's own row.
TEST_F(SaveEditsTest, ARemovedLineResumesAtTheNearestEarlierLine) {
  const struct Case {
    const char* saved_at;
    std::vector<int> removed;
    int landed_line;
    Events then;
  } cases[] = {
      {"c", {4}, 3, {"page:b", "page:d", "page:e", "page:sub 1", "page:sub 2", "page:after"}},
      {"c", {3, 4}, 2, {"page:a", "page:d", "page:e", "page:sub 1", "page:sub 2", "page:after"}},
      {"b", {2, 3}, 1, {"page:c", "page:d", "page:e", "page:sub 1", "page:sub 2", "page:after"}},
      // Inside the subroutine: its caller's line is still there.
      {"sub 2", {12}, 11, {"page:sub 1", "page:after"}},
      // The minor label's block starts at its own row.
      {"e", {7}, 6, {"page:sub 1", "page:sub 2", "page:after"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved_at);
    SaveAt(c.saved_at);
    ASSERT_EQ(LoadAfterEdit(Edit{c.removed}), kVelaLoadMovedEarlier);
    const std::string& message = engine_->LoadGameMessage();
    EXPECT_NE(message.find(VelaFormat("前の%d行", c.landed_line)), std::string::npos) << message;
    EXPECT_EQ(PlayOn(), c.then);
  }
}

// What cannot be found is refused, named, and the game in progress stays.
TEST_F(SaveEditsTest, AMissingLabelOrCallingLineIsRefusedAndNamed) {
  const struct Case {
    const char* saved_at;
    Edit edit;
    const char* named;
  } cases[] = {
      {"c", Edit{{}, 1, "@begin"}, "ラベル「start」"},     // the label itself
      {"e", Edit{{6}}, "ラベル「start.next」"},            // a minor label
      {"sub 1", Edit{{}, 10, "&macro"}, "ラベル「sub」"},  // the macro's label
      {"sub 1", Edit{{8}}, "ラベル「start.next」の8行"},   // the calling line: the call would run again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    SaveAt(c.saved_at);
    StartEditedGame(c.edit);
    const std::string kept = Fingerprint(engine_.get());
    EXPECT_EQ(LoadSave(), E_FAIL);
    EXPECT_NE(engine_->LoadGameMessage().find(c.named), std::string::npos) << engine_->LoadGameMessage();
    EXPECT_EQ(Fingerprint(engine_.get()), kept);
  }
}

}  // namespace
