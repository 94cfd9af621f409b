/*
 * Adds the game's own layer to the generic performer. It builds the text window and the choice
 * menu as planes, runs the registrar on each attached engine, and copies the page and chapter into
 * a node for PageInfo. Story commands are dispatched by name through a static table of member
 * functions; a handler returns 1 to go on, and the name entry returns 2 when abandoned. The zoom
 * commands rebuild the current page as a stripped copy with a cross fade and perform it again.
 */
#include "game/game_performer.h"

#include <cstdlib>

#include "framework/component/output.h"
#include "scenario/scenario.h"
#include "storage/cdb_access.h"
#include "storage/page_keys.h"
#include "storage/story_keys.h"

using namespace vela_cdb;

namespace {

// Gives the index-th sequence parameter, or "" when the page is null, has no parameter array, or
// holds fewer than index+1 entries.
std::string Parameter(IGCDBNode* page, int32_t index) {
  auto* params = dynamic_cast<IGCDBDataStringArray*>(page ? page->FindData(vela_page_key::kSequenceParam) : nullptr);
  if (!params || index >= params->GetCount()) return {};
  return params->GetAt(index);
}

}  // namespace

VelaGamePerformer::VelaGamePerformer(IGFrameHost& host, VelaScenario* engine, VelaStoryPictures pictures)
    : VelaPerformer(host), engine_for_widgets_(engine), pictures_(std::move(pictures)) {}

VelaGamePerformer::~VelaGamePerformer() { Stop(); }

// The text window starts hidden and sits under the root sprite at kWindowPriority. The menu is not
// added to the root here; both reach the base through SetStoryWidgets.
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
  // Each widget is detached only if it still has a parent, then released, so a later CreatePlanes
  // makes fresh ones.
  if (text_window_ && text_window_->HasParent()) text_window_->Remove();
  if (choice_menu_ && choice_menu_->HasParent()) choice_menu_->Remove();
  text_window_ = nullptr;
  choice_menu_ = nullptr;
}

void VelaGamePerformer::Attach(VelaScenario* engine) {
  VelaPerformer::Attach(engine);
  // The base attaches first, so the registrar sees an engine already attached; a null engine or an
  // unset registrar skips registration.
  if (engine && registrar_) registrar_(*engine);
}

void VelaGamePerformer::PageInfo(IGCDBNode* node) {
  VelaScenario* engine = Engine();
  if (!node || !engine) return;
  if (IGCDBNode* page = engine->GetPage()) node->GetNode("page")->CopyFrom(page);
  IGCDBNode* local = engine->GetLocalCDB();
  // The chapter is copied under the key "chaptor", spelled as the reader of this node expects it.
  if (IGCDBNode* chaptor = local ? local->FindNode(vela_local_key::kChapter) : nullptr)
    node->GetNode("chaptor")->CopyFrom(chaptor);
}

// ---- the game's own commands ----------------------------------------------------

const std::map<std::string, VelaGamePerformer::Command, std::less<>>& VelaGamePerformer::Commands() {
  // std::less<> lets find take a string_view without building a std::string; the table is built
  // once, on first use.
  static const std::map<std::string, Command, std::less<>> commands = {
      {"$f3_logic_main", &VelaGamePerformer::Nothing},      {"$otherview_begin", &VelaGamePerformer::OtherViewBegin},
      {"$otherview_end", &VelaGamePerformer::OtherViewEnd}, {"$name_entry", &VelaGamePerformer::NameEntry},
      {"$st_L_begin", &VelaGamePerformer::ZoomIn},          {"$st_L_end", &VelaGamePerformer::ZoomOut},
  };
  return commands;
}

bool VelaGamePerformer::KnowsCommand(std::string_view name) { return Commands().find(name) != Commands().end(); }

int VelaGamePerformer::SpecialCommand(IGCDBNode* page) {
  auto command = Commands().find(ReadString(page, vela_page_key::kSequenceCommand));
  // A command not in the table returns 1, just as Nothing does, so the story goes on.
  return command == Commands().end() ? 1 : (this->*command->second)(page);
}

int VelaGamePerformer::Nothing(IGCDBNode*) { return 1; }

int VelaGamePerformer::OtherViewBegin(IGCDBNode* page) {
  IGCDBNode* system = Engine() ? Engine()->GetSystemCDB() : nullptr;
  WriteLong(system, vela_system_key::kViewpointFrameType, 1);
  // atoi makes a missing or non-numeric parameter person 0.
  WriteLong(system, vela_system_key::kViewpointPerson, std::atoi(Parameter(page, 0).c_str()));
  return 1;
}

int VelaGamePerformer::OtherViewEnd(IGCDBNode*) {
  IGCDBNode* system = Engine() ? Engine()->GetSystemCDB() : nullptr;
  WriteLong(system, vela_system_key::kViewpointFrameType, 0);
  WriteLong(system, vela_system_key::kViewpointPerson, 0);
  return 1;
}

// A game without its name entry says so (the catalogue's notice) and goes
// on with the names it has.
int VelaGamePerformer::NameEntry(IGCDBNode*) {
  if (!screens_) {
    DebugLine("VelaGamePerformer::NameEntry 名前入力画面がありません");
    return 1;
  }
  // The abandoned outcome becomes 2; any other outcome continues with 1.
  return screens_->Open(VelaScreenId::kNameEntry, {Host()}) == VelaScreenOutcome::kAbandoned ? 2 : 1;
}

int VelaGamePerformer::ZoomIn(IGCDBNode* page) { return ZoomPage(page, 10); }

int VelaGamePerformer::ZoomOut(IGCDBNode* page) { return ZoomPage(page, 0); }

// For "$st_L_begin" with parameter 500, mode is 10, and zoom time and cross fade are both 500 ms,
// with the fade not waited for.
int VelaGamePerformer::ZoomPage(IGCDBNode* page, int32_t mode) {
  VelaScenario* engine = Engine();
  if (!engine || !engine->GetPage()) return 1;
  const int32_t ms = std::atoi(Parameter(page, 0).c_str());
  // Two copies are needed: previous stays whole so the fade runs from the full scene, while zoomed
  // is stripped below.
  ref_ptr<IGCDBNode> previous = CopyTree(engine->GetPage());
  ref_ptr<IGCDBNode> zoomed = CopyTree(engine->GetPage());
  // The page's commands ran on the page itself; its continual effects
  // (looping sounds, shakes, the effect counter) go on through the zoom.
  for (const char* path : {"text", vela_page_key::kEffectLine, vela_page_key::kCg, vela_page_key::kStand,
                           vela_page_key::kOverlap, "page_setting"})
    zoomed->RemoveNode(path);
  WriteLong(zoomed.get(), vela_page_key::kZoomMode, mode);
  WriteLong(zoomed.get(), vela_page_key::kZoomTime, ms);
  WriteString(zoomed.get(), vela_page_key::kSceneFadeType, "cross");
  WriteLong(zoomed.get(), vela_page_key::kSceneFadeTime, ms);
  WriteLong(zoomed.get(), vela_page_key::kSceneFadeNonWait, 1);
  // The previous page is set before the new one, so PerformPage fades from the unstripped copy.
  engine->SetPreviousPage(previous);
  engine->SetPage(zoomed);
  return PerformPage();
}

// The history runs inside the "history" request; a game without its
// screen says so (the catalogue's notice).
void VelaGamePerformer::ShowHistory(IGCDBNode* history) {
  if (!screens_) {
    VelaPerformer::ShowHistory(history);
    return;
  }
  // Otherwise the base's own history handling runs instead.
  screens_->Open(VelaScreenId::kHistory, {Host(), history});
}
