// The grid list: equal cells laid out row by row, left to right, in a
// number of columns, shown through the list's own rectangle and scrolled
// vertically. Cell i lies at ((i mod columns) x cell width, (i div columns)
// x cell height) of the content. The list makes an entry's sprite (a
// button, through the maker it is given) when the entry's cell first comes
// into view, and keeps it until the count changes or the entry is rebuilt;
// only entries in view are shown and take input.
//
// The list keeps
// - the focused entry: the entry whose button holds the root job's focus,
//   remembered when the focus leaves the list, so that the keys come back
//   to it;
// - the confirmed entry: the entry whose button the player confirmed, until
//   the screen clears it (ClearConfirmed).
//
// Keys (the direction codes: arrows, numeric pad, the gamepad's d-pad and
// stick) move the focus from entry to entry while an entry of the list
// holds it; a move past the list's edge (up from the first row, down from
// the last, left from the first column, right from the last) is handed to
// the edge handler instead. The wheel over the list scrolls it by a row a
// notch; a scroll bar attached to it follows the list and scrolls it when
// its knob is dragged.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "presentation/sprite_base.h"
#include "presentation/widgets/ui_button.h"

class VelaScrollBar;

enum class VelaGridDirection { kLeft, kRight, kUp, kDown };

class VelaGridList : public VelaSpriteImpl<IGSprite> {
 public:
  // Makes the sprite of entry index, or null (the cell stays empty).
  using EntryMaker = std::function<ref_ptr<VelaUIButton>(int32_t index)>;
  // A key that would leave the list from entry index.
  using EdgeHandler = std::function<void(VelaGridDirection direction, int32_t index)>;

  static constexpr int32_t kNone = -1;
  static constexpr int32_t kWheelNotch = 120;
  // How many frames an entry waits to take the focus (it joins the tree and
  // shows first).
  static constexpr int32_t kFocusFrames = 4;

  VelaGridList();
  ~VelaGridList() override;

  // Columns (at least 1) and the size of a cell.
  void SetLayout(int32_t columns, VelaSize cell);
  void SetEntryMaker(EntryMaker maker) { maker_ = std::move(maker); }
  void SetEdgeHandler(EdgeHandler handler) { edge_ = std::move(handler); }
  // Entries 0 .. count - 1; every sprite made before is dropped, the
  // scroll goes back to the top, the focus and the confirmation are
  // forgotten.
  void SetCount(int32_t count);
  int32_t GetCount() const { return count_; }
  int32_t GetColumns() const { return columns_; }
  VelaSize GetCellSize() const { return cell_; }
  // The rectangle of entry index's cell in the content.
  VelaRect CellRect(int32_t index) const;

  // ---- scrolling ---------------------------------------------------------
  int32_t ContentHeight() const;
  int32_t MaxScroll() const;
  int32_t GetScroll() const { return scroll_; }
  // Held to 0 .. MaxScroll.
  void SetScroll(int32_t y);
  void ScrollRows(int32_t rows) { SetScroll(scroll_ + rows * cell_.height); }
  // The least scroll that shows the whole cell of the entry.
  void ScrollIntoView(int32_t index);
  // The bar follows the list, and the list the bar's knob (null detaches).
  void AttachScrollBar(VelaScrollBar* bar);

  // ---- entries -----------------------------------------------------------
  // The entry's sprite, null before it was made.
  VelaUIButton* Entry(int32_t index) const;
  // Makes the sprites of the entries in view now (the frames do it too).
  void MakeVisibleEntries();
  // Drops the entry's sprite; it is made again while it is in view.
  void Rebuild(int32_t index);
  // The entry that holds the focus, else the one that held it last (kNone
  // when none has).
  int32_t GetFocused() const { return focused_; }
  // Scrolls the entry into view and gives its button the focus (in the
  // next frame when its sprite is new).
  void FocusEntry(int32_t index);
  // The entry last remembered as focused: what the keys come back to.
  void SetRemembered(int32_t index);
  // The entry the player confirmed (its button's on bit), kNone when none.
  int32_t GetConfirmed();
  // Clears the confirmation and the button's on bit.
  void ClearConfirmed();

  // The size is the view; the content is cut to it.
  void SetSize(int32_t width, int32_t height) override;
  void SetSize(const VelaSize& size) override { SetSize(size.width, size.height); }
  void OnFrame() override;

 private:
  struct Slot {
    ref_ptr<VelaUIButton> button;
    bool made = false;
  };
  void ShowEntries();
  void TakePendingFocus();
  void FollowFocus();
  void TakeConfirmations();
  void MoveByKeys();
  void ScrollByWheel();
  void FollowScrollBar();
  bool PointerInside();
  int32_t IndexOf(IGSprite* sprite) const;
  bool InView(int32_t index) const;
  void DropSprites();

  int32_t columns_ = 1;
  VelaSize cell_{1, 1};
  int32_t count_ = 0;
  int32_t scroll_ = 0;
  ref_ptr<VelaSprite> content_;
  std::vector<Slot> slots_;
  EntryMaker maker_;
  EdgeHandler edge_;
  int32_t focused_ = kNone;
  int32_t pending_focus_ = kNone;
  int32_t pending_frames_ = 0;
  int32_t confirmed_ = kNone;
  ref_ptr<VelaScrollBar> bar_;
};
