// Saves of a running story loaded back: at every page and menu of a story,
// through a slot save, the quick save and a rotating save, the loaded game
// goes on exactly as the game that was saved, with its backlog, its call
// stack and its macro arguments.
#include <gtest/gtest.h>

#include <filesystem>

#include "scenario/save_support.h"
#include "storage/file_stream.h"

namespace {

using namespace save_test;
using vela_cdb::ReadString;

enum class SaveKind { kSlot, kQuick, kRotating };

const char* KindName(SaveKind kind) {
  switch (kind) {
    case SaveKind::kSlot:
      return "slot";
    case SaveKind::kQuick:
      return "quick";
    case SaveKind::kRotating:
      return "rotating";
  }
  return "";
}

// How a play of the story ended.
struct Outcome {
  Events events;
  std::vector<size_t> save_points;
  std::vector<std::vector<std::string>> save_point_backlogs;
  std::string exit_code;
  std::string flags;  // the local variables
  std::vector<std::string> backlog;
};

std::string DumpOf(IGCDBNode* node) {
  if (!node) return "";
  ref_ptr<VelaMemStream> dump(new VelaMemStream());
  node->Dump(dump.get(), 0);
  std::string text(dump->GetSize(), '\0');
  dump->Seek(0);
  dump->Read(text.data(), dump->GetSize());
  return text;
}

class SaveRoundTripTest : public SaveFolderTest {
 protected:
  void UseTestStory() {
    for (const auto& entry : std::filesystem::directory_iterator(VELA_TEST_DATA "/scenario/scenario"))
      std::filesystem::copy_file(entry.path(), root_ / "scenario" / entry.path().filename());
  }

  Outcome Play(VelaScenario* engine, std::function<bool(VelaScenario*, size_t)> on_event = {}) {
    ref_ptr<PlayingPerformer> performer(new PlayingPerformer());
    performer->on_event = std::move(on_event);
    engine->Play(performer.get());
    return Outcome{performer->events,
                   performer->save_points,
                   performer->save_point_backlogs,
                   ReadString(engine->GetSystemCDB(), "exit/code"),
                   DumpOf(engine->GetLocalCDB()->FindNode("flags")),
                   Backlog(engine)};
  }

  // Saves the game, as the player would, into a file of the kind; its path.
  std::string Save(VelaScenario* engine, SaveKind kind) {
    switch (kind) {
      case SaveKind::kSlot:
        EXPECT_EQ(engine->SaveGameToFile(Path("save/data001.sav"), ""), S_OK);
        return Path("save/data001.sav");
      case SaveKind::kQuick:
        EXPECT_EQ(engine->SaveGameToFile(Path("save/quick.sav"), ""), S_OK);
        return Path("save/quick.sav");
      case SaveKind::kRotating: {
        std::filesystem::remove_all(RotatingFolder());
        std::filesystem::create_directories(RotatingFolder());
        EXPECT_EQ(engine->SaveRotating("history"), S_OK);
        VelaSaveFileRecord record;
        engine->SetSaveListFilter("history");
        EXPECT_TRUE(engine->NextSaveFile(&record));
        engine->EndSaveList();
        return record.path;
      }
    }
    return "";
  }

  // For every event of the whole play, and every kind of save: saving
  // there, quitting and loading the save goes on as the whole play did.
  void CheckEverySavePoint(std::string_view start) {
    ref_ptr<VelaScenario> reference = NewEngine();
    ASSERT_EQ(reference->NewGame(start), S_OK);
    const Outcome whole = Play(reference.get());
    ASSERT_GT(whole.events.size(), 2u);
    for (size_t k = 0; k < whole.events.size(); ++k) {
      for (SaveKind kind : {SaveKind::kSlot, SaveKind::kQuick, SaveKind::kRotating}) {
        SCOPED_TRACE(VelaFormat("saved at event %zu (%s), %s save", k, whole.events[k].c_str(), KindName(kind)));
        ref_ptr<VelaScenario> saver = NewEngine();
        ASSERT_EQ(saver->NewGame(start), S_OK);
        std::string path;
        Play(saver.get(), [&](VelaScenario* engine, size_t index) {
          if (index != k) return true;
          path = Save(engine, kind);
          return false;  // and the player quits
        });
        ASSERT_FALSE(path.empty());

        // The quick save goes back into the engine that made it, as in a
        // quick load; the others into a new start of the game.
        ref_ptr<VelaScenario> loader = kind == SaveKind::kQuick ? saver : NewEngine();
        ASSERT_EQ(loader->NewGame(""), S_OK);
        ref_ptr<VelaFileStream> file(new VelaFileStream());
        ASSERT_TRUE(file->Open(path.c_str(), "rb"));
        ASSERT_EQ(loader->LoadGame(file.get()), S_OK) << loader->LoadGameMessage();
        EXPECT_EQ(loader->LoadGameMessage(), "");
        EXPECT_EQ(Backlog(loader.get()), whole.save_point_backlogs[k]);

        const Outcome loaded = Play(loader.get());
        Events rest(whole.events.begin() + static_cast<std::ptrdiff_t>(whole.save_points[k]), whole.events.end());
        // A run that starts at a menu first shows the saved page without
        // its text, behind the menu.
        if (rest.front().starts_with("menu:")) rest.insert(rest.begin(), "page:");
        EXPECT_EQ(loaded.events, rest);
        EXPECT_EQ(loaded.exit_code, whole.exit_code);
        EXPECT_EQ(loaded.flags, whole.flags);
        ASSERT_LE(loaded.backlog.size(), whole.backlog.size());
        EXPECT_EQ(loaded.backlog, Events(whole.backlog.begin(), whole.backlog.begin() + loaded.backlog.size()));
      }
    }
  }
};

// The engine's test story: pages joined in the backlog, blocks, variables,
// a subroutine, a macro with and one without a return label, a computed
// jump and a menu.
TEST_F(SaveRoundTripTest, TheTestStoryGoesOnFromEverySavePoint) {
  UseTestStory();
  CheckEverySavePoint("__label_0__");
}

// Macros called inside macros, with and without return labels: the
// callers' arguments come back after a load as they would have.
TEST_F(SaveRoundTripTest, NestedMacroArgumentsSurviveTheLoad) {
  WriteStory({Header(), Row("1", "@start"), Row("2", "$macro outer, , A1, A2"), Row("3", "", "back <!arg1>"),
              Row("", ""), Row("10", "&outer"), Row("11", "", "outer <!arg1> <!arg2>"), Row("12", "$macro inner, , I1"),
              Row("13", "", "after inner <!arg1> <!arg2>"), Row("14", "$macro inner, outer.back_label, J1"),
              Row("15", "*back_label"), Row("16", "", "back in outer <!arg1> <!arg2>"), Row("17", "$return"),
              Row("20", "&inner"), Row("21", "", "inner <!arg1>|<!arg2>"), Row("22", "$return")});
  CheckEverySavePoint("start");
}

}  // namespace
