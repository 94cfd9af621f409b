#include "screens/system_menu.h"

#include "framework/app/app.h"
#include "presentation/bg_info.h"
#include "presentation/bg_mng.h"
#include "scenario/scenario.h"
#include "screens/toolbar.h"
#include "storage/cdb_access.h"

namespace {

// The requests the items ask for, by id.
const char* RequestOf(int32_t id) {
  switch (id) {
    case kSystemMenuReturn:
      return "return";
    case kSystemMenuConfig:
      return "config";
    case kSystemMenuVolume:
      return "volume";
    case kSystemMenuHideWindow:
      return "win_hide";
    case kSystemMenuSkip:
      return "skip_to_menu";
    case kSystemMenuSave:
      return "save";
    case kSystemMenuLoad:
      return "load";
    default:
      return nullptr;
  }
}

void AddItems(VelaSelectWindow& menu, bool replay, const VelaSystemMenuSettings& settings) {
  menu.AddItem(kSystemMenuReturn, replay ? "回想を終了する" : "タイトルへ戻る");
  menu.SetItemEnabled(menu.AddItem(kSystemMenuConfig, "ゲーム設定"), settings.config_screen);
  menu.SetItemEnabled(menu.AddItem(kSystemMenuVolume, "音響設定"), settings.volume_screen);
  menu.AddItem(kSystemMenuHideWindow, "ウィンドウ消去");
  menu.AddItem(kSystemMenuSkip, "スキップ");
  menu.AddItem(kSystemMenuQuit, "ゲーム終了");
  if (!replay) {
    menu.SetItemEnabled(menu.AddItem(kSystemMenuSave, "セーブ"), settings.save_screen);
    menu.SetItemEnabled(menu.AddItem(kSystemMenuLoad, "ロード"), settings.load_screen);
  }
  menu.AddItem(kSystemMenuClose, "閉じる");
}

// On the toolbar's edge: below the bar at the top, above it at the bottom.
void Place(VelaSelectWindow& menu, IGCDBNode* config) {
  const bool at_top = vela_cdb::ReadString(config, "screen/toolbar_position") == "top";
  ref_ptr<IGBg> layout = VelaLoadBg(VelaToolbar::kLayoutPicture);
  VelaRect bar{0, 560, 800, 600};
  if (layout) VelaBgInfo(layout.get()).GetLayerRect("%bar", at_top ? 1 : 0, &bar);
  const int32_t y = at_top ? bar.bottom : bar.top - menu.GetSize().height;
  menu.SetPos(bar.left, y, 0);
}

}  // namespace

int32_t VelaRunSystemMenu(VelaScenario& engine, const VelaSystemMenuSettings& settings) {
  const VelaDialogHost host = settings.host.Resolved();
  if (!host.root || !host.step) return kSystemMenuClose;
  const bool replay = engine.GetVariable("%memory%") != 0;
  ref_ptr<VelaSelectWindow> menu(new VelaSelectWindow());
  AddItems(*menu, replay, settings);
  if (!menu->Build()) return kSystemMenuClose;
  IGCDBNode* global = engine.GetGlobalCDB();
  Place(*menu, global ? global->FindNode("config") : nullptr);
  host.root->AddChild(menu.get(), kVelaSystemMenuPriority);
  menu->SetEffect("open");
  menu->WaitForEffect(host.step);
  while (menu->IsRunning()) host.step();
  const int32_t id = menu->IsCancelled() ? kSystemMenuClose : menu->GetChosenId();
  menu->SetEffect("close");
  menu->WaitForEffect(host.step);
  menu->Remove();

  if (const char* request = RequestOf(id)) {
    engine.Request(request, "");
  } else if (id == kSystemMenuQuit) {
    if (settings.close_window)
      settings.close_window();
    else
      RequestWindowClose();
  }
  return id;
}
