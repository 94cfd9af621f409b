/*
 * Builds and runs the choice menu from a CDB menu description. Build reads the item order and
 * makes one VelaBasicButton per shown item, with a VelaStateCellSprite look, a number badge and
 * text; it then links navigation and places the buttons. Open and Close set a state that OnFrame
 * animates as an alpha fade over the counter's time. Between effects, OnFrame lets the buttons
 * take input and records the first confirmed item's id under kChosen. Each frame the badges copy
 * their buttons' state names, and VelaStateCellSprite picks its picture's cell from those names.
 */
#include "screen_kit/choice_menu.h"

#include <algorithm>
#include <cstring>

#include "base/string_format.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "presentation/bg_info.h"
#include "storage/cdb_access.h"
#include "storage/page_keys.h"

using namespace vela_cdb;

namespace {

// Child priorities within a button: the badge at 1, its number at 2, and the text at 2.
constexpr int32_t kBadgePriority = 1;
constexpr int32_t kTextPriority = 2;

VelaRect LayerRect(IGBg* picture, const char* layer, int32_t index) {
  VelaBgInfo info(picture);
  VelaRect rect;
  // A picture without the layer gives an empty rect at 0,0, so the part lands at the button's
  // origin.
  if (Succeeded(info.GetLayerRect(layer, index, &rect))) return rect;
  return VelaRect{0, 0, 0, 0};
}

}  // namespace

// ---- the state cells -----------------------------------------------------------------

VelaStateCellSprite::VelaStateCellSprite(IGBg* picture)
    : states_(new VelaSpriteParts()), picture_(VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass)) {
  base_.SetKind(kJobHasState);
  // If the picture sprite is not created, this sprite keeps no cells and no size.
  if (!picture_) return;
  VelaBgInfo info(picture);
  // Frame i of the picture becomes cell i, matching kOff, kOffFocus, kOn and kDisabled in that
  // order.
  for (int32_t i = 0; i < info.GetFrameCount(); ++i) cells_.push_back(info.GetFrameRect(i));
  if (picture) picture_->SetBg(picture, cells_.data(), static_cast<int32_t>(cells_.size()));
  AddChild(picture_.get(), 0);
  const VelaSize size = picture_->GetSize();
  SetSize(size.width, size.height);
}

void VelaStateCellSprite::SetState(const char* names) {
  states_->SetState(names);
  ShowCell();
}

void VelaStateCellSprite::AddState(const char* names) {
  states_->AddState(names);
  ShowCell();
}

void VelaStateCellSprite::RemoveState(const char* names) {
  states_->RemoveState(names);
  ShowCell();
}

void VelaStateCellSprite::ShowCell() {
  if (states_->HasState("disable"))
    cell_ = kDisabled;
  else if (states_->HasState("on"))
    cell_ = kOn;
  else if (states_->HasState("focus"))
    cell_ = kOffFocus;
  else
    cell_ = kOff;
  // A picture with fewer cells shows its last one.
  if (picture_ && !cells_.empty()) picture_->SetCell(std::min<int32_t>(cell_, static_cast<int32_t>(cells_.size()) - 1));
}

// ---- the menu ------------------------------------------------------------------------------

VelaChoiceMenu::VelaChoiceMenu(VelaStoryPictures pictures)
    : pictures_(pictures ? std::move(pictures) : VelaStoryPictures(VelaLoadStoryPicture)) {
  // An empty pictures function falls back to VelaLoadStoryPicture.
  base_.SetKind(kJobHasState);
}

VelaChoiceMenu::~VelaChoiceMenu() { ClearEntries(); }

void VelaChoiceMenu::ClearEntries() {
  // Buttons are removed from the menu before the entries drop their references.
  for (Entry& entry : entries_) entry.button->Remove();
  entries_.clear();
}

void VelaChoiceMenu::Build(IGCDBNode* menu) {
  // Rebuilding clears the old entries and the done flag, so one menu object can serve several
  // choices.
  ClearEntries();
  menu_ = menu;
  done_ = false;
  // Items are taken in the order of the kOrder array; without that array, or without a menu, the
  // menu stays empty.
  auto* order = dynamic_cast<IGCDBDataLongArray*>(menu ? menu->FindData(vela_menu_key::kOrder) : nullptr);
  for (int32_t i = 0; order && i < order->GetCount(); ++i) {
    const int32_t id = order->GetAt(i);
    IGCDBNode* item = menu->FindNode(VelaFormat(vela_menu_key::kItem, id));
    const int32_t show = ReadLong(item, "show");
    // A show value of 0, or no item node under kItem for the id, leaves the item out; show 2 adds
    // it disabled, and any other non-zero value adds it enabled.
    if (!item || show == 0) continue;
    // The index counts only shown items, so positions and numbers have no gaps.
    Entry entry = MakeEntry(item, id, static_cast<int32_t>(entries_.size()));
    // Buttons stay hidden until the open effect makes them visible.
    entry.button->SetVisible(false);
    if (show == 2) entry.button->SetEnable(false);
    AddChild(entry.button.get(), 0);
    entries_.push_back(std::move(entry));
  }
  LinkNavigation();
  PlaceItems();
}

VelaChoiceMenu::Entry VelaChoiceMenu::MakeEntry(IGCDBNode* item, int32_t id, int32_t index) {
  Entry entry;
  entry.id = id;
  entry.index = index;
  entry.is_default = ReadLong(item, "default") != 0;
  entry.button = ref_ptr<VelaBasicButton>(new VelaBasicButton());
  // The button's look and the badge come from separate pictures, and the %num and %text layers of
  // the base picture place the badge, the number and the text.
  ref_ptr<IGBg> base = pictures_(kVelaMenuItemPicture);
  entry.button->SetParts(ref_ptr<IGSpriteParts>(new VelaStateCellSprite(base.get())).get());

  // The number badge follows the button's look.
  ref_ptr<IGBg> badge = pictures_(kVelaMenuBadgePicture);
  entry.badge = ref_ptr<VelaStateCellSprite>(new VelaStateCellSprite(badge.get()));
  const VelaRect num = LayerRect(base.get(), "%num", 0);
  entry.badge->SetPos(num.left, num.top, 0);
  entry.button->AddChild(entry.badge.get(), kBadgePriority);
  // The first shown item is numbered 1.
  entry.number = NumberText(index + 1, num);
  entry.button->AddChild(entry.number.get(), kBadgePriority + 1);

  const VelaRect text_rect = LayerRect(base.get(), "%text", 0);
  entry.text = ref_ptr<VelaTextSprite>(new VelaTextSprite());
  VelaTextFonts fonts;
  fonts.line_gap = 10;
  fonts.body_font_set = vela_id::kMenuFontSet;
  fonts.ruby_font_set = vela_id::kFontSlot10;
  entry.text->SetFonts(fonts);
  entry.text->SetMargins(0, 0, 0, 0);
  entry.text->SetPos(text_rect.left, text_rect.top, 0);
  // The text area is kTextWidth wide and as tall as the %text layer.
  entry.text->SetSize(kTextWidth, text_rect.bottom - text_rect.top);
  const std::string text = ReadString(item, "text");
  entry.text->SetText("%s", text.c_str());
  // The text lies over its button: the pointer is the button's.
  entry.text->SetExclude(true);
  entry.button->AddChild(entry.text.get(), kTextPriority);
  return entry;
}

// The item's number, centred on its badge.
ref_ptr<VelaTextSprite> VelaChoiceMenu::NumberText(int32_t number, const VelaRect& badge) {
  ref_ptr<VelaTextSprite> text(new VelaTextSprite());
  VelaTextFonts fonts;
  fonts.body_font_set = vela_id::kMenuFontSet;
  fonts.ruby_font_set = vela_id::kFontSlot10;
  text->SetFonts(fonts);
  text->SetSize(badge.right - badge.left, badge.bottom - badge.top);
  text->SetAutoSize(true, true);
  text->SetText("%d", number);
  // Layout runs first so that GetTextSize returns the laid-out size used for centring.
  text->UpdateLayout();
  const VelaSize size = text->GetTextSize();
  // Centred by halving the spare space: a 40-wide badge holding text 12 wide puts the text 14 in
  // from the badge's left.
  text->SetPos(badge.left + (badge.right - badge.left - size.width) / 2,
               badge.top + (badge.bottom - badge.top - size.height) / 2, 0);
  text->SetExclude(true);
  return text;
}

// Up and down go to the neighbours (wrapping round); left and right search.
void VelaChoiceMenu::LinkNavigation() {
  const size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    VelaNavigation nav;
    nav.up = VelaNavTarget::Search(kNavSearchUp);
    nav.down = VelaNavTarget::Search(kNavSearchDown);
    nav.left = VelaNavTarget::Search(kNavSearchLeft);
    nav.right = VelaNavTarget::Search(kNavSearchRight);
    entries_[i].button->SetNavigation(&nav);
  }
}

void VelaChoiceMenu::PlaceItems() {
  const int32_t n = static_cast<int32_t>(entries_.size());
  for (Entry& entry : entries_) {
    const VelaSize size = entry.button->GetSize();
    // Rows are kRowStep apart and the column is centred on kCentreY by the item count: three items
    // sit at 240 - 90 = 150, then 210 and 270; each button is centred on kCentreX by its own
    // width.
    entry.button->SetPos(kCentreX - size.width / 2, kCentreY - n * kRowStep / 2 + kRowStep * entry.index, 0);
  }
}

void VelaChoiceMenu::SetMenuState(const char* state) {
  state_ = state;
  // The counter restarts at 0, so OnFrame times the new effect from this call.
  counter_.Set(0, 0);
}

void VelaChoiceMenu::SetItemsAlpha(uint8_t alpha) {
  for (Entry& entry : entries_) entry.button->SetAlpha(alpha);
}

// Items excluded from input keep their look (disabled items stay disabled).
void VelaChoiceMenu::SetItemsTakeInput(bool take) {
  for (Entry& entry : entries_) entry.button->SetExclude(!take);
}

// The badges show what their buttons show.
void VelaChoiceMenu::SyncBadges() {
  for (Entry& entry : entries_) {
    IGSpriteParts* look = entry.button->GetParts();
    if (!look) continue;
    std::string names;
    // State names are joined with | in index order until GetStateName returns null, e.g. focus and
    // on give focus|on.
    for (int32_t i = 0; const char* name = look->GetStateName(i); ++i) names += (i ? "|" : "") + std::string(name);
    entry.badge->SetState(names.c_str());
  }
}

void VelaChoiceMenu::OnFrame() {
  SyncBadges();
  // Items are shown and placed at once and fade in as 255*(1-d*d), with d running from -1 to 0:
  // alpha 0 at 0 ms, 191 at 250 ms and 255 at 500 ms.
  if (state_ == "open") {
    SetItemsTakeInput(false);
    const int32_t t = std::clamp(counter_.Get(), 0, kOpenMs);
    const double d = static_cast<double>(t - kOpenMs) / kOpenMs;
    for (Entry& entry : entries_) entry.button->SetVisible(true);
    PlaceItems();
    SetItemsAlpha(static_cast<uint8_t>(255 * (1 - d * d)));
    if (t < kOpenMs) return;
    // Clearing the state ends the effect, so IsEffectRunning turns false.
    SetMenuState("");
    return;
  }
  if (state_ == "close") {
    SetItemsTakeInput(false);
    const int32_t t = std::clamp(counter_.Get(), 0, kCloseMs);
    const double d = static_cast<double>(t - kCloseMs) / kCloseMs;
    // The fade-out is 255*d*d: 255 at 0 ms, 63 at 750 ms (d = -0.5) and 0 at 1500 ms; after that
    // the focus is dropped and the items are hidden.
    SetItemsAlpha(static_cast<uint8_t>(255 * d * d));
    if (t < kCloseMs) return;
    for (Entry& entry : entries_) {
      entry.button->KillFocus();
      entry.button->SetVisible(false);
    }
    SetMenuState("");
    return;
  }
  SetItemsTakeInput(input_allowed_ && !done_);
  // Once an item is chosen, input stays off and no further choice is read until Build runs again.
  if (!done_) TakeChoice();
}

void VelaChoiceMenu::TakeChoice() {
  for (Entry& entry : entries_) {
    // The first confirmed button in entry order wins; without a menu description the choice only
    // sets done_.
    if (!entry.button->IsConfirmed()) continue;
    if (menu_) WriteLong(menu_.get(), vela_menu_key::kChosen, entry.id);
    done_ = true;
    return;
  }
}
