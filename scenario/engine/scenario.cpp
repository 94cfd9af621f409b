// The engine's life cycle, requests, history and continual-effect bookkeeping.
#include "scenario/engine/scenario.h"

#include <cstdlib>

#include "base/string_format.h"
#include "scenario/engine/cdb_access.h"
#include "scenario/engine/table_loader.h"
#include "storage/stream_mng.h"

using namespace vela_cdb;

VelaScenario::VelaScenario() : random_([] { return std::rand(); }) {
  table_ = NewTree();
  global_ = NewTree();
  local_defaults_ = NewTree();
  local_ = NewTree();
  ResetPages();
}

VelaScenario::~VelaScenario() = default;

VelaResult VelaScenario::Initialize(IGCDBNode* system_cdb, bool load_scenario) {
  ClearFiles();
  file_counter_ = 0;
  exec_count_ = 0;
  frames_.clear();
  system_ = system_cdb ? ref_ptr<IGCDBNode>(system_cdb) : NewTree();
  RegisterFolderAliases();
  WriteLong(system_.get(), "avg/skip_to_menu/enable", 1);
  WriteLong(system_.get(), "avg/auto_play/enable", 1);
  VelaResult result = LoadTables();
  if (Failed(result)) return result;
  SetHistoryLimits(200, 10);
  ResetPages();
  SetupGlobalState();
  DeclareLocalVariables();
  if (load_scenario) return LoadFileList(false);
  return S_OK;
}

void VelaScenario::RegisterFolderAliases() {
  IGCDBNode* folders = system_->FindNode("folder");
  IGStreamMng* streams = VelaGetStreamMng();
  if (!folders || !streams) return;
  VelaCDBDataEnum* values = folders->BeginData();
  while (IGCDBData* value = folders->NextData(values)) {
    if (value->GetType() != kCDBTypeString) continue;
    std::string path = static_cast<IGCDBDataString*>(value)->Get();
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    streams->SetFolder(value->GetName(), path);
  }
  folders->EndData(values);
}

void VelaScenario::Terminate() {
  SaveGlobal();
  ClearFiles();
  frames_.clear();
  table_ = NewTree();
  global_ = NewTree();
  local_defaults_ = NewTree();
  local_ = NewTree();
  ResetPages();
  history_.Clear();
  snapshot_ = VelaSnapshot();
}

VelaResult VelaScenario::LoadTables() {
  table_ = NewTree();
  return VelaLoadTables(table_.get());
}

// The global save data belongs to the save-data module; until it is
// plugged in, the global state lives for the process only.
VelaResult VelaScenario::SaveGlobal() { return S_OK; }
VelaResult VelaScenario::LoadGlobal() { return S_OK; }

// ---- history ----------------------------------------------------------------

void VelaScenario::SetHistoryLimits(int max_pages, int max_snapshot_pages) {
  history_.SetLimits(max_pages, max_snapshot_pages);
  snapshot_.history.clear();
}

void VelaScenario::ClearPageHistory() {
  history_.Clear();
  snapshot_.history.clear();
}

void VelaScenario::AddHistoryPage(IGCDBNode* page, bool ends_message) { history_.Add(page, ends_message); }

void VelaScenario::ShowHistory() {
  ref_ptr<IGCDBNode> node = history_.BuildNode();
  if (performer_) performer_->ShowHistory(node.get());
}

// ---- continual effects ------------------------------------------------------

void VelaScenario::StartContinualEffect(std::string_view id, IGCDBNode* line) {
  std::string path = "effect/continual/" + std::string(id);
  StopContinualEffect(id);
  page_->GetNode(path)->CopyFrom(line);
}

void VelaScenario::StopContinualEffect(std::string_view id) {
  page_->RemoveNode("effect/continual/" + std::string(id));
}

void VelaScenario::ContinueEffect(std::string_view id) {
  std::string path = "effect/continual/" + std::string(id);
  if (page_->FindNode(path)) WriteLong(page_.get(), path + "/sys/continual", 1);
}

void VelaScenario::PruneContinualEffects() {
  IGCDBNode* continual = page_ ? page_->FindNode("effect/continual") : nullptr;
  if (!continual) return;
  const int level = StackLevel();
  const std::string major = frames_.empty() ? std::string() : frames_.back().label.major;
  std::vector<ref_ptr<IGCDBNode>> effects;
  VelaCDBChildEnum* cursor = continual->BeginChildren();
  while (IGCDBNode* child = continual->NextChild(cursor)) effects.emplace_back(child);
  continual->EndChildren(cursor);
  for (const ref_ptr<IGCDBNode>& effect : effects) {
    IGCDBNode* node = effect.get();
    if (ReadLong(node, "sys/exec_count") != exec_count_) continue;
    int effect_level = ReadLong(node, "sys/stack_level");
    bool left = effect_level > level || (effect_level == level && ReadString(node, "sys/label") != major);
    if (!left) continue;
    if (ReadLong(node, "sys/continual") == 1) {
      WriteLong(node, "sys/continual", 0);
      WriteLong(node, "sys/stack_level", level);
      WriteLong(node, "sys/exec_count", exec_count_);
      WriteString(node, "sys/label", major);
    } else {
      continual->RemoveChild(node->GetName());
    }
  }
}

void VelaScenario::AgeContinualEffects() {
  IGCDBNode* continual = page_->FindNode("effect/continual");
  if (!continual) return;
  VelaCDBChildEnum* cursor = continual->BeginChildren();
  while (IGCDBNode* child = continual->NextChild(cursor)) {
    IGCDBDataLong* lifetime = child->GetLong("sys/lifetime");
    lifetime->Set(lifetime->Get() + 1);
  }
  continual->EndChildren(cursor);
}

// ---- requests ---------------------------------------------------------------

void VelaScenario::Request(std::string_view name, std::string_view parameter) {
  if (!requests_enabled_ || IsRequestBlocked(name)) return;
  pending_ = std::make_unique<PendingRequest>(PendingRequest{std::string(name), std::string(parameter)});
}

VelaResult VelaScenario::SetRequestBlocked(std::string_view name, bool blocked) {
  auto it = handlers_.find(std::string(name));
  if (it == handlers_.end()) return E_FAIL;
  it->second.blocked = blocked;
  return S_OK;
}

bool VelaScenario::IsRequestBlocked(std::string_view name) const {
  auto it = handlers_.find(std::string(name));
  return it != handlers_.end() && it->second.blocked;
}

const std::string* VelaScenario::GetPendingRequest() const {
  if (!pending_ || processing_) return nullptr;
  return &pending_->name;
}

void VelaScenario::RegisterRequestHandler(std::string_view name, IGRequestHandler* handler) {
  handlers_[std::string(name)] = HandlerEntry{ref_ptr<IGRequestHandler>(handler), false};
}

int VelaScenario::ProcessRequest() {
  if (exec_count_ != 1 || !pending_) return 1;
  processing_ = std::move(pending_);
  auto it = handlers_.find(processing_->name);
  int result = 0;
  if (it != handlers_.end() && it->second.handler) {
    // The handler may replace itself in the registry; hold it for the call.
    ref_ptr<IGRequestHandler> handler = it->second.handler;
    struct Clear {
      std::unique_ptr<PendingRequest>& slot;
      ~Clear() { slot.reset(); }
    } clear{processing_};
    return handler->HandleRequest(processing_->name, processing_->parameter, this);
  }
  processing_.reset();
  return result;
}
