/*
 * Implements a drop-down style selection window. Items are kept by index in a map, and any change
 * to them or to the font set marks the window unbuilt, so the next OnFrame rebuilds the frame,
 * cursor bar and label sprites. UpdateUI takes pointer and key input only while the window is
 * built, idle and running; that input moves the focus, chooses a row or cancels. PlaceCursor
 * glides the cursor toward the focused row and makes its alpha breathe, timed by cursor_clock_,
 * which Focus restarts.
 */
#include "screen_kit/select_window.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/component/interface_mng.h"
#include "framework/input/action_codes.h"
#include "framework/input/input_device.h"
#include "framework/jobs/root_job.h"
#include "presentation/bg_info.h"
#include "presentation/bg_mng.h"
#include "presentation/ease.h"
#include "screen_kit/kit_button.h"
#include "screen_kit/text_picture.h"

namespace {

constexpr int32_t kMinRowWidth = 120;
constexpr int32_t kRowGap = 12;  // above and below a label
constexpr uint8_t kDisabledAlpha = 110;
// The cursor breathes while the window waits.
constexpr int32_t kPulseMs = 1200;

}  // namespace

VelaSelectWindow::VelaSelectWindow() {
  // Gives the window its own kind so it is handed input directly, unlike the plain dialog window.
  base_.SetKind(kKind);
  // A record without neighbours: the window is given the keys, and moves
  // its own focus among its rows.
  VelaNavigation navigation;
  SetNavigation(&navigation);
}

void VelaSelectWindow::SetFontSet(const VelaGUID& body) {
  font_set_ = body;
  built_ = false;
}

int32_t VelaSelectWindow::AddItem(int32_t id, const char* label) {
  // Items are appended under the current count as their index. The list is only laid out again by
  // Build on the next frame.
  const int32_t index = GetItemCount();
  items_[index] = Item{id, label ? label : "", true, nullptr};
  built_ = false;
  return index;
}

void VelaSelectWindow::SetItemEnabled(int32_t index, bool enabled) {
  auto it = items_.find(index);
  if (it == items_.end()) return;
  it->second.enabled = enabled;
  if (it->second.sprite) it->second.sprite->SetAlpha(enabled ? 255 : kDisabledAlpha);
  // A disabled item cannot keep the focus, so the cursor is hidden until the focus moves again.
  if (!enabled && focused_ == index) focused_ = -1;
}

void VelaSelectWindow::Preselect(int32_t index) {
  preselected_ = index >= 0 && index < GetItemCount() ? index : -1;
  // An out-of-range index gives -1. A disabled preselected row is remembered but not focused, and
  // the cursor's start then falls back to row 0.
  focused_ = Enabled(preselected_) ? preselected_ : -1;
  cursor_from_y_ = RowRect(std::max(focused_, 0)).top;
}

int32_t VelaSelectWindow::GetItemId(int32_t index) const {
  auto it = items_.find(index);
  return it == items_.end() ? -1 : it->second.id;
}

std::string VelaSelectWindow::GetItemLabel(int32_t index) const {
  auto it = items_.find(index);
  return it == items_.end() ? std::string() : it->second.label;
}

int32_t VelaSelectWindow::GetChosenId() const {
  auto it = items_.find(chosen_);
  return it == items_.end() ? -1 : it->second.id;
}

VelaRect VelaSelectWindow::RowRect(int32_t index) const {
  const int32_t top = kMargin + index * row_height_;
  return VelaRect{kMargin, top, kMargin + row_width_, top + row_height_};
}

bool VelaSelectWindow::Enabled(int32_t index) const {
  auto it = items_.find(index);
  return it != items_.end() && it->second.enabled;
}

bool VelaSelectWindow::Build() {
  built_ = true;  // a missing picture is reported once
  // Old label sprites leave the tree first, so a build that fails part way leaves no stale labels
  // behind.
  for (auto& [index, item] : items_) {
    if (item.sprite) item.sprite->Remove();
    item.sprite = nullptr;
  }
  ref_ptr<IGBg> frame = VelaLoadBg(kFramePicture);
  ref_ptr<IGBg> cursor = VelaLoadBg(kCursorPicture);
  if (!frame || !cursor) return false;
  VelaTextFonts fonts = VelaDialogFonts();
  fonts.body_font_set = font_set_;
  std::map<int32_t, ref_ptr<IGBg>> labels;
  const VelaRect select = VelaBgInfo(cursor.get()).GetLayerRectOrFrame("%select", 0);
  row_width_ = kMinRowWidth;
  // Rows start at the cursor's %select height and the minimum width, then grow to fit the tallest
  // and widest label. Example: a 20-pixel-high label with 12-pixel gaps needs rows at least 44
  // high.
  row_height_ = select.Height();
  for (const auto& [index, item] : items_) {
    labels[index] = VelaRenderText(item.label.c_str(), fonts, 0, 0, 0);
    if (!labels[index]) continue;
    row_width_ = std::max(row_width_, labels[index]->GetWidth() + 2 * kLabelPadding);
    row_height_ = std::max(row_height_, labels[index]->GetHeight() + 2 * kRowGap);
  }
  const int32_t width = row_width_ + 2 * kMargin, height = GetItemCount() * row_height_ + 2 * kMargin;
  ref_ptr<IGBg> framed = MakeZoomedBg(frame.get(), nullptr, width, height);
  ref_ptr<IGBg> bar = MakeZoomedBg(cursor.get(), &select, row_width_, row_height_);
  if (!frame_) frame_ = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  if (!cursor_) cursor_ = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  if (!framed || !bar || !frame_ || !cursor_) return false;
  frame_->SetBg(framed.get());
  cursor_->SetBg(bar.get());
  if (!frame_->HasParent()) AddChild(frame_.get(), 0);
  if (!cursor_->HasParent()) AddChild(cursor_.get(), 5);
  SetSize(width, height);
  for (auto& [index, item] : items_) {
    IGBg* label = labels[index].get();
    if (!label) continue;
    item.sprite = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
    if (!item.sprite) continue;
    item.sprite->SetBg(label);
    const VelaRect row = RowRect(index);
    item.sprite->SetPos(row.left + (row.Width() - label->GetWidth()) / 2,
                        row.top + (row.Height() - label->GetHeight()) / 2, 0);
    item.sprite->SetAlpha(item.enabled ? 255 : kDisabledAlpha);
    AddChild(item.sprite.get(), 10);
  }
  cursor_from_y_ = RowRect(std::max(focused_, 0)).top;
  PlaceCursor();
  return true;
}

void VelaSelectWindow::Focus(int32_t index) {
  if (index == focused_ || !Enabled(index)) return;
  // The glide starts from where the cursor is drawn now, so moving during a glide continues
  // smoothly instead of jumping.
  if (cursor_) cursor_from_y_ = static_cast<int32_t>(cursor_->GetPos()[1]);
  if (focused_ < 0) cursor_from_y_ = RowRect(index).top;  // appears in place
  cursor_clock_.Set(0, 0);
  focused_ = index;
  VelaPlayInterfaceSound(kVelaSelectSoundId);
}

void VelaSelectWindow::MoveFocus(int32_t step) {
  const int32_t count = GetItemCount();
  // With no focus, starting just outside the list makes the first step land on row 0 when going
  // down, or on the last row when going up.
  int32_t index = focused_ >= 0 ? focused_ : (step > 0 ? -1 : count);
  for (int32_t tries = 0; tries < count; ++tries) {
    // Example: with 5 items, stepping up from row 0 gives ((-1 % 5) + 5) % 5 = 4. An empty list
    // never reaches this modulo, and a list with no enabled row leaves the focus unchanged after
    // count tries.
    index = ((index + step) % count + count) % count;  // round the ends
    if (Enabled(index)) {
      Focus(index);
      return;
    }
  }
}

void VelaSelectWindow::Choose(int32_t index) {
  chosen_ = index;
  VelaPlayInterfaceSound(kVelaConfirmSoundId);
}

void VelaSelectWindow::Cancel() { cancelled_ = true; }

// The row under the pointer, or -1.
int32_t VelaSelectWindow::RowAt(IGRootJob* root) {
  VelaPoint point;
  // Without a pointer position, or before rows are laid out, the result is -1. The height check
  // also keeps the division below from dividing by zero.
  if (!root || !root->GetPointer(&point) || row_height_ <= 0) return -1;
  const float screen[3] = {static_cast<float>(point.x), static_cast<float>(point.y), 0};
  float local[3];
  ToLocal(local, screen);
  if (local[0] < kMargin || local[0] >= kMargin + row_width_ || local[1] < kMargin) return -1;
  // Example: a local y of kMargin + 75 with 30-pixel rows is row 2. Rows past the last item give
  // -1.
  const int32_t row = static_cast<int32_t>(local[1] - kMargin) / row_height_;
  return row < GetItemCount() ? row : -1;
}

// True when the pointer did something.
bool VelaSelectWindow::TakePointer(IGMouse* mouse, IGRootJob* root) {
  if (!mouse || !root) return false;
  const int32_t row = RowAt(root);
  // Hovering changes the focus only when the mouse moved, so keys can still move the focus while
  // the pointer rests on a row.
  if (row >= 0 && mouse->Moved()) Focus(row);
  VelaPoint point;
  const bool over_window = root->GetPointer(&point) && HitTest(point);
  const uint32_t left = mouse->GetButton(0);
  if (left & (kButtonWentDown | kButtonDoubleClick)) {
    // A click beside the list closes it, as a drop-down list does.
    if (!over_window) {
      Cancel();
      return true;
    }
    // The row under a press is remembered, and a release chooses only on that same row, so
    // dragging off a row before releasing chooses nothing.
    pressed_row_ = row;
  }
  bool acted = false;
  if ((left & kButtonWentUp) && !(left & kButtonStillDown)) {
    if (pressed_row_ >= 0 && row == pressed_row_ && Enabled(row)) {
      Choose(row);
      acted = true;
    }
    pressed_row_ = -1;
  }
  if (mouse->GetButton(1) & kButtonWentDown) {
    Cancel();
    acted = true;
  }
  return acted;
}

void VelaSelectWindow::TakeKeys(IGInput* input) {
  if (!input) return;
  if ((input->GetState(kCodeCancel) | input->GetState(kActionCancel)) & kInputPressed) {
    Cancel();
    return;
  }
  if (input->GetState(kCodeUp) & kInputTriggered) MoveFocus(-1);
  if (input->GetState(kCodeDown) & kInputTriggered) MoveFocus(1);
  if ((input->GetState(kCodeDecide) & kInputPressed) && focused_ >= 0) Choose(focused_);
}

bool VelaSelectWindow::UpdateUI(int32_t flags, IGMouse* mouse, IGInput* input) {
  // Input only while idle and waiting, as every dialog.
  if (!built_ || IsEffectRunning() || !IsRunning() || (flags & (kUIDisabled | kUIExcluded))) {
    // Clearing the pressed row stops a press made before the window became idle from choosing on
    // release.
    pressed_row_ = -1;
    return false;
  }
  const bool acted = TakePointer(mouse, GetRoot());
  if (IsRunning()) TakeKeys(input);
  return acted;
}

void VelaSelectWindow::OnFrame() {
  // Building lazily here means many item or font changes between frames cost one layout.
  if (!built_) Build();
  VelaDialogWindow::OnFrame();
  PlaceCursor();
}

void VelaSelectWindow::PlaceCursor() {
  if (!cursor_) return;
  cursor_->SetVisible(focused_ >= 0);
  if (focused_ < 0) return;
  const int32_t t = cursor_clock_.Get();
  const int32_t y = Ease(kEaseOut, kCursorGlideMs, t, cursor_from_y_, RowRect(focused_).top);
  cursor_->SetPos(kMargin, y, 0);
  // breath is 1 at t=0, 0 at 600 ms and 1 again at 1200 ms, so alpha swings from 255 down to 170
  // and back.
  const double breath = 0.5 + 0.5 * std::cos(2 * std::numbers::pi * (t % kPulseMs) / kPulseMs);
  cursor_->SetAlpha(static_cast<uint8_t>(170 + 85 * breath));
}

bool VelaSelectWindow::RunEffect(const std::string& state, int32_t t) { return RunFade(state, t, kOpenMs, kCloseMs); }
