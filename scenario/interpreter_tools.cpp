// What the script tools ask of the interpreter: a position at any row, a
// run from there, the state they set aside while they work, the rows the
// story reaches, and a page replayed after the script was edited.
#include "base/string_format.h"
#include "scenario/interpreter.h"
#include "scenario/loaded_script.h"
#include "scenario/scenario.h"
#include "storage/cdb_access.h"

VelaResult VelaInterpreter::EnterRow(int file_number, int row) {
  const std::shared_ptr<ScenarioFile> file = script_.File(file_number);
  if (!file || row < 0 || row >= file->RowCount()) return E_FAIL;
  const LabelEntry* label = script_.EnclosingLabel(file_number, row);
  if (!label) return E_FAIL;
  ExecFrame frame;
  frame.label = *label;
  frame.file = file;
  frame.row = row;
  frame.line = label->line;
  if (row > 0) UpdateLineNumber(frame);
  frames_.clear();
  frames_.push_back(std::move(frame));
  return S_OK;
}

int VelaInterpreter::RunFromHere(IGPerformer* performer) {
  ref_ptr<IGPerformer> held(performer);
  Step();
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
    }
  } attachment(this, held);
  Step();
  int result;
  {
    ++exec_count_;
    struct Lower {
      int& count;
      ~Lower() { --count; }
    } lower{exec_count_};
    result = Run();
  }
  Step();
  return result;
}

VelaInterpreterAside VelaInterpreter::SetAside() {
  VelaInterpreterAside aside;
  aside.frames = std::move(frames_);
  frames_.clear();
  aside.performer = std::move(performer_);
  performer_ = nullptr;
  aside.error_log = error_log_;
  aside.error_echo = error_echo_;
  aside.check_mode = check_mode_;
  return aside;
}

void VelaInterpreter::PutBack(VelaInterpreterAside aside) {
  frames_ = std::move(aside.frames);
  performer_ = std::move(aside.performer);
  error_log_ = std::move(aside.error_log);
  error_echo_ = aside.error_echo;
  SetCheckMode(aside.check_mode);
}

// ---- live editing -------------------------------------------------------------------

VelaLivePosition VelaInterpreter::CapturePosition() const {
  VelaLivePosition position;
  for (const ExecFrame& frame : frames_) {
    VelaLiveFrame live;
    live.label = frame.label.key;
    live.line = frame.line;
    if (frame.file) {
      int first = frame.row;
      while (first > frame.label.row && first > 0 && frame.file->IsContinuation(first)) --first;
      live.offset = frame.row - first;
    }
    live.resume_next = frame.resume_next;
    live.scopes = frame.scopes;
    live.caller_args = frame.caller_args;
    position.push_back(std::move(live));
  }
  return position;
}

VelaResult VelaInterpreter::PlanReplay(const VelaLoadedScript& script, const VelaLivePosition& position,
                                       std::vector<ExecFrame>* frames, std::string* missing) const {
  frames->clear();
  for (size_t i = 0; i < position.size(); ++i) {
    const VelaLiveFrame& live = position[i];
    const bool innermost = i + 1 == position.size();
    const LabelEntry* label = script.FindLabel(live.label);
    const std::shared_ptr<ScenarioFile> file = label ? script.File(label->file) : nullptr;
    if (!label || !file) {
      *missing = VelaFormat("ラベル %s", live.label.c_str());
      return E_FAIL;
    }
    ExecFrame frame;
    frame.label = *label;
    frame.file = file;
    frame.line = live.line;
    frame.row = FindLineRowIn(script, *label, live.line);
    int offset = live.offset;
    if (frame.row < 0 && innermost) {
      // The line itself was taken out: the story goes on from the line
      // before it.
      frame.row = FindEarlierRowIn(script, *label, live.line);
      if (frame.row >= 0) frame.line = file->CellInt(kColLine, frame.row);
      offset = 0;
    }
    if (frame.row < 0) {
      *missing = VelaFormat("%s の %d 行", live.label.c_str(), live.line);
      return E_FAIL;
    }
    // "↓" rows of the line, as far as the edited line still has them.
    for (; offset > 0 && frame.row + 1 < file->RowCount() && file->IsContinuation(frame.row + 1); --offset) ++frame.row;
    if (offset > 0 && !innermost) {
      *missing = VelaFormat("%s の %d 行", live.label.c_str(), live.line);
      return E_FAIL;
    }
    frame.resume_next = live.resume_next;
    frame.scopes = live.scopes;
    frame.caller_args = live.caller_args;
    frames->push_back(std::move(frame));
  }
  return S_OK;
}

void VelaInterpreter::ReplayAt(std::vector<ExecFrame> frames) {
  frames_ = std::move(frames);
  if (replay_pending_) return;  // edited again before the page ended
  replay_pending_ = true;
  // The page is formed again from the page before it, as it was the first
  // time; the page now on the screen is what it is shown over.
  replay_shown_ = state_.Page();
  state_.SetPage(vela_cdb::CopyTree(state_.PreviousPage()));
}
