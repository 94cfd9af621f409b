/*
 * Holds the fixed table of screens and a table of openers set at run time, both indexed by the
 * enum's integer value, so kScreens must stay in VelaScreenId order. Open runs the registered
 * opener, or else passes the screen's notice and its duration to the teller and reports
 * kUnavailable.
 */
#include "screens/screen_catalogue.h"

namespace {

// The list, in the order of VelaScreenId.
constexpr VelaScreenInfo kScreens[kVelaScreenCount] = {
    {VelaScreenId::kSave, "save", "セーブ画面はまだありません", 2000},
    {VelaScreenId::kLoad, "load", "ロード画面はまだありません", 2000},
    {VelaScreenId::kConfig, "config", "設定画面はまだありません", 2000},
    {VelaScreenId::kVolume, "volume", "設定画面はまだありません", 2000},
    {VelaScreenId::kHistory, "history", "履歴画面はまだありません", 1500},
    {VelaScreenId::kGallery, "gallery", "ギャラリーはまだありません", 2000},
    // Without it the story goes on with the names it has.
    {VelaScreenId::kNameEntry, "name entry", "名前入力画面はまだありません", 2000},
    {VelaScreenId::kSystemMenu, "system menu", "システムメニューはまだありません", 2000},
};

// The enum values run from 0 to kVelaScreenCount - 1 and serve as indexes into both arrays.
int32_t IndexOf(VelaScreenId id) { return static_cast<int32_t>(id); }

}  // namespace

const VelaScreenInfo& VelaScreenInfoOf(VelaScreenId id) { return kScreens[IndexOf(id)]; }

VelaScreenSet VelaScreenSet::All() {
  VelaScreenSet all;
  for (const VelaScreenInfo& screen : kScreens) all.Add(screen.id);
  return all;
}

void VelaScreenCatalogue::Register(VelaScreenId id, Opener opener) { openers_[IndexOf(id)] = std::move(opener); }

bool VelaScreenCatalogue::IsAvailable(VelaScreenId id) const { return static_cast<bool>(openers_[IndexOf(id)]); }

VelaScreenSet VelaScreenCatalogue::Available() const {
  VelaScreenSet available;
  for (const VelaScreenInfo& screen : kScreens)
    if (IsAvailable(screen.id)) available.Add(screen.id);
  return available;
}

VelaScreenOutcome VelaScreenCatalogue::Open(VelaScreenId id, const VelaScreenCall& call) const {
  // An empty std::function tests false, so a screen that was never registered falls through to the
  // notice.
  if (const Opener& opener = openers_[IndexOf(id)]) return opener(call);
  const VelaScreenInfo& screen = VelaScreenInfoOf(id);
  // Nothing is told when no teller is set or the entry's notice is null.
  if (teller_ && screen.not_built_notice) teller_(screen.not_built_notice, screen.notice_ms);
  return VelaScreenOutcome::kUnavailable;
}
