#include "game/game_performer.h"

#include <cstdlib>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "scenario/scenario.h"
#include "screen_kit/dialogs.h"
#include "storage/cdb_access.h"

using namespace vela_cdb;

namespace {

std::string Parameter(IGCDBNode* page, int32_t index) {
  auto* params = dynamic_cast<IGCDBDataStringArray*>(page ? page->FindData("sequence/param") : nullptr);
  if (!params || index >= params->GetCount()) return {};
  return params->GetAt(index);
}

}  // namespace

VelaGamePerformer::VelaGamePerformer(VelaScenario* engine, VelaPerformerDevices devices, VelaStoryPictures pictures)
    : VelaPerformer(std::move(devices)), engine_for_widgets_(engine), pictures_(std::move(pictures)) {}

VelaGamePerformer::~VelaGamePerformer() { Stop(); }

void VelaGamePerformer::CreatePlanes() {
  VelaPerformer::CreatePlanes();
  text_window_ = ref_ptr<VelaTextWindow>(new VelaTextWindow(engine_for_widgets_, pictures_));
  text_window_->SetVisible(false);
  GetRootSprite()->AddChild(text_window_.get(), kWindowPriority);
  choice_menu_ = ref_ptr<VelaChoiceMenu>(new VelaChoiceMenu(pictures_));
  SetStoryWidgets(text_window_.get(), choice_menu_.get());
}

void VelaGamePerformer::DestroyPlanes() {
  VelaPerformer::DestroyPlanes();
  if (text_window_ && text_window_->HasParent()) text_window_->Remove();
  if (choice_menu_ && choice_menu_->HasParent()) choice_menu_->Remove();
  text_window_ = nullptr;
  choice_menu_ = nullptr;
}

void VelaGamePerformer::Attach(VelaScenario* engine) {
  VelaPerformer::Attach(engine);
  if (engine && registrar_) registrar_(*engine);
}

void VelaGamePerformer::PageInfo(IGCDBNode* node) {
  VelaScenario* engine = Engine();
  if (!node || !engine) return;
  if (IGCDBNode* page = engine->GetPage()) node->GetNode("page")->CopyFrom(page);
  IGCDBNode* local = engine->GetLocalCDB();
  if (IGCDBNode* chaptor = local ? local->FindNode("/system/chaptor") : nullptr)
    node->GetNode("chaptor")->CopyFrom(chaptor);
}

bool VelaGamePerformer::KnowsCommand(std::string_view name) {
  for (std::string_view known :
       {"$f3_logic_main", "$otherview_begin", "$otherview_end", "$name_entry", "$st_L_begin", "$st_L_end"})
    if (name == known) return true;
  return false;
}

int VelaGamePerformer::SpecialCommand(IGCDBNode* page) {
  VelaScenario* engine = Engine();
  const std::string command = ReadString(page, "sequence/command");
  IGCDBNode* system = engine ? engine->GetSystemCDB() : nullptr;
  if (command == "$otherview_begin") {
    WriteLong(system, "avg/viewpoint/frametype", 1);
    WriteLong(system, "avg/viewpoint/person", std::atoi(Parameter(page, 0).c_str()));
  } else if (command == "$otherview_end") {
    WriteLong(system, "avg/viewpoint/frametype", 0);
    WriteLong(system, "avg/viewpoint/person", 0);
  } else if (command == "$name_entry") {
    if (name_entry_) return name_entry_() ? 1 : 2;
  } else if (command == "$st_L_begin") {
    return ZoomPage(page, 10);
  } else if (command == "$st_L_end") {
    return ZoomPage(page, 0);
  }
  return 1;
}

int VelaGamePerformer::ZoomPage(IGCDBNode* page, int32_t mode) {
  VelaScenario* engine = Engine();
  if (!engine || !engine->GetPage()) return 1;
  const int32_t ms = std::atoi(Parameter(page, 0).c_str());
  ref_ptr<IGCDBNode> previous = CopyTree(engine->GetPage());
  ref_ptr<IGCDBNode> zoomed = CopyTree(engine->GetPage());
  for (const char* path : {"text", "effect", "plane/cg", "plane/stand", "plane/overlap", "page_setting"})
    zoomed->RemoveNode(path);
  WriteLong(zoomed.get(), "plane/zoom/mode", mode);
  WriteLong(zoomed.get(), "plane/zoom/time", ms);
  WriteString(zoomed.get(), "page_setting/scene_fade/type", "cross");
  WriteLong(zoomed.get(), "page_setting/scene_fade/time", ms);
  WriteLong(zoomed.get(), "page_setting/scene_fade/nonwait", 1);
  engine->SetPreviousPage(previous);
  engine->SetPage(zoomed);
  return PerformPage();
}

// Until the game has its history screen, a notice says so. It runs inside
// the "history" request, so it processes no further requests.
void VelaGamePerformer::ShowHistory(IGCDBNode* history) {
  if (history_) {
    history_(history);
    return;
  }
  VelaDialogHost host;
  host.root = Devices().root;
  host.input = Devices().input;
  host.step = [this] { Step(); };
  ShowNotice(kVelaNoHistoryNotice, kNoHistoryNoticeMs, {}, host);
}
