// The engine's life cycle, and its operations handed to its parts.
#include "scenario/scenario.h"

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/input/input_device.h"
#include "framework/jobs/root_job.h"
#include "scenario/engine_job.h"
#include "storage/cdb_access.h"
#include "storage/story_keys.h"
#include "storage/stream_mng.h"

using namespace vela_cdb;

// The interpreter and the save data are given references to sibling members, so each of them
// reaches the script, the state and the requests through this engine.
VelaScenario::VelaScenario()
    : interpreter_(*this, script_, state_, requests_), save_data_(*this, state_, interpreter_), config_(*this, state_) {
  // Script errors that the story state finds go through the interpreter, the same path that
  // ReportScriptError below takes.
  state_.SetScriptErrorReport([this](std::string_view text) { interpreter_.ReportScriptError(text); });
  // Each snapshot the state takes also copies the screen, so the thumbnail of the next save shows
  // that save point rather than a later screen.
  state_.SetSnapshotHook([this] { save_data_.CaptureScreen(); });
}

VelaScenario::~VelaScenario() = default;

// ---- life cycle -------------------------------------------------------------

VelaResult VelaScenario::Initialize(IGCDBNode* system_cdb, bool load_scenario) {
  // The script, its load notes, its file counter and the interpreter are emptied first, so a
  // repeated Initialize keeps nothing from the earlier script.
  ClearFiles();
  script_.ClearLoadNotes();
  script_.ResetFileCounter();
  interpreter_.Reset();
  // Everything after this reads the system CDB (the folder aliases, the two flags, the save
  // folder's savestream/path), so it has to be set here, before them.
  state_.SetSystem(system_cdb);
  RegisterFolderAliases();
  // Skipping to the menu and auto play are switched on at every Initialize, whatever the system
  // CDB held.
  WriteLong(state_.System(), vela_system_key::kSkipToMenuEnable, 1);
  WriteLong(state_.System(), vela_system_key::kAutoPlayEnable, 1);
  save_data_.Initialize();
  AttachJob();
  // When the tables fail, the job is already attached and the save folder taken, but no pages,
  // global state or variables are set up.
  VelaResult result = LoadTables();
  if (Failed(result)) return result;
  // The history keeps up to 200 pages and the snapshot up to 10.
  SetHistoryLimits(200, 10);
  ResetPages();
  // The global data, with its settings, is in place before the local variables are declared and
  // before the start settings are applied.
  SetupGlobalState();
  state_.DeclareLocalVariables();
  config_.ApplyStartSettings();
  // Without load_scenario the script stays empty; false asks LoadFileList for every file, not only
  // the macro ones.
  if (load_scenario) return LoadFileList(false);
  return S_OK;
}

// Each string value under the system CDB's "folder" node becomes a folder alias of the same name;
// with no such node or no stream manager, nothing is registered.
void VelaScenario::RegisterFolderAliases() {
  IGCDBNode* folders = state_.System()->FindNode("folder");
  IGStreamMng* streams = VelaGetStreamMng();
  if (!folders || !streams) return;
  VelaCDBDataEnum* values = folders->BeginData();
  while (IGCDBData* value = folders->NextData(values)) {
    // Values that are not strings are passed over.
    if (value->GetType() != kCDBTypeString) continue;
    std::string path = static_cast<IGCDBDataString*>(value)->Get();
    // A slash is added only when the path ends in neither separator: "data" becomes "data/", while
    // "data/" and "data\" stay as they are; an empty path is registered empty.
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    streams->SetFolder(value->GetName(), path);
  }
  folders->EndData(values);
}

// The settings start from their defaults; a global save of this game then
// replaces them with everything else it holds.
void VelaScenario::SetupGlobalState() {
  // The global CDB is created and filled with the defaults before any load, so a missing or
  // refused global save still leaves every setting with a value.
  state_.CreateGlobal();
  config_.InstallDefaults();
  // The global save is read only when kGlobalInit reads 0; any other value keeps the defaults.
  if (ReadLong(state_.System(), vela_system_key::kGlobalInit) == 0) LoadGlobal();
  state_.DeclareGlobalVariables();
}

void VelaScenario::AttachJob() {
  // The job is made once and kept, so repeated Initialize calls reuse it.
  if (!job_) job_ = ref_ptr<IGJob>(new VelaEngineJob([this] { OnFrame(); }));
  // An attached job is not added a second time.
  if (job_->HasParent()) return;
  IGFrameHost* host = FrameHost();
  // Without a frame host or a root job the job stays detached; a later AttachJob can still attach
  // it.
  if (IGRootJob* root = host ? host->RootJob() : nullptr) root->AddChild(job_.get(), 0);
}

void VelaScenario::DetachJob() {
  if (job_ && job_->HasParent()) job_->Remove();
}

void VelaScenario::OnFrame() {
  config_.FrameWork();
  UpdateSkipLevel();
}

void VelaScenario::UpdateSkipLevel() {
  VelaSkipInput input;
  // An installed skip_input_ replaces the devices; with neither, the input stays as it was
  // constructed.
  if (skip_input_) {
    input = skip_input_();
  } else if (IGInput* keys = FrameHost() ? FrameHost()->Input() : nullptr) {
    // The keys count as readable only while nothing holds the focus.
    input.readable = FrameHost()->Focus() == nullptr;
    input.advance_pressed = (keys->GetState(kActionAdvance) & kInputPressed) != 0;
    input.skip_held = (keys->GetState(kActionSkip) & kInputHeld) != 0;
    input.message_skip_held = (keys->GetState(kActionMessageSkip) & kInputHeld) != 0;
  }
  // The level is worked out from the system CDB's settings, the input and whether a request is
  // running or waiting; input_skip_level_ is updated through the pointer.
  skip_level_ = VelaComputeSkipLevel(state_.System(), input, requests_.IsProcessing(), requests_.Pending() != nullptr,
                                     &input_skip_level_);
}

void VelaScenario::Terminate() {
  // The global data is written first, while the state still holds the global CDB that state_.Clear
  // below lets go of.
  SaveGlobal();
  // The job leaves the root job before the script and state are cleared, so no later frame runs on
  // a torn-down engine.
  DetachJob();
  ClearFiles();
  interpreter_.ClearStack();
  state_.Clear();
  save_data_.Clear();
  config_.Clear();
}

VelaResult VelaScenario::LoadTables() { return state_.LoadTables(); }

VelaResult VelaScenario::SaveGlobal() { return save_data_.SaveGlobal(); }
VelaResult VelaScenario::LoadGlobal() { return save_data_.LoadGlobal(); }

// ---- save data ----------------------------------------------------------------------

VelaResult VelaScenario::LoadGame(IGStream* stream) { return save_data_.LoadGame(stream); }

VelaResult VelaScenario::SaveGameToFile(std::string_view path, std::string_view kind) {
  return save_data_.SaveGameToFile(path, kind);
}

VelaResult VelaScenario::SaveGame(IGStream* stream, std::string_view kind) { return save_data_.SaveGame(stream, kind); }

VelaResult VelaScenario::SaveRotating(std::string_view kind) { return save_data_.SaveRotating(kind); }

void VelaScenario::SetSaveListFilter(std::string_view kind) { save_data_.SetSaveListFilter(kind); }

bool VelaScenario::NextSaveFile(VelaSaveFileRecord* record) { return save_data_.NextSaveFile(record); }

void VelaScenario::EndSaveList() { save_data_.EndSaveList(); }

VelaResult VelaScenario::ReadSaveInfo(IGStream* stream, VelaSaveHeader* header, IGBg** thumbnail,
                                      IGCDBNode** description) {
  return save_data_.ReadSaveInfo(stream, header, thumbnail, description);
}

VelaResult VelaScenario::ReadSaveInfoFromFile(std::string_view path, VelaSaveHeader* header, IGBg** thumbnail,
                                              IGCDBNode** description) {
  return save_data_.ReadSaveInfoFromFile(path, header, thumbnail, description);
}

VelaResult VelaScenario::ReadSaveTree(IGStream* stream, VelaSaveHeader* header, IGCDBNode** tree) {
  return save_data_.ReadSaveTree(stream, header, tree);
}

VelaResult VelaScenario::ReadSaveTreeFromFile(std::string_view path, VelaSaveHeader* header, IGCDBNode** tree) {
  return save_data_.ReadSaveTreeFromFile(path, header, tree);
}

// ---- scenario files ---------------------------------------------------------

VelaResult VelaScenario::AppendFile(IGStream* stream, std::string_view name) {
  return script_.AppendFile(stream, name);
}

VelaResult VelaScenario::RemoveFile(std::string_view name) { return script_.RemoveFile(name); }

VelaResult VelaScenario::LoadFileList(bool macro_only) { return script_.LoadFileList(state_.Table(), macro_only); }

void VelaScenario::ClearFiles() { script_.Clear(); }

// The table's notes come first, then the script's.
std::vector<std::string> VelaScenario::LoadNotes() const {
  std::vector<std::string> notes = state_.TableNotes();
  notes.insert(notes.end(), script_.LoadNotes().begin(), script_.LoadNotes().end());
  return notes;
}

// ---- running ----------------------------------------------------------------

int VelaScenario::Play(IGPerformer* performer) { return interpreter_.Play(performer); }

// A new game resets the pages, replaces the local tree, clears the local variables, the page
// history, the call stack and the snapshot, and sets the global kMemory value to 0.
VelaResult VelaScenario::NewGame(std::string_view label) {
  ResetPages();
  state_.SetLocal(NewTree());
  ResetLocalVariables();
  ClearPageHistory();
  interpreter_.ClearStack();
  state_.ResetSnapshot();
  WriteLong(state_.Global(), vela_global_key::kMemory, 0);
  // With an empty label the story is only reset; nothing is run.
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
  // The history node is built even when no performer is present; it is shown only when one exists.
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

// The requests are processed with the interpreter's execution count and this engine.
int VelaScenario::ProcessRequest() { return requests_.Process(interpreter_.ExecCount(), this); }

// ---- errors -------------------------------------------------------------------

void VelaScenario::ReportScriptError(std::string_view text) { interpreter_.ReportScriptError(text); }
