// The state of a running story, all of it in CDB trees so that it can be
// shown, saved and replayed: the engine's trees, the story variables, the
// current and the previous page, the save-point snapshot, the page history,
// read marks and the bookkeeping of continual effects.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/component/buffer.h"
#include "framework/component/ref_ptr.h"
#include "scenario/load_notes.h"
#include "scenario/page_history.h"
#include "scenario/scenario_file.h"
#include "storage/cdb.h"

// The save-point snapshot that a save file stores.
struct VelaSnapshot {
  ref_ptr<IGCDBNode> page;
  ref_ptr<IGBuffer> local;  // the local CDB in its stored form
  ref_ptr<IGCDBNode> sequence;
  std::vector<ref_ptr<IGCDBNode>> history;  // newest first
  bool valid = false;
};

// Where the page row being formed lies, as the interpreter sees it.
struct VelaPagePosition {
  const ScenarioFile* file = nullptr;
  int row = -1;
  int line = 0;
  std::string label_key;
  std::string major;
  int stack_level = 0;
  int exec_count = 0;
};

// The macro arguments "define/arg1" ... "define/arg9" of the local CDB; an
// empty slot for an argument that is not set.
using VelaMacroArgs = std::array<std::optional<std::string>, 9>;

// Where a continual effect's scope is checked from (the current frame).
struct VelaEffectScope {
  int stack_level = 0;
  int exec_count = 0;
  std::string major;
};

class VelaStoryState {
 public:
  using ErrorReport = std::function<void(std::string_view)>;

  VelaStoryState();

  // Script errors found while forming pages and reading variables go here.
  void SetScriptErrorReport(ErrorReport report) { report_ = std::move(report); }
  // Runs after every snapshot (the save data captures the screen there).
  void SetSnapshotHook(std::function<void()> hook) { snapshot_hook_ = std::move(hook); }

  // ---- the trees ----------------------------------------------------------------
  // Keeps the game's system CDB (a new tree when none is given).
  void SetSystem(IGCDBNode* system);
  IGCDBNode* System() const { return system_.get(); }
  IGCDBNode* Table() const { return table_.get(); }
  IGCDBNode* Global() const { return global_.get(); }
  IGCDBNode* LocalDefaults() const { return local_defaults_.get(); }
  IGCDBNode* Local() const { return local_.get(); }
  IGCDBNode* Page() const { return page_.get(); }
  IGCDBNode* PreviousPage() const { return previous_page_.get(); }
  void SetPage(ref_ptr<IGCDBNode> page) { page_ = std::move(page); }
  void SetPreviousPage(ref_ptr<IGCDBNode> page) { previous_page_ = std::move(page); }
  void SetLocal(ref_ptr<IGCDBNode> local) { local_ = std::move(local); }
  // Rebuilds the table CDB from the definition tables.
  VelaResult LoadTables();
  // What the last LoadTables could not load (see load_notes.h).
  const VelaLoadNotes& TableNotes() const { return table_notes_; }
  // Drops every tree, the history and the snapshot (the engine's end).
  void Clear();

  // ---- variables ------------------------------------------------------------------
  // New local trees with the built-in and the declared local variables.
  void DeclareLocalVariables();
  // A new global tree holding a copy of the system CDB's "app".
  void CreateGlobal();
  // "%memory%" and the declared global variables (saved values stay).
  void DeclareGlobalVariables();
  void ResetLocalVariables();
  // The tables' variables that are not declared yet (tables loaded anew);
  // those that are keep their values.
  void DeclareNewTableVariables();
  void DeclareVariable(std::string_view name, bool local, int32_t value, bool overwrite);
  bool VariableExists(std::string_view name) const;
  // The variable's value, in the lookup order of names ("$" names try the
  // global CDB first); null for an undeclared name.
  IGCDBDataLong* FindVariable(std::string_view name) const;
  // The value, or 0 with a script error for an undeclared name.
  int32_t GetVariable(std::string_view name) const;
  // False, with an error (without position), for an undeclared name.
  bool SetVariable(std::string_view name, int32_t value);

  // ---- pages ----------------------------------------------------------------------
  void ResetPages();
  void RotatePage();
  // Forms a page from the page row at position (nothing without a file).
  void FormPage(IGCDBNode* source, IGCDBNode* page, const VelaPagePosition& position);
  // Replaces every "<!name>" of text (local define/, then table define/).
  std::string ReplaceTextMacros(std::string_view text) const;

  // ---- macro arguments --------------------------------------------------------------
  VelaMacroArgs MacroArgs() const;
  void SetMacroArgs(const VelaMacroArgs& args);

  // ---- read marks ------------------------------------------------------------------
  // The global CDB keeps per label the highest line read ("labels/%s").
  // The line counts as read in the label (nothing is stored).
  bool IsLineRead(const std::string& label_key, int line) const;
  // Stores the line as read when it is above the highest line stored.
  void MarkLineRead(const std::string& label_key, int line);
  bool HasReadMark(const std::string& label_key) const;

  // ---- snapshot ------------------------------------------------------------------
  // The page, the local CDB, the call stack (sequence) and the newest
  // history entries.
  void TakeSnapshot(ref_ptr<IGCDBNode> sequence);
  const VelaSnapshot& Snapshot() const { return snapshot_; }
  void ResetSnapshot() { snapshot_ = VelaSnapshot(); }

  // ---- history ----------------------------------------------------------------------
  void SetHistoryLimits(int max_pages, int max_snapshot_pages);
  void ClearPageHistory();
  void AddHistoryPage(IGCDBNode* page, bool ends_message) { history_.Add(page, ends_message); }
  // A stored entry of a loaded save, kept as it is (see VelaPageHistory).
  void RestoreHistoryPage(ref_ptr<IGCDBNode> page) { history_.AddRestored(std::move(page)); }
  int HistoryCount() const { return history_.Count(); }
  IGCDBNode* HistoryPage(int index) const { return history_.Page(index); }
  ref_ptr<IGCDBNode> BuildHistoryNode() const { return history_.BuildNode(); }

  // ---- continual effects ------------------------------------------------------------
  void StartContinualEffect(std::string_view id, IGCDBNode* line);
  void StopContinualEffect(std::string_view id);
  void ContinueEffect(std::string_view id);
  // Removes (or, once, carries over) the effects that left their scope.
  void PruneContinualEffects(const VelaEffectScope& scope);
  // One more command or page in every continual effect's lifetime.
  void AgeContinualEffects();

 private:
  void Report(std::string_view text) const {
    if (report_) report_(text);
  }
  void FormStands(const ScenarioFile& file, int row, IGCDBNode* page);
  void FormEffects(const ScenarioFile& file, const VelaPagePosition& position, IGCDBNode* page);
  void FormMusic(const ScenarioFile& file, int row, IGCDBNode* page);

  ref_ptr<IGCDBNode> system_;
  ref_ptr<IGCDBNode> table_;
  ref_ptr<IGCDBNode> global_;
  ref_ptr<IGCDBNode> local_defaults_;
  ref_ptr<IGCDBNode> local_;
  ref_ptr<IGCDBNode> page_;
  ref_ptr<IGCDBNode> previous_page_;

  VelaLoadNotes table_notes_;
  VelaSnapshot snapshot_;
  VelaPageHistory history_;
  ErrorReport report_;
  std::function<void()> snapshot_hook_;
};
