/*
 * Shows a button's look as one cell of a parts picture. InitLayer cuts the same rectangle out of
 * every frame. InitStretched instead rebuilds those rectangles as stretched copies side by side in
 * a new picture. Both hand the rectangles to Show, which creates or reuses the child sprite and
 * shows the off cell. Every frame, OnFrame maps the button's state names to a cell, with unset
 * cells falling back to off or on.
 */
#include "screen_kit/parts_button.h"

#include <vector>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "presentation/bg_info.h"

int32_t VelaPartsCellFor(const VelaPartsCells& cells, bool disable, bool on, bool focus) {
  // A negative index counts as unset and borrows the fallback. Example: with only off=0 and on=1
  // set, disable+on shows 1 and off+focus shows 0.
  auto either = [](int32_t cell, int32_t fallback) { return cell >= 0 ? cell : fallback; };
  const int32_t off = cells.off;
  const int32_t on_cell = either(cells.on, off);
  if (disable) return on ? either(cells.disable_on, on_cell) : either(cells.disable, off);
  if (on) return focus ? either(cells.on_focus, on_cell) : on_cell;
  return focus ? either(cells.off_focus, off) : off;
}

namespace {

// The layer's rectangle within a frame, or the first frame without one.
VelaRect PartsRect(const VelaBgInfo& info, std::string_view layer, int32_t entry) {
  VelaRect parts;
  // A negative entry, or a layer the picture lacks, falls back to the first frame's full size at
  // origin 0,0; CellRects then offsets that rectangle into every frame.
  if (entry >= 0 && Succeeded(info.GetLayerRect(layer, entry, &parts))) return parts;
  VelaRect frame = info.GetFrameRect(0);
  return VelaRect{0, 0, frame.Width(), frame.Height()};
}

// Every frame's part at the "%parts" rectangle, in picture pixels.
std::vector<VelaRect> CellRects(const VelaBgInfo& info, const VelaRect& parts) {
  std::vector<VelaRect> rects;
  for (int32_t i = 0; i < info.GetFrameCount(); ++i) {
    VelaRect frame = info.GetFrameRect(i);
    // parts is relative to a frame, so adding each frame's corner cuts the same part from every
    // cell. Frame order becomes the cell index order.
    rects.push_back(
        VelaRect{frame.left + parts.left, frame.top + parts.top, frame.left + parts.right, frame.top + parts.bottom});
  }
  return rects;
}

// The first "%zoom" entry whose rectangle lies inside parts.
bool FindZoom(const VelaBgInfo& info, const VelaRect& parts, VelaRect* zoom, VelaZoomOption* option) {
  for (int32_t i = 0; i < info.GetLayerCount("%zoom"); ++i) {
    VelaRect rect;
    if (Failed(info.GetLayerRect("%zoom", i, &rect))) continue;
    // Only a zoom rectangle lying wholly inside parts is taken, so zoom entries for other parts of
    // the picture are skipped.
    if (rect.left < parts.left || rect.top < parts.top || rect.right > parts.right || rect.bottom > parts.bottom)
      continue;
    *zoom = rect;
    *option = VelaParseZoomOption(info.GetLayerOption("%zoom", i));
    return true;
  }
  return false;
}

}  // namespace

bool VelaPartsButton::Init(IGBg* picture, int32_t parts_entry, const VelaPartsCells& cells) {
  return InitLayer(picture, "%parts", parts_entry, cells);
}

bool VelaPartsButton::InitLayer(IGBg* picture, std::string_view layer, int32_t entry, const VelaPartsCells& cells) {
  if (!picture) return false;
  cells_ = cells;
  VelaBgInfo info(picture);
  std::vector<VelaRect> rects = CellRects(info, PartsRect(info, layer, entry));
  return Show(picture, rects.data(), static_cast<int32_t>(rects.size()));
}

bool VelaPartsButton::InitStretched(IGBg* picture, int32_t parts_entry, const VelaPartsCells& cells, int32_t width,
                                    int32_t height) {
  if (!picture || width <= 0 || height <= 0) return false;
  cells_ = cells;
  VelaBgInfo info(picture);
  const VelaRect parts = PartsRect(info, "%parts", parts_entry);
  VelaRect zoom;
  VelaZoomOption option;
  const bool sliced = FindZoom(info, parts, &zoom, &option);
  // These are the distances from the parts edges to the zoom rectangle, used as slice margins.
  // Without a zoom entry they are not passed; nullptr goes instead.
  const VelaRect margins{zoom.left - parts.left, zoom.top - parts.top, parts.right - zoom.right,
                         parts.bottom - zoom.bottom};
  // The stretched cells side by side in a picture of their own.
  std::vector<VelaRect> sources = CellRects(info, parts);
  ref_ptr<IGBg> strip = VelaCreate<IGBg>(vela_id::kBgClass);
  const int32_t count = static_cast<int32_t>(sources.size());
  if (!strip || Failed(strip->Create(width * count, height, kPixelAlpha))) return false;
  std::vector<VelaRect> rects;
  for (int32_t i = 0; i < count; ++i) {
    ref_ptr<IGBg> cell = MakeSlicedBg(picture, &sources[i], sliced ? &margins : nullptr, option, width, height);
    // A cell that fails to build leaves its slot blank, but its rectangle is still pushed, so cell
    // indices keep matching frame indices.
    if (cell) strip->Blt(cell.get(), i * width, 0, 255, nullptr, nullptr, nullptr);
    rects.push_back(VelaRect{i * width, 0, (i + 1) * width, height});
  }
  return Show(strip.get(), rects.data(), count);
}

bool VelaPartsButton::Show(IGBg* picture, const VelaRect* rects, int32_t count) {
  if (!sprite_) {
    sprite_ = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
    if (!sprite_) return false;
    AddChild(sprite_.get(), 0);
  }
  sprite_->SetBg(picture, rects, count);
  // The off cell is shown at once, so the button has a look before its first OnFrame.
  sprite_->SetCell(VelaPartsCellFor(cells_, false, false, false));
  SetSize(rects[0].Width(), rects[0].Height());
  return true;
}

void VelaPartsButton::OnFrame() {
  if (!sprite_) return;
  const int32_t cell = VelaPartsCellFor(cells_, HasState("disable"), HasState("on"), HasState("focus"));
  // A cell the picture lacks keeps the one shown.
  if (cell != sprite_->GetCell()) sprite_->SetCell(cell);
}

int32_t VelaPartsButton::ShownCell() const { return sprite_ ? sprite_->GetCell() : -1; }
