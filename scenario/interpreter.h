// The interpreter: walks the rows of the loaded script with a call stack of
// frames, runs the command rows, turns page rows into pages of the story
// state and hands them to the performer.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "scenario/command_parser.h"
#include "scenario/performer_interface.h"
#include "scenario/scenario_file.h"
#include "scenario/story_state.h"
#include "storage/cdb.h"
#include "storage/stream.h"

class VelaScenario;
class VelaLoadedScript;
class VelaRequestQueue;

// One entry of the call stack.
struct ExecFrame {
  std::shared_ptr<ScenarioFile> file;  // none for a fresh frame
  int row = -1;
  int line = 0;
  LabelEntry label;
  // Set when a call had no return label: the caller goes on at the row
  // after the call once the callee returns.
  bool resume_next = false;
  // The $true_begin/$false_begin blocks open in this frame (the condition
  // value each restores at its end); leaving the frame drops them.
  std::vector<int> scopes;
  // The caller's macro arguments, set aside by the $macro call that pushed
  // this frame and put back when it returns.
  std::optional<VelaMacroArgs> caller_args;
};

// One frame of a saved call stack, checked against the loaded script: the
// position it resumes at and what it carries.
struct VelaSavedFrame {
  LabelEntry label;
  int row = -1;
  int line = 0;
  bool resume_next = false;
  std::optional<VelaMacroArgs> caller_args;
};

// Why a saved call stack does not fit the loaded script.
enum class VelaSequenceFault {
  kNone,
  kLabelMissing,       // a frame's label is gone
  kCallerLineMissing,  // a calling frame's line is gone: landing early would call again
  kCallChanged,        // a calling frame's line no longer holds the call where it was
  kLineMissing,        // the innermost line is gone and no earlier line of its label is left
};

// A saved call stack made ready to restore. When the innermost frame's line
// was removed from the script, the frame resumes at the nearest earlier
// numbered row of the same label block instead.
struct VelaSequencePlan {
  std::vector<VelaSavedFrame> frames;
  VelaSequenceFault fault = VelaSequenceFault::kNone;
  std::string label;     // the frame at fault, or the innermost frame when it moved
  int line = 0;          // its saved line
  int landed_line = -1;  // the earlier line the innermost frame moved to, or -1
  bool Moved() const { return landed_line >= 0; }
};

// One frame of the call stack at a page, by label and line, to be found
// again in a script that was edited and loaded anew (live editing).
struct VelaLiveFrame {
  std::string label;  // the full key
  int line = 0;
  int offset = 0;  // rows after the first row of the line ("↓" rows)
  bool resume_next = false;
  std::vector<int> scopes;
  std::optional<VelaMacroArgs> caller_args;
};
using VelaLivePosition = std::vector<VelaLiveFrame>;

// What the script tools set aside while they work and put back afterwards.
struct VelaInterpreterAside {
  std::vector<ExecFrame> frames;
  ref_ptr<IGPerformer> performer;
  ref_ptr<IGStream> error_log;
  bool error_echo = true;
  bool check_mode = false;
};

// Results of one command.
enum VelaCommandResult : int { kCommandError = 0, kCommandGoOn = 1, kCommandStop = 2 };

class VelaInterpreter {
 public:
  // The engine is handed to the performer and to request handlers.
  VelaInterpreter(VelaScenario& engine, VelaLoadedScript& script, VelaStoryState& state, VelaRequestQueue& requests);
  VelaInterpreter(const VelaInterpreter&) = delete;
  VelaInterpreter& operator=(const VelaInterpreter&) = delete;

  // An empty call stack and no run in progress (the engine's start).
  void Reset();
  // Empties the call stack (a new game).
  void ClearStack();

  // ---- runs ------------------------------------------------------------------------
  int Play(IGPerformer* performer);
  int CallLabel(IGPerformer* performer, std::string_view label, const std::vector<std::string>& args);
  int PlayMemory(IGPerformer* performer, std::string_view label, bool mode);
  // Runs one command cell at the current position (the debug link and tests).
  int ExecuteCommand(std::string_view cell);

  // ---- the call stack ------------------------------------------------------------------
  bool IsIdle() const { return frames_.empty(); }
  VelaResult Go(std::string_view label);
  VelaResult Gosub(std::string_view target, std::string_view return_label);
  void Return();
  void Exit(std::string_view code);
  VelaResult Jump(std::string_view label);
  int StackLevel() const { return static_cast<int>(frames_.size()); }
  const ExecFrame* CurrentFrame() const { return frames_.empty() ? nullptr : &frames_.back(); }
  int ExecCount() const { return exec_count_; }
  // Pushes one frame at the first row of the label's file, from the label
  // on, whose line number is line.
  VelaResult RestorePosition(std::string_view label, int line);
  // Empties the call stack and restores one frame per "%d" child
  // (lineno, label) of a saved sequence node (PlanSequence, then
  // ApplySequence; nothing changes when the plan fails).
  VelaResult RestoreSequence(IGCDBNode* sequence);
  // Checks a saved sequence node against the loaded script and works out
  // where each frame resumes, changing nothing. E_FAIL with plan->fault set
  // when it does not fit.
  VelaResult PlanSequence(IGCDBNode* sequence, VelaSequencePlan* plan) const;
  // Replaces the call stack by the planned frames, as RestorePosition
  // enters each.
  void ApplySequence(const VelaSequencePlan& plan);
  // Moves the current frame to a row of its file, taking the row's line
  // number when it has one (the script tools walk every row); E_FAIL when
  // the engine is idle or the row lies outside the file.
  VelaResult MoveToRow(int row);

  // ---- the story state at the current position ----------------------------------------------
  void FormPage(IGCDBNode* source, IGCDBNode* page);
  // A save point, while the snapshot switch is on.
  void TakeSnapshot();
  bool SnapshotEnabled() const { return snapshot_on_; }
  void PruneContinualEffects();
  // The variable's value; 0 and a script error for an undeclared name.
  int32_t GetVariable(std::string_view name);

  IGPerformer* GetPerformer() const { return performer_.get(); }
  // The random source of $frand; rand() by default.
  void SetRandomSource(std::function<int()> source) { random_ = std::move(source); }
  // In check mode commands validate their parameters and change nothing.
  void SetCheckMode(bool on) {
    check_mode_ = on;
    check_scopes_ = 0;
  }
  bool CheckMode() const { return check_mode_; }

  // ---- the script tools ------------------------------------------------------------
  // Called with every row the story executes, and with every row of a menu
  // or jump block it reads (story coverage). Empty: none.
  void SetRowObserver(std::function<void(const ScenarioFile&, int)> observer) { row_observer_ = std::move(observer); }
  // Replaces the call stack by one frame at a row of a file, under the
  // label that encloses the row. E_FAIL for a file that is not loaded or a
  // row outside it (the stack is left as it was).
  VelaResult EnterRow(int file_number, int row);
  // Runs the story from the current position with the performer attached
  // for the run (the debug link): a Step, the attach, a Step, the run, a
  // Step, the detach (also when the quit exception passes).
  int RunFromHere(IGPerformer* performer);
  // Takes the call stack, the performer, the error log, error echoing and
  // check mode away, leaving an empty stack, and puts them back.
  VelaInterpreterAside SetAside();
  void PutBack(VelaInterpreterAside aside);
  // The performer that commands and pages go to outside a run (the script
  // check asks it which extension commands it knows); PutBack ends it.
  void UsePerformer(IGPerformer* performer) { performer_ = performer; }

  // ---- live editing ------------------------------------------------------------------
  // The outermost run waits on a page: the place where the script may be
  // replaced under the story.
  bool IsPerformingPage() const { return performing_page_ && exec_count_ == 1; }
  // The call stack as labels and lines.
  VelaLivePosition CapturePosition() const;
  // The frames of a captured position in another script: each frame's
  // label and line found again (the innermost frame moves to the nearest
  // earlier line of its label when its line is gone). E_FAIL with *missing
  // naming what is gone.
  VelaResult PlanReplay(const VelaLoadedScript& script, const VelaLivePosition& position,
                        std::vector<ExecFrame>* frames, std::string* missing) const;
  // Puts the planned frames in place while a page is performed: once the
  // page ends, the run goes on with the row of the innermost frame instead
  // of the row after the page, the page formed again from the page before
  // it and shown over the page that is on the screen.
  void ReplayAt(std::vector<ExecFrame> frames);

  // ---- errors -----------------------------------------------------------------------
  // Prefixes the current position ("[file(row):line] ") and writes the text
  // to the error log, and to the error output while echoing is on.
  void ReportScriptError(std::string_view text);
  void SetErrorLog(IGStream* log) { error_log_ = log; }
  IGStream* ErrorLog() const { return error_log_.get(); }
  void SetErrorEcho(bool on) { error_echo_ = on; }
  bool ErrorEcho() const { return error_echo_; }

 private:
  using CommandFn = int (VelaInterpreter::*)(const VelaCommandLine&);
  struct CommandRule {
    CommandFn run;
    int min_params;
    int max_params;               // -1: checked by the command itself
    bool needs_position = false;  // works at the current frame's row
  };

  // the story loop (interpreter.cpp)
  int Run();
  int RunRow();
  int RunPageRow();
  int RunCommandRow(std::string_view cell);
  int RunNested(IGPerformer* performer, std::string_view label, const std::vector<std::string>* args);
  void Advance();
  void EnterLabel();
  void SetPosition(const LabelEntry& label);
  // No later page row continues the page row's line.
  static bool IsLastPageOfLine(const ScenarioFile& file, int row);
  VelaResult GoInternal(std::string_view name, bool scope_rules);
  // The first row of the label's file, from the label on, that starts the
  // line; -1 when none does.
  int FindLineRow(const LabelEntry& label, int line) const { return FindLineRowIn(script_, label, line); }
  static int FindLineRowIn(const VelaLoadedScript& script, const LabelEntry& label, int line);
  // The row of the label's block with the nearest line below line; -1 when
  // none is left.
  int FindEarlierRow(const LabelEntry& label, int line) const { return FindEarlierRowIn(script_, label, line); }
  static int FindEarlierRowIn(const VelaLoadedScript& script, const LabelEntry& label, int line);
  // The optional keys of a saved frame (see TakeSnapshot).
  bool PlanCallState(IGCDBNode* entry, VelaSavedFrame* frame) const;
  void UpdateLineNumber(ExecFrame& frame);
  void Step();

  // commands (interpreter_commands.cpp, interpreter_menu.cpp)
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
  int CmdChapter(const VelaCommandLine& line);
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
  // The command of the current row of a block, its format errors reported.
  VelaCommandLine ParseBlockRow();
  const LabelEntry* ResolveMenuLabel(std::string_view name) const;
  int PerformBarePage();
  int RunMenuNode(IGCDBNode* menu, int* chosen);

  VelaScenario& engine_;
  VelaLoadedScript& script_;
  VelaStoryState& state_;
  VelaRequestQueue& requests_;

  std::vector<ExecFrame> frames_;
  int check_scopes_ = 0;  // blocks open while checking
  int exec_count_ = 0;
  bool first_page_ = false;
  bool snapshot_on_ = true;
  bool check_mode_ = false;
  ref_ptr<IGPerformer> performer_;
  std::function<int()> random_;

  ref_ptr<IGStream> error_log_;
  bool error_echo_ = true;

  std::function<void(const ScenarioFile&, int)> row_observer_;
  bool performing_page_ = false;
  // A replay set up while the page was performed: the page on the screen.
  bool replay_pending_ = false;
  ref_ptr<IGCDBNode> replay_shown_;
};
