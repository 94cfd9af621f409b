/*
 * Builds a parts sprite from one picture cut into kCellCount equal slices, and each frame shows
 * the slice that matches the widget's "on", "focus" and "disable" state names; "disable" outranks
 * focus.
 */
#include "tools/widget_scene/cell_parts.h"

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"

bool CellParts::Init(IGBg* picture) {
  cells_ = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  if (!cells_ || !picture) return false;
  // Integer division: a 1200-pixel-wide picture gives six cells of 200 pixels each, and any
  // leftover columns are never shown.
  int32_t width = picture->GetWidth() / kCellCount, height = picture->GetHeight();
  VelaRect rects[kCellCount];
  for (int32_t i = 0; i < kCellCount; ++i) rects[i] = VelaRect{i * width, 0, (i + 1) * width, height};
  cells_->SetBg(picture, rects, kCellCount);
  SetSize(width, height);
  AddChild(cells_.get(), 0);
  return true;
}

void CellParts::OnFrame() {
  if (!cells_) return;
  bool on = HasState("on"), focus = HasState("focus");
  Cell cell = HasState("disable") ? (on ? kDisableOn : kDisable)
              : on                ? (focus ? kOnFocus : kOn)
                                  : (focus ? kOffFocus : kOff);
  if (cells_->GetCell() != cell) cells_->SetCell(cell);
}
