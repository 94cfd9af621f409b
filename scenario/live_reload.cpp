/*
 * Reloads the definition tables and scenario files into a VelaScenario and, while a page is
 * performing, moves the interpreter to the same place in the new script. Tables, script and
 * planned frames are built in locals first. The engine's table tree, script and table variables
 * are replaced only after every step succeeded, so a failure leaves everything as it was.
 */
#include "scenario/live_reload.h"

#include "scenario/scenario.h"
#include "scenario/table_loader.h"
#include "storage/cdb_access.h"

using vela_cdb::NewTree;

VelaReloadResult VelaReloadScript(VelaScenario& engine, std::string* message) {
  VelaInterpreter& interpreter = engine.Interpreter();
  // A nested run counted by ExecCount also counts as running while the engine is idle.
  const bool running = !engine.IsIdle() || interpreter.ExecCount() > 0;
  if (running && !interpreter.IsPerformingPage()) return VelaReloadResult::kLater;
  ref_ptr<IGCDBNode> tables = NewTree();
  VelaLoadNotes notes;
  if (Failed(VelaLoadTables(tables.get(), &notes))) {
    *message = "定義テーブルを読み込めません";
    return VelaReloadResult::kFailed;
  }
  VelaLoadedScript script;
  if (Failed(script.LoadFileList(tables.get(), false)) || !script.HasRows()) {
    *message = "シナリオファイルを読み込めません";
    for (const std::string& note : script.LoadNotes()) *message += "\n" + note;
    return VelaReloadResult::kFailed;
  }
  std::vector<ExecFrame> frames;
  if (running) {
    std::string missing;
    // The position is planned before anything is replaced, so a vanished label or line fails
    // without harm.
    if (Failed(interpreter.PlanReplay(script, interpreter.CapturePosition(), &frames, &missing))) {
      *message = "表示中のページの位置が見つかりません: " + missing;
      return VelaReloadResult::kFailed;
    }
  }
  // The table tree stays the same object: the performer and the screens
  // hold it.
  engine.GetTableCDB()->CopyFrom(tables.get());
  engine.Script() = std::move(script);
  engine.State().DeclareNewTableVariables();
  if (!running) return VelaReloadResult::kLoaded;
  interpreter.ReplayAt(std::move(frames));
  // The performer leaves the page after ReplayAt has set up the page to be formed again.
  if (IGPerformer* performer = engine.GetPerformer()) performer->LeavePage();
  return VelaReloadResult::kReplayed;
}
