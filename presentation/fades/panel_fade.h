// SfPanelFade: the old screen breaks into square panels that, one after
// another in the order of a pattern, turn by 30 degrees, grow to 1.2 times
// their size and fade away over the new scene.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "presentation/fades/fader_base.h"
#include "presentation/fades/quad_draw.h"

// The eight order patterns: each panel's rank in a grid of 6 rows of 8
// (reading order); a panel of higher rank starts later.
using VelaPanelPattern = std::array<int32_t, 48>;
const VelaPanelPattern& VelaPanelOrder(int32_t pattern);

// One panel as set up for a screen.
struct VelaPanel {
  int32_t row = 0;
  int32_t column = 0;
  int32_t rank = 0;
  VelaRect square;    // in the work picture
  VelaPointF centre;  // on the screen
  int32_t delay = 0;  // ms after the start of the fade
  // This frame's state.
  uint8_t alpha = 255;
  double angle = 0;
  double scale = 1;
};

// How the panels of a screen lie: the panel size, the columns and rows,
// and the old picture's place in the work picture.
struct VelaPanelGrid {
  int32_t size = 0;
  int32_t columns = 0;
  int32_t rows = 0;
  VelaPoint offset;  // of the screen in the work picture
};
VelaPanelGrid VelaPanelGridFor(const VelaSize& screen);

class SfPanelFade final : public VelaFaderBase {
 public:
  // Patterns outside 0..7 mean 0.
  explicit SfPanelFade(int32_t pattern);

  uint32_t GetCapabilities() override { return kFaderCapsShaped; }
  void Update(int32_t duration_ms, int32_t elapsed_ms) override;
  void Draw(IGBg* destination, const VelaRect& rect, IGBg* new_picture) override;

  // The panels in drawing order (for tests).
  const std::vector<VelaPanel>& Panels() const { return panels_; }
  const VelaPanelGrid& Grid() const { return grid_; }
  int32_t Pattern() const { return pattern_; }

 protected:
  VelaResult OnSetup() override;
  void OnReset() override;

 private:
  void SetDelays(int32_t duration_ms);

  int32_t pattern_;
  VelaPanelGrid grid_;
  ref_ptr<IGBg> work_;
  std::vector<VelaPanel> panels_;
  int32_t delays_for_ = -1;  // the duration the delays were set for
  bool over_ = false;
};
