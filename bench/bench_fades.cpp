// One frame of each scene fade at the game's size (800 x 600): the
// plug-in's Update and Draw at a time in the middle of the fade, where a
// frame costs the most.
//  - a plain cross fade (aim: under 1 ms) and a rule cross fade (aim:
//    under 1.5 ms; the table is rebuilt every frame here);
//  - the blur, panel and rotate fades (aim: under 3 ms each);
//  - the set-up of the blur fade (three blurs of the old screen) and of the
//    panel fade, which happen once per scene change.
#include <benchmark/benchmark.h>

#include <cmath>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "game/program_classes.h"
#include "presentation/fades/cross_fade.h"
#include "presentation/fades/panel_fade.h"
#include "presentation/fades/rotate_fade.h"
#include "presentation/fades/shading_off_fade.h"

namespace {

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;
constexpr int32_t kDuration = 1000;

class Environment {
 public:
  Environment() : scope_(VelaRegisterProgramClasses) { GetInterfaceMng()->LoadModule(VELA_MODULE_DIR "/graph_sse.so"); }

 private:
  VelaInterfaceMngScope scope_;
};

Environment& Shared() {
  static Environment environment;
  return environment;
}

template <class Shade>
ref_ptr<IGBg> Paint(Shade shade) {
  ref_ptr<IGBg> picture = VelaCreate<IGBg>(vela_id::kBgClass);
  picture->Create(kWidth, kHeight, kPixelOpaque);
  uint32_t* p = picture->GetPixels();
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) p[y * kWidth + x] = 0xFF000000u | shade(x, y);
  return picture;
}

// Two painted scenes: gradients with detail.
struct Scenes {
  ref_ptr<IGBg> old_scene = Paint([](int32_t x, int32_t y) {
    uint32_t g = static_cast<uint32_t>(128 + 100 * std::sin(x * 0.05) * std::cos(y * 0.03));
    return static_cast<uint32_t>(x * 255 / kWidth) << 16 | g << 8 | static_cast<uint32_t>(y * 255 / kHeight);
  });
  ref_ptr<IGBg> new_scene = Paint([](int32_t x, int32_t y) {
    uint32_t r = static_cast<uint32_t>(128 + 120 * std::cos((x + y) * 0.02));
    return r << 16 | static_cast<uint32_t>(y * 200 / kHeight) << 8 | 90u;
  });
  ref_ptr<IGBg> out = Paint([](int32_t, int32_t) { return 0u; });
};

// Runs frames of the fade around the middle of its time.
void RunFrames(benchmark::State& state, IGFaderPlugin* fade, int32_t from, int32_t step) {
  Shared();
  Scenes scenes;
  fade->Setup(VelaSize{kWidth, kHeight}, scenes.old_scene.get());
  const VelaRect screen{0, 0, kWidth, kHeight};
  fade->PrepareNewScene(scenes.new_scene.get(), screen, kDuration);
  int32_t elapsed = from;
  for (auto _ : state) {
    fade->Update(kDuration, elapsed);
    fade->Draw(scenes.out.get(), screen, scenes.new_scene.get());
    benchmark::DoNotOptimize(scenes.out->GetPixels());
    elapsed = elapsed + step < from + 100 ? elapsed + step : from;  // a new progress each frame
  }
  fade->Reset();
}

void BM_CrossFadeFrame(benchmark::State& state) {
  ref_ptr<SfCrossFade> fade(new SfCrossFade(kEaseSineInOut));
  RunFrames(state, fade.get(), 450, 7);
}
BENCHMARK(BM_CrossFadeFrame)->Unit(benchmark::kMillisecond);

void BM_RuleCrossFadeFrame(benchmark::State& state) {
  Shared();
  ref_ptr<IGBg> rule_picture = Paint([](int32_t x, int32_t y) {
    uint32_t v = static_cast<uint32_t>((x * 255 / kWidth + y * 64 / kHeight) % 256);
    return v << 16 | v << 8 | v;
  });
  ref_ptr<SfCrossFade> fade(new SfCrossFade(rule_picture.get(), 32, false, kEaseLinear));
  RunFrames(state, fade.get(), 450, 7);
}
BENCHMARK(BM_RuleCrossFadeFrame)->Unit(benchmark::kMillisecond);

void BM_BlurFadeFrame(benchmark::State& state) {
  ref_ptr<SfShadingOffFade> fade(new SfShadingOffFade(static_cast<int32_t>(state.range(0)), state.range(1) != 0));
  RunFrames(state, fade.get(), 450, 7);
  state.SetLabel(state.range(0) == kShadeEaseInOut ? "mode 2, flush" : "mode 0");
}
BENCHMARK(BM_BlurFadeFrame)->Args({kShadeEaseIn, 0})->Args({kShadeEaseInOut, 1})->Unit(benchmark::kMillisecond);

// At half the fade every panel is turning.
void BM_PanelFadeFrame(benchmark::State& state) {
  ref_ptr<SfPanelFade> fade(new SfPanelFade(1));
  RunFrames(state, fade.get(), 450, 7);
}
BENCHMARK(BM_PanelFadeFrame)->Unit(benchmark::kMillisecond);

// Both pictures turning (the dearest), or only zooming.
void BM_RotateFadeFrame(benchmark::State& state) {
  const uint32_t flags = state.range(0) ? kRotateOldTurns | kRotateNewTurns : kRotateOldZooms | kRotateNewZooms;
  ref_ptr<SfRotateFade> fade(new SfRotateFade(flags, 0.5));
  RunFrames(state, fade.get(), 250, 7);
  state.SetLabel(state.range(0) ? "both turn" : "both zoom");
}
BENCHMARK(BM_RotateFadeFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_FadeSetup(benchmark::State& state) {
  Shared();
  Scenes scenes;
  for (auto _ : state) {
    ref_ptr<IGFaderPlugin> fade = state.range(0) == 0
                                      ? ref_ptr<IGFaderPlugin>(new SfShadingOffFade(kShadeEaseIn, false))
                                      : ref_ptr<IGFaderPlugin>(new SfPanelFade(0));
    fade->Setup(VelaSize{kWidth, kHeight}, scenes.old_scene.get());
    benchmark::DoNotOptimize(fade.get());
  }
  state.SetLabel(state.range(0) == 0 ? "blur: three levels" : "panel: work picture");
}
BENCHMARK(BM_FadeSetup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
