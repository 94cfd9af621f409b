/*
 * Runs the modal save or load screen inside the host's frame loop. Run first builds everything:
 * the pictures, one entry for each of the 50 slots over the slot pages, and in load mode the
 * history and autosave pages, sorted newest first. It then opens the screen, made modal and faded
 * in on the remembered page, polls once a frame until a load is chosen or the screen is closed,
 * and closes it, writing the global data. Each Poll animates the title, keeps the information
 * panel on the focused entry, checks one loadable file's state, acts on a confirmed entry through
 * a yes/no dialog, and follows the page, scroll and close buttons and the keys. It then steps the
 * host and rebuilds the entries that were saved into. The pages, the panel and the modal state are
 * members that all these steps share.
 */
#include "screens/save_screen.h"

#include <algorithm>

#include "base/string_format.h"
#include "framework/component/interface_mng.h"
#include "framework/input/action_codes.h"
#include "framework/input/input_device.h"
#include "presentation/bg_info.h"
#include "presentation/bg_mng.h"
#include "presentation/ease.h"
#include "presentation/fades/cross_fade.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/text_picture.h"
#include "storage/cdb_access.h"

namespace {

// The parts of the screen, in the order they are drawn.
constexpr int32_t kBackgroundPriority = 0, kTitleBarPriority = 10, kTitlePriority = 11, kButtonPriority = 20,
                  kListPriority = 30, kScrollPriority = 40, kPanelPriority = 50;
// The title: the text fades in over a second, the bar slides in from the
// right from 600 to 1600 ms.
constexpr int32_t kTitleFadeMs = 1000, kBarDelayMs = 600, kBarSlideMs = 1000;
// An entry's button is its cell less these.
constexpr int32_t kEntryGapX = 8, kEntryGapY = 3;
// The inner margin of the panel's texts and the gap between their lines, in pixels.
constexpr int32_t kPanelMargin = 4, kPanelLineGap = 8;

constexpr char kSaveFailed[] = "セーブできませんでした。\nディスクの空きと書き込みの権限を確かめてください";
constexpr char kNoSavePoint[] = "まだセーブできる場面ではありません";
// %s is filled with the file's own name.
constexpr char kDamagedRefused[] = "このセーブデータは壊れているため、ロードできません。\n（%s）";
constexpr char kLoadRefused[] = "ロードできませんでした。\nファイルが変わったか、壊れている可能性があります";
constexpr char kDamagedPanelText[] =
    "このファイルは壊れているか、このゲームのものではありません。ファイルはそのまま残してあります。\n%s";
constexpr char kEarlierPanelNote[] = "\n\n※ゲームの更新でセーブした位置がなくなったため、少し前から始まります";

// The returned pointer points into a per-thread string that the next call overwrites, so each
// result is used before PictureName is called again.
const char* PictureName(const char* file) {
  static thread_local std::string name;
  name = std::string(VelaSaveScreen::kFolder) + file;
  return name.c_str();
}

// A missing picture still yields a sprite, just one without a picture.
ref_ptr<IGSpriteBg> NewPictureSprite(IGBg* picture) {
  ref_ptr<IGSpriteBg> sprite = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  if (sprite && picture) sprite->SetBg(picture);
  return sprite;
}

// A parts sprite of a picture's cells in the kit's six looks.
ref_ptr<IGSpriteParts> NewParts(IGBg* picture) {
  // Null when the parts cannot be set up from the picture, which happens when the picture is null.
  ref_ptr<VelaPartsButton> parts(new VelaPartsButton());
  if (!parts->Init(picture, 0, VelaPartsCells::Standard())) return nullptr;
  return parts;
}

VelaNavigation ListEntryNavigation() { return VelaNavigation{}; }

// The page buttons and the close button: left and right search along the
// row; down comes back to the list (the screen does it).
VelaNavigation RowNavigation() {
  VelaNavigation navigation;
  navigation.left = navigation.right = VelaNavTarget::Search(kNavSearchPressed);
  return navigation;
}

}  // namespace

VelaScreenOutcome VelaShowSaveLoadScreen(IGFrameHost& host, VelaSaveMode mode, const VelaSaveScreenParts& parts) {
  // The screen object lives only for this call; its destructor undoes whatever Close did not.
  VelaSaveScreen screen(host, mode, parts);
  return screen.Run();
}

VelaSaveScreen::VelaSaveScreen(IGFrameHost& host, VelaSaveMode mode, const VelaSaveScreenParts& parts)
    : host_(host), mode_(mode), parts_(parts) {}

VelaSaveScreen::~VelaSaveScreen() {
  // Close clears modal_set_, so the modal is restored here only when the screen is destroyed after
  // Open without Close having run.
  if (modal_set_ && host_.RootJob()) host_.RootJob()->SetModal(modal_before_.get());
  if (screen_) screen_->Remove();
}

VelaScreenOutcome VelaSaveScreen::Run() {
  // Without a host that can wait, or when building fails, nothing is shown and the screen counts
  // as closed.
  if (!host_.CanWait() || !Build()) return VelaScreenOutcome::kClosed;
  Open();
  // All the per-frame work is in Poll, which returns false once the screen is to close.
  while (Poll()) {
  }
  Close();
  return load_chosen_ ? VelaScreenOutcome::kLoadChosen : VelaScreenOutcome::kClosed;
}

// ---- building --------------------------------------------------------------------

bool VelaSaveScreen::Build() {
  // Only the save data, the root job and the layout and entry pictures are required. Every other
  // picture may be missing, and the part that uses it is then left out.
  if (!parts_.saves || !host_.RootJob() || !LoadPictures()) return false;
  // Load mode adds pages after the slot pages for the rotating saves; save mode has only the slot
  // pages.
  page_count_ = mode_ == VelaSaveMode::kLoad ? kMostPages : kVelaSaveSlotPages;
  current_ = VelaSaveOpeningPage(vela_cdb::ReadLong(parts_.global, kVelaLastSaveKey));
  ReadSlotEntries();
  if (mode_ == VelaSaveMode::kLoad) {
    // The rotating saves are listed only for loading.
    ReadRotatingEntries(kHistoryPage, kVelaRotatingHistory);
    ReadRotatingEntries(kAutosavePage, kVelaRotatingAutosave);
  }
  BuildSprites();
  return true;
}

bool VelaSaveScreen::LoadPictures() {
  VelaSavePictures& p = pictures_;
  p.layout = VelaLoadBg(PictureName("save.pgx"));
  p.entry = VelaLoadBg(PictureName("data.pgx"));
  if (!p.layout || !p.entry) return false;
  p.title_bar = VelaLoadBg(PictureName("ttl_bg.pgx"));
  p.title = VelaLoadBg(PictureName(mode_ == VelaSaveMode::kSave ? "ttl_save.pgx" : "ttl_load.pgx"));
  p.close = VelaLoadBg(PictureName("btn_close.pgx"));
  p.pages = VelaLoadBg(PictureName("btn_page.pgx"));
  p.empty = VelaLoadBg(PictureName("data_non.pgx"));
  p.small_digits = VelaLoadBg(PictureName("dig_s.pgx"));
  p.large_digits = VelaLoadBg(PictureName("dig_l.pgx"));
  p.info_frame = VelaLoadBg(PictureName("info_frm.pgx"));
  if (mode_ == VelaSaveMode::kLoad) {
    // Only load mode has pages that scroll, so the scroll pictures are loaded only then.
    p.scroll_bar = VelaLoadBg(PictureName("scr_bar.pgx"));
    p.scroll_knob = VelaLoadBg(PictureName("scr_pick.pgx"));
    p.scroll_up = VelaLoadBg(PictureName("scr_up.pgx"));
    p.scroll_down = VelaLoadBg(PictureName("scr_down.pgx"));
  }
  return true;
}

void VelaSaveScreen::ReadSlotEntries() {
  for (int32_t page = 0; page < kVelaSaveSlotPages; ++page) {
    std::vector<VelaSaveEntry>& entries = pages_[page].entries;
    // Slot numbers run on across pages: page 2 and k = 3 give slot 23 and "save/data023.sav".
    // Every slot gets an entry even without a file; its check records the state.
    for (int32_t k = 1; k <= kVelaSaveSlotsPerPage; ++k) {
      VelaSaveEntry entry;
      entry.slot = page * kVelaSaveSlotsPerPage + k;
      entry.path = VelaSlotFileName(entry.slot);
      entry.file = parts_.saves->CheckSaveFile(entry.path);
      entries.push_back(std::move(entry));
    }
  }
}

void VelaSaveScreen::ReadRotatingEntries(int32_t page, const char* kind) {
  VelaSaveData& saves = *parts_.saves;
  std::vector<VelaSaveFileRecord> records;
  // The list is read in order: filter, then NextSaveFile until it returns false, then EndSaveList.
  saves.SetSaveListFilter(kind);
  VelaSaveFileRecord record;
  while (saves.NextSaveFile(&record)) records.push_back(record);
  // EndSaveList runs before any file is checked.
  saves.EndSaveList();
  VelaSortNewestFirst(&records);
  std::vector<VelaSaveEntry>& entries = pages_[page].entries;
  // Rotating entries keep slot 0, so they show no number.
  entries.reserve(records.size());
  for (const VelaSaveFileRecord& found : records) {
    VelaSaveEntry entry;
    entry.path = found.path;
    entry.file = saves.CheckSaveFile(found.path);
    entries.push_back(std::move(entry));
  }
}

// The rectangle of layer number index in the layout picture, or fallback when the layout has no
// such layer.
VelaRect VelaSaveScreen::LayoutRect(const char* layer, int32_t index, VelaRect fallback) const {
  VelaRect rect;
  return Succeeded(VelaBgInfo(pictures_.layout.get()).GetLayerRect(layer, index, &rect)) ? rect : fallback;
}

void VelaSaveScreen::BuildSprites() {
  screen_ = ref_ptr<VelaSprite>(new VelaSprite());
  background_ = NewPictureSprite(pictures_.layout.get());
  screen_->AddChild(background_.get(), kBackgroundPriority);

  // The bar starts one bar width to the right of its place; UpdateTitle slides it back to
  // place.left.
  if (pictures_.title_bar && (title_bar_ = NewPictureSprite(pictures_.title_bar.get()))) {
    const VelaRect place = LayoutRect("%ttl_bg", 0, {0, 0, 800, 64});
    title_bar_->SetPos(place.left + pictures_.title_bar->GetWidth(), place.top, 0);
    screen_->AddChild(title_bar_.get(), kTitleBarPriority);
  }
  if (pictures_.title && (title_ = NewPictureSprite(pictures_.title.get()))) {
    const char* layer = mode_ == VelaSaveMode::kSave ? "%ttl_save" : "%ttl_load";
    const VelaRect place = LayoutRect(layer, 0, {24, 12, 224, 52});
    title_->SetPos(place.left, place.top, 0);
    // The title starts transparent and UpdateTitle fades it in.
    title_->SetAlpha(0);
    screen_->AddChild(title_.get(), kTitlePriority);
  }
  if ((close_ = VelaKitButton::Make(pictures_.close.get(), 0))) {
    const VelaRect place = LayoutRect("%close", 0, {748, 12, 788, 52});
    close_->SetPos(place.left, place.top, 0);
    const VelaNavigation navigation = RowNavigation();
    close_->SetNavigation(&navigation);
    screen_->AddChild(close_.get(), kButtonPriority);
  }
  // With a %grid layer the cell is that layer's size. Without one, the cell ends up as the size of
  // the entry picture's first frame.
  const VelaRect grid = LayoutRect("%grid", 0, {0, 0, 0, 0});
  cell_ = grid.IsEmpty() ? VelaSize{pictures_.entry->GetWidth(), pictures_.entry->GetHeight()}
                         : VelaSize{grid.Width(), grid.Height()};
  const VelaBgInfo entry_info(pictures_.entry.get());
  if (grid.IsEmpty()) {
    const VelaRect frame = entry_info.GetFrameRect(0);
    cell_ = VelaSize{frame.Width(), frame.Height()};
  }
  // Only page_count_ pages are built; in save mode the rotating pages' Page records stay empty.
  for (int32_t page = 0; page < page_count_; ++page) BuildPage(page);
  BuildPanel();
}

void VelaSaveScreen::BuildPage(int32_t page) {
  Page& p = pages_[page];
  if (pictures_.pages && (p.tab = VelaKitButton::Make(pictures_.pages.get(), page))) {
    // A toggle, so the current page's button can be kept on.
    p.tab->SetType(kUIButtonToggle, false);
    // The fallback places the page buttons 70 pixels apart: page 0 at x 244, page 1 at x 314.
    const VelaRect place = LayoutRect("%page", page, {244 + page * 70, 16, 308 + page * 70, 48});
    p.tab->SetPos(place.left, place.top, 0);
    const VelaNavigation navigation = RowNavigation();
    p.tab->SetNavigation(&navigation);
    screen_->AddChild(p.tab.get(), kButtonPriority);
  }
  p.list = ref_ptr<VelaGridList>(new VelaGridList());
  const VelaRect place = LayoutRect("%list", 0, {20, 76, 548, 586});
  p.list->SetPos(place.left, place.top, 0);
  p.list->SetSize(place.Width(), place.Height());
  // Two columns of cells.
  p.list->SetLayout(2, cell_);
  // Buttons are made only when the list asks for them; a key leaving the grid goes to OnEdge with
  // this page.
  p.list->SetEntryMaker([this, page](int32_t index) { return MakeEntry(page, index); });
  p.list->SetEdgeHandler([this, page](VelaGridDirection direction, int32_t index) { OnEdge(page, direction, index); });
  p.list->SetCount(static_cast<int32_t>(p.entries.size()));
  // Lists start hidden; ShowPage shows the current one.
  p.list->SetVisible(false);
  screen_->AddChild(p.list.get(), kListPriority);
  // Only the pages after the slot pages get a scroll bar and arrows.
  if (page >= kVelaSaveSlotPages) BuildScrollElements(page);
}

void VelaSaveScreen::BuildScrollElements(int32_t page) {
  Page& p = pages_[page];
  const VelaRect scroll = LayoutRect("%scroll", 0, {552, 76, 576, 586});
  p.bar = ref_ptr<VelaScrollBar>(new VelaScrollBar());
  p.bar->SetParts(NewParts(pictures_.scroll_bar.get()).get());
  p.bar->SetKnob(NewParts(pictures_.scroll_knob.get()).get());
  p.bar->SetSize(scroll.Width(), scroll.Height());
  const VelaRect slid = LayoutRect("%slid", 0, scroll);
  // The slide area is made relative to the bar: a scroll top of 76 and a slide top of 100 give a
  // top of 24.
  const VelaRect slide{slid.left - scroll.left, slid.top - scroll.top, slid.right - scroll.left,
                       slid.bottom - scroll.top};
  p.bar->SetSlide(&slide);
  p.bar->SetPos(scroll.left, scroll.top, 0);
  p.bar->SetVisible(false);
  p.list->AttachScrollBar(p.bar.get());
  screen_->AddChild(p.bar.get(), kScrollPriority);
  const struct {
    ref_ptr<VelaKitButton>* button;
    IGBg* picture;
    const char* layer;
    VelaRect fallback;
  } arrows[] = {{&p.up, pictures_.scroll_up.get(), "%up", {552, 76, 576, 100}},
                {&p.down, pictures_.scroll_down.get(), "%down", {552, 562, 576, 586}}};
  for (const auto& arrow : arrows) {
    // A missing picture skips that arrow, and p.up or p.down stays null.
    ref_ptr<VelaKitButton> button = VelaKitButton::Make(arrow.picture, 0);
    if (!button) continue;
    const VelaRect place = LayoutRect(arrow.layer, 0, arrow.fallback);
    button->SetPos(place.left, place.top, 0);
    button->SetType(kUIButtonPush2, false);
    button->SetNavigation(nullptr);  // the keys scroll through the entries
    button->SetVisible(false);
    // The arrows are drawn just above the bar.
    screen_->AddChild(button.get(), kScrollPriority + 1);
    *arrow.button = button;
  }
}

void VelaSaveScreen::BuildPanel() {
  panel_.root = ref_ptr<VelaSprite>(new VelaSprite());
  screen_->AddChild(panel_.root.get(), kPanelPriority);
  // The frame stays hidden until an entry that exists is shown in the panel.
  if ((panel_.frame = NewPictureSprite(pictures_.info_frame.get()))) {
    const VelaRect place = LayoutRect("%info", 0, {584, 76, 788, 586});
    panel_.frame->SetPos(place.left, place.top, 0);
    panel_.frame->SetVisible(false);
    panel_.root->AddChild(panel_.frame.get(), 0);
  }
}

// Made when its cell first comes into view: the thumbnail is made then, and
// kept while the screen is open.
ref_ptr<VelaUIButton> VelaSaveScreen::MakeEntry(int32_t page, int32_t index) {
  VelaSaveEntry& entry = pages_[page].entries[index];
  // The thumbnail is made the first time the entry is needed and kept; Refresh clears it so it is
  // made again after a save.
  if (entry.Loadable() && !entry.thumbnail) entry.thumbnail = VelaMakeEntryThumbnail(entry, parts_.table);
  ref_ptr<VelaSaveEntryButton> button(new VelaSaveEntryButton());
  // The button is the cell less the gaps, and never smaller than 1 x 1: a 264 x 102 cell gives a
  // 256 x 99 button.
  const VelaSize size{std::max(1, cell_.width - kEntryGapX), std::max(1, cell_.height - kEntryGapY)};
  if (!button->Build(pictures_, entry, size)) return nullptr;
  const VelaNavigation navigation = ListEntryNavigation();
  button->SetNavigation(&navigation);
  return button;
}

VelaSaveEntryButton* VelaSaveScreen::EntryButton(int32_t page, int32_t index) const {
  // Null when that entry has not been made or is another kind of button.
  return dynamic_cast<VelaSaveEntryButton*>(pages_[page].list->Entry(index));
}

// ---- opening, pages and closing ----------------------------------------------------

void VelaSaveScreen::KeepAndStep() {
  // Called before each change that a Fade then shows. The screen is kept between two host steps.
  host_.Step();
  host_.KeepScreen();
  host_.Step();
}

void VelaSaveScreen::Fade(int32_t ms) {
  ref_ptr<IGFaderPlugin> fade(new SfCrossFade(kEaseSineInOut));
  host_.FadeAndWait(fade.get(), ms);
}

void VelaSaveScreen::Open() {
  IGRootJob* root = host_.RootJob();
  KeepAndStep();
  root->AddChild(screen_.get(), kPriority);
  // Nothing below the screen takes input while it is open.
  modal_before_ = root->GetModal();
  root->SetModal(screen_.get());
  modal_set_ = true;
  host_.Step();
  // The remembered entry: the last slot saved into, on its page.
  const int32_t last = vela_cdb::ReadLong(parts_.global, kVelaLastSaveKey);
  // The entry index within the page: slot 23 gives (23 - 1) % 10 = 2 on page 2, the page current_
  // was set to from the same value. A value outside 1 .. 50 gives entry 0.
  const int32_t remembered = last >= 1 && last <= kVelaSaveLastSlot ? (last - 1) % kVelaSaveSlotsPerPage : 0;
  pages_[current_].list->SetRemembered(remembered);
  ShowPage(current_, true, true);
  Fade(kPageFadeMs);
  // The title starts its animation only after the fade, with its clock at 0.
  title_opening_ = true;
  title_clock_.Set(0, 0);
}

void VelaSaveScreen::ShowPage(int32_t page, bool shown, bool focus_entry) {
  Page& p = pages_[page];
  p.list->SetVisible(shown);
  for (IGSprite* part : std::initializer_list<IGSprite*>{p.bar.get(), p.up.get(), p.down.get()})
    if (part) part->SetVisible(shown);
  if (p.tab) p.tab->SetOn(shown);
  if (!shown) return;
  // The entry that was focused, or 0 when none is (-1).
  const int32_t remembered = std::max(0, p.list->GetFocused());
  p.list->MakeVisibleEntries();
  // A page with no entries has nothing to focus or scroll to.
  if (p.list->GetCount() == 0) return;
  // The panel shows the entry the keys come back to.
  p.list->SetRemembered(remembered);
  if (focus_entry)
    p.list->FocusEntry(remembered);
  else
    p.list->ScrollIntoView(remembered);
}

// focus: the entry the keys go on from, or -1 to leave the focus where it
// is (on the page buttons).
void VelaSaveScreen::SwitchPage(int32_t page, int32_t focus) {
  // Switching to the current page, or to a page outside 0 .. page_count_ - 1, is ignored.
  if (page == current_ || page < 0 || page >= page_count_) return;
  // The focus is taken before the old page is hidden, which can move it.
  IGSprite* kept_focus = host_.Focus();
  KeepAndStep();
  ShowPage(current_, false, false);
  current_ = page;
  VelaGridList* list = pages_[page].list.get();
  // The entry is clamped to the page's last one: entry 9 on a page of 4 entries becomes 3.
  if (focus >= 0) list->SetRemembered(std::min(focus, list->GetCount() - 1));
  ShowPage(page, true, focus >= 0);
  // The keys stay where they were (on the page buttons), or go to the page's
  // button when the page has no entry to go to.
  IGUISprite* keep = focus < 0 ? dynamic_cast<IGUISprite*>(kept_focus) : nullptr;
  // When an entry was asked for but the page is empty, the focus goes to the page's own button
  // instead.
  if (focus >= 0 && list->GetCount() == 0) keep = pages_[page].tab.get();
  if (keep) keep->SetFocus();
  Fade(kPageFadeMs);
  // Refresh then runs for the new page's saved entries.
  refresh_ = true;
}

// The keys leave a list: up to the page's button, sideways to the page
// beside it at the same row.
void VelaSaveScreen::OnEdge(int32_t page, VelaGridDirection direction, int32_t index) {
  const int32_t columns = pages_[page].list->GetColumns();
  // For index 5 in two columns, the row is 2. Going left lands on entry 5 (the row's last) of the
  // page before; going right lands on entry 4 (the row's first) of the page after.
  const int32_t row = index / columns;
  switch (direction) {
    case VelaGridDirection::kUp:
      if (VelaKitButton* tab = pages_[page].tab.get()) tab->SetFocus();
      break;
    case VelaGridDirection::kLeft:
      if (page > 0) SwitchPage(page - 1, row * columns + columns - 1);
      break;
    case VelaGridDirection::kRight:
      if (page + 1 < page_count_) SwitchPage(page + 1, row * columns);
      break;
    case VelaGridDirection::kDown:
      // Leaving the bottom of a list does nothing.
      break;
  }
}

void VelaSaveScreen::Close() {
  KeepAndStep();
  // The modal is restored before the screen leaves the tree, and the global data (holding the
  // remembered slot) is written only after the closing fade.
  if (modal_set_) host_.RootJob()->SetModal(modal_before_.get());
  modal_set_ = false;
  screen_->Remove();
  Fade(kCloseFadeMs);
  parts_.saves->SaveGlobal();
}

// ---- the main loop -------------------------------------------------------------------

bool VelaSaveScreen::Poll() {
  UpdateTitle();
  UpdatePanel(false);
  CheckNextState();
  // Read before ActOnConfirmation clears it, so Refresh still runs for a save made this frame.
  const bool confirmed = pages_[current_].list->GetConfirmed() != VelaGridList::kNone;
  // Only a chosen load ends the loop here.
  if (confirmed && ActOnConfirmation()) return false;
  FollowPageButtons();
  // A cancel seen by WatchCancel turns the close button on, and the screen closes at this check on
  // the next frame.
  if (close_ && close_->IsOn()) return false;
  WatchCancel();
  FollowScrollButtons();
  FollowKeys();
  host_.Step();
  if (confirmed || refresh_) Refresh();
  refresh_ = false;
  return true;
}

void VelaSaveScreen::UpdateTitle() {
  if (!title_opening_) return;
  const int32_t t = title_clock_.Get();
  // The alpha rises linearly from 0 to 255 over 1000 ms.
  if (title_) title_->SetAlpha(static_cast<uint8_t>(Ease(kEaseLinear, kTitleFadeMs, t, 0, 255)));
  if (title_bar_) {
    const VelaRect place = LayoutRect("%ttl_bg", 0, {0, 0, 800, 64});
    // The bar's offset goes from its own width to 0 over 1000 ms, starting 600 ms in.
    const int32_t x = Ease(kEaseOut, kBarSlideMs, t - kBarDelayMs, pictures_.title_bar->GetWidth(), 0);
    title_bar_->SetPos(place.left + x, place.top, 0);
  }
  // The animation ends once 1600 ms have passed.
  if (t > kBarDelayMs + kBarSlideMs) title_opening_ = false;
}

bool VelaSaveScreen::DialogOpen() const {
  IGRootJob* root = host_.RootJob();
  // Any other modal sprite on top means a dialog is open. Without a root job this returns false.
  return root && root->GetModal() != screen_.get();
}

void VelaSaveScreen::WatchCancel() {
  IGInput* input = host_.Input();
  if (!input || DialogOpen()) {
    cancel_armed_ = false;
    return;
  }
  // The cancel action and the cancel code both count.
  const uint32_t state = input->GetState(kActionCancel) | input->GetState(kCodeCancel);
  // The press must be seen while no dialog is open. Disarming while a dialog is up keeps the
  // release that closes a dialog from also closing the screen.
  if (state & kInputPressed) cancel_armed_ = true;
  if ((state & kInputReleased) && cancel_armed_ && close_) close_->SetOn(true);
}

// A page button pressed: its page. The current page's button stays on.
void VelaSaveScreen::FollowPageButtons() {
  for (int32_t page = 0; page < page_count_; ++page) {
    VelaKitButton* tab = pages_[page].tab.get();
    if (!tab) continue;
    if (page == current_) {
      // The current page's button is put back on each frame, so pressing it again does not turn it
      // off.
      tab->SetOn(true);
    } else if (tab->IsOn()) {
      // -1 keeps the focus on the page buttons; one switch per frame.
      SwitchPage(page, -1);
      return;
    }
  }
}

void VelaSaveScreen::FollowScrollButtons() {
  Page& p = pages_[current_];
  // Each arrow is turned off again at once, so one press scrolls kScrollStepRows rows once.
  if (p.up && p.up->IsOn()) {
    p.up->SetOn(false);
    p.list->ScrollRows(-kScrollStepRows);
  }
  if (p.down && p.down->IsOn()) {
    p.down->SetOn(false);
    p.list->ScrollRows(kScrollStepRows);
  }
}

// Down from the page buttons and the close button comes back to the list's
// remembered entry; the shoulder buttons (Page Up and Page Down) turn the
// pages, the keys staying on the same entry or on the page buttons.
void VelaSaveScreen::FollowKeys() {
  IGInput* input = host_.Input();
  IGSprite* focus = host_.Focus();
  if (!input || DialogOpen()) return;
  VelaGridList* list = pages_[current_].list.get();
  // The keys are on an entry only when the host's focus is the button of the list's focused entry.
  const bool on_entry = focus && list->GetFocused() >= 0 && focus == list->Entry(list->GetFocused());
  const int32_t turn = PageTurn(input);
  // A page turn from an entry carries its index to the new page; from elsewhere the focus stays
  // where it is.
  if (turn != 0) return SwitchPage(current_ + turn, on_entry ? list->GetFocused() : -1);
  if (!focus || !(input->GetState(kCodeDown) & kInputTriggered)) return;
  bool on_row = focus == close_.get();
  // The row is the close button and every page button.
  for (int32_t page = 0; page < page_count_; ++page) on_row = on_row || focus == pages_[page].tab.get();
  if (on_row && list->GetCount() > 0) list->FocusEntry(std::max(0, list->GetFocused()));
}

// -1, +1 or 0. The wheel is bound to the same codes: it scrolls the list
// instead.
int32_t VelaSaveScreen::PageTurn(IGInput* input) const {
  IGMouse* mouse = host_.Mouse();
  // Any wheel movement this frame turns no page, since the wheel sends the same actions.
  if (mouse && mouse->GetWheel() != 0) return 0;
  if (input->GetState(kActionScrollUp) & kInputTriggered) return -1;
  if (input->GetState(kActionScrollDown) & kInputTriggered) return 1;
  return 0;
}

// ---- the information panel -------------------------------------------------------------

void VelaSaveScreen::UpdatePanel(bool force) {
  const int32_t index = pages_[current_].list->GetFocused();
  // The panel is rebuilt only when the page or the focused entry changed, or when forced; Refresh
  // sets panel_.index to -2 to cause this.
  if (!force && current_ == panel_.page && index == panel_.index) return;
  ShowPanel(current_, index);
}

void VelaSaveScreen::ShowPanel(int32_t page, int32_t index) {
  panel_.page = page;
  panel_.index = index;
  // The previous entry's parts leave the panel before the new ones are made.
  for (IGJob* part : std::initializer_list<IGJob*>{panel_.number.get(), panel_.thumbnail.get(), panel_.title.get(),
                                                   panel_.text.get()})
    if (part) part->Remove();
  panel_.number = nullptr;
  panel_.thumbnail = panel_.title = panel_.text = nullptr;
  if (panel_.frame) panel_.frame->SetVisible(false);
  const std::vector<VelaSaveEntry>& entries = pages_[page].entries;
  // No focused entry (-1) or a missing file leaves the panel empty, with its frame hidden.
  if (index < 0 || index >= static_cast<int32_t>(entries.size())) return;
  const VelaSaveEntry& entry = entries[index];
  if (!entry.Exists()) return;
  if (panel_.frame) panel_.frame->SetVisible(true);
  // Rotating saves have no slot number, so they show none.
  if (entry.slot > 0 && pictures_.large_digits) {
    panel_.number = VelaMakeNumberSprite(pictures_.large_digits.get(), entry.slot);
    const VelaRect place = LayoutRect("%info_num", 0, {600, 90, 700, 122});
    panel_.number->SetPos(place.left, place.top, 0);
    panel_.root->AddChild(panel_.number.get(), 1);
  }
  const VelaRect thumb = LayoutRect("%info_thumb", 0, {602, 132, 770, 258});
  // Without a thumbnail (damaged files have none) the panel shows no picture.
  if (ref_ptr<IGBg> fitted = VelaFitPicture(entry.thumbnail.get(), thumb.Width(), thumb.Height())) {
    panel_.thumbnail = NewPictureSprite(fitted.get());
    panel_.thumbnail->SetPos(thumb.left, thumb.top, 0);
    panel_.root->AddChild(panel_.thumbnail.get(), 1);
  }
  VelaTextFonts title_fonts;
  title_fonts.line_gap = kPanelLineGap;
  title_fonts.body_font_set = vela_id::kScreenTitleFontSet;
  title_fonts.ruby_font_set = vela_id::kScreenSmallFontSet;
  const VelaRect title = LayoutRect("%info_title", 0, {600, 270, 776, 300});
  // A damaged file shows its label where the chapter title goes.
  const std::string chapter = entry.Damaged() ? std::string(kVelaDamagedLabel) : entry.ChapterTitle();
  if (ref_ptr<IGBg> picture =
          VelaRenderText(chapter.c_str(), title_fonts, title.Width(), title.Height(), kPanelMargin)) {
    panel_.title = NewPictureSprite(picture.get());
    panel_.title->SetPos(title.left, title.top, 0);
    panel_.root->AddChild(panel_.title.get(), 1);
  }
  const VelaRect place = LayoutRect("%info_text", 0, {600, 308, 776, 574});
  ref_ptr<VelaTextSprite> text(new VelaTextSprite());
  VelaTextFonts text_fonts;
  text_fonts.line_gap = kPanelLineGap;
  text_fonts.body_font_set = text_fonts.ruby_font_set = vela_id::kScreenSmallFontSet;
  text->SetFonts(text_fonts);
  text->SetBaseAttrib(text->GetAttrib());
  text->SetMargins(kPanelMargin, kPanelMargin, kPanelMargin, kPanelMargin);
  text->SetSize(place.Width(), place.Height());
  if (entry.Damaged()) {
    // The damaged file's name fills the text's %s.
    text->SetText(kDamagedPanelText, entry.FileName().c_str());
  } else {
    // The page's message text reaches the panel only through the page_text callback; without one,
    // no page text is set.
    if (parts_.page_text) parts_.page_text(*text, entry.PageText());
    if (entry.file.resumes_earlier) text->SetText("%s", kEarlierPanelNote);
  }
  IGBg* rendered = nullptr;
  if (Succeeded(text->RenderToBg(&rendered)) && rendered) {
    // The picture takes over the reference that RenderToBg handed back.
    ref_ptr<IGBg> picture = ref_ptr<IGBg>::Adopt(rendered);
    panel_.text = NewPictureSprite(picture.get());
    panel_.text->SetPos(place.left, place.top, 0);
    panel_.root->AddChild(panel_.text.get(), 1);
  }
}

// One entry's state a frame, while no fade runs: the current page's first,
// so that its marks show soonest.
void VelaSaveScreen::CheckNextState() {
  // No file is checked while a fade runs.
  if (host_.IsFading()) return;
  for (int32_t offset = 0; offset < page_count_; ++offset) {
    // Pages are visited starting from the current one and wrap around: with 7 pages and current
    // page 5, the order is 5, 6, 0, 1, 2, 3, 4.
    const int32_t page = (current_ + offset) % page_count_;
    std::vector<VelaSaveEntry>& entries = pages_[page].entries;
    for (size_t i = 0; i < entries.size(); ++i) {
      VelaSaveEntry& entry = entries[i];
      // Only loadable files whose state has not been checked yet are visited.
      if (!entry.Loadable() || entry.file.state_checked) continue;
      parts_.saves->CheckSaveState(&entry.file);
      // What the check found shows at once.
      if (entry.Damaged() || entry.file.resumes_earlier) {
        // The entry is rebuilt only when the check found something to show: damage or an earlier
        // resume position.
        pages_[page].list->Rebuild(static_cast<int32_t>(i));
        if (page == panel_.page && static_cast<int32_t>(i) == panel_.index) UpdatePanel(true);
      }
      // One check per frame, checked or not, so the screen keeps running while it checks.
      return;
    }
  }
}

// ---- saving and loading ----------------------------------------------------------------

// True when the screen is to close (a load was chosen).
bool VelaSaveScreen::ActOnConfirmation() {
  VelaGridList* list = pages_[current_].list.get();
  const int32_t index = list->GetConfirmed();
  VelaSaveEntry& entry = pages_[current_].entries[index];
  // A cancel pressed before the dialog does not close the screen when the dialog ends.
  cancel_armed_ = false;
  // A click focuses and chooses in one frame: the panel shows the entry
  // asked about.
  UpdatePanel(false);
  if (mode_ == VelaSaveMode::kSave) {
    Save(entry);
  } else if (Load(entry)) {
    return true;
  }
  // The confirmation is cleared, so the same entry is not acted on again next frame.
  list->ClearConfirmed();
  list->FocusEntry(index);  // the dialog took the focus away
  return false;
}

void VelaSaveScreen::Save(VelaSaveEntry& entry) {
  // Declining the question saves nothing and changes nothing.
  if (!AskYesNo(host_, VelaSaveQuestion(mode_, entry))) return;
  VelaSaveData& saves = *parts_.saves;
  if (Failed(saves.SaveGameToFile(entry.path, ""))) {
    // Without a save point, the player is told that the game cannot be saved here yet; otherwise,
    // that writing the file failed.
    Tell(saves.HasSavePoint() ? kSaveFailed : kNoSavePoint);
    return;
  }
  // Only the first successful save of this opening also writes a rotating history save.
  if (!saved_this_opening_) saves.SaveRotating(kVelaRotatingHistory);
  saved_this_opening_ = true;
  // Refresh reads the file again and rebuilds its entry.
  entry.saved = true;
  // The slot saved into becomes the remembered one, the page and entry the next opening starts on.
  vela_cdb::WriteLong(parts_.global, kVelaLastSaveKey, entry.slot);
}

// Over the screen: a notice at its usual place would be drawn beneath it.
void VelaSaveScreen::Tell(const char* message) { ShowNotice(host_, message, kNoticeMs, {}, kPriority + 1); }

// A missing file asks nothing; a damaged one is refused with its name. The
// file is read and checked again, and the engine is given the bytes that
// were checked.
bool VelaSaveScreen::Load(VelaSaveEntry& entry) {
  // A damaged file is refused before any question, and its name is shown.
  if (entry.Damaged()) {
    Tell(VelaFormat(kDamagedRefused, entry.FileName().c_str()).c_str());
    return false;
  }
  const char* question = VelaSaveQuestion(mode_, entry);
  // A null question means there is no file to load.
  if (!question || !AskYesNo(host_, question)) return false;
  ref_ptr<IGStream> stream = parts_.saves->ReadLoadableSave(entry.path);
  if (!stream) {
    Tell(kLoadRefused);
    entry.saved = true;  // read again: the list shows what the file is now
    return false;
  }
  // The engine is handed the checked stream, and Run then returns kLoadChosen.
  parts_.saves->SetPendingLoad(stream.get());
  load_chosen_ = true;
  return true;
}

// The entries saved into are read again and rebuilt, so that a new save
// shows its thumbnail, chapter and date at once.
void VelaSaveScreen::Refresh() {
  Page& p = pages_[current_];
  for (size_t i = 0; i < p.entries.size(); ++i) {
    VelaSaveEntry& entry = p.entries[i];
    if (!entry.saved) continue;
    entry.saved = false;
    entry.file = parts_.saves->CheckSaveFile(entry.path);
    entry.thumbnail = nullptr;
    p.list->Rebuild(static_cast<int32_t>(i));
    // -2 never equals a focused index, so the next UpdatePanel shows the rebuilt entry.
    if (static_cast<int32_t>(i) == panel_.index && current_ == panel_.page) panel_.index = -2;  // shown anew
  }
}
