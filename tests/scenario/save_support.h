// Fixtures of the save data tests: an engine over a temporary game folder
// with the save settings of a game (every path inside the folder), the
// secure and graphics modules, a trash of the test's own, and a performer
// that keeps the backlog, answers menus and saves where it is told.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/string_format.h"
#include "framework/component/guids.h"
#include "framework/module_api/picture.h"
#include "scenario/scenario.h"
#include "scenario/story_support.h"
#include "storage/cdb_access.h"
#include "storage/mem_stream.h"
#include "support/scoped_env.h"

namespace save_test {

using namespace scenario_test;

constexpr const char kAppName[] = "VelaSaveTest";
constexpr const char kSecureModule[] = VELA_MODULE_DIR "/secure.so";
constexpr const char kGraphModule[] = VELA_MODULE_DIR "/graph_sse.so";

// One thing the player met: a page ("page:" and its text) or a menu
// ("menu:" and its title).
using Events = std::vector<std::string>;

// The texts of the backlog, newest first.
inline std::vector<std::string> Backlog(VelaScenario* engine) {
  std::vector<std::string> texts;
  for (int i = 0; i < engine->HistoryCount(); ++i)
    texts.push_back(vela_cdb::ReadString(engine->HistoryPage(i), "text/text"));
  return texts;
}

// Records pages and menus, keeps the backlog as the game's performer does,
// answers each menu with its first selectable item, and runs on_event at
// each (a save, say); on_event's false stops the story there.
class PlayingPerformer final : public VelaTracked<IGPerformer> {
 public:
  void Attach(VelaScenario* engine) override { engine_ = engine; }
  void Detach() override { engine_ = nullptr; }
  int PerformPage() override {
    IGCDBNode* page = engine_->GetPage();
    std::string text = vela_cdb::ReadString(page, "text/text");
    bool pause = vela_cdb::ReadString(page, "page_setting/page_skip/pageflag").find('p') != std::string::npos;
    if (!text.empty()) engine_->AddHistoryPage(page, !pause);
    return Met("page:" + text);
  }
  void LabelEntered(std::string_view) override {}
  int RunMenu(IGCDBNode* menu) override {
    auto* order = dynamic_cast<IGCDBDataLongArray*>(menu->FindData("menu_info/order"));
    for (int i = 0; order && i < order->GetCount(); ++i) {
      int id = order->GetAt(i);
      if (vela_cdb::ReadLong(menu, VelaFormat("menu_item/%d/show", id)) == 1) {
        vela_cdb::WriteLong(menu, "result/id", id);
        break;
      }
    }
    return Met("menu:" + vela_cdb::ReadString(menu, "menu_info/title"));
  }
  int SpecialCommand(IGCDBNode*) override { return 1; }
  void ShowHistory(IGCDBNode*) override {}
  void TakeUpSettings() override { ++settings_taken; }

  Events events;
  // For each event, the event at which the snapshot it would save was
  // taken, and the backlog of that snapshot.
  std::vector<size_t> save_points;
  std::vector<std::vector<std::string>> save_point_backlogs;
  std::function<bool(VelaScenario*, size_t index)> on_event;
  int settings_taken = 0;

 private:
  int Met(std::string event) {
    const IGCDBNode* snapshot = engine_->GetSnapshot().page.get();
    if (snapshot != last_snapshot_ || save_points.empty()) {
      last_snapshot_ = snapshot;
      save_points.push_back(events.size());
      save_point_backlogs.push_back(SnapshotBacklog());
    } else {
      save_points.push_back(save_points.back());
      save_point_backlogs.push_back(save_point_backlogs.back());
    }
    events.push_back(std::move(event));
    bool go_on = !on_event || on_event(engine_, events.size() - 1);
    return go_on ? 1 : 2;
  }
  std::vector<std::string> SnapshotBacklog() const {
    std::vector<std::string> texts;
    for (const auto& page : engine_->GetSnapshot().history)
      texts.push_back(vela_cdb::ReadString(page.get(), "text/text"));
    return texts;
  }

  VelaScenario* engine_ = nullptr;
  const IGCDBNode* last_snapshot_ = nullptr;
};

// What a failed load must leave as it was: the pages, the local CDB, the
// call stack, the backlog and the save point.
inline std::string Fingerprint(VelaScenario* engine) {
  ref_ptr<VelaMemStream> dump(new VelaMemStream());
  engine->GetPage()->Dump(dump.get(), 0);
  engine->GetPreviousPage()->Dump(dump.get(), 0);
  engine->GetLocalCDB()->Dump(dump.get(), 0);
  std::string text(dump->GetSize(), '\0');
  dump->Seek(0);
  dump->Read(text.data(), dump->GetSize());
  text += VelaFormat("stack %d\n", engine->StackLevel());
  if (const ExecFrame* frame = engine->CurrentFrame())
    text += VelaFormat("frame %s %d %d\n", frame->label.key.c_str(), frame->row, frame->line);
  for (const std::string& entry : Backlog(engine)) text += "history " + entry + "\n";
  text += VelaFormat("snapshot %d %p\n", engine->GetSnapshot().valid, engine->GetSnapshot().page.get());
  return text;
}

// A game folder whose saves, rotating saves, global data and trash all
// lie inside it, with the secure and graphics modules loaded.
class SaveFolderTest : public GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    if (!std::filesystem::exists(kSecureModule)) GTEST_SKIP() << "the secure module was not built";
    ASSERT_EQ(GetInterfaceMng()->LoadModule(kSecureModule), S_OK);
    ASSERT_EQ(GetInterfaceMng()->LoadModule(kGraphModule), S_OK);
  }

  std::string Path(const std::string& relative) const { return (root_ / relative).string(); }
  std::string RotatingFolder() const { return Path("savestream"); }

  // The system CDB of the game's start-up, its paths in the test's folder.
  ref_ptr<IGCDBNode> SystemCDB(std::string_view app_name = kAppName) const {
    ref_ptr<IGCDBNode> system = vela_cdb::NewTree();
    VelaStoreSystemDefaults(system.get(), app_name);
    vela_cdb::WriteString(system.get(), "savestream/path", RotatingFolder());
    vela_cdb::WriteString(system.get(), "global_savedata/filename", Path("save/data0000.sav"));
    return system;
  }

  // A new engine over the folder's scenario files.
  ref_ptr<VelaScenario> NewEngine(std::string_view app_name = kAppName) {
    ref_ptr<VelaScenario> engine(new VelaScenario());
    EXPECT_EQ(engine->Initialize(SystemCDB(app_name).get(), true), S_OK) << AllMessages();
    engine->SetRandomSource([] { return 0; });
    return engine;
  }

  // Writes one story file "main" with the project and variable tables.
  void WriteStory(const std::vector<std::string>& rows, const std::vector<std::string>& variables = {}) {
    WriteFile("main.csv", rows);
    WriteFile("_project.csv", {CsvRow({"%filename%"}), CsvRow({"main"})});
    std::vector<std::string> table = {CsvRow({"%name%", "%type%", "%default%"})};
    table.insert(table.end(), variables.begin(), variables.end());
    WriteFile("_variable.csv", table);
  }

  // The trash of this test, never the user's.
  vela_test::ScopedEnv trash_{"XDG_DATA_HOME", (folder_.Path() + "/xdg").c_str()};
};

}  // namespace save_test
