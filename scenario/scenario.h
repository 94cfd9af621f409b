// The scenario engine: the one object through which the game, the
// performer and the screens reach the story. Its operations are carried out
// by its parts:
//   - the loaded script (VelaLoadedScript): scenario files and labels;
//   - the story state (VelaStoryState): the CDB trees, variables, pages,
//     the snapshot, the page history and the continual effects;
//   - the interpreter (VelaInterpreter): the call stack and the commands;
//   - the request queue (VelaRequestQueue): requests and their handlers.
//   - the save data (VelaSaveData): save files, their listing, loading,
//     the pending load, the screen capture and the global save data;
//   - the configuration (VelaConfig): the player's settings, the key
//     configuration and the work that applies them every frame.
// Further parts (the script tools) sit beside these: classes of their own
// that take the engine, or the parts they need, and to which the engine's
// operations forward.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/app/frame_host.h"
#include "framework/component/ref_ptr.h"
#include "framework/jobs/job.h"
#include "scenario/config.h"
#include "scenario/interpreter.h"
#include "scenario/loaded_script.h"
#include "scenario/performer_interface.h"
#include "scenario/request_queue.h"
#include "scenario/save_data.h"
#include "scenario/skip_level.h"
#include "scenario/story_state.h"
#include "storage/cdb.h"
#include "storage/story_trees.h"
#include "storage/stream.h"

class VelaScenario : public VelaTracked<IUnknown>, public IGStoryTrees {
 public:
  VelaScenario();
  ~VelaScenario() override;
  VelaScenario(const VelaScenario&) = delete;
  VelaScenario& operator=(const VelaScenario&) = delete;

  // ---- the parts ----------------------------------------------------------------
  VelaLoadedScript& Script() { return script_; }
  const VelaLoadedScript& Script() const { return script_; }
  VelaStoryState& State() { return state_; }
  const VelaStoryState& State() const { return state_; }
  VelaInterpreter& Interpreter() { return interpreter_; }
  const VelaInterpreter& Interpreter() const { return interpreter_; }
  VelaRequestQueue& Requests() { return requests_; }
  const VelaRequestQueue& Requests() const { return requests_; }
  VelaSaveData& SaveData() { return save_data_; }
  const VelaSaveData& SaveData() const { return save_data_; }
  VelaConfig& Config() { return config_; }
  const VelaConfig& Config() const { return config_; }

  // ---- life cycle -----------------------------------------------------------
  virtual VelaResult Initialize(IGCDBNode* system_cdb, bool load_scenario);
  virtual void Terminate();

  // ---- scenario files (files and labels) ------------------------------------
  virtual VelaResult AppendFile(IGStream* stream, std::string_view name);
  virtual VelaResult RemoveFile(std::string_view name);
  virtual VelaResult LoadFileList(bool macro_only);
  virtual void ClearFiles();
  const LabelEntry* FindLabel(std::string_view key) const { return script_.FindLabel(key); }
  int FileCount() const { return script_.FileCount(); }
  const ScenarioFile* FindFile(int number) const { return script_.FindFile(number); }
  // What the last Initialize could not load, with the places it searched:
  // missing tables and files, files that failed. None of these is an error
  // by itself (a game may lack a table); they explain a load that failed or
  // brought no story.
  std::vector<std::string> LoadNotes() const;

  // ---- definition tables ----------------------------------------------------
  virtual VelaResult LoadTables();

  // ---- CDB trees --------------------------------------------------------------
  IGCDBNode* GetSystemCDB() const override { return state_.System(); }
  IGCDBNode* GetTableCDB() const { return state_.Table(); }
  IGCDBNode* GetLocalDefaultsCDB() const { return state_.LocalDefaults(); }
  IGCDBNode* GetLocalCDB() const override { return state_.Local(); }
  IGCDBNode* GetGlobalCDB() const override { return state_.Global(); }
  IGCDBNode* GetPage() const { return state_.Page(); }
  IGCDBNode* GetPreviousPage() const { return state_.PreviousPage(); }
  // Replace the page nodes (the effect macro and save loading do).
  void SetPage(ref_ptr<IGCDBNode> page) { state_.SetPage(std::move(page)); }
  void SetPreviousPage(ref_ptr<IGCDBNode> page) { state_.SetPreviousPage(std::move(page)); }
  IGPerformer* GetPerformer() const { return interpreter_.GetPerformer(); }

  // ---- running ----------------------------------------------------------------
  virtual int Play(IGPerformer* performer);
  virtual VelaResult NewGame(std::string_view label);
  bool IsIdle() const { return interpreter_.IsIdle(); }
  virtual VelaResult Go(std::string_view label);
  virtual VelaResult Gosub(std::string_view target, std::string_view return_label);
  virtual void Return();
  virtual void Exit(std::string_view code);
  virtual VelaResult Jump(std::string_view label);
  virtual int CallLabel(IGPerformer* performer, std::string_view label, const std::vector<std::string>& args);
  virtual int PlayMemory(IGPerformer* performer, std::string_view label, bool mode);
  // Runs one command cell at the current position (the debug link and tests).
  int ExecuteCommand(std::string_view cell) { return interpreter_.ExecuteCommand(cell); }
  int StackLevel() const { return interpreter_.StackLevel(); }
  const ExecFrame* CurrentFrame() const { return interpreter_.CurrentFrame(); }
  int ExecCount() const { return interpreter_.ExecCount(); }

  // The frame the story waits in and the settings act on: the host given
  // (it must outlive its use here; null gives the default back), by default
  // the running application's. Null without either: waits run no frame.
  // Set it before Initialize for the engine's job to join its root job.
  void SetFrameHost(IGFrameHost* host) { frame_host_ = host; }
  IGFrameHost* FrameHost() const { return frame_host_ ? frame_host_ : VelaAppFrameHost(); }
  // The random source of $frand; rand() by default.
  void SetRandomSource(std::function<int()> source) { interpreter_.SetRandomSource(std::move(source)); }
  // In check mode commands validate their parameters and change nothing.
  void SetCheckMode(bool on) { interpreter_.SetCheckMode(on); }
  bool CheckMode() const { return interpreter_.CheckMode(); }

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
  std::string ReplaceTextMacros(std::string_view text) const { return state_.ReplaceTextMacros(text); }
  virtual void TakeSnapshot();
  const VelaSnapshot& GetSnapshot() const { return state_.Snapshot(); }
  bool SnapshotEnabled() const { return interpreter_.SnapshotEnabled(); }
  // Pushes one frame at the first row of the label's file, from the label
  // on, whose line number is line.
  virtual VelaResult RestorePosition(std::string_view label, int line);
  // Empties the call stack and restores one frame per "%d" child
  // (lineno, label) of a saved sequence node.
  VelaResult RestoreSequence(IGCDBNode* sequence) { return interpreter_.RestoreSequence(sequence); }
  // Moves the current frame to a row of its file (the script tools).
  VelaResult MoveToRow(int row) { return interpreter_.MoveToRow(row); }

  // ---- history ----------------------------------------------------------------
  virtual void SetHistoryLimits(int max_pages, int max_snapshot_pages);
  virtual void ClearPageHistory();
  virtual void AddHistoryPage(IGCDBNode* page, bool ends_message);
  int HistoryCount() const { return state_.HistoryCount(); }
  IGCDBNode* HistoryPage(int index) const { return state_.HistoryPage(index); }
  virtual void ShowHistory();

  // ---- continual effects --------------------------------------------------------
  virtual void StartContinualEffect(std::string_view id, IGCDBNode* line);
  virtual void StopContinualEffect(std::string_view id);
  virtual void ContinueEffect(std::string_view id);
  virtual void PruneContinualEffects();

  // ---- requests -----------------------------------------------------------------
  virtual void Request(std::string_view name, std::string_view parameter);
  void SetRequestsEnabled(bool enabled) { requests_.SetEnabled(enabled); }
  bool RequestsEnabled() const { return requests_.Enabled(); }
  VelaResult SetRequestBlocked(std::string_view name, bool blocked) { return requests_.SetBlocked(name, blocked); }
  bool IsRequestBlocked(std::string_view name) const { return requests_.IsBlocked(name); }
  // The pending request's name, or null when none is pending or one runs.
  const std::string* GetPendingRequest() const { return requests_.Pending(); }
  void ClearPendingRequest() { requests_.ClearPending(); }
  virtual int ProcessRequest();
  bool IsProcessingRequest() const { return requests_.IsProcessing(); }
  void RegisterRequestHandler(std::string_view name, IGRequestHandler* handler) {
    requests_.RegisterHandler(name, handler);
  }
  // Removes the name's handler when it is still this one.
  void UnregisterRequestHandler(std::string_view name, IGRequestHandler* handler) {
    requests_.UnregisterHandler(name, handler);
  }

  // ---- skip level (see skip_level.h) -----------------------------------------------
  // This frame's level, worked out by the engine's job every frame.
  int32_t SkipLevel() const { return skip_level_; }
  // The same level without the term of a pending request (the input and
  // the skip-to-menu mode alone).
  int32_t SkipLevelWithoutRequest() const { return input_skip_level_; }
  // Works the level out from this frame's input (the engine's job does it;
  // a program without a root job calls it once a frame itself).
  void UpdateSkipLevel();
  // Where the input comes from; by default the input and the focus of the
  // frame host. An empty function restores the default.
  void SetSkipInputSource(std::function<VelaSkipInput()> source) { skip_input_ = std::move(source); }

  // ---- save data (see save_data.h) ------------------------------------------------
  // S_OK, kVelaLoadMovedEarlier or E_FAIL; LoadGameMessage tells the player
  // why a load failed or where it had to resume.
  virtual VelaResult LoadGame(IGStream* stream);
  const std::string& LoadGameMessage() const { return save_data_.LoadMessage(); }
  // kind "" means "SaveData" (slot saves and the quick save).
  virtual VelaResult SaveGameToFile(std::string_view path, std::string_view kind);
  virtual VelaResult SaveGame(IGStream* stream, std::string_view kind);
  virtual VelaResult SaveRotating(std::string_view kind);
  virtual void SetSaveListFilter(std::string_view kind);
  virtual bool NextSaveFile(VelaSaveFileRecord* record);
  virtual void EndSaveList();
  virtual VelaResult ReadSaveInfo(IGStream* stream, VelaSaveHeader* header, IGBg** thumbnail, IGCDBNode** description);
  virtual VelaResult ReadSaveInfoFromFile(std::string_view path, VelaSaveHeader* header, IGBg** thumbnail,
                                          IGCDBNode** description);
  virtual VelaResult ReadSaveTree(IGStream* stream, VelaSaveHeader* header, IGCDBNode** tree);
  virtual VelaResult ReadSaveTreeFromFile(std::string_view path, VelaSaveHeader* header, IGCDBNode** tree);
  virtual bool HasPendingLoad() const { return save_data_.HasPendingLoad(); }
  virtual VelaResult SetPendingLoad(IGStream* stream) { return save_data_.SetPendingLoad(stream); }
  virtual VelaResult GetPendingLoad(IGStream** stream) { return save_data_.GetPendingLoad(stream); }
  virtual VelaResult ClearPendingLoad() { return save_data_.ClearPendingLoad(); }
  virtual void ClearThumbnail() { save_data_.ClearThumbnail(); }

  // ---- global state (stored by the save data) -----------------------------------
  virtual VelaResult SaveGlobal();
  virtual VelaResult LoadGlobal();

  // ---- configuration (see config.h) ------------------------------------------------
  virtual VelaResult BeginConfig() { return config_.BeginConfig(); }
  virtual VelaResult ResetConfig() { return config_.ResetConfig(); }
  virtual VelaResult EndConfig(bool cancel) { return config_.EndConfig(cancel); }
  void ApplyKeyConfig() { config_.ApplyKeyConfig(); }

  // ---- errors -----------------------------------------------------------------
  // Prefixes the current position ("[file(row):line] ") and writes the text
  // to the error log, and to the error output while echoing is on.
  virtual void ReportScriptError(std::string_view text);
  void SetErrorLog(IGStream* log) { interpreter_.SetErrorLog(log); }
  void SetErrorEcho(bool on) { interpreter_.SetErrorEcho(on); }

 private:
  // Maps every string value under the system CDB's "folder" node as a
  // logical folder of the stream manager.
  void RegisterFolderAliases();
  void SetupGlobalState();
  // The engine's job joins the root job (when one runs) for its work of
  // every frame, and leaves it at the end.
  void AttachJob();
  void DetachJob();
  void OnFrame();

  VelaLoadedScript script_;
  VelaStoryState state_;
  VelaRequestQueue requests_;
  VelaInterpreter interpreter_;
  VelaSaveData save_data_;
  VelaConfig config_;
  ref_ptr<IGJob> job_;
  int32_t skip_level_ = 0;
  int32_t input_skip_level_ = 0;
  std::function<VelaSkipInput()> skip_input_;
  IGFrameHost* frame_host_ = nullptr;
};
