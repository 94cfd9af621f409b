/*
 * Runs the story script row by row over a stack of execution frames, each holding a file, a row, a
 * line number and a label. Run repeats RunRow, which dispatches on the first character of the
 * sequence cell: comment rows, label rows, '$' command rows and page rows. Go, Jump, Gosub and
 * Return move or push and pop frames, and Advance returns a frame when it walks off its lines.
 * Play runs the outermost story with a performer attached, while RunNested moves the current stack
 * aside to run one label and then puts it back. Saves record the frames into a sequence tree; a
 * restore first plans every frame and applies the plan only if all of them fit the loaded script.
 */
#include "scenario/interpreter.h"

#include <cstdlib>

#include "base/string_format.h"
#include "framework/app/app.h"
#include "framework/component/output.h"
#include "scenario/loaded_script.h"
#include "scenario/request_queue.h"
#include "scenario/scenario.h"
#include "scenario/story_state.h"
#include "storage/cdb_access.h"
#include "storage/page_keys.h"
#include "storage/story_keys.h"

using namespace vela_cdb;

namespace {

// Keeps a counter raised for a scope, also when the quit exception passes.
class ScopedIncrement {
 public:
  // The counter rises on construction and falls on destruction, so exec_count_ comes back on every
  // exit from the scope. Copying is deleted so it can never fall twice.
  explicit ScopedIncrement(int& counter) : counter_(counter) { ++counter_; }
  ~ScopedIncrement() { --counter_; }
  ScopedIncrement(const ScopedIncrement&) = delete;
  ScopedIncrement& operator=(const ScopedIncrement&) = delete;

 private:
  int& counter_;
};

// An empty cell gives '\0', which RunRow treats as a page row.
char Marker(const std::string& seq) { return seq.empty() ? '\0' : seq[0]; }

}  // namespace

VelaInterpreter::VelaInterpreter(VelaScenario& engine, VelaLoadedScript& script, VelaStoryState& state,
                                 VelaRequestQueue& requests)
    : engine_(engine), script_(script), state_(state), requests_(requests), random_([] { return std::rand(); }) {}

// Reset also zeroes exec_count_; ClearStack below only drops the frames.
void VelaInterpreter::Reset() {
  exec_count_ = 0;
  frames_.clear();
}

void VelaInterpreter::ClearStack() { frames_.clear(); }

// Waiting in the story runs frames of the engine's frame host (nothing
// without one).
void VelaInterpreter::Step() {
  if (IGFrameHost* host = engine_.FrameHost()) host->Step();
}

// ---- positions ----------------------------------------------------------------

void VelaInterpreter::UpdateLineNumber(ExecFrame& frame) {
  // Continuation and empty rows have no line number of their own, so frame.line keeps that of the
  // row that began the line.
  if (frame.file->IsContinuation(frame.row) || frame.file->IsLineEmpty(frame.row)) return;
  frame.line = frame.file->CellInt(kColLine, frame.row);
}

void VelaInterpreter::SetPosition(const LabelEntry& label) {
  ExecFrame& frame = frames_.back();
  frame.label = label;
  frame.file = script_.File(label.file);
  frame.row = label.row;
  frame.line = label.line;
  // Entering the label marks its line, unless "↓" pages continue the label
  // row: they mark it once the last of them has been shown.
  if (frame.file && IsLastPageOfLine(*frame.file, frame.row)) state_.MarkLineRead(label.key, label.line);
  // Effects are pruned against the new position after every change of label.
  PruneContinualEffects();
}

void VelaInterpreter::Advance() {
  ExecFrame& frame = frames_.back();
  ++frame.row;
  // Walking past the file's end or onto an empty row ends the frame's lines and returns it.
  if (frame.row >= frame.file->RowCount() || frame.file->IsLineEmpty(frame.row)) {
    Return();
    return;
  }
  char marker = Marker(frame.file->Cell(kColSeq, frame.row));
  bool sub = frame.label.InSubroutine();
  // A '&' label row ends any frame, while an '@' row ends only a frame inside a subroutine. Return
  // may in turn advance the caller.
  if (marker == '&' || (sub && marker == '@')) Return();
}

void VelaInterpreter::EnterLabel() {
  ExecFrame& frame = frames_.back();
  std::string seq = frame.file->Cell(kColSeq, frame.row);
  // The key is the cell after its marker. A '*' minor label is qualified by the current major:
  // "*b" under major "a" becomes "a.b". An unknown label is ignored and the row is left as is.
  std::string key = seq.substr(1);
  if (seq[0] == '*') key = frame.label.major + "." + key;
  const LabelEntry* label = script_.FindLabel(key);
  if (!label) return;
  LabelEntry copy = *label;  // the map entry may go if a performer edits files
  SetPosition(copy);
  // The performer hears of the label only after the frame stands on it.
  if (performer_) performer_->LabelEntered(copy.key);
}

// ---- go, gosub, return, exit ----------------------------------------------------

VelaResult VelaInterpreter::GoInternal(std::string_view name, bool scope_rules) {
  const bool was_idle = IsIdle();
  const LabelEntry* target = nullptr;
  // With no frames, the name is looked up as given. Otherwise the name qualified by the current
  // major is tried first: "b" under "a" tries "a.b" and then "b".
  if (was_idle) {
    target = script_.FindLabel(name);
  } else {
    target = script_.FindLabel(frames_.back().label.major + "." + std::string(name));
    if (!target) target = script_.FindLabel(name);
  }
  const std::string text(name);
  if (!target) {
    ReportScriptError(VelaFormat("go:指定ラベルが見つからない:(%s);", text.c_str()));
    return E_FAIL;
  }
  // Scope rules apply only while running and only for Go. A major target is refused from inside a
  // subroutine and when it is itself a subroutine. A minor target must share the current major.
  if (!was_idle && scope_rules) {
    const LabelEntry& current = frames_.back().label;
    if (target->minor.empty()) {
      if (current.InSubroutine()) {
        ReportScriptError(VelaFormat("go:サブラベル内から、大ラベルへのgoはできません(%s)", text.c_str()));
        return E_FAIL;
      }
      if (target->InSubroutine()) {
        ReportScriptError(VelaFormat("go:飛び先が、サブラベルです(%s)", text.c_str()));
        return E_FAIL;
      }
    } else if (target->major != current.major) {
      ReportScriptError(VelaFormat("go:飛び先が、他の大ラベルまたはサブラベルに属している(%s)", text.c_str()));
      return E_FAIL;
    }
  }
  // In check mode the target is only validated; no frame changes.
  if (check_mode_) return S_OK;
  LabelEntry copy = *target;
  // An idle engine gets its frame only once the target is known, so a
  // failed go never leaves a frame without a file behind.
  if (was_idle) frames_.emplace_back();
  // Blocks lie within one line: going to a label leaves those open here.
  frames_.back().scopes.clear();
  SetPosition(copy);
  return S_OK;
}

VelaResult VelaInterpreter::Go(std::string_view label) {
  // Go turns check mode off for its own call and restores it after, so Go always moves. Jump keeps
  // the current check mode.
  bool check = check_mode_;
  check_mode_ = false;
  VelaResult result = GoInternal(label, true);
  check_mode_ = check;
  return result;
}

VelaResult VelaInterpreter::Jump(std::string_view label) { return GoInternal(label, false); }

VelaResult VelaInterpreter::Gosub(std::string_view target, std::string_view return_label) {
  bool resume_next = return_label.empty();
  // With a return label, the current frame is first moved there so Return resumes at it. If that
  // go fails, the error is reported and the call resumes after the calling row instead.
  if (!return_label.empty() && Failed(GoInternal(return_label, true))) {
    ReportScriptError(VelaFormat("gosub:戻り先ラベル設定失敗(%s)", std::string(return_label).c_str()));
    resume_next = true;
  }
  const LabelEntry* entry = script_.FindLabel(target);
  if (!entry) {
    ReportScriptError(VelaFormat("gosub:飛び先ラベルが見つからない(%s)", std::string(target).c_str()));
    return E_FAIL;
  }
  // Only a subroutine label can be the target of a gosub.
  if (!entry->InSubroutine()) {
    ReportScriptError(VelaFormat("gosub:飛び先ラベルがサブラベルではありません(%s)", std::string(target).c_str()));
    return E_FAIL;
  }
  if (check_mode_) return S_OK;
  // resume_next makes Return advance past the calling row.
  if (!frames_.empty()) frames_.back().resume_next = resume_next;
  LabelEntry copy = *entry;
  frames_.emplace_back();
  SetPosition(copy);
  return S_OK;
}

void VelaInterpreter::Return() {
  if (!frames_.empty()) {
    // The frame's caller arguments are taken before the pop and put back into the state, so the
    // caller's macro arguments return with it.
    std::optional<VelaMacroArgs> caller_args = std::move(frames_.back().caller_args);
    frames_.pop_back();  // with the blocks open in it
    if (caller_args) state_.SetMacroArgs(*caller_args);
  }
  if (!frames_.empty() && frames_.back().resume_next) {
    // The call had no return label: go on after the calling row.
    frames_.back().resume_next = false;
    Advance();
  }
  PruneContinualEffects();
}

void VelaInterpreter::Exit(std::string_view code) {
  // The whole stack is dropped, so Run's loop stops at once. The code is stored as the system exit
  // code.
  frames_.clear();
  WriteString(state_.System(), vela_system_key::kExitCode, code);
  PruneContinualEffects();
}

// ---- the story loop -------------------------------------------------------------

int VelaInterpreter::Run() {
  // Only the outermost run, with exec_count_ at 1, resets these states. Nested runs raise the
  // count to 2 or more.
  if (exec_count_ == 1) {
    WriteLong(state_.System(), vela_system_key::kAutoPlayState, 0);
    WriteLong(state_.System(), vela_system_key::kSkipToMenuState, 0);
    WriteLong(state_.System(), vela_system_key::kViewpointFrameType, 0);
    first_page_ = true;
    // A replay left behind by a run the quit exception ended.
    replay_pending_ = false;
    replay_shown_ = nullptr;
  }
  int result = 1;
  while (!IsIdle() && result != kCommandStop) result = RunRow();
  if (exec_count_ == 1) {
    WriteLong(state_.System(), vela_system_key::kAutoPlayState, 0);
    WriteLong(state_.System(), vela_system_key::kSkipToMenuState, 0);
  }
  return result;
}

int VelaInterpreter::RunRow() {
  ExecFrame& frame = frames_.back();
  // A position outside its file ends the frame.
  if (!frame.file || frame.row < 0 || frame.row >= frame.file->RowCount()) {
    Return();  // a position outside its file ends the frame
    return kCommandGoOn;
  }
  UpdateLineNumber(frame);
  // The observer sees every row before it runs.
  if (row_observer_) row_observer_(*frame.file, frame.row);
  std::string seq = frame.file->Cell(kColSeq, frame.row);
  switch (Marker(seq)) {
    case '#':
      Advance();
      return kCommandGoOn;
    case '@':
    case '&':
    case '*':
      EnterLabel();
      Advance();
      return kCommandGoOn;
    case '$':
      return RunCommandRow(seq);
    case '\0':
      return RunPageRow();
    default:
      Advance();  // cannot occur in a loaded file
      return kCommandGoOn;
  }
}

int VelaInterpreter::RunCommandRow(std::string_view cell) {
  const ExecFrame& frame = frames_.back();
  const ScenarioFile* file = frame.file.get();
  const int row = frame.row;
  // The position is recorded before the command runs. The row advances only when the command left
  // depth, file and row unchanged, so a command that jumped or called keeps the position it set.
  const size_t depth = frames_.size();
  int result = ExecuteCommand(cell);
  if (result == kCommandStop) {
    // Stop exits with the exit code already stored in the system node, keeping it.
    Exit(ReadString(state_.System(), vela_system_key::kExitCode));
    return kCommandStop;
  }
  // A command that emptied the stack skips the effect aging.
  if (IsIdle()) return result;
  state_.AgeContinualEffects();
  const ExecFrame& now = frames_.back();
  if (frames_.size() == depth && now.file.get() == file && now.row == row) Advance();
  return result;
}

int VelaInterpreter::ExecuteCommand(std::string_view cell) {
  VelaCommandLine line = ParseCommandCell(cell);
  // A malformed cell is reported but still executed with what was parsed.
  if (!line.well_formed) ReportScriptError(VelaFormat("書式エラー [%s]", std::string(cell).c_str()));
  IGCDBNode* page = state_.Page();
  // The sequence node is rebuilt for each command, with the parameters at indices from 0.
  page->RemoveNode("sequence");
  WriteString(page, vela_page_key::kSequenceCommand, line.name);
  IGCDBDataStringArray* params = page->GetStringArray(vela_page_key::kSequenceParam);
  for (size_t i = 0; i < line.params.size(); ++i) params->SetAt(line.params[i], static_cast<int32_t>(i));
  return Execute(line);
}

int VelaInterpreter::RunPageRow() {
  const ExecFrame& frame = frames_.back();
  // A "↓" page row shares its line with the rows before it: the line counts
  // as read only once its last page has been shown.
  const std::shared_ptr<ScenarioFile> file = frame.file;
  const int row = frame.row;
  const std::string label = frame.label.key;
  const int line = frame.line;
  // Whether the line was read is taken before this page can mark it.
  const bool read = state_.IsLineRead(label, line);
  // Only the first page of a line takes a snapshot, so a save restores to the start of the line.
  if (!file->IsContinuation(row)) TakeSnapshot();
  state_.RotatePage();
  FormPage(state_.Page(), state_.Page());
  if (first_page_) {
    // The first page of an outermost run has an empty previous page.
    state_.SetPreviousPage(NewTree());
    first_page_ = false;
  }
  // A page formed again after the script was edited shows over the page
  // on the screen, so that only what changed changes.
  if (replay_shown_) state_.SetPreviousPage(std::move(replay_shown_));
  if (read) WriteLong(state_.Page(), vela_page_key::kReadFlag, 1);
  int result = 1;
  if (performer_) {
    struct Performing {
      bool& flag;
      bool was;
      // performing_page_ is true while the page performs and goes back to its earlier value on any
      // exit, nested pages included.
      explicit Performing(bool& f) : flag(f), was(f) { flag = true; }
      ~Performing() { flag = was; }
    } performing(performing_page_);
    result = performer_->PerformPage();
  }
  // The line counts as read after its last page, unless the page is to be shown again.
  if (!replay_pending_ && IsLastPageOfLine(*file, row)) state_.MarkLineRead(label, line);
  if (result == kCommandStop) {
    replay_pending_ = false;
    replay_shown_ = nullptr;
    Exit("");
    return kCommandStop;
  }
  if (replay_pending_) {
    // The frames stand where the edited script goes on: at the page again.
    replay_pending_ = false;
    return kCommandGoOn;
  }
  state_.AgeContinualEffects();
  // The row advances unless the performer emptied the stack.
  if (!IsIdle()) Advance();
  return kCommandGoOn;
}

bool VelaInterpreter::IsLastPageOfLine(const ScenarioFile& file, int row) {
  // Continuation rows after the row are scanned. One with an empty sequence cell is another page
  // of the line, so this row is not the last. Example: page row 10 with a "↓" page at 11 gives
  // false for 10 and true for 11.
  for (int next = row + 1; next < file.RowCount() && file.IsContinuation(next); ++next)
    if (file.CellEmpty(kColSeq, next)) return false;
  return true;
}

// ---- runs -------------------------------------------------------------------------

int VelaInterpreter::Play(IGPerformer* performer) {
  // held keeps a reference to the performer for the whole run.
  ref_ptr<IGPerformer> held(performer);
  // The memory flag is zeroed and the global state saved before the performer is attached.
  WriteLong(state_.Global(), vela_global_key::kMemory, 0);
  engine_.SaveGlobal();
  Step();
  // The performer is detached and the global state saved also when the
  // quit exception passes.
  struct Attachment {
    VelaInterpreter* interpreter;
    ref_ptr<IGPerformer> performer;
    Attachment(VelaInterpreter* i, ref_ptr<IGPerformer> p) : interpreter(i), performer(std::move(p)) {
      interpreter->performer_ = performer;
      if (performer) performer->Attach(&interpreter->engine_);
    }
    ~Attachment() {
      if (performer) performer->Detach();
      interpreter->performer_ = nullptr;
      interpreter->engine_.SaveGlobal();
    }
  } attachment(this, held);
  Step();
  int result;
  {
    // exec_count_ is 1 during the outermost Run, which is what Run tests.
    ScopedIncrement exec(exec_count_);
    result = Run();
  }
  Step();
  return result;
}

int VelaInterpreter::RunNested(IGPerformer* performer, std::string_view label, const std::vector<std::string>* args) {
  struct SetAside {
    VelaInterpreter* interpreter;
    std::vector<ExecFrame> frames;
    ref_ptr<IGPerformer> performer;
    bool snapshot_on;
    explicit SetAside(VelaInterpreter* i)
        : interpreter(i), frames(std::move(i->frames_)), performer(i->performer_), snapshot_on(i->snapshot_on_) {
      interpreter->frames_.clear();
    }
    ~SetAside() {
      interpreter->frames_ = std::move(frames);
      interpreter->performer_ = performer;
      interpreter->snapshot_on_ = snapshot_on;
    }
  } aside(this);
  ScopedIncrement exec(exec_count_);
  bool attached_here = false;
  // The given performer is attached only when none is attached yet, and detached again on exit.
  // Detach is destroyed before aside restores performer_, so it detaches the nested performer.
  if (!performer_ && performer) {
    performer_ = performer;
    performer->Attach(&engine_);
    attached_here = true;
  }
  struct Detach {
    VelaInterpreter* interpreter;
    bool active;
    ~Detach() {
      if (active && interpreter->performer_) interpreter->performer_->Detach();
    }
  } detach{this, attached_here};
  // A label that cannot be reached returns 0 before the arguments are touched.
  if (Failed(Jump(label))) return 0;
  // The caller's arguments (a macro may call a label) come back afterwards,
  // also when the quit exception passes.
  struct KeepArgs {
    VelaStoryState& state;
    VelaMacroArgs kept;
    ~KeepArgs() { state.SetMacroArgs(kept); }
  } keep_args{state_, state_.MacroArgs()};
  VelaMacroArgs given;
  if (args)
    for (size_t i = 0; i < args->size() && i < given.size(); ++i) given[i] = (*args)[i];
  state_.SetMacroArgs(given);
  // A nested run takes no snapshots.
  snapshot_on_ = false;
  if (attached_here) Step();
  Run();
  Step();
  return 1;
}

int VelaInterpreter::CallLabel(IGPerformer* performer, std::string_view label, const std::vector<std::string>& args) {
  return RunNested(performer, label, &args);
}

int VelaInterpreter::PlayMemory(IGPerformer* performer, std::string_view label, bool mode) {
  IGCDBDataLong* memory = state_.Global()->GetLong(vela_global_key::kMemory);
  // The memory flag is 1 when mode is set, otherwise 2, and goes back to 0 on exit.
  memory->Set(mode ? 1 : 2);
  struct Reset {
    IGCDBNode* global;
    ~Reset() { WriteLong(global, vela_global_key::kMemory, 0); }
  } reset{state_.Global()};
  return RunNested(performer, label, nullptr);
}

// ---- the state at the current position ------------------------------------------------

void VelaInterpreter::FormPage(IGCDBNode* source, IGCDBNode* page) {
  VelaPagePosition position;
  // With no current frame, the position keeps its defaults.
  if (const ExecFrame* frame = CurrentFrame()) {
    position.file = frame->file.get();
    position.row = frame->row;
    position.line = frame->line;
    position.label_key = frame->label.key;
    position.major = frame->label.major;
  }
  position.stack_level = StackLevel();
  position.exec_count = exec_count_;
  state_.FormPage(source, page, position);
}

void VelaInterpreter::PruneContinualEffects() {
  VelaEffectScope scope;
  scope.stack_level = StackLevel();
  scope.exec_count = exec_count_;
  // The major stays empty when no frame is running.
  if (!frames_.empty()) scope.major = frames_.back().label.major;
  state_.PruneContinualEffects(scope);
}

int32_t VelaInterpreter::GetVariable(std::string_view name) { return state_.GetVariable(name); }

// ---- snapshot and restore ---------------------------------------------------

// Each frame of the call stack becomes an entry "%d" of the sequence node:
// "lineno" and "label", the position a save restores; "resume_after" when
// the frame goes on after its calling row once its callee returns (the
// calling row's distance from the first row of its line, as the position
// is restored to that first row); "caller_args" when the frame was pushed
// by a $macro call (the caller's arguments, "arg1" ... "arg9" as set).
// Saves without the optional keys load as before.
void VelaInterpreter::TakeSnapshot() {
  if (!snapshot_on_) return;
  ref_ptr<IGCDBNode> sequence = NewTree();
  for (size_t i = 0; i < frames_.size(); ++i) {
    const ExecFrame& frame = frames_[i];
    IGCDBNode* entry = sequence->GetNode(VelaFormat("%zu", i));
    WriteLong(entry, "lineno", frame.line);
    WriteString(entry, "label", frame.label.key);
    if (frame.resume_next && frame.file) {
      int first = frame.row;
      while (first > frame.label.row && frame.file->IsContinuation(first)) --first;
      WriteLong(entry, "resume_after", frame.row - first);
    }
    if (frame.caller_args) {
      IGCDBNode* args = entry->GetNode("caller_args");
      for (size_t a = 0; a < frame.caller_args->size(); ++a)
        if (const auto& arg = (*frame.caller_args)[a]) WriteString(args, VelaFormat("arg%zu", a + 1), *arg);
    }
  }
  state_.TakeSnapshot(sequence);
}

VelaResult VelaInterpreter::RestorePosition(std::string_view label, int line) {
  const LabelEntry* entry = script_.FindLabel(label);
  if (!entry || !script_.FindFile(entry->file)) return E_FAIL;
  // The row is found before a frame is pushed, so a miss leaves the stack as it was.
  const int row = FindLineRow(*entry, line);
  if (row < 0) return E_FAIL;
  LabelEntry copy = *entry;
  frames_.emplace_back();
  SetPosition(copy);
  frames_.back().row = row;
  frames_.back().line = line;
  return S_OK;
}

int VelaInterpreter::FindLineRowIn(const VelaLoadedScript& script, const LabelEntry& label, int line) {
  const std::shared_ptr<ScenarioFile> file = script.File(label.file);
  if (!file) return -1;
  // Row 0 is the header, never a position.
  for (int row = std::max(label.row, 1); row < file->RowCount(); ++row) {
    // The search runs to the end of the file, past later labels, and takes the first line-starting
    // row with that number.
    if (file->IsContinuation(row) || file->IsLineEmpty(row)) continue;
    if (file->CellInt(kColLine, row) == line) return row;
  }
  return -1;
}

// The block runs from the label row to the next label row or the end of
// its lines, as the frame walks it.
int VelaInterpreter::FindEarlierRowIn(const VelaLoadedScript& script, const LabelEntry& label, int line) {
  const std::shared_ptr<ScenarioFile> file = script.File(label.file);
  // The header row and rows outside the file give no block.
  if (!file || label.row < 1 || label.row >= file->RowCount()) return -1;
  int best_row = -1;
  int best_line = 0;
  for (int row = label.row; row < file->RowCount() && !file->IsLineEmpty(row); ++row) {
    char marker = Marker(file->Cell(kColSeq, row));
    if (row > label.row && (marker == '@' || marker == '&' || marker == '*')) break;
    if (file->IsContinuation(row)) continue;
    int row_line = file->CellInt(kColLine, row);
    if (row_line < line && (best_row < 0 || row_line > best_line)) {
      best_row = row;
      best_line = row_line;
    }
  }
  return best_row;
}

VelaResult VelaInterpreter::RestoreSequence(IGCDBNode* sequence) {
  VelaSequencePlan plan;
  VelaResult result = PlanSequence(sequence, &plan);
  if (Succeeded(result)) ApplySequence(plan);
  return result;
}

VelaResult VelaInterpreter::PlanSequence(IGCDBNode* sequence, VelaSequencePlan* plan) const {
  *plan = VelaSequencePlan();
  std::vector<IGCDBNode*> entries;
  // Entries are read from "0" up to the first gap. A null sequence plans an empty stack and
  // succeeds.
  for (int i = 0; sequence; ++i) {
    IGCDBNode* entry = sequence->FindNode(VelaFormat("%d", i));
    if (!entry) break;
    entries.push_back(entry);
  }
  // A failure drops all planned frames, so a failed plan is never applied, and records the fault
  // with the requested label and line.
  auto fail = [plan](VelaSequenceFault fault, std::string label, int line) {
    plan->frames.clear();
    plan->landed_line = -1;
    plan->fault = fault;
    plan->label = std::move(label);
    plan->line = line;
    return E_FAIL;
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    const bool innermost = i + 1 == entries.size();
    std::string key = ReadString(entries[i], "label");
    const int line = ReadLong(entries[i], "lineno");
    const LabelEntry* label = script_.FindLabel(key);
    if (!label || !script_.FindFile(label->file)) return fail(VelaSequenceFault::kLabelMissing, key, line);
    VelaSavedFrame frame;
    frame.label = *label;
    frame.line = line;
    frame.row = FindLineRow(*label, line);
    // Only the innermost frame may fall back to an earlier line; a calling frame must match
    // exactly, as it resumes there.
    if (frame.row < 0 && !innermost) return fail(VelaSequenceFault::kCallerLineMissing, key, line);
    if (frame.row < 0) {
      frame.row = FindEarlierRow(*label, line);
      if (frame.row < 0) return fail(VelaSequenceFault::kLineMissing, key, line);
      // The frame lands on the earlier line, and the plan keeps both the requested line and the
      // landed one.
      frame.line = script_.File(label->file)->CellInt(kColLine, frame.row);
      plan->label = key;
      plan->line = line;
      plan->landed_line = frame.line;
    }
    if (!PlanCallState(entries[i], &frame)) return fail(VelaSequenceFault::kCallChanged, key, line);
    plan->frames.push_back(std::move(frame));
  }
  return S_OK;
}

void VelaInterpreter::ApplySequence(const VelaSequencePlan& plan) {
  // The stack is replaced whole. SetPosition runs for each frame first, and the saved row and line
  // then override its row.
  frames_.clear();
  for (const VelaSavedFrame& saved : plan.frames) {
    frames_.emplace_back();
    SetPosition(saved.label);
    ExecFrame& frame = frames_.back();
    frame.row = saved.row;
    frame.line = saved.line;
    frame.resume_next = saved.resume_next;
    frame.caller_args = saved.caller_args;
  }
}

// A resume row that does not continue the restored line means the save
// does not fit the script: the load fails.
bool VelaInterpreter::PlanCallState(IGCDBNode* entry, VelaSavedFrame* frame) const {
  if (IGCDBDataLong* resume = FindLong(entry, "resume_after")) {
    const std::shared_ptr<ScenarioFile> file = script_.File(frame->label.file);
    const int offset = resume->Get();
    // The offset must keep the row inside the file, and each row up to it must be a continuation.
    // Example: row 10 with offset 2 needs rows 11 and 12 to continue the line.
    if (offset < 0 || offset >= file->RowCount() - frame->row) return false;
    for (int row = frame->row + 1; row <= frame->row + offset; ++row)
      if (!file->IsContinuation(row)) return false;
    frame->row += offset;
    frame->resume_next = true;
  }
  if (IGCDBNode* args = entry->FindNode("caller_args")) {
    VelaMacroArgs kept;
    for (size_t a = 0; a < kept.size(); ++a)
      if (IGCDBDataString* arg = FindString(args, VelaFormat("arg%zu", a + 1))) kept[a] = arg->Get();
    frame->caller_args = kept;
  }
  return true;
}

VelaResult VelaInterpreter::MoveToRow(int row) {
  if (frames_.empty() || !frames_.back().file) return E_FAIL;
  ExecFrame& frame = frames_.back();
  // Row 0 is the header and can never be a position.
  if (row < 1 || row >= frame.file->RowCount()) return E_FAIL;
  frame.row = row;
  UpdateLineNumber(frame);
  return S_OK;
}

// ---- errors -----------------------------------------------------------------------

void VelaInterpreter::ReportScriptError(std::string_view text) {
  std::string message;
  const ExecFrame* frame = CurrentFrame();
  // Messages begin with the file name, spreadsheet row and line. Without a file they begin with
  // "memory", and without a frame with zeros.
  if (frame && frame->file)
    message = VelaFormat("[%s(%d):%d] ", frame->file->name.c_str(), VelaSpreadsheetRow(frame->row), frame->line);
  else
    message = VelaFormat("[memory(%d):%d] ", frame ? VelaSpreadsheetRow(frame->row) : 0, frame ? frame->line : 0);
  message.append(text);
  if (error_log_) {
    // The log gets each message as its own CRLF-terminated line.
    std::string line = message + "\r\n";
    error_log_->Write(line.data(), static_cast<uint32_t>(line.size()));
  }
  if (error_echo_) ShowError("%s", message.c_str());
}
