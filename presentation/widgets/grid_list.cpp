/*
 * Shows a scrolling grid of buttons that are made on demand. Entries go row by row across columns_
 * columns of cell_-sized cells inside content_, which is shifted up by scroll_ and clipped to the
 * list's size. maker_ is asked for a button the first time its cell comes into view; the button is
 * then kept and hidden whenever it is out of view. OnFrame does nothing while the list is hidden;
 * otherwise it finishes a pending focus, follows the scroll bar and the root's focus, records a
 * confirmation, handles keys and the wheel, and then updates the bar. SetCount drops every button
 * and resets the scroll, focus and confirmation.
 */
#include "presentation/widgets/grid_list.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/input/input_device.h"
#include "presentation/widgets/scroll_bar.h"

namespace {

// The root job's mouse and input (it gives them with a reference).
std::pair<ref_ptr<IGMouse>, ref_ptr<IGInput>> RootInput(IGRootJob* root) {
  IGMouse* mouse = nullptr;
  IGInput* input = nullptr;
  if (root) root->GetInput(&mouse, &input);
  // Adopt takes over the references the root job handed out, so no extra AddRef is made.
  return {ref_ptr<IGMouse>::Adopt(mouse), ref_ptr<IGInput>::Adopt(input)};
}

}  // namespace

VelaGridList::VelaGridList() : content_(new VelaSprite()) {
  base_.SetKind(kJobHasState);
  // content_ is the parent of every entry button and the sprite that scrolling moves.
  AddChild(content_.get(), 0);
}

VelaGridList::~VelaGridList() = default;

void VelaGridList::SetLayout(int32_t columns, VelaSize cell) {
  columns_ = std::max(1, columns);
  cell_ = VelaSize{std::max(1, cell.width), std::max(1, cell.height)};
  // Cell positions depend on the columns and cell size, so the buttons are dropped and the count
  // is applied again.
  SetCount(count_);
}

void VelaGridList::SetCount(int32_t count) {
  DropSprites();
  count_ = std::max(0, count);
  slots_.assign(static_cast<size_t>(count_), Slot{});
  scroll_ = 0;
  // Indices into the old entries would be stale, so all of them are reset.
  focused_ = pending_focus_ = confirmed_ = kNone;
  content_->SetPos(0, 0, 0);
}

void VelaGridList::DropSprites() {
  for (Slot& slot : slots_) {
    if (slot.button) slot.button->Remove();
    slot = Slot{};
  }
}

VelaRect VelaGridList::CellRect(int32_t index) const {
  // Example: 3 columns of 100x50 cells put index 7 in column 1 and row 2, giving the rect 100,100
  // to 200,150.
  const int32_t x = index % columns_ * cell_.width, y = index / columns_ * cell_.height;
  return VelaRect{x, y, x + cell_.width, y + cell_.height};
}

// ---- scrolling -------------------------------------------------------------------

int32_t VelaGridList::ContentHeight() const { return (count_ + columns_ - 1) / columns_ * cell_.height; }

// ContentHeight rounds rows up: 7 entries in 3 columns with 50-pixel cells make 3 rows, 150 pixels
// high, and a 120-pixel view gives a maximum scroll of 30.
int32_t VelaGridList::MaxScroll() const { return std::max(0, ContentHeight() - base_.GetSize().height); }

void VelaGridList::SetScroll(int32_t y) {
  // The scroll is clamped to 0..MaxScroll, and content_ moves up by that amount.
  scroll_ = std::clamp(y, 0, MaxScroll());
  content_->SetPos(0, -scroll_, 0);
  ShowEntries();
}

void VelaGridList::ScrollIntoView(int32_t index) {
  if (index < 0 || index >= count_) return;
  const VelaRect cell = CellRect(index);
  const int32_t view = base_.GetSize().height;
  // The list scrolls only as far as needed: up to the cell's top, or down until the cell's bottom
  // meets the view's bottom.
  if (cell.top < scroll_)
    SetScroll(cell.top);
  else if (cell.bottom > scroll_ + view)
    SetScroll(cell.bottom - view);
}

void VelaGridList::AttachScrollBar(VelaScrollBar* bar) {
  bar_ = bar;
  // A null bar detaches it; OnFrame keeps an attached bar in step.
  if (bar_) bar_->SetView(ContentHeight(), base_.GetSize().height, scroll_);
}

// ---- entries ---------------------------------------------------------------------

VelaUIButton* VelaGridList::Entry(int32_t index) const {
  // Null for an index out of range or an entry with no button.
  return index >= 0 && index < count_ ? slots_[index].button.get() : nullptr;
}

bool VelaGridList::InView(int32_t index) const {
  const VelaRect cell = CellRect(index);
  // A partly visible cell counts as in view.
  return cell.bottom > scroll_ && cell.top < scroll_ + base_.GetSize().height;
}

void VelaGridList::MakeVisibleEntries() { ShowEntries(); }

// Entries out of view are hidden, so that neither the pointer nor the keys
// reach them; a hidden list makes none.
void VelaGridList::ShowEntries() {
  if (!IsVisible()) return;
  for (int32_t i = 0; i < count_; ++i) {
    Slot& slot = slots_[i];
    const bool in_view = InView(i);
    // made stays true even when maker_ is missing or returns null, so a slot is asked only once
    // until Rebuild or SetCount resets it.
    if (in_view && !slot.made) {
      slot.made = true;
      slot.button = maker_ ? maker_(i) : nullptr;
      if (slot.button) {
        const VelaRect cell = CellRect(i);
        slot.button->SetPos(cell.left, cell.top, 0);
        // Each entry's index is its child priority.
        content_->AddChild(slot.button.get(), i);
      }
    }
    if (slot.button) slot.button->SetVisible(in_view);
  }
}

void VelaGridList::Rebuild(int32_t index) {
  if (index < 0 || index >= count_) return;
  Slot& slot = slots_[index];
  // Focus is noted before the button is removed, so that the new button can take it back.
  const bool had_focus = slot.button && slot.button->IsFocused();
  if (slot.button) slot.button->Remove();
  slot = Slot{};
  ShowEntries();
  if (had_focus) FocusEntry(index);
}

void VelaGridList::FocusEntry(int32_t index) {
  if (index < 0 || index >= count_) return;
  // The list scrolls before ShowEntries so that the target's button exists and is visible.
  ScrollIntoView(index);
  ShowEntries();
  focused_ = index;
  pending_focus_ = index;
  // pending_frames_ limits how many frames TakePendingFocus keeps retrying.
  pending_frames_ = kFocusFrames;
  TakePendingFocus();
}

// A sprite takes the focus once it has joined the tree and its state shows
// it: a new or newly shown one a frame later.
void VelaGridList::TakePendingFocus() {
  if (pending_focus_ == kNone) return;
  VelaUIButton* button = Entry(pending_focus_);
  IGRootJob* root = GetRoot();
  if (button && root && button->GetRoot()) button->SetFocus();
  // The pending focus ends once the root reports this button as focused, or when the retries run
  // out.
  if ((root && root->GetFocus() == button) || --pending_frames_ <= 0) pending_focus_ = kNone;
}

// This only records the index; the focus itself does not move.
void VelaGridList::SetRemembered(int32_t index) { focused_ = index >= 0 && index < count_ ? index : kNone; }

int32_t VelaGridList::IndexOf(IGSprite* sprite) const {
  if (!sprite) return kNone;
  for (int32_t i = 0; i < count_; ++i)
    if (slots_[i].button.get() == sprite) return i;
  return kNone;
}

// ---- the frame -------------------------------------------------------------------

void VelaGridList::SetSize(int32_t width, int32_t height) {
  // The clip follows the new size, and SetScroll clamps the scroll to the new maximum.
  VelaSpriteImpl<IGSprite>::SetSize(width, height);
  const VelaRect clip{0, 0, width, height};
  content_->SetClipRect(&clip);
  SetScroll(scroll_);
}

void VelaGridList::OnFrame() {
  if (!IsVisible()) return;
  TakePendingFocus();
  // The bar's change is applied before keys and the wheel, which may scroll again; the bar is then
  // given the final scroll on the last line.
  FollowScrollBar();
  FollowFocus();
  TakeConfirmations();
  MoveByKeys();
  ScrollByWheel();
  ShowEntries();
  if (bar_) bar_->SetView(ContentHeight(), base_.GetSize().height, scroll_);
}

void VelaGridList::FollowScrollBar() {
  if (bar_ && bar_->IsChanged()) SetScroll(bar_->GetScroll());
}

void VelaGridList::FollowFocus() {
  IGRootJob* root = GetRoot();
  const int32_t index = IndexOf(root ? root->GetFocus() : nullptr);
  // When the focus is outside the list, focused_ keeps the last entry it held.
  if (index != kNone) focused_ = index;
}

int32_t VelaGridList::GetConfirmed() {
  TakeConfirmations();
  return confirmed_;
}

void VelaGridList::ClearConfirmed() {
  // The button's on bit is cleared as well, so that TakeConfirmations does not pick it up again.
  if (VelaUIButton* button = Entry(confirmed_)) button->SetOn(false);
  confirmed_ = kNone;
}

// A push button keeps its on bit from the confirmation until the list's
// confirmation is cleared.
void VelaGridList::TakeConfirmations() {
  // A recorded confirmation stays until it is cleared; otherwise the lowest index whose button is
  // on is taken.
  if (confirmed_ != kNone) return;
  for (int32_t i = 0; i < count_; ++i) {
    if (!slots_[i].button || !slots_[i].button->IsOn()) continue;
    confirmed_ = i;
    return;
  }
}

void VelaGridList::MoveByKeys() {
  IGRootJob* root = GetRoot();
  ref_ptr<IGInput> input = RootInput(root).second;
  // An entry about to take the focus (made or rebuilt a frame ago) counts as
  // holding it.
  const int32_t from = pending_focus_ != kNone ? pending_focus_ : IndexOf(root ? root->GetFocus() : nullptr);
  // Nothing moves while a sprite other than the focused one holds the capture.
  if (!input || from == kNone || (root->GetCapture() && root->GetCapture() != root->GetFocus())) return;
  static constexpr struct {
    uint32_t code;
    VelaGridDirection direction;
  } kKeys[] = {{kCodeLeft, VelaGridDirection::kLeft},
               {kCodeRight, VelaGridDirection::kRight},
               {kCodeUp, VelaGridDirection::kUp},
               {kCodeDown, VelaGridDirection::kDown}};
  for (const auto& key : kKeys) {
    if (!(input->GetState(key.code) & kInputTriggered)) continue;
    const int32_t column = from % columns_;
    const int32_t last_row = (count_ - 1) / columns_;
    int32_t to = kNone;
    switch (key.direction) {
      case VelaGridDirection::kLeft:
        to = column > 0 ? from - 1 : kNone;
        break;
      case VelaGridDirection::kRight:
        to = column < columns_ - 1 && from + 1 < count_ ? from + 1 : kNone;
        break;
      case VelaGridDirection::kUp:
        to = from >= columns_ ? from - columns_ : kNone;
        break;
      case VelaGridDirection::kDown:
        // The last row may be short: the entry below is its last one.
        to = from / columns_ < last_row ? std::min(from + columns_, count_ - 1) : kNone;
        break;
    }
    // Only the first triggered key is handled each frame. A move past the grid's edge goes to
    // edge_ with the direction and the starting index.
    if (to != kNone)
      FocusEntry(to);
    else if (edge_)
      edge_(key.direction, from);
    return;
  }
}

bool VelaGridList::PointerInside() {
  IGRootJob* root = GetRoot();
  VelaPoint screen;
  if (!root || !root->GetPointer(&screen)) return false;
  const float point[3] = {static_cast<float>(screen.x), static_cast<float>(screen.y), 0};
  float local[3];
  ToLocal(local, point);
  const VelaSize size = base_.GetSize();
  // The test is made in the list's own coordinates, against its unscrolled size.
  return local[0] >= 0 && local[1] >= 0 && local[0] < size.width && local[1] < size.height;
}

// Whole notches; a smooth wheel's smaller turns still count as one. Not
// while a dialog above the list holds the input.
void VelaGridList::ScrollByWheel() {
  IGRootJob* root = GetRoot();
  ref_ptr<IGMouse> mouse = RootInput(root).first;
  if (!mouse || root->GetModal() || !PointerInside()) return;
  const int32_t wheel = mouse->GetWheel();
  if (wheel == 0) return;
  int32_t notches = wheel / kWheelNotch;
  if (notches == 0) notches = wheel > 0 ? 1 : -1;
  ScrollRows(-notches);  // forward scrolls up
}
