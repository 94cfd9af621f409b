/*
 * Builds the panel fade. OnSetup copies the old picture into a work picture sized to whole panels,
 * then makes one panel per grid square, ranked by the chosen pattern and sorted for drawing.
 * Update turns elapsed time into each panel's alpha, angle and scale, using start delays that
 * SetDelays caches per duration. Draw paints the new picture over the clip, then each visible
 * panel from the work picture: upright when the panel is untouched, as a turned parallelogram
 * otherwise.
 */
#include "presentation/fades/panel_fade.h"

#include <algorithm>
#include <cmath>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "presentation/ease.h"

namespace {

constexpr double kTurn = 0.5235987;  // 30 degrees
constexpr double kHalfPi = 1.570796;
constexpr double kGrowth = 1.2;

// Panel i gets rank i + 1, or 48 - i when reversed, so the ranks run 1..48 either way.
constexpr VelaPanelPattern MakeReadingOrder(bool reverse) {
  VelaPanelPattern p{};
  for (int32_t i = 0; i < 48; ++i) p[i] = reverse ? 48 - i : i + 1;
  return p;
}

// Ranks by column: down each column, columns left to right (upwards when
// bottom_up).
constexpr VelaPanelPattern MakeColumnOrder(bool bottom_up) {
  VelaPanelPattern p{};
  // For example, row 0, column 1 gets rank 1 * 6 + 1 = 7 top-down, and 1 * 6 + 6 = 12 bottom-up.
  for (int32_t row = 0; row < 6; ++row)
    for (int32_t column = 0; column < 8; ++column) p[row * 8 + column] = column * 6 + (bottom_up ? 6 - row : row + 1);
  return p;
}

constexpr VelaPanelPattern kPatterns[8] = {
    MakeReadingOrder(false),
    {7,  1,  7,  13, 18, 22, 25, 27, 13, 8,  2,  8,  14, 19, 23, 26, 18, 14, 9,  3,  9,  15, 20, 24,
     22, 19, 15, 10, 4,  10, 16, 21, 25, 23, 20, 16, 11, 5,  11, 17, 27, 26, 24, 21, 17, 12, 6,  12},
    {47, 46, 45, 44, 43, 42, 41, 40, 24, 23, 22, 21, 20, 19, 18, 39, 25, 8,  7,  6,  5,  4,  17, 38,
     26, 9,  0,  1,  2,  3,  16, 37, 27, 10, 11, 12, 13, 14, 15, 36, 28, 29, 30, 31, 32, 33, 34, 35},
    {0,  1,  2,  3,  4,  5,  6,  7,  23, 24, 25, 26, 27, 28, 29, 8,  22, 39, 40, 41, 42, 43, 30, 9,
     21, 38, 47, 46, 45, 44, 31, 10, 20, 37, 36, 35, 34, 33, 32, 11, 19, 18, 17, 16, 15, 14, 13, 12},
    MakeColumnOrder(false),
    MakeColumnOrder(true),
    MakeReadingOrder(true),
    {16, 22, 16, 11, 7,  4,  2,  1,  11, 17, 23, 17, 12, 8,  5,  3,  7, 12, 18, 24, 18, 13, 9,  6,
     4,  8,  13, 19, 25, 19, 14, 10, 2,  5,  9,  14, 20, 26, 20, 15, 1, 3,  6,  10, 15, 21, 27, 21},
};

// Rounds up for non-negative a and positive b, e.g. CeilDiv(600, 8) = 75.
int32_t CeilDiv(int32_t a, int32_t b) { return (a + b - 1) / b; }

}  // namespace

// Out-of-range numbers fall back to pattern 0 rather than indexing past the table.
const VelaPanelPattern& VelaPanelOrder(int32_t pattern) { return kPatterns[pattern >= 0 && pattern < 8 ? pattern : 0]; }

VelaPanelGrid VelaPanelGridFor(const VelaSize& screen) {
  VelaPanelGrid grid;
  // The larger of the two needs keeps the grid within 8 columns and 6 rows, the shape of the
  // patterns. For 1024x600, the size is max(100, 128) = 128, with 8 columns and 5 rows; the offset
  // is (0, (640 - 600) / 2) = (0, 20).
  grid.size = std::max({CeilDiv(screen.height, 6), CeilDiv(screen.width, 8), 1});
  grid.columns = CeilDiv(screen.width, grid.size);
  grid.rows = CeilDiv(screen.height, grid.size);
  grid.offset = VelaPoint{(grid.columns * grid.size - screen.width) / 2, (grid.rows * grid.size - screen.height) / 2};
  return grid;
}

SfPanelFade::SfPanelFade(int32_t pattern) : pattern_(pattern >= 0 && pattern < 8 ? pattern : 0) {}

VelaResult SfPanelFade::OnSetup() {
  grid_ = VelaPanelGridFor(screen_);
  const int32_t s = grid_.size;
  work_ = VelaCreate<IGBg>(vela_id::kBgClass);
  // The old picture goes in at grid_.offset, so the part of the work picture that overhangs the
  // screen is split evenly between opposite edges.
  if (!work_ || Failed(work_->Create(grid_.columns * s, grid_.rows * s, kPixelOpaque))) return E_FAIL;
  VelaDrawUpright(work_.get(), VelaRect{0, 0, work_->GetWidth(), work_->GetHeight()}, old_.get(),
                  VelaRect{0, 0, screen_.width, screen_.height}, grid_.offset.x, grid_.offset.y, 255);
  const VelaPanelPattern& order = VelaPanelOrder(pattern_);
  panels_.clear();
  for (int32_t i = 0; i < grid_.rows; ++i)
    for (int32_t j = 0; j < grid_.columns; ++j) {
      VelaPanel panel;
      panel.row = i;
      panel.column = j;
      // Indexed by 8, not grid_.columns, because patterns are stored as rows of 8.
      panel.rank = order[8 * i + j];
      panel.square = VelaRect{j * s, i * s, (j + 1) * s, (i + 1) * s};
      // The centre is in screen coordinates (offset removed), so a panel turns about where it sits
      // on screen.
      panel.centre = VelaPointF{j * s + s / 2.0 - grid_.offset.x, i * s + s / 2.0 - grid_.offset.y};
      panels_.push_back(panel);
    }
  // Panels that start earlier lie on top of those that wait: they grow
  // over their neighbours while they fade.
  std::stable_sort(panels_.begin(), panels_.end(),
                   [](const VelaPanel& a, const VelaPanel& b) { return a.rank > b.rank; });
  // Forces SetDelays to recompute on the first Update.
  delays_for_ = -1;
  over_ = false;
  return S_OK;
}

void SfPanelFade::OnReset() {
  work_ = nullptr;
  panels_.clear();
}

// Delay = rank x E / (m + 1): the spread E is the fade's time less a
// panel's, m the highest rank of the panels in use.
void SfPanelFade::SetDelays(int32_t duration_ms) {
  // Delays depend only on the duration and the panels, so repeated frames skip the work.
  if (duration_ms == delays_for_) return;
  delays_for_ = duration_ms;
  const int32_t panel_time = static_cast<int32_t>(duration_ms * 0.5);
  const int32_t spread = duration_ms - panel_time;
  const VelaPanelPattern& order = VelaPanelOrder(pattern_);
  const size_t used = std::min<size_t>(panels_.size(), order.size());
  // The panels_ vector must not be empty here; Update returns before calling when it is.
  const int32_t highest = *std::max_element(order.begin(), order.begin() + used);
  // For 1000 ms, panel_time and spread are 500; with highest rank 48, rank 48 waits 48 * 500 / 49
  // = 489 ms and ends by 989 ms. The 64-bit product keeps rank * spread from overflowing.
  for (VelaPanel& panel : panels_) panel.delay = static_cast<int32_t>(int64_t{panel.rank} * spread / (highest + 1));
}

void SfPanelFade::Update(int32_t duration_ms, int32_t elapsed_ms) {
  // Set before the early return, so Draw shows only the new picture once the fade is over.
  over_ = VelaFadeIsOver(duration_ms, elapsed_ms);
  if (over_ || panels_.empty()) return;
  SetDelays(duration_ms);
  const int32_t panel_time = static_cast<int32_t>(duration_ms * 0.5);
  for (VelaPanel& panel : panels_) {
    const int32_t since = elapsed_ms - panel.delay;
    // Panels still waiting are restored to their intact pose, in case elapsed time has gone back.
    if (since < 0) {
      panel.alpha = 255;
      panel.angle = 0;
      panel.scale = 1;
      continue;
    }
    // A finished panel keeps its last angle and scale; its zero alpha makes Draw skip it.
    if (since >= panel_time) {
      panel.alpha = 0;
      continue;
    }
    const double t = static_cast<double>(since) / panel_time;
    // grow rises from 0 to 1, so the scale goes from 1 to kGrowth; at t = 0.5, grow is about 0.707
    // and the scale about 1.141.
    const double grow = std::sin(kHalfPi * t);
    panel.angle = EaseReal(kEaseOut, panel_time, since, 0, kTurn);
    panel.scale = 1 - grow + grow * kGrowth;
    panel.alpha = static_cast<uint8_t>(Ease(kEaseOut, panel_time, since, 255, 0));
  }
}

void SfPanelFade::Draw(IGBg* destination, const VelaRect& rect, IGBg* new_picture) {
  if (!CanDraw(destination, new_picture)) return;
  // The new picture fills the area first, so the panels always fade over it.
  const VelaRect area = ClipToScreen(rect);
  VelaDrawUpright(destination, area, new_picture, area, area.left, area.top, 255);
  if (over_) return;
  const double half = grid_.size / 2.0;
  for (const VelaPanel& panel : panels_) {
    if (panel.alpha == 0) continue;
    // Untouched panels take the cheaper upright copy, placed at the square's corner less the
    // offset.
    if (panel.angle == 0 && panel.scale == 1) {
      VelaDrawUpright(destination, area, work_.get(), panel.square, panel.square.left - grid_.offset.x,
                      panel.square.top - grid_.offset.y, panel.alpha);
      continue;
    }
    VelaDrawParallelogram(destination, area, work_.get(), panel.square,
                          VelaTurnedRect(panel.centre, half, half, panel.angle, panel.scale), panel.alpha);
  }
}
