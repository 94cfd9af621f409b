/*
 * Runs the story's system menu as a modal select window. AddItems builds the items, with save and
 * load left out during a replay and the items disabled whose screen the game lacks, and Place sets
 * the window against the toolbar. VelaRunSystemMenu then plays the open effect and steps frames
 * until a choice or a cancel, plays the close effect and removes the window. Only after that does
 * it turn the chosen id into a queued request or a close of the host, and it returns that id
 * either way.
 */
#include "screens/system_menu.h"

#include "presentation/bg_info.h"
#include "presentation/bg_mng.h"
#include "scenario/request_names.h"
#include "screens/toolbar.h"
#include "storage/cdb_access.h"
#include "storage/story_keys.h"

namespace {

// The requests the items ask for, by id.
const char* RequestOf(int32_t id) {
  // Quit and close have no request, so they give null and the caller deals with them itself.
  switch (id) {
    case kSystemMenuReturn:
      return vela_request::kReturnToTitle;
    case kSystemMenuConfig:
      return vela_request::kConfig;
    case kSystemMenuVolume:
      return vela_request::kVolume;
    case kSystemMenuHideWindow:
      return vela_request::kHideWindow;
    case kSystemMenuSkip:
      return vela_request::kSkipToMenu;
    case kSystemMenuSave:
      return vela_request::kSave;
    case kSystemMenuLoad:
      return vela_request::kLoad;
    default:
      return nullptr;
  }
}

void AddItems(VelaSelectWindow& menu, bool replay, const VelaScreenSet& screens) {
  menu.AddItem(kSystemMenuReturn, replay ? "回想を終了する" : "タイトルへ戻る");
  menu.SetItemEnabled(menu.AddItem(kSystemMenuConfig, "ゲーム設定"), screens.Has(VelaScreenId::kConfig));
  menu.SetItemEnabled(menu.AddItem(kSystemMenuVolume, "音響設定"), screens.Has(VelaScreenId::kVolume));
  menu.AddItem(kSystemMenuHideWindow, "ウィンドウ消去");
  menu.AddItem(kSystemMenuSkip, "スキップ");
  menu.AddItem(kSystemMenuQuit, "ゲーム終了");
  if (!replay) {
    menu.SetItemEnabled(menu.AddItem(kSystemMenuSave, "セーブ"), screens.Has(VelaScreenId::kSave));
    menu.SetItemEnabled(menu.AddItem(kSystemMenuLoad, "ロード"), screens.Has(VelaScreenId::kLoad));
  }
  menu.AddItem(kSystemMenuClose, "閉じる");
}

// On the toolbar's edge: below the bar at the top, above it at the bottom.
void Place(VelaSelectWindow& menu, IGCDBNode* config) {
  const bool at_top = vela_cdb::ReadString(config, "screen/toolbar_position") == "top";
  ref_ptr<IGBg> layout = VelaLoadBg(VelaToolbar::kLayoutPicture);
  // The bar's place when the layout picture does not load.
  VelaRect bar{0, 560, 800, 600};
  if (layout) VelaBgInfo(layout.get()).GetLayerRect("%bar", at_top ? 1 : 0, &bar);
  // With the default bar at the bottom and a menu 200 high, y is 560 - 200 = 360.
  const int32_t y = at_top ? bar.bottom : bar.top - menu.GetSize().height;
  menu.SetPos(bar.left, y, 0);
}

}  // namespace

int32_t VelaRunSystemMenu(IGFrameHost& host, VelaRequestQueue& requests, const IGStoryTrees& story,
                          const VelaScreenSet& screens) {
  IGRootJob* root = host.RootJob();
  // Without a root job or a host that can wait, nothing is shown and the menu counts as closed.
  if (!root || !host.CanWait()) return kSystemMenuClose;
  IGCDBNode* global = story.GetGlobalCDB();
  // A nonzero value marks a replay, which changes the first item and drops save and load.
  const bool replay = vela_cdb::ReadLong(global, vela_global_key::kMemory) != 0;
  ref_ptr<VelaSelectWindow> menu(new VelaSelectWindow());
  AddItems(*menu, replay, screens);
  if (!menu->Build()) return kSystemMenuClose;
  Place(*menu, global ? global->FindNode("config") : nullptr);
  root->AddChild(menu.get(), kVelaSystemMenuPriority);
  const auto step = [&host] { host.Step(); };
  menu->SetEffect("open");
  menu->WaitForEffect(step);
  while (menu->IsRunning()) host.Step();
  // A cancel counts as the close item.
  const int32_t id = menu->IsCancelled() ? kSystemMenuClose : menu->GetChosenId();
  menu->SetEffect("close");
  menu->WaitForEffect(step);
  menu->Remove();

  if (const char* request = RequestOf(id))
    requests.Request(request, "");
  else if (id == kSystemMenuQuit)
    host.RequestClose();
  return id;
}
