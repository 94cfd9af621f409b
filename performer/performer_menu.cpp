// Choice menus and the script check of a page.
#include "base/string_format.h"
#include "framework/app/app.h"
#include "performer/message_text.h"
#include "performer/performer.h"
#include "performer/planes_apply.h"
#include "scenario/save_data.h"
#include "scenario/scenario.h"
#include "storage/cdb_access.h"
#include "storage/page_keys.h"
#include "storage/story_keys.h"

using namespace vela_cdb;

namespace {

// The menu leaves the root sprite however RunMenu ends, also when the quit
// exception passes.
struct ShownMenu {
  IGSprite* sprite;
  ~ShownMenu() {
    if (sprite && sprite->HasParent()) sprite->Remove();
  }
};

}  // namespace

// Returns 1 without showing anything when there is no engine or no menu. Otherwise it autosaves,
// builds and opens the menu, and steps frames until the opening effect ends. It then loops until
// the menu is done or a request returns 2, closes the menu and steps until the closing effect
// ends. The result is 2 when a request ended the menu, otherwise 1.
int VelaPerformer::RunMenu(IGCDBNode* menu) {
  if (!engine_ || !menu_) return 1;
  IGCDBNode* page = engine_->GetPage();
  // No rotating autosave is written when the page's exec line equals the last loaded line, which
  // means the menu was reached again straight after a load at that line. A memory replay never
  // autosaves.
  if (ReadLong(page, vela_page_key::kExecLine) != ReadLong(engine_->GetLocalCDB(), vela_local_key::kLastLoadLine) &&
      ReadLong(System(), vela_system_key::kMemoryReplay) == 0)
    engine_->SaveRotating(kVelaRotatingAutosave);
  menu_->Build(menu);
  // The guard is made before the sprite is added; its destructor checks HasParent, so it only
  // removes a sprite that is still attached.
  ShownMenu shown{menu_->Sprite()};
  root_sprite_->AddChild(menu_->Sprite(), kMenuPriority);
  menu_->Open();
  while (menu_->IsEffectRunning()) Step();
  int result = 1;
  for (;;) {
    if (menu_->IsDone()) break;
    // A request answered with 2 ends the menu without a choice, but the menu is still closed and
    // its closing effect still runs.
    if (engine_->ProcessRequest() == 2) {
      result = 2;
      break;
    }
    Step();
    // Escape, the right button and the other request keys work while the
    // menu waits, as on a page; they run at the next round.
    if (!menu_->IsDone()) RaiseKeyRequests(menu_->Sprite());
  }
  menu_->Close();
  while (menu_->IsEffectRunning()) Step();
  return result;
}

// A page with a sequence command is not checked at all. Every problem goes to ReportScriptError,
// so the return value is always 0.
int VelaPerformer::CheckPage(VelaScenario* engine, IGCDBNode* page) {
  if (!engine || !page || !ReadString(page, vela_page_key::kSequenceCommand).empty()) return 0;
  if (IGCDBNode* lines = page->FindNode(vela_page_key::kEffectLine)) {
    // Lines in their numeric order (the tree's enumeration has none).
    for (int32_t i = 0;; ++i) {
      IGCDBNode* line = lines->FindNode(std::to_string(i));
      if (!line) break;
      effects_.ProcessEffectCommand(line, page, true);
    }
  }
  const std::string name = ReadString(page, vela_page_key::kName);
  const std::string text = ReadString(page, vela_page_key::kText);
  // Without a text window, the name and text are not checked for fit.
  if (window_) {
    window_->SetMessage(name, ReadString(page, vela_page_key::kTrueName));
    VelaAddMessageText(window_, text, engine);
    if (!window_->NameFits()) engine->ReportScriptError(VelaFormat("名前がはみ出している:%s", name.c_str()));
    if (!window_->TextFits()) engine->ReportScriptError(VelaFormat("テキストがはみ出している:%s", text.c_str()));
    // Clearing the texts leaves the window empty after the check.
    window_->ClearTexts();
  }
  IGCDBNode* table = engine->GetTableCDB();
  const int32_t bg = ReadLong(page, vela_page_key::kBgNo);
  // Number 0 means no background and is not looked up; the same holds for the CG below.
  if (bg != 0 && !FindString(table, VelaFormat("bg/%d/filename", bg)))
    engine->ReportScriptError(VelaFormat("未定義のＢＧが使用されている:%d", bg));
  const int32_t cg = ReadLong(page, vela_page_key::kCgNo);
  if (cg != 0 && !FindString(table, VelaFormat("cg/%d/filename", cg)))
    engine->ReportScriptError(VelaFormat("未定義のＣＧが使用されている:%d", cg));
  for (int32_t slot = 0; slot < kVelaStandSlots; ++slot) {
    const std::string base = VelaFormat(vela_page_key::kStandSlot, slot) + "/";
    const std::string id = ReadString(page, base + "name");
    if (id.empty()) continue;
    CheckStand(engine, id, ReadString(page, base + "cloth"), ReadLong(page, base + "face"));
  }
  return 0;
}

// Reports only the first problem it finds: an unknown character or one without "stx", then an
// unknown cloth, then an unknown face. The cloth is taken by value because "default" may be
// replaced.
void VelaPerformer::CheckStand(VelaScenario* engine, const std::string& id, std::string cloth, int32_t face) {
  IGCDBNode* table = engine->GetTableCDB();
  if (!table || !table->FindNode("stand/" + id) || !table->FindData("stand/" + id + "/stx")) {
    engine->ReportScriptError(VelaFormat("未定義のキャラＩＤが使用されている:%s", id.c_str()));
    return;
  }
  const std::string face_map = "stand/" + id + "/face_map";
  if (!cloth.empty()) {
    // If the character has no default_cloth, the literal "default" is looked up as a cloth.
    if (cloth == "default") {
      if (IGCDBDataString* fallback = FindString(table, "stand/" + id + "/default_cloth")) cloth = fallback->Get();
    }
    if (!table->FindNode(face_map + "/" + cloth)) {
      engine->ReportScriptError(VelaFormat("未定義の服装ＩＤが使用されている:%s", cloth.c_str()));
      return;
    }
    if (!FindLong(table, VelaFormat("%s/%s/%d", face_map.c_str(), cloth.c_str(), face)))
      engine->ReportScriptError(VelaFormat("未定義の表情番号が使用されている:%d", face));
    return;
  }
  // With no cloth given, a face passes if any cloth's face map has it.
  IGCDBNode* map = table->FindNode(face_map);
  if (!map) {
    engine->ReportScriptError(VelaFormat("テーブルデータが異常:%s", id.c_str()));
    return;
  }
  bool found = false;
  VelaCDBChildEnum* cursor = map->BeginChildren();
  while (IGCDBNode* child = map->NextChild(cursor))
    if (FindLong(child, std::to_string(face))) found = true;
  // Each BeginChildren cursor is closed with EndChildren.
  map->EndChildren(cursor);
  if (!found) engine->ReportScriptError(VelaFormat("未定義の表情番号が使用されている:%d", face));
}
