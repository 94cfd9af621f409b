// Frames of every fade at fixed times on a small screen, against golden
// pictures (tests/data/golden/fades; VELA_UPDATE_GOLDEN=1 writes them).
#include <gtest/gtest.h>

#include "presentation/fades/cross_fade.h"
#include "presentation/fades/fade_support.h"
#include "presentation/fades/panel_fade.h"
#include "presentation/fades/rotate_fade.h"
#include "presentation/fades/shading_off_fade.h"

namespace {

using fadetest::FadeTest;
using fadetest::Pixels;

// Every golden frame is drawn on an 80 x 60 screen.
constexpr int32_t kW = 80, kH = 60;

class FadeGoldenTest : public FadeTest {
 protected:
  // Draws the fade's frame at elapsed of duration, from the shared old scene to the new one, and
  // compares it with the golden picture of that name.
  void Expect(IGFaderPlugin* fade, int32_t duration, int32_t elapsed, const char* name) {
    fadetest::ExpectGolden(Frame(fade, fadetest::OldScene(kW, kH), fadetest::NewScene(kW, kH), duration, elapsed),
                           name);
  }
};

TEST_F(FadeGoldenTest, CrossFade) {
  Expect(ref_ptr<SfCrossFade>(new SfCrossFade(kEaseLinear)).get(), 1000, 400, "cross_400");
}

// A rule of 40 x 30 (brighter to the right and down) repeated from (10, 5).
TEST_F(FadeGoldenTest, RuleCrossFade) {
  // v tops out at 4 * 39 + 3 * 29 = 243, so each grey level fits in a byte.
  ref_ptr<IGBg> rule = Picture(fadetest::Paint(40, 30, [](int32_t x, int32_t y) {
    uint32_t v = static_cast<uint32_t>(x * 4 + y * 3);
    return fadetest::Rgb(v, v, v);
  }));
  // Range 32 with linear easing, at the midpoint of 1000.
  Expect(ref_ptr<SfCrossFade>(new SfCrossFade(rule.get(), 32, false, kEaseLinear, VelaPoint{10, 5})).get(), 1000, 500,
         "rule_500");
}

TEST_F(FadeGoldenTest, BlurFades) {
  // Two settings at different points of their durations: 450 of 900 and 850 of 1000.
  Expect(ref_ptr<SfShadingOffFade>(new SfShadingOffFade(kShadeEaseIn, false)).get(), 900, 450, "blur_in_450");
  Expect(ref_ptr<SfShadingOffFade>(new SfShadingOffFade(kShadeEaseInOut, true)).get(), 1000, 850,
         "blur_inout_flush_850");
}

TEST_F(FadeGoldenTest, PanelFade) { Expect(ref_ptr<SfPanelFade>(new SfPanelFade(1)).get(), 1000, 500, "panel_500"); }

TEST_F(FadeGoldenTest, RotateFade) {
  // Each constructor's flags are combined with |, giving one frame with both pictures turning and
  // one with both zooming.
  Expect(ref_ptr<SfRotateFade>(new SfRotateFade(kRotateOldTurns | kRotateNewTurns, 0.5)).get(), 1000, 300,
         "rotate_300");
  Expect(ref_ptr<SfRotateFade>(new SfRotateFade(kRotateOldZooms | kRotateNewZooms, 0)).get(), 1000, 300, "zoom_300");
}

}  // namespace
