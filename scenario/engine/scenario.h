// The scenario engine: the loaded story, the interpreter that walks it, the
// story state kept in CDB trees, requests and the page history.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/component/buffer.h"
#include "framework/component/ref_ptr.h"
#include "scenario/engine/command_parser.h"
#include "scenario/engine/page_history.h"
#include "scenario/engine/performer.h"
#include "scenario/engine/scenario_file.h"
#include "storage/cdb.h"
#include "storage/stream.h"

// One entry of the call stack.
struct ExecFrame {
  std::shared_ptr<ScenarioFile> file;  // none for a fresh frame
  int row = -1;
  int line = 0;
  LabelEntry label;
  // Set when a call had no return label: the caller goes on at the row
  // after the call once the callee returns.
  bool resume_next = false;
};

// The save-point snapshot that a save file stores.
struct VelaSnapshot {
  ref_ptr<IGCDBNode> page;
  ref_ptr<IGBuffer> local;  // the local CDB in its stored form
  ref_ptr<IGCDBNode> sequence;
  std::vector<ref_ptr<IGCDBNode>> history;  // newest first
  bool valid = false;
};

// Results of one command.
enum VelaCommandResult : int { kCommandError = 0, kCommandGoOn = 1, kCommandStop = 2 };

class VelaScenario : public VelaTracked<IUnknown> {
 public:
  VelaScenario();
  ~VelaScenario() override;

  // ---- life cycle -----------------------------------------------------------
  virtual VelaResult Initialize(IGCDBNode* system_cdb, bool load_scenario);
  virtual void Terminate();

  // ---- scenario files (files and labels) ------------------------------------
  virtual VelaResult AppendFile(IGStream* stream, std::string_view name);
  virtual VelaResult RemoveFile(std::string_view name);
  virtual VelaResult LoadFileList(bool macro_only);
  virtual void ClearFiles();
  const LabelEntry* FindLabel(std::string_view key) const;
  int FileCount() const { return static_cast<int>(files_.size()); }
  const ScenarioFile* FindFile(int number) const;

  // ---- definition tables ----------------------------------------------------
  virtual VelaResult LoadTables();

  // ---- CDB trees --------------------------------------------------------------
  IGCDBNode* GetSystemCDB() const { return system_.get(); }
  IGCDBNode* GetTableCDB() const { return table_.get(); }
  IGCDBNode* GetLocalDefaultsCDB() const { return local_defaults_.get(); }
  IGCDBNode* GetLocalCDB() const { return local_.get(); }
  IGCDBNode* GetGlobalCDB() const { return global_.get(); }
  IGCDBNode* GetPage() const { return page_.get(); }
  IGCDBNode* GetPreviousPage() const { return previous_page_.get(); }
  // Replace the page nodes (the effect macro and save loading do).
  void SetPage(ref_ptr<IGCDBNode> page) { page_ = std::move(page); }
  void SetPreviousPage(ref_ptr<IGCDBNode> page) { previous_page_ = std::move(page); }
  IGPerformer* GetPerformer() const { return performer_.get(); }

  // ---- running ----------------------------------------------------------------
  virtual int Play(IGPerformer* performer);
  virtual VelaResult NewGame(std::string_view label);
  bool IsIdle() const { return frames_.empty(); }
  virtual VelaResult Go(std::string_view label);
  virtual VelaResult Gosub(std::string_view target, std::string_view return_label);
  virtual void Return();
  virtual void Exit(std::string_view code);
  virtual VelaResult Jump(std::string_view label);
  virtual int CallLabel(IGPerformer* performer, std::string_view label, const std::vector<std::string>& args);
  virtual int PlayMemory(IGPerformer* performer, std::string_view label, bool mode);
  // Runs one command cell at the current position (the debug link and tests).
  int ExecuteCommand(std::string_view cell);
  int StackLevel() const { return static_cast<int>(frames_.size()); }
  const ExecFrame* CurrentFrame() const { return frames_.empty() ? nullptr : &frames_.back(); }
  int ExecCount() const { return exec_count_; }

  // Replaces what a wait in the story runs each frame (by default a Step
  // of the running application; nothing without one).
  void SetStepFunction(std::function<void()> step) { step_ = std::move(step); }
  // The random source of $frand; rand() by default.
  void SetRandomSource(std::function<int()> source) { random_ = std::move(source); }
  // In check mode commands validate their parameters and change nothing.
  void SetCheckMode(bool on) { check_mode_ = on; }
  bool CheckMode() const { return check_mode_; }

  // ---- variables --------------------------------------------------------------
  virtual void ResetLocalVariables();
  virtual void DeclareVariable(std::string_view name, bool local, int32_t value, bool overwrite);
  virtual bool VariableExists(std::string_view name) const;
  virtual int32_t GetVariable(std::string_view name);
  virtual bool SetVariable(std::string_view name, int32_t value);

  // ---- page state -------------------------------------------------------------
  virtual void ResetPages();
  virtual void RotatePage();
  virtual void FormPage(IGCDBNode* source, IGCDBNode* page);
  // Replaces every "<!name>" of text (local define/, then table define/).
  std::string ReplaceTextMacros(std::string_view text) const;
  virtual void TakeSnapshot();
  const VelaSnapshot& GetSnapshot() const { return snapshot_; }
  bool SnapshotEnabled() const { return snapshot_on_; }
  // Pushes one frame at the first row of the label's file, from the label
  // on, whose line number is line.
  virtual VelaResult RestorePosition(std::string_view label, int line);
  // Empties the call stack and restores one frame per "%d" child
  // (lineno, label) of a saved sequence node.
  VelaResult RestoreSequence(IGCDBNode* sequence);

  // ---- history ----------------------------------------------------------------
  virtual void SetHistoryLimits(int max_pages, int max_snapshot_pages);
  virtual void ClearPageHistory();
  virtual void AddHistoryPage(IGCDBNode* page, bool ends_message);
  int HistoryCount() const { return history_.Count(); }
  IGCDBNode* HistoryPage(int index) const { return history_.Page(index); }
  virtual void ShowHistory();

  // ---- continual effects --------------------------------------------------------
  virtual void StartContinualEffect(std::string_view id, IGCDBNode* line);
  virtual void StopContinualEffect(std::string_view id);
  virtual void ContinueEffect(std::string_view id);
  virtual void PruneContinualEffects();

  // ---- requests -----------------------------------------------------------------
  virtual void Request(std::string_view name, std::string_view parameter);
  void SetRequestsEnabled(bool enabled) { requests_enabled_ = enabled; }
  bool RequestsEnabled() const { return requests_enabled_; }
  VelaResult SetRequestBlocked(std::string_view name, bool blocked);
  bool IsRequestBlocked(std::string_view name) const;
  // The pending request's name, or null when none is pending or one runs.
  const std::string* GetPendingRequest() const;
  void ClearPendingRequest() { pending_.reset(); }
  virtual int ProcessRequest();
  bool IsProcessingRequest() const { return processing_ != nullptr; }
  void RegisterRequestHandler(std::string_view name, IGRequestHandler* handler);

  // ---- global state (stored by the save data) -----------------------------------
  virtual VelaResult SaveGlobal();
  virtual VelaResult LoadGlobal();

  // ---- errors -----------------------------------------------------------------
  // Prefixes the current position ("[file(row):line] ") and writes the text
  // to the error log, and to the error output while echoing is on.
  virtual void ReportScriptError(std::string_view text);
  void SetErrorLog(IGStream* log) { error_log_ = log; }
  void SetErrorEcho(bool on) { error_echo_ = on; }

 private:
  struct PendingRequest {
    std::string name;
    std::string parameter;
  };
  struct HandlerEntry {
    ref_ptr<IGRequestHandler> handler;
    bool blocked = false;
  };
  using CommandFn = int (VelaScenario::*)(const VelaCommandLine&);
  struct CommandRule {
    CommandFn run;
    int min_params;
    int max_params;  // -1: checked by the command itself
  };

  // files (scenario_files.cpp)
  VelaResult RegisterLabels(const std::shared_ptr<ScenarioFile>& file);

  // running (scenario_run.cpp)
  int Run();
  void Advance();
  void EnterLabel();
  void SetPosition(const LabelEntry& label);
  bool TakeReadMark();
  VelaResult GoInternal(std::string_view name, bool scope_rules);
  void UpdateLineNumber(ExecFrame& frame);
  void AgeContinualEffects();
  void Step();
  int RunRow();
  int RunPageRow();
  int RunCommandRow(std::string_view cell);
  int RunNested(IGPerformer* performer, std::string_view label, const std::vector<std::string>* args);

  // commands (scenario_commands.cpp, scenario_menu.cpp)
  static const std::unordered_map<std::string, CommandRule>& CommandTable();
  int Execute(const VelaCommandLine& line);
  int32_t Operand(std::string_view text);
  int CmdGo(const VelaCommandLine& line);
  int CmdGosub(const VelaCommandLine& line);
  int CmdReturn(const VelaCommandLine& line);
  int CmdEventReturn(const VelaCommandLine& line);
  int CmdExit(const VelaCommandLine& line);
  int CmdCompare(const VelaCommandLine& line);
  int CmdTrue(const VelaCommandLine& line);
  int CmdBegin(const VelaCommandLine& line);
  int CmdEnd(const VelaCommandLine& line);
  int CmdSet(const VelaCommandLine& line);
  int CmdRandom(const VelaCommandLine& line);
  int CmdArithmetic(const VelaCommandLine& line);
  int CmdCdbGet(const VelaCommandLine& line);
  int CmdCdbSet(const VelaCommandLine& line);
  int CmdRequestSwitch(const VelaCommandLine& line);
  int CmdRequest(const VelaCommandLine& line);
  int CmdRequestProc(const VelaCommandLine& line);
  int CmdStand(const VelaCommandLine& line);
  int CmdStandReset(const VelaCommandLine& line);
  int CmdMacro(const VelaCommandLine& line);
  int CmdNothing(const VelaCommandLine& line);
  int CmdJumpItem(const VelaCommandLine& line);
  int CmdMenuBegin(const VelaCommandLine& line);
  int CmdJumpBegin(const VelaCommandLine& line);
  IGCDBNode* CdbFor(std::string_view command) const;
  bool SkipBlock(bool true_block);
  // Moves to the next row of a menu or jump block; false (reported) when
  // the block ends or the frame is gone.
  bool NextBlockRow(size_t depth, const char* line_message);
  const LabelEntry* ResolveMenuLabel(std::string_view name) const;
  bool HasReadMark(const LabelEntry& label) const;
  int PerformBarePage();
  int RunMenuNode(IGCDBNode* menu, int* chosen);

  // Maps every string value under the system CDB's "folder" node as a
  // logical folder of the stream manager.
  void RegisterFolderAliases();

  // page state (scenario_state.cpp)
  void DeclareLocalVariables();
  void SetupGlobalState();
  IGCDBDataLong* FindVariable(std::string_view name) const;
  void FormStands(const ScenarioFile& file, int row, IGCDBNode* page);
  void FormEffects(const ScenarioFile& file, int row, IGCDBNode* page);
  void FormMusic(const ScenarioFile& file, int row, IGCDBNode* page);

  // files and labels
  std::map<int, std::shared_ptr<ScenarioFile>> files_;
  std::unordered_map<std::string, LabelEntry> labels_;
  int file_counter_ = 0;

  // CDB trees
  ref_ptr<IGCDBNode> system_;
  ref_ptr<IGCDBNode> table_;
  ref_ptr<IGCDBNode> global_;
  ref_ptr<IGCDBNode> local_defaults_;
  ref_ptr<IGCDBNode> local_;
  ref_ptr<IGCDBNode> page_;
  ref_ptr<IGCDBNode> previous_page_;

  // interpreter
  std::vector<ExecFrame> frames_;
  std::vector<int> scope_stack_;
  int exec_count_ = 0;
  bool first_page_ = false;
  bool snapshot_on_ = true;
  bool check_mode_ = false;
  ref_ptr<IGPerformer> performer_;
  std::function<void()> step_;
  std::function<int()> random_;

  // requests
  bool requests_enabled_ = true;
  std::unique_ptr<PendingRequest> pending_;
  std::unique_ptr<PendingRequest> processing_;
  std::map<std::string, HandlerEntry> handlers_;

  VelaSnapshot snapshot_;
  VelaPageHistory history_;

  ref_ptr<IGStream> error_log_;
  bool error_echo_ = true;
};
