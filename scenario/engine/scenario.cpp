// The engine's life cycle, and its operations handed to its parts.
#include "scenario/engine/scenario.h"

#include "scenario/engine/cdb_access.h"
#include "storage/stream_mng.h"

using namespace vela_cdb;

VelaScenario::VelaScenario() : interpreter_(*this, script_, state_, requests_) {
  // Script errors the state finds go through the interpreter's report.
  state_.SetScriptErrorReport([this](std::string_view text) { interpreter_.ReportScriptError(text); });
}

VelaScenario::~VelaScenario() = default;

// ---- life cycle -------------------------------------------------------------

VelaResult VelaScenario::Initialize(IGCDBNode* system_cdb, bool load_scenario) {
  // Files, load notes, the file counter and the interpreter are cleared first, so a repeated
  // Initialize starts with nothing loaded.
  ClearFiles();
  script_.ClearLoadNotes();
  script_.ResetFileCounter();
  interpreter_.Reset();
  state_.SetSystem(system_cdb);
  // Needs the system tree set on the line before.
  RegisterFolderAliases();
  // Both features are switched on in the system tree on every Initialize.
  WriteLong(state_.System(), "avg/skip_to_menu/enable", 1);
  WriteLong(state_.System(), "avg/auto_play/enable", 1);
  VelaResult result = LoadTables();
  // A table failure returns before history, pages and global state are set up.
  if (Failed(result)) return result;
  SetHistoryLimits(200, 10);
  ResetPages();
  SetupGlobalState();
  state_.DeclareLocalVariables();
  // With load_scenario the full file list, not macros only, is loaded and its result returned.
  if (load_scenario) return LoadFileList(false);
  return S_OK;
}

void VelaScenario::RegisterFolderAliases() {
  IGCDBNode* folders = state_.System()->FindNode("folder");
  IGStreamMng* streams = VelaGetStreamMng();
  if (!folders || !streams) return;
  // The enumeration begun here is handed back to EndData after the loop.
  VelaCDBDataEnum* values = folders->BeginData();
  while (IGCDBData* value = folders->NextData(values)) {
    if (value->GetType() != kCDBTypeString) continue;
    std::string path = static_cast<IGCDBDataString*>(value)->Get();
    // Adds a trailing '/' unless the path already ends in '/' or '\'; "bgm" becomes "bgm/". An
    // empty path is passed on unchanged, and non-string values are skipped.
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    streams->SetFolder(value->GetName(), path);
  }
  folders->EndData(values);
}

void VelaScenario::SetupGlobalState() {
  // The global tree must exist before LoadGlobal fills it and before its variables are declared.
  state_.CreateGlobal();
  LoadGlobal();
  state_.DeclareGlobalVariables();
}

void VelaScenario::Terminate() {
  // Global state is saved before files, stack and state are cleared.
  SaveGlobal();
  ClearFiles();
  interpreter_.ClearStack();
  state_.Clear();
}

VelaResult VelaScenario::LoadTables() { return state_.LoadTables(); }

// The global save data belongs to the save-data module; until it is
// plugged in, the global state lives for the process only.
VelaResult VelaScenario::SaveGlobal() { return S_OK; }
VelaResult VelaScenario::LoadGlobal() { return S_OK; }

// ---- scenario files ---------------------------------------------------------

VelaResult VelaScenario::AppendFile(IGStream* stream, std::string_view name) {
  return script_.AppendFile(stream, name);
}

VelaResult VelaScenario::RemoveFile(std::string_view name) { return script_.RemoveFile(name); }

VelaResult VelaScenario::LoadFileList(bool macro_only) { return script_.LoadFileList(state_.Table(), macro_only); }

void VelaScenario::ClearFiles() { script_.Clear(); }

// Table notes come first, then the script's notes.
std::vector<std::string> VelaScenario::LoadNotes() const {
  std::vector<std::string> notes = state_.TableNotes();
  notes.insert(notes.end(), script_.LoadNotes().begin(), script_.LoadNotes().end());
  return notes;
}

// ---- running ----------------------------------------------------------------

int VelaScenario::Play(IGPerformer* performer) { return interpreter_.Play(performer); }

VelaResult VelaScenario::NewGame(std::string_view label) {
  ResetPages();
  // A fresh local tree replaces the old one before local variables are reset.
  state_.SetLocal(NewTree());
  ResetLocalVariables();
  ClearPageHistory();
  interpreter_.ClearStack();
  state_.ResetSnapshot();
  WriteLong(state_.Global(), "flags/%memory%", 0);
  // An empty label stops after the reset with S_OK; any other label is passed to Go.
  if (label.empty()) return S_OK;
  return Go(label);
}

VelaResult VelaScenario::Go(std::string_view label) { return interpreter_.Go(label); }

VelaResult VelaScenario::Gosub(std::string_view target, std::string_view return_label) {
  return interpreter_.Gosub(target, return_label);
}

void VelaScenario::Return() { interpreter_.Return(); }

void VelaScenario::Exit(std::string_view code) { interpreter_.Exit(code); }

VelaResult VelaScenario::Jump(std::string_view label) { return interpreter_.Jump(label); }

int VelaScenario::CallLabel(IGPerformer* performer, std::string_view label, const std::vector<std::string>& args) {
  return interpreter_.CallLabel(performer, label, args);
}

int VelaScenario::PlayMemory(IGPerformer* performer, std::string_view label, bool mode) {
  return interpreter_.PlayMemory(performer, label, mode);
}

// ---- variables ----------------------------------------------------------------

void VelaScenario::ResetLocalVariables() { state_.ResetLocalVariables(); }

void VelaScenario::DeclareVariable(std::string_view name, bool local, int32_t value, bool overwrite) {
  state_.DeclareVariable(name, local, value, overwrite);
}

bool VelaScenario::VariableExists(std::string_view name) const { return state_.VariableExists(name); }

int32_t VelaScenario::GetVariable(std::string_view name) { return interpreter_.GetVariable(name); }

bool VelaScenario::SetVariable(std::string_view name, int32_t value) { return state_.SetVariable(name, value); }

// ---- page state ---------------------------------------------------------------

void VelaScenario::ResetPages() { state_.ResetPages(); }

void VelaScenario::RotatePage() { state_.RotatePage(); }

void VelaScenario::FormPage(IGCDBNode* source, IGCDBNode* page) { interpreter_.FormPage(source, page); }

void VelaScenario::TakeSnapshot() { interpreter_.TakeSnapshot(); }

VelaResult VelaScenario::RestorePosition(std::string_view label, int line) {
  return interpreter_.RestorePosition(label, line);
}

// ---- history ----------------------------------------------------------------

void VelaScenario::SetHistoryLimits(int max_pages, int max_snapshot_pages) {
  state_.SetHistoryLimits(max_pages, max_snapshot_pages);
}

void VelaScenario::ClearPageHistory() { state_.ClearPageHistory(); }

void VelaScenario::AddHistoryPage(IGCDBNode* page, bool ends_message) { state_.AddHistoryPage(page, ends_message); }

void VelaScenario::ShowHistory() {
  // The history node is built even without a performer, but shown only when one exists.
  ref_ptr<IGCDBNode> node = state_.BuildHistoryNode();
  if (IGPerformer* performer = GetPerformer()) performer->ShowHistory(node.get());
}

// ---- continual effects ------------------------------------------------------

void VelaScenario::StartContinualEffect(std::string_view id, IGCDBNode* line) { state_.StartContinualEffect(id, line); }

void VelaScenario::StopContinualEffect(std::string_view id) { state_.StopContinualEffect(id); }

void VelaScenario::ContinueEffect(std::string_view id) { state_.ContinueEffect(id); }

void VelaScenario::PruneContinualEffects() { interpreter_.PruneContinualEffects(); }

// ---- requests ---------------------------------------------------------------

void VelaScenario::Request(std::string_view name, std::string_view parameter) { requests_.Request(name, parameter); }

// Requests are processed with the interpreter's execution count and this engine.
int VelaScenario::ProcessRequest() { return requests_.Process(interpreter_.ExecCount(), this); }

// ---- errors -------------------------------------------------------------------

void VelaScenario::ReportScriptError(std::string_view text) { interpreter_.ReportScriptError(text); }
