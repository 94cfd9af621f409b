// A scenario engine over a temporary game folder, with a performer that
// records pages and answers menus from a script.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "scenario/scenario.h"
#include "scenario/scenario_support.h"
#include "storage/cdb_access.h"

namespace scenario_test {

class RecordingPerformer final : public VelaTracked<IGPerformer> {
 public:
  void Attach(VelaScenario* engine) override { engine_ = engine; }
  void Detach() override { engine_ = nullptr; }
  int PerformPage() override {
    pages.push_back(vela_cdb::ReadString(engine_->GetPage(), "text/text"));
    readflags.push_back(vela_cdb::ReadLong(engine_->GetPage(), "page_setting/page_skip/readflag"));
    return stop_at_page == static_cast<int>(pages.size()) ? 2 : 1;
  }
  void LabelEntered(std::string_view key) override { labels.emplace_back(key); }
  int RunMenu(IGCDBNode* menu) override {
    menus.push_back(vela_cdb::CopyTree(menu));
    if (choices.empty()) return 1;  // no answer: no result/id
    vela_cdb::WriteLong(menu, "result/id", choices.front());
    choices.pop_front();
    return 1;
  }
  int SpecialCommand(IGCDBNode* page) override {
    specials.push_back(vela_cdb::ReadString(page, "sequence/command"));
    return special ? special(page) : 1;
  }
  void ShowHistory(IGCDBNode* history) override { histories.push_back(vela_cdb::CopyTree(history)); }

  VelaScenario* engine_ = nullptr;
  std::vector<std::string> pages;
  std::vector<int> readflags;  // of each page
  std::vector<std::string> labels;
  std::vector<std::string> specials;
  std::vector<ref_ptr<IGCDBNode>> menus;
  std::vector<ref_ptr<IGCDBNode>> histories;
  std::deque<int> choices;
  int stop_at_page = -1;
  std::function<int(IGCDBNode* page)> special;  // runs the extension commands
};

// Scenario rows: line, seq, text (other columns through the header).
inline std::string Row(std::string_view line, std::string_view seq, std::string_view text = "") {
  return CsvRow({line, seq, text});
}
inline std::string Header() { return CsvRow({"%line%", "%seq%", "%text%"}); }

// The rows of a story: the header, its first label @start (row 1, line 1),
// then the body (from row 2).
inline std::vector<std::string> Story(std::initializer_list<std::string> body) {
  std::vector<std::string> rows = {Header(), Row("1", "@start")};
  rows.insert(rows.end(), body.begin(), body.end());
  return rows;
}

class StoryTest : public GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    engine_ = ref_ptr<VelaScenario>(new VelaScenario());
    performer_ = ref_ptr<RecordingPerformer>(new RecordingPerformer());
  }
  void TearDown() override {
    performer_ = nullptr;
    engine_ = nullptr;
    GameFolderTest::TearDown();
  }
  // Writes the story files, the project table (and a variable table), then
  // initialises the engine with them.
  VelaResult Load(const std::vector<std::pair<std::string, std::vector<std::string>>>& files,
                  const std::vector<std::string>& variables = {}) {
    std::vector<std::string> project = {CsvRow({"%filename%"})};
    for (const auto& [name, rows] : files) {
      WriteFile(name + ".csv", rows);
      project.push_back(CsvRow({name}));
    }
    WriteFile("_project.csv", project);
    std::vector<std::string> table = {CsvRow({"%name%", "%type%", "%default%"})};
    for (const std::string& row : variables) table.push_back(row);
    WriteFile("_variable.csv", table);
    return engine_->Initialize(nullptr, true);
  }
  // Loads one file "main" and plays it from label start.
  void PlayStory(const std::vector<std::string>& rows, const std::vector<std::string>& variables = {},
                 std::string_view start = "start") {
    ASSERT_EQ(Load({{"main", rows}}, variables), S_OK) << AllMessages();
    ASSERT_EQ(engine_->NewGame(start), S_OK) << AllMessages();
    engine_->Play(performer_.get());
  }
  int32_t Var(std::string_view name) { return engine_->GetVariable(name); }

  ref_ptr<VelaScenario> engine_;
  ref_ptr<RecordingPerformer> performer_;
};

}  // namespace scenario_test
