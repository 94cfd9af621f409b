// The story loop: rows, labels, the call stack and the nested runs.
#include "base/string_format.h"
#include "framework/app/app.h"
#include "scenario/engine/cdb_access.h"
#include "scenario/engine/scenario.h"

using namespace vela_cdb;

namespace {

// Keeps a counter raised for a scope, also when the quit exception passes.
class ScopedIncrement {
 public:
  explicit ScopedIncrement(int& counter) : counter_(counter) { ++counter_; }
  ~ScopedIncrement() { --counter_; }
  ScopedIncrement(const ScopedIncrement&) = delete;
  ScopedIncrement& operator=(const ScopedIncrement&) = delete;

 private:
  // Refers to the caller's counter, which must outlive this object.
  int& counter_;
};

// The first byte of the sequence cell selects the row kind in `RunRow`. An empty cell gives '\0',
// which `RunRow` treats as a page row.
char Marker(const std::string& seq) { return seq.empty() ? '\0' : seq[0]; }

}  // namespace

// Waiting in the story runs frames of the running application (nothing
// without one, as in the headless runner).
void VelaScenario::Step() {
  if (step_)
    step_();
  else
    StepCurrent();
}

// ---- positions ----------------------------------------------------------------

void VelaScenario::UpdateLineNumber(ExecFrame& frame) {
  // Continuation and empty rows keep the previous line number, so `frame.line` always names the
  // row that began the current line.
  if (frame.file->IsContinuation(frame.row) || frame.file->IsLineEmpty(frame.row)) return;
  frame.line = frame.file->CellInt(kColLine, frame.row);
}

bool VelaScenario::TakeReadMark() {
  const ExecFrame& frame = frames_.back();
  std::string path = "labels/" + frame.label.key;
  int32_t stored = ReadLong(global_.get(), path);
  if (stored != 0 && stored >= frame.line) return true;
  WriteLong(global_.get(), path, frame.line);
  return false;
}

bool VelaScenario::HasReadMark(const LabelEntry& label) const {
  return ReadLong(global_.get(), "labels/" + label.key) != 0;
}

void VelaScenario::SetPosition(const LabelEntry& label) {
  ExecFrame& frame = frames_.back();
  frame.label = label;
  auto it = files_.find(label.file);
  // A label whose file is not loaded leaves a null file, which `RunRow` treats as an out-of-file
  // position and uses to end the frame.
  frame.file = it == files_.end() ? nullptr : it->second;
  frame.row = label.row;
  frame.line = label.line;
  TakeReadMark();
  PruneContinualEffects();
}

// The frame ends at the file end or at an empty row. A following '&' row always ends it, and an
// '@' row ends it only inside a subroutine. `Return` may itself advance the caller.
void VelaScenario::Advance() {
  ExecFrame& frame = frames_.back();
  ++frame.row;
  if (frame.row >= frame.file->RowCount() || frame.file->IsLineEmpty(frame.row)) {
    Return();
    return;
  }
  char marker = Marker(frame.file->Cell(kColSeq, frame.row));
  bool sub = frame.label.InSubroutine();
  if (marker == '&' || (sub && marker == '@')) Return();
}

void VelaScenario::EnterLabel() {
  ExecFrame& frame = frames_.back();
  std::string seq = frame.file->Cell(kColSeq, frame.row);
  // Only label markers reach here, so `seq[0]` exists. A '*' name is local to the current major
  // label; in major "ch1", the cell "*loop" looks up "ch1.loop".
  std::string key = seq.substr(1);
  if (seq[0] == '*') key = frame.label.major + "." + key;
  const LabelEntry* label = FindLabel(key);
  // An unknown label leaves the position as it is, and `RunRow` then advances past the row.
  if (!label) return;
  LabelEntry copy = *label;  // the map entry may go if a performer edits files
  SetPosition(copy);
  if (performer_) performer_->LabelEntered(copy.key);
}

// ---- go, gosub, return, exit ----------------------------------------------------

VelaResult VelaScenario::GoInternal(std::string_view name, bool scope_rules) {
  // While running, the name is first tried under the current major label and then as a full name.
  // When idle, only the full name is tried.
  const bool was_idle = IsIdle();
  const LabelEntry* target = nullptr;
  if (was_idle) {
    target = FindLabel(name);
  } else {
    target = FindLabel(frames_.back().label.major + "." + std::string(name));
    if (!target) target = FindLabel(name);
  }
  const std::string text(name);
  if (!target) {
    ReportScriptError(VelaFormat("go:指定ラベルが見つからない:(%s);", text.c_str()));
    return E_FAIL;
  }
  // With scope rules, a major-label target is refused from inside a subroutine or when it is
  // itself a subroutine. A sub-label target must belong to the current major label.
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
  // Check mode validates the target but does not move.
  if (check_mode_) return S_OK;
  LabelEntry copy = *target;
  // An idle engine gets its frame only once the target is known, so a
  // failed go never leaves a frame without a file behind.
  if (was_idle) frames_.emplace_back();
  SetPosition(copy);
  return S_OK;
}

VelaResult VelaScenario::Go(std::string_view label) {
  // Check mode is lifted for this call, so an outside `Go` always moves the position, and the mode
  // is restored afterwards.
  bool check = check_mode_;
  check_mode_ = false;
  VelaResult result = GoInternal(label, true);
  check_mode_ = check;
  return result;
}

VelaResult VelaScenario::Jump(std::string_view label) { return GoInternal(label, false); }

// A given return label moves the calling frame there first, so execution resumes at that label
// once the subroutine returns. With no label, or if that move fails, the caller is flagged to
// resume at the row after the call. The target is looked up by full name only and must be a
// subroutine.
VelaResult VelaScenario::Gosub(std::string_view target, std::string_view return_label) {
  bool resume_next = return_label.empty();
  if (!return_label.empty() && Failed(GoInternal(return_label, true))) {
    ReportScriptError(VelaFormat("gosub:戻り先ラベル設定失敗(%s)", std::string(return_label).c_str()));
    resume_next = true;
  }
  const LabelEntry* entry = FindLabel(target);
  if (!entry) {
    ReportScriptError(VelaFormat("gosub:飛び先ラベルが見つからない(%s)", std::string(target).c_str()));
    return E_FAIL;
  }
  if (!entry->InSubroutine()) {
    ReportScriptError(VelaFormat("gosub:飛び先ラベルがサブラベルではありません(%s)", std::string(target).c_str()));
    return E_FAIL;
  }
  if (check_mode_) return S_OK;
  if (!frames_.empty()) frames_.back().resume_next = resume_next;
  LabelEntry copy = *entry;
  frames_.emplace_back();
  SetPosition(copy);
  return S_OK;
}

void VelaScenario::Return() {
  // After popping, a caller flagged `resume_next` is advanced once. That advance can pop further
  // frames when it hits the end of a file or a label.
  if (!frames_.empty()) frames_.pop_back();
  if (!frames_.empty() && frames_.back().resume_next) {
    // The call had no return label: go on after the calling row.
    frames_.back().resume_next = false;
    Advance();
  }
  PruneContinualEffects();
}

void VelaScenario::Exit(std::string_view code) {
  // Clearing every frame makes the engine idle, which stops `Run`.
  frames_.clear();
  WriteString(system_.get(), "exit/code", code);
  PruneContinualEffects();
}

// ---- the story loop -------------------------------------------------------------

int VelaScenario::Run() {
  // Only an outermost run, with `exec_count_` at 1, resets these system states and starts the
  // first-page handling.
  if (exec_count_ == 1) {
    WriteLong(system_.get(), "avg/auto_play/state", 0);
    WriteLong(system_.get(), "avg/skip_to_menu/state", 0);
    WriteLong(system_.get(), "avg/viewpoint/frametype", 0);
    first_page_ = true;
  }
  // The result starts at 1, so an engine that is already idle returns 1.
  int result = 1;
  while (!IsIdle() && result != kCommandStop) result = RunRow();
  if (exec_count_ == 1) {
    WriteLong(system_.get(), "avg/auto_play/state", 0);
    WriteLong(system_.get(), "avg/skip_to_menu/state", 0);
  }
  return result;
}

int VelaScenario::RunRow() {
  ExecFrame& frame = frames_.back();
  if (!frame.file || frame.row < 0 || frame.row >= frame.file->RowCount()) {
    Return();  // a position outside its file ends the frame
    return kCommandGoOn;
  }
  UpdateLineNumber(frame);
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

int VelaScenario::RunCommandRow(std::string_view cell) {
  const ExecFrame& frame = frames_.back();
  const ScenarioFile* file = frame.file.get();
  const int row = frame.row;
  // File, row and depth are recorded so that the row is advanced only when the command left the
  // position untouched. Commands that jumped, called, returned or skipped have already moved it.
  const size_t depth = frames_.size();
  int result = ExecuteCommand(cell);
  if (result == kCommandStop) {
    // Re-reading `exit/code` keeps any code already stored there while `Exit` clears the frames.
    Exit(ReadString(system_.get(), "exit/code"));
    return kCommandStop;
  }
  if (IsIdle()) return result;
  AgeContinualEffects();
  const ExecFrame& now = frames_.back();
  if (frames_.size() == depth && now.file.get() == file && now.row == row) Advance();
  return result;
}

int VelaScenario::ExecuteCommand(std::string_view cell) {
  VelaCommandLine line = ParseCommandCell(cell);
  // A malformed cell is reported but still executed.
  if (!line.well_formed) ReportScriptError(VelaFormat("書式エラー [%s]", std::string(cell).c_str()));
  // The page's `sequence` node is rebuilt with the name and parameters before execution, so a
  // performer handling the command can read them.
  page_->RemoveNode("sequence");
  WriteString(page_.get(), "sequence/command", line.name);
  IGCDBDataStringArray* params = page_->GetStringArray("sequence/param");
  for (size_t i = 0; i < line.params.size(); ++i) params->SetAt(line.params[i], static_cast<int32_t>(i));
  return Execute(line);
}

int VelaScenario::RunPageRow() {
  ExecFrame& frame = frames_.back();
  // The read mark is taken before the page is formed, and the snapshot is taken only on rows that
  // begin a line.
  bool read = TakeReadMark();
  if (!frame.file->IsContinuation(frame.row)) TakeSnapshot();
  RotatePage();
  FormPage(page_.get(), page_.get());
  if (first_page_) {
    previous_page_ = NewTree();
    first_page_ = false;
  }
  if (read) WriteLong(page_.get(), "page_setting/page_skip/readflag", 1);
  // With no performer the result is 1, and the loop goes on.
  int result = performer_ ? performer_->PerformPage() : 1;
  if (result == kCommandStop) {
    Exit("");
    return kCommandStop;
  }
  AgeContinualEffects();
  if (!IsIdle()) Advance();
  return kCommandGoOn;
}

// ---- runs -------------------------------------------------------------------------

int VelaScenario::Play(IGPerformer* performer) {
  // `held` keeps the performer referenced for the whole call. `Attachment` attaches it and, on any
  // exit, detaches it, clears `performer_` and saves the global tree after the final `Step`.
  ref_ptr<IGPerformer> held(performer);
  WriteLong(global_.get(), "flags/%memory%", 0);
  SaveGlobal();
  Step();
  struct Attachment {
    VelaScenario* engine;
    ref_ptr<IGPerformer> performer;
    Attachment(VelaScenario* e, ref_ptr<IGPerformer> p) : engine(e), performer(std::move(p)) {
      engine->performer_ = performer;
      if (performer) performer->Attach(engine);
    }
    ~Attachment() {
      if (performer) performer->Detach();
      engine->performer_ = nullptr;
      engine->SaveGlobal();
    }
  } attachment(this, held);
  Step();
  int result;
  {
    ScopedIncrement exec(exec_count_);
    result = Run();
  }
  Step();
  return result;
}

// `SetAside` moves the current frames, performer and snapshot flag away and puts them back on
// every exit. The given performer is attached only if none is attached, and `Detach` undoes only
// that. Arguments `define/arg1` to `define/arg9` take at most nine values and are cleared before
// and after the run.
int VelaScenario::RunNested(IGPerformer* performer, std::string_view label, const std::vector<std::string>* args) {
  struct SetAside {
    VelaScenario* engine;
    std::vector<ExecFrame> frames;
    ref_ptr<IGPerformer> performer;
    bool snapshot_on;
    explicit SetAside(VelaScenario* e)
        : engine(e), frames(std::move(e->frames_)), performer(e->performer_), snapshot_on(e->snapshot_on_) {
      engine->frames_.clear();
    }
    ~SetAside() {
      engine->frames_ = std::move(frames);
      engine->performer_ = performer;
      engine->snapshot_on_ = snapshot_on;
    }
  } aside(this);
  ScopedIncrement exec(exec_count_);
  bool attached_here = false;
  if (!performer_ && performer) {
    performer_ = performer;
    performer->Attach(this);
    attached_here = true;
  }
  struct Detach {
    VelaScenario* engine;
    bool active;
    ~Detach() {
      if (active && engine->performer_) engine->performer_->Detach();
    }
  } detach{this, attached_here};
  // A failed jump returns 0, with the guards restoring the prior state.
  if (Failed(Jump(label))) return 0;
  auto clear_args = [this] {
    for (int i = 1; i <= 9; ++i) local_->RemoveData(VelaFormat("define/arg%d", i));
  };
  clear_args();
  if (args)
    for (size_t i = 0; i < args->size() && i < 9; ++i)
      WriteString(local_.get(), VelaFormat("define/arg%zu", i + 1), (*args)[i]);
  snapshot_on_ = false;
  if (attached_here) Step();
  Run();
  Step();
  clear_args();
  // The result is 1 whatever `Run` returned.
  return 1;
}

int VelaScenario::CallLabel(IGPerformer* performer, std::string_view label, const std::vector<std::string>& args) {
  return RunNested(performer, label, &args);
}

int VelaScenario::PlayMemory(IGPerformer* performer, std::string_view label, bool mode) {
  IGCDBDataLong* memory = global_->GetLong("flags/%memory%");
  // The mode value 1 or 2 keeps `$event_return` active during the run, and `Reset` puts the flag
  // back to 0 on any exit.
  memory->Set(mode ? 1 : 2);
  struct Reset {
    IGCDBNode* global;
    ~Reset() { WriteLong(global, "flags/%memory%", 0); }
  } reset{global_.get()};
  return RunNested(performer, label, nullptr);
}

VelaResult VelaScenario::NewGame(std::string_view label) {
  ResetPages();
  local_ = NewTree();
  ResetLocalVariables();
  ClearPageHistory();
  frames_.clear();
  scope_stack_.clear();
  snapshot_ = VelaSnapshot();
  WriteLong(global_.get(), "flags/%memory%", 0);
  // An empty label leaves the engine idle after the reset. Otherwise `Go` moves even while check
  // mode is on.
  if (label.empty()) return S_OK;
  return Go(label);
}
