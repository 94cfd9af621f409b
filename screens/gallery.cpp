/*
 * Builds the gallery's window from a layered layout picture, then runs a frame loop that reads
 * buttons, keys and the wheel to switch mode and category, scroll a paged list of item slots and
 * open the chosen entry. The list is torn down and made again by ShowList whenever the mode,
 * category or first line changes. Items derives each entry from data_ for the current mode, and
 * slot i always shows item first_line_ * columns_ + i. The focus survives these rebuilds through
 * pending_focus_, which Poll applies at the start of the next frame. A picture row opens a
 * full-screen viewer with eased panning, a scene runs the replay under a white cover and then
 * reloads the data, and a track plays in the music room.
 */
#include "screens/gallery.h"

#include <algorithm>

#include "base/string_format.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/input/action_codes.h"
#include "framework/input/input_device.h"
#include "platform/keys.h"
#include "presentation/bg_info.h"
#include "presentation/bg_mng.h"
#include "presentation/ease.h"
#include "presentation/fades/cross_fade.h"
#include "screen_kit/text_picture.h"

namespace {

// The window, the viewer's centring and its step sizes all assume this fixed screen.
constexpr int32_t kScreenWidth = 800, kScreenHeight = 600;
constexpr int32_t kMusicFadeMs = 300;
constexpr int32_t kReplayMusicFadeMs = 700;
// A root-job priority for the white cover added at the end of a replay, while the gallery window
// is hidden.
constexpr int32_t kWhitePriority = 100;
// The parts' priorities inside the window.
constexpr int32_t kBackgroundPriority = 0, kFramePriority = 10, kPlatePriority = 20, kMusicWindowPriority = 25,
                  kItemPriority = 30, kThumbnailPriority = 35, kButtonPriority = 40;
// A viewer step moves the picture a quarter of the screen.
constexpr int32_t kViewerStepX = kScreenWidth / 4, kViewerStepY = kScreenHeight / 4;
// Height of the caption strip used under a slot when the layout has no %text entry for it.
constexpr int32_t kCaptionHeight = 24;

// A null input counts as nothing triggered, and only the triggered bit of the state is tested.
bool Triggered(IGInput* input, uint32_t code) { return input && (input->GetState(code) & kInputTriggered); }

bool AnyTriggered(IGInput* input, std::initializer_list<uint32_t> codes) {
  for (uint32_t code : codes)
    if (Triggered(input, code)) return true;
  return false;
}

// Half-open test: with rect {0, 0, 800, 600}, (799, 599) is inside but (800, 0) is not.
bool Contains(const VelaRect& rect, VelaPoint point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// Many callers pass an empty rectangle as the fallback, so a part whose layer is missing is placed
// at the origin rather than failing the build.
VelaRect LayerOr(const VelaBgInfo& info, const char* layer, int32_t entry, VelaRect fallback) {
  VelaRect rect;
  return Succeeded(info.GetLayerRect(layer, entry, &rect)) ? rect : fallback;
}

// The picture's first cell size.
VelaSize CellSize(IGBg* picture) {
  // Only frame 0 is measured, so a picture of several cells reports the size of its first cell.
  const VelaRect cell = VelaBgInfo(picture).GetFrameRect(0);
  return VelaSize{cell.Width(), cell.Height()};
}

// A picture ours to hold for as long as it is shown.
ref_ptr<IGSpriteBg> MakePictureSprite(IGBg* picture) {
  // Returns null when either the sprite or the picture is missing, and the sprite shows only the
  // picture's first cell.
  ref_ptr<IGSpriteBg> sprite = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  if (!sprite || !picture) return nullptr;
  const VelaBgInfo info(picture);
  const VelaRect cells[1] = {info.GetFrameRect(0)};
  sprite->SetBg(picture, cells, 1);
  return sprite;
}

}  // namespace

// The screen lives on the stack for a single run, and its destructor detaches whatever is still
// attached.
VelaScreenOutcome VelaShowGallery(IGFrameHost& host, const VelaGallerySources& sources) {
  VelaGalleryScreen gallery(host, sources);
  return gallery.Run();
}

VelaGalleryScreen::VelaGalleryScreen(IGFrameHost& host, const VelaGallerySources& sources)
    : host_(host), sources_(sources) {}

// Either member may still be null when Build stopped early or the viewer was already released.
VelaGalleryScreen::~VelaGalleryScreen() {
  if (viewer_) viewer_->Remove();
  if (window_) window_->Remove();
}

// ---- building ------------------------------------------------------------------------------

void VelaGalleryScreen::AddPicture(IGBg* picture, const VelaRect& place, int32_t priority, ref_ptr<IGSpriteBg>* out) {
  *out = MakePictureSprite(picture);
  // A missing picture leaves *out null and adds nothing, so optional parts simply don't appear;
  // later code checks such members before using them.
  if (!*out) return;
  (*out)->SetPos(place.left, place.top, 0);
  // Requires window_ to exist, so this is only called after Build has created it.
  window_->AddChild(out->get(), priority);
}

bool VelaGalleryScreen::Build() {
  // The data is built before any picture loads, so it is ready even when the build fails.
  data_ = VelaGalleryData::Build(sources_.table, sources_.global);
  ref_ptr<IGBg> layout = VelaLoadBg(kWindowPicture);
  ref_ptr<IGBg> background = VelaLoadBg(kBackground);
  digit_picture_ = VelaLoadBg(kDigitPicture);
  IGRootJob* root = host_.RootJob();
  // Only the layout and the digit picture are required; every other plate may be missing.
  if (!root || !layout || !digit_picture_) return false;
  window_ = ref_ptr<VelaDialogWindow>(new VelaDialogWindow());
  window_->SetSize(kScreenWidth, kScreenHeight);
  const VelaBgInfo info(layout.get());
  const VelaRect screen{0, 0, kScreenWidth, kScreenHeight};
  // The gallery's backdrop is optional: the window picture carries a look
  // of its own.
  if (background) AddPicture(background.get(), screen, kBackgroundPriority, &background_);
  AddPicture(layout.get(), screen, kFramePriority, &frame_);
  AddPicture(VelaLoadBg(kTitleBackPicture).get(), LayerOr(info, "%title_bk", 0, {}), kPlatePriority, &title_back_);
  ref_ptr<IGBg> titles = VelaLoadBg(kTitlePicture);
  if (titles) {
    title_ = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
    const VelaBgInfo title_info(titles.get());
    VelaRect cells[kVelaGalleryModeCount];
    // One title cell per mode, capped at the mode count; SetMode later clamps the mode to the
    // cells actually given, so a two-cell title shows cell 1 in the music room.
    const int32_t count = std::min(title_info.GetFrameCount(), kVelaGalleryModeCount);
    for (int32_t i = 0; i < count; ++i) cells[i] = title_info.GetFrameRect(i);
    // At least one cell is passed even when the title picture reports no frames.
    title_->SetBg(titles.get(), cells, std::max(count, 1));
    const VelaRect place = LayerOr(info, "%title", 0, {});
    title_->SetPos(place.left, place.top, 0);
    window_->AddChild(title_.get(), kPlatePriority + 1);
  }
  AddPicture(VelaLoadBg(kSubWindowPicture).get(), LayerOr(info, "%subbtn_win", 0, {}), kPlatePriority, &sub_window_);
  AddPicture(VelaLoadBg(kCompletionPicture).get(), LayerOr(info, "%comp_win", 0, {}), kPlatePriority, &completion_);
  AddPicture(VelaLoadBg(kMusicWindowPicture).get(), LayerOr(info, "%bgm", 0, {}), kMusicWindowPriority, &music_window_);
  track_place_ = LayerOr(info, "%sld_bg", 0, {});
  // Falling back to the track's rect gives the knob no room to move, so ShowKnob keeps it at the
  // track's top.
  knob_place_ = LayerOr(info, "%sld", 0, track_place_);
  AddPicture(VelaLoadBg(kTrackPicture).get(), track_place_, kPlatePriority, &track_);
  AddPicture(VelaLoadBg(kKnobPicture).get(), knob_place_, kPlatePriority + 1, &knob_);
  percent_place_ = LayerOr(info, "%percent", 0, {});
  // list_ is only the area where the wheel scrolls the list; it falls back to the whole screen.
  list_ = LayerOr(info, "%list", 0, screen);

  // Each %thumb entry becomes one slot; a slot at {100, 100, 200, 180} with no %text entry gets
  // its caption at {100, 180, 200, 204}.
  for (int32_t i = 0; i < info.GetLayerCount("%thumb"); ++i) {
    VelaRect place;
    info.GetLayerRect("%thumb", i, &place);
    slot_places_.push_back(place);
    caption_places_.push_back(
        LayerOr(info, "%text", i, VelaRect{place.left, place.bottom, place.right, place.bottom + kCaptionHeight}));
  }
  // A layout without slots cannot show a list, and columns_ below would be zero.
  if (slot_places_.empty()) return false;
  // Columns are counted as the slots sharing the first slot's top; eight slots in two rows of four
  // give 4, and SlotCount() / columns_ then gives 2 lines shown.
  columns_ = static_cast<int32_t>(std::count_if(slot_places_.begin(), slot_places_.end(), [&](const VelaRect& place) {
    return place.top == slot_places_.front().top;
  }));
  // The buttons must exist before SetMode, which marks the current mode's button.
  if (!BuildButtons(info)) return false;
  SetMode(VelaGalleryMode::kPictures);
  return true;
}

bool VelaGalleryScreen::BuildButtons(const VelaBgInfo& layout) {
  const VelaNavigation navigation = VelaSearchingNavigation();
  const auto place = [&](VelaKitButton* button, const VelaRect& rect) {
    button->SetPos(rect.left, rect.top, 0);
    button->SetNavigation(&navigation);
    window_->AddChild(button, kButtonPriority);
  };
  ref_ptr<IGBg> modes = VelaLoadBg(kModePicture);
  ref_ptr<IGBg> categories = VelaLoadBg(kSubPicture);
  for (int32_t i = 0; i < kVelaGalleryModeCount; ++i) {
    // Any button that cannot be made, for example because its picture is missing, fails the whole
    // build.
    mode_buttons_[i] = VelaKitButton::Make(modes.get(), i);
    if (!mode_buttons_[i]) return false;
    place(mode_buttons_[i].get(), LayerOr(layout, "%btn_common", i, {}));
  }
  for (int32_t i = 0; i < kVelaGalleryCategoryCount; ++i) {
    category_buttons_[i] = VelaKitButton::Make(categories.get(), i);
    if (!category_buttons_[i]) return false;
    place(category_buttons_[i].get(), LayerOr(layout, "%subbtn", i, {}));
  }
  return_button_ = VelaKitButton::Make(VelaLoadBg(kReturnPicture).get(), 0);
  up_button_ = VelaKitButton::Make(VelaLoadBg(kUpPicture).get(), 0);
  down_button_ = VelaKitButton::Make(VelaLoadBg(kDownPicture).get(), 0);
  if (!return_button_ || !up_button_ || !down_button_) return false;
  // The return button is entry kVelaGalleryModeCount (3) of %btn_common, with a fixed rect near
  // the bottom left if that entry is missing.
  place(return_button_.get(), LayerOr(layout, "%btn_common", kVelaGalleryModeCount, {40, 540, 160, 580}));
  place(up_button_.get(), LayerOr(layout, "%btn_up", 0, {}));
  place(down_button_.get(), LayerOr(layout, "%btn_down", 0, {}));
  return true;
}

// ---- running ------------------------------------------------------------------------------

VelaScreenOutcome VelaGalleryScreen::Run() {
  // Nothing is attached unless the host can step frames and the build succeeded; either failure
  // still reports kClosed.
  if (!host_.CanWait() || !Build()) return VelaScreenOutcome::kClosed;
  // The gallery's music loops, with 300 ms fades.
  if (IGMusicMng* music = host_.Music()) music->Play(kVelaGalleryMusic, true, kMusicFadeMs, kMusicFadeMs, 0);
  host_.RootJob()->AddChild(window_.get(), kVelaGalleryPriority);
  const auto step = [this] { host_.Step(); };
  window_->SetEffect("open");
  window_->WaitForEffect(step);
  // The focus starts on the first mode button once the open effect has finished.
  mode_buttons_[0]->SetFocus();
  while (Poll()) host_.Step();
  window_->SetEffect("close");
  window_->WaitForEffect(step);
  if (IGMusicMng* music = host_.Music()) music->Stop(kMusicFadeMs);
  host_.KeepScreen();
  window_->Remove();
  return VelaScreenOutcome::kClosed;
}

bool VelaGalleryScreen::Poll() {
  // A new slot takes the focus once it has been shown in a frame.
  if (pending_focus_ >= 0 && pending_focus_ < static_cast<int32_t>(slots_.size()))
    slots_[pending_focus_].button->SetFocus();
  // Cleared every frame, so a value that ShowList or Choose sets later in this pass carries over
  // only to the next frame.
  pending_focus_ = -1;
  IGInput* input = host_.Input();
  // Leaving takes precedence; nothing else is handled in the frame it happens.
  if (return_button_->IsConfirmed() || Triggered(input, kActionCancel)) return false;
  for (int32_t i = 0; i < kVelaGalleryModeCount; ++i)
    if (mode_buttons_[i]->IsConfirmed()) SetMode(static_cast<VelaGalleryMode>(i));
  for (int32_t i = 0; i < kVelaGalleryCategoryCount; ++i)
    if (category_buttons_[i]->IsConfirmed()) SetCategory(static_cast<VelaGalleryCategory>(i));
  if (up_button_->IsConfirmed()) Scroll(-1);
  if (down_button_->IsConfirmed()) Scroll(1);
  // The arrows are reset to off every frame, so they are never left marked the way the mode and
  // category buttons are.
  up_button_->SetOn(false);
  down_button_->SetOn(false);
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (!slots_[i].button->IsConfirmed()) continue;
    Choose(first_line_ * columns_ + static_cast<int32_t>(i));
    break;
  }
  // Keys and the wheel are read after the buttons, so they act on the list as the buttons left it.
  ScrollByKeys();
  return true;
}

// The wheel over the list and the scroll codes move it a line; an arrow
// that would leave the first or last shown line of slots moves the list
// instead when there is more of it, the focus staying on its slot (which
// now shows the next item).
void VelaGalleryScreen::ScrollByKeys() {
  IGInput* input = host_.Input();
  IGMouse* mouse = host_.Mouse();
  VelaPoint pointer{};
  // The pointer only counts when there is a mouse and a root job, and only when it falls inside
  // list_.
  const bool over_list = mouse && host_.RootJob() && host_.RootJob()->GetPointer(&pointer) && Contains(list_, pointer);
  // A positive wheel value scrolls toward the top.
  const int32_t wheel = over_list ? mouse->GetWheel() : 0;
  if (wheel > 0 || Triggered(input, kActionScrollUp)) Scroll(-1);
  if (wheel < 0 || Triggered(input, kActionScrollDown)) Scroll(1);

  IGSprite* focus = host_.Focus();
  int32_t slot = -1;
  // slot stays -1 when the focus is on anything other than a list slot.
  for (size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].button.get() == focus) slot = static_cast<int32_t>(i);
  // The focus must have stood on the slot before this frame: an arrow that
  // just brought it there has been used.
  if (slot >= 0 && focus == focus_before_) {
    const int32_t lines_shown = SlotCount() / columns_;
    if (slot / columns_ == 0 && Triggered(input, kCodeUp)) Scroll(-1);
    if (slot / columns_ == lines_shown - 1 && Triggered(input, kCodeDown)) Scroll(1);
  }
  // Read after any scroll, so the next frame compares against the focus as this frame left it.
  focus_before_ = host_.Focus();
}

// ---- the list -------------------------------------------------------------------------------

void VelaGalleryScreen::SetMode(VelaGalleryMode mode) {
  mode_ = mode;
  // Every mode opens at the top of its list, apart from the music room's adjustment below.
  first_line_ = 0;
  for (int32_t i = 0; i < kVelaGalleryModeCount; ++i) mode_buttons_[i]->SetOn(i == static_cast<int32_t>(mode));
  const bool music = mode == VelaGalleryMode::kMusic;
  // The mode's cell is clamped to the cells the title actually has.
  if (title_) title_->SetCell(std::min(static_cast<int32_t>(mode), title_->GetCellCount() - 1));
  if (sub_window_) sub_window_->SetVisible(!music);
  for (auto& button : category_buttons_) button->SetVisible(!music);
  if (music_window_) music_window_->SetVisible(music);
  if (music) {
    // The room opens on the piece that plays, the gallery's own at first.
    const int32_t chosen = selected_track_ >= 0 ? selected_track_ : static_cast<int32_t>(data_.PreselectedTrack());
    // Places the chosen track in the last shown line; with 4 columns and 2 lines, track 13 gives
    // line max(0, 3 - 1) = 2, while track 2 gives 0.
    first_line_ = std::max(0, chosen / columns_ - (SlotCount() / columns_ - 1));
    ShowList();
    pending_focus_ = chosen - first_line_ * columns_;
  } else {
    // The current category is kept, and SetCategory resets the first line and rebuilds the list.
    SetCategory(category_);
  }
  // Runs after the list so the percentage matches the new mode.
  ShowPercent();
}

void VelaGalleryScreen::SetCategory(VelaGalleryCategory category) {
  category_ = category;
  first_line_ = 0;
  for (int32_t i = 0; i < kVelaGalleryCategoryCount; ++i)
    category_buttons_[i]->SetOn(i == static_cast<int32_t>(category));
  ShowList();
}

std::vector<VelaGalleryScreen::Item> VelaGalleryScreen::Items() const {
  std::vector<Item> items;
  switch (mode_) {
    case VelaGalleryMode::kPictures:
      // A row is enabled once any of its pictures has been seen, takes the full frame when all
      // have been, and is captioned with seen over total, for example "2 / 5".
      for (size_t index : data_.RowsOf(category_)) {
        const VelaGalleryRow& row = data_.Rows()[index];
        const int32_t seen = static_cast<int32_t>(row.SeenFiles().size());
        items.push_back({row.AllSeen() ? kFullItemPicture : kItemPicture, row.AnySeen(), false, row.Thumbnail(),
                         VelaFormat("%d / %zu", seen, row.pictures.size())});
      }
      break;
    case VelaGalleryMode::kScenes:
      for (size_t index : data_.ScenesOf(category_)) {
        const VelaGalleryScene& scene = data_.Scenes()[index];
        // A scene is enabled only when it has been seen and a replay exists; an unseen scene shows
        // no thumbnail and a fixed caption.
        items.push_back({kItemPicture, scene.seen && sources_.replay, false, scene.seen ? scene.thumbnail : "",
                         scene.seen ? VelaFormat("シーン %d", scene.number) : std::string("？？？")});
      }
      break;
    case VelaGalleryMode::kMusic: {
      // Every track is enabled, and only the playing or preselected one is marked on.
      const int32_t chosen = selected_track_ >= 0 ? selected_track_ : static_cast<int32_t>(data_.PreselectedTrack());
      for (size_t i = 0; i < data_.Tracks().size(); ++i)
        items.push_back({kMusicItemPicture, true, static_cast<int32_t>(i) == chosen, "", data_.Tracks()[i].title});
      break;
    }
  }
  return items;
}

int32_t VelaGalleryScreen::LineCount() const {
  // Ceiling division: 9 items in 4 columns make 3 lines, and no items make 0.
  return (static_cast<int32_t>(Items().size()) + columns_ - 1) / columns_;
}

void VelaGalleryScreen::Scroll(int32_t lines) {
  // The last first line leaves a full page shown; 3 lines with 2 shown give 1, and never less than
  // 0.
  const int32_t last = std::max(0, LineCount() - SlotCount() / columns_);
  const int32_t line = std::clamp(first_line_ + lines, 0, last);
  // A scroll past either end leaves the slots and their focus untouched, because nothing is
  // rebuilt.
  if (line == first_line_) return;
  first_line_ = line;
  ShowList();
}

void VelaGalleryScreen::ShowList() {
  // The focused slot is noted before its button is removed.
  int32_t focused_slot = -1;
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].button.get() == host_.Focus()) focused_slot = static_cast<int32_t>(i);
    slots_[i].button->Remove();
    if (slots_[i].thumbnail) slots_[i].thumbnail->Remove();
    if (slots_[i].caption) slots_[i].caption->Remove();
  }
  slots_.clear();
  const std::vector<Item> items = Items();
  const int32_t lines_shown = SlotCount() / columns_;
  const bool more_above = first_line_ > 0;
  const bool more_below = first_line_ + lines_shown < LineCount();
  // Slots past the end of the items are not made, so the last page can show fewer slots than there
  // are places.
  for (int32_t i = 0; i < SlotCount(); ++i) {
    const size_t index = static_cast<size_t>(first_line_ * columns_ + i);
    if (index >= items.size()) break;
    const Item& item = items[index];
    ListSlot slot;
    slot.button = VelaKitButton::Make(VelaLoadBg(item.frame).get(), 0);
    // A failed button ends the page, so no later slot is made.
    if (!slot.button) break;  // the picture manager names the missing frame
    const VelaRect& place = slot_places_[i];
    slot.button->SetPos(place.left, place.top, 0);
    // At the list's edge the arrow is left to ScrollByKeys when there is
    // more of the list that way.
    VelaNavigation navigation = VelaSearchingNavigation();
    // An empty target on an edge line removes that arrow's move only when more of the list lies
    // that way, leaving it to ScrollByKeys.
    if (i / columns_ == 0 && more_above) navigation.up = VelaNavTarget{};
    if (i / columns_ == lines_shown - 1 && more_below) navigation.down = VelaNavTarget{};
    slot.button->SetNavigation(&navigation);
    slot.button->SetEnable(item.enabled);
    slot.button->SetOn(item.on);
    if (ref_ptr<IGBg> thumbnail = item.thumbnail.empty() ? nullptr : VelaLoadBg(item.thumbnail.c_str())) {
      ref_ptr<IGSpriteBg> sprite = MakePictureSprite(thumbnail.get());
      const VelaSize size = CellSize(thumbnail.get());
      if (sprite) {
        // Centred in the slot: a 100-pixel-wide thumbnail in a 120-pixel slot starts 10 pixels in.
        sprite->SetPos(place.left + (place.Width() - size.width) / 2, place.top + (place.Height() - size.height) / 2,
                       0);
        window_->AddChild(sprite.get(), kThumbnailPriority);
        slot.thumbnail = sprite;
      }
    }
    const VelaRect& caption_place = caption_places_[i];
    // The caption is rendered each rebuild and centred in its caption place the same way.
    if (ref_ptr<IGBg> text = VelaRenderText(item.caption.c_str(), VelaDialogFonts(), 0, 0, 0)) {
      slot.caption = MakePictureSprite(text.get());
      const VelaSize size = CellSize(text.get());
      slot.caption->SetPos(caption_place.left + (caption_place.Width() - size.width) / 2,
                           caption_place.top + (caption_place.Height() - size.height) / 2, 0);
      window_->AddChild(slot.caption.get(), kItemPriority);
    }
    window_->AddChild(slot.button.get(), kItemPriority);
    slots_.push_back(std::move(slot));
  }
  // The slot keeps the focus when it still shows an item that takes it.
  pending_focus_ = -1;
  // Keeps the focus on the same slot or, if that slot is gone or disabled, on the nearest enabled
  // slot before it; for slot 6 on a page now holding 4 slots the search starts at 3. When no slot
  // was focused the loop does not run.
  for (int32_t i = std::min(focused_slot, static_cast<int32_t>(slots_.size()) - 1); i >= 0; --i)
    if (slots_[i].button->IsEnabled()) {
      pending_focus_ = i;
      break;
    }
  // Runs after the slots, so the knob and arrows reflect the new first line.
  ShowKnob();
}

void VelaGalleryScreen::ShowKnob() {
  if (!knob_) return;
  const int32_t last = std::max(0, LineCount() - SlotCount() / columns_);
  const int32_t room = track_place_.Height() - knob_place_.Height();
  const int32_t y = track_place_.top + (last > 0 ? room * first_line_ / last : 0);
  knob_->SetPos(knob_place_.left, y, 0);
  // An arrow is enabled only when scrolling that way is possible.
  up_button_->SetEnable(first_line_ > 0);
  down_button_->SetEnable(first_line_ < last);
}

void VelaGalleryScreen::ShowPercent() {
  const int32_t percent = mode_ == VelaGalleryMode::kPictures ? data_.PicturePercent()
                          : mode_ == VelaGalleryMode::kScenes ? data_.ScenePercent()
                                                              : data_.MusicPercent();
  // Stored even when the digits cannot be drawn.
  shown_percent_ = percent;
  for (auto& digit : digits_) digit->Remove();
  digits_.clear();
  const VelaBgInfo info(digit_picture_.get());
  // The digit picture needs one cell per digit 0 to 9, chosen below by the character minus '0'.
  if (info.GetFrameCount() < 10) return;
  const std::string text = std::to_string(percent);
  const VelaSize size = CellSize(digit_picture_.get());
  // Right-aligned: with a right edge of 700 and 16-pixel digits, "85" starts at 668.
  int32_t x = percent_place_.right - size.width * static_cast<int32_t>(text.size());
  for (char c : text) {
    ref_ptr<IGSpriteBg> digit = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
    if (!digit) return;
    const VelaRect cells[1] = {info.GetFrameRect(c - '0')};
    digit->SetBg(digit_picture_.get(), cells, 1);
    digit->SetPos(x, percent_place_.top + (percent_place_.Height() - size.height) / 2, 0);
    window_->AddChild(digit.get(), kPlatePriority + 2);
    digits_.push_back(digit);
    x += size.width;
  }
}

IGSpriteBg* VelaGalleryScreen::SlotThumbnail(int32_t index) const {
  // Out-of-range indexes give null instead of failing.
  return index >= 0 && index < static_cast<int32_t>(slots_.size()) ? slots_[index].thumbnail.get() : nullptr;
}

VelaKitButton* VelaGalleryScreen::Slot(int32_t index) const {
  return index >= 0 && index < static_cast<int32_t>(slots_.size()) ? slots_[index].button.get() : nullptr;
}

// ---- the choices ----------------------------------------------------------------------------

void VelaGalleryScreen::Choose(int32_t item) {
  // A negative item is ignored.
  if (item < 0) return;
  if (mode_ == VelaGalleryMode::kMusic) {
    // In the music room the item index is the track index.
    PlayTrack(item);
    return;
  }
  // The item turns back into its slot so the focus can return there afterwards.
  const int32_t slot = item - first_line_ * columns_;
  Slot(slot)->SetOn(false);
  // While the gallery is hidden nothing of it holds the focus (a focused
  // button would take the story's keys); the slot takes it back after.
  host_.RootJob()->SetFocus(nullptr);
  const std::vector<size_t> entries =
      mode_ == VelaGalleryMode::kPictures ? data_.RowsOf(category_) : data_.ScenesOf(category_);
  if (static_cast<size_t>(item) >= entries.size()) return;
  if (mode_ == VelaGalleryMode::kPictures)
    ViewRow(data_.Rows()[entries[item]]);
  else
    Replay(data_.Scenes()[entries[item]]);
  // The focus goes back to the slot in the frame after the viewer or replay ends.
  pending_focus_ = slot;
}

void VelaGalleryScreen::Fade(int32_t ms) {
  // A sine-eased cross fade that the host waits out.
  ref_ptr<IGFaderPlugin> fade(new SfCrossFade(kEaseSineInOut));
  host_.FadeAndWait(fade.get(), ms);
}

// Each seen picture of the row in turn replaces the screen; the arrows and
// the wheel scroll one larger than the screen, any other press goes on.
void VelaGalleryScreen::ViewRow(const VelaGalleryRow& row) {
  // If the viewer cannot be made, nothing is shown and the list stays as it was.
  viewer_ = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  if (!viewer_) return;
  bool shown = false;
  // Only seen pictures are visited, and any that fail to load are skipped.
  for (const std::string& file : row.SeenFiles()) {
    ref_ptr<IGBg> picture = VelaLoadBg(file.c_str());
    if (!picture) continue;  // the picture manager names it
    host_.KeepScreen();
    // The window is hidden and the viewer attached only at the first picture that loads, so a row
    // with none leaves the gallery untouched.
    if (!shown) {
      window_->SetVisible(false);
      host_.RootJob()->AddChild(viewer_.get(), kVelaGalleryViewerPriority);
      shown = true;
    }
    ViewPicture(picture.get());
  }
  if (shown) {
    host_.KeepScreen();
    viewer_->Remove();
    window_->SetVisible(true);
    Fade(kPictureFadeMs);
  }
  // Released so that ViewerPosition reports the origin while no picture is viewed.
  viewer_ = nullptr;
  // The list is rebuilt after the viewer closes.
  ShowList();
}

void VelaGalleryScreen::ViewPicture(IGBg* picture) {
  const VelaSize size = CellSize(picture);
  const VelaRect cells[1] = {VelaBgInfo(picture).GetFrameRect(0)};
  viewer_->SetBg(picture, cells, 1);
  // A smaller picture stands in the middle; a larger one starts at its top
  // left and moves between its edges.
  const VelaPoint low{std::min(0, kScreenWidth - size.width), std::min(0, kScreenHeight - size.height)};
  const VelaPoint start{size.width < kScreenWidth ? (kScreenWidth - size.width) / 2 : 0,
                        size.height < kScreenHeight ? (kScreenHeight - size.height) / 2 : 0};
  viewer_->SetPos(start.x, start.y, 0);
  Fade(kPictureFadeMs);
  // to accumulates the target across steps; two rights on a 1200-wide picture take it to -200 and
  // then -400, where it is clamped.
  VelaPoint from = start, to = start;
  VelaTimeCounter since_step;
  // The counter starts as though a step had just finished, so the picture rests at its start.
  since_step.Set(kScrollMs, 0);
  IGInput* input = host_.Input();
  for (;;) {
    host_.Step();
    int32_t direction = 0;
    if (AnyTriggered(input, {platform::VK_RIGHT, platform::VK_DOWN, platform::VK_WHEEL_BACK})) direction = 1;
    // The backward keys are checked second, so they win when both directions are pressed in one
    // frame.
    if (AnyTriggered(input, {platform::VK_LEFT, platform::VK_UP, platform::VK_WHEEL_FORWARD})) direction = -1;
    if (direction != 0) {
      // Starting from where the picture stands now lets a new step take over smoothly from one
      // still moving.
      from = ViewerPosition();
      to = VelaPoint{std::clamp(to.x - direction * kViewerStepX, low.x, start.x),
                     std::clamp(to.y - direction * kViewerStepY, low.y, start.y)};
      since_step.Set(0, 0);
    } else if (host_.AnyPressed()) {
      return;
    }
    const int32_t t = since_step.Get();
    // Eases from from to to over kScrollMs, measured from the last step.
    viewer_->SetPos(Ease(kEaseOut, kScrollMs, t, from.x, to.x), Ease(kEaseOut, kScrollMs, t, from.y, to.y), 0);
  }
}

VelaPoint VelaGalleryScreen::ViewerPosition() const {
  if (!viewer_) return VelaPoint{};
  const float* pos = viewer_->GetPos();
  // The float position is truncated to whole pixels.
  return VelaPoint{static_cast<int32_t>(pos[0]), static_cast<int32_t>(pos[1])};
}

// The scene plays in a story run of its own over the hidden gallery; it
// ends under a white cover, and the gallery comes back with its music.
void VelaGalleryScreen::Replay(const VelaGalleryScene& scene) {
  // A scene plays only when a replay exists and the scene has been seen.
  if (!sources_.replay || !scene.seen) return;
  host_.KeepScreen();
  window_->SetVisible(false);
  IGMusicMng* music = host_.Music();
  // Music is stopped only if it is playing; the manager is kept to restart the gallery's music
  // afterwards.
  if (music && music->IsPlaying()) music->Stop(kReplayFadeMs);
  Fade(kReplayFadeMs);
  sources_.replay->Play(scene.label);
  host_.KeepScreen();
  // The scene's end fades to a white cover before the replay is stopped.
  ref_ptr<IGSpriteBg> white = MakePictureSprite(VelaLoadBg(kWhitePicture).get());
  if (white) host_.RootJob()->AddChild(white.get(), kWhitePriority);
  Fade(kReplayEndFadeMs);
  host_.KeepScreen();
  sources_.replay->Stop();
  if (white) white->Remove();
  window_->SetVisible(true);
  // The data is reloaded, so what the replay marked as seen appears at once.
  Rebuild();
  Fade(kReplayFadeMs);
  // The gallery's music comes back with longer fades than at opening.
  if (music) music->Play(kVelaGalleryMusic, true, kReplayMusicFadeMs, kReplayMusicFadeMs, 0);
  // Resetting the selected track makes the music room mark the preselected track again.
  selected_track_ = -1;
}

// What the replay marked seen is shown at once.
void VelaGalleryScreen::Rebuild() {
  data_ = VelaGalleryData::Build(sources_.table, sources_.global);
  // Saved because SetMode resets the first line; the scroll from 0 restores it, clamped to the new
  // line count.
  const int32_t line = first_line_;
  SetMode(mode_);
  Scroll(line);
}

void VelaGalleryScreen::PlayTrack(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= data_.Tracks().size()) return;
  const VelaGalleryTrack& track = data_.Tracks()[index];
  selected_track_ = index;
  if (IGMusicMng* music = host_.Music()) {
    // Each track starts at its own start position with its own loop flag and no fade-in, and its
    // volume is then applied.
    music->Play(track.file.c_str(), track.loop, 0, kMusicFadeMs, static_cast<uint32_t>(track.start_pos));
    music->SetPageVolume(track.volume);
  }
  // Only the slot showing the chosen track is marked; a track on another page marks none.
  for (size_t i = 0; i < slots_.size(); ++i)
    slots_[i].button->SetOn(first_line_ * columns_ + static_cast<int32_t>(i) == index);
}
