// The selection window: a list of items in a frame, one of which the
// player chooses with the pointer, the keys or a gamepad, or cancels. The
// title's sub-menu, the system menu and the configuration's drop-down lists
// use it.
//
// It is an input sprite and a barrier that stops the pointer (job kind
// 0x7001): nothing below it takes input while it is shown. Items are kept
// in the order they were added; each has the id the caller gives it and a
// label. The frame is "pic/parts/common/cmn_window.pgx" stretched around the
// rows; the cursor, "pic/parts/common/cmn_select.pgx" (its "%select" part,
// stretched by its "%zoom" layer), marks the focused row and glides from row
// to row.
//
// Use: AddItem for each item, Preselect, then add it to the tree and set
// its effect to "open"; it is running until the player chose or cancelled;
// then read the choice and set "close".
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "framework/component/guids.h"
#include "framework/component/ref_ptr.h"
#include "framework/jobs/counter.h"
#include "framework/module_api/picture_sprite.h"
#include "screen_kit/dialog_window.h"

class VelaSelectWindow : public VelaDialogWindow {
 public:
  static constexpr int32_t kKind = kJobHasState | kJobInput | kJobInputBarrier | kJobInputStop;
  static constexpr const char* kFramePicture = "pic/parts/common/cmn_window.pgx";
  static constexpr const char* kCursorPicture = "pic/parts/common/cmn_select.pgx";
  static constexpr int32_t kOpenMs = 200;
  static constexpr int32_t kCloseMs = 200;
  static constexpr int32_t kCursorGlideMs = 120;
  static constexpr int32_t kMargin = 14;        // between the frame's edge and the rows
  static constexpr int32_t kLabelPadding = 20;  // on either side of a label

  VelaSelectWindow();

  // The font set of the labels (the screen text set by default).
  void SetFontSet(const VelaGUID& body);
  // Adds an item at the end; returns its index.
  int32_t AddItem(int32_t id, const char* label);
  // A disabled item is shown dimmed and cannot be focused or chosen.
  void SetItemEnabled(int32_t index, bool enabled);
  int32_t GetItemCount() const { return static_cast<int32_t>(items_.size()); }
  // Item index's id (-1) and label ("") as added.
  int32_t GetItemId(int32_t index) const;
  std::string GetItemLabel(int32_t index) const;
  bool IsItemEnabled(int32_t index) const { return Enabled(index); }
  // The item focused when the window opens (-1: none).
  void Preselect(int32_t index);
  // Lays the window out now (otherwise its first frame does); false when
  // its pictures are missing.
  bool Build();

  // Open and waiting for the player (the effect may still run).
  bool IsRunning() const { return chosen_ < 0 && !cancelled_; }
  int32_t GetChosenIndex() const { return chosen_; }
  // The chosen item's id, or -1.
  int32_t GetChosenId() const;
  bool IsCancelled() const { return cancelled_; }
  int32_t GetFocusedIndex() const { return focused_; }
  int32_t GetPreselectedIndex() const { return preselected_; }
  // The rectangle of row index, relative to the window.
  VelaRect RowRect(int32_t index) const;

  bool UpdateUI(int32_t flags, IGMouse* mouse, IGInput* input) override;
  void OnFrame() override;

 protected:
  bool RunEffect(const std::string& state, int32_t t) override;

 private:
  struct Item {
    int32_t id = 0;
    std::string label;
    bool enabled = true;
    ref_ptr<IGSpriteBg> sprite;
  };

  bool Enabled(int32_t index) const;
  int32_t RowAt(IGRootJob* root);
  void Focus(int32_t index);
  void MoveFocus(int32_t step);
  void Choose(int32_t index);
  void Cancel();
  void PlaceCursor();
  bool TakePointer(IGMouse* mouse, IGRootJob* root);
  void TakeKeys(IGInput* input);

  VelaGUID font_set_ = vela_id::kScreenFontSet;
  std::map<int32_t, Item> items_;  // by index, in the order added
  bool built_ = false;
  int32_t row_width_ = 0;
  int32_t row_height_ = 0;
  ref_ptr<IGSpriteBg> frame_;
  ref_ptr<IGSpriteBg> cursor_;
  int32_t focused_ = -1;
  int32_t preselected_ = -1;
  int32_t chosen_ = -1;
  bool cancelled_ = false;
  int32_t pressed_row_ = -1;
  // The cursor glides from the row it was on.
  int32_t cursor_from_y_ = 0;
  VelaTimeCounter cursor_clock_;
};
