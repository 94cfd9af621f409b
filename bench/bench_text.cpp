// A 200-character message (ruby included) in a text sprite, its glyphs in
// the warm cache: laid out and drawn into a picture (RenderToBg), shown on
// the display (the frame that lays it out, makes its 200 glyph sprites and
// draws them), and one frame of its reveal.
#include <benchmark/benchmark.h>

#include <string>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/jobs/counter.h"
#include "framework/jobs/root_job.h"
#include "framework/module_api/display.h"
#include "game/program_classes.h"
#include "platform/clock.h"
#include "presentation/text/style_string.h"
#include "presentation/text/text_sprite.h"

namespace {

constexpr VelaGUID kBodySet{"{5A0E5D31-8B0C-4D1E-9C55-2B7D4E0F1A11}"};
constexpr VelaGUID kRubySet{"{5A0E5D31-8B0C-4D1E-9C55-2B7D4E0F1A12}"};

// 6 x (34 + 1) characters and 6 x 2 of ruby.
std::string Message() {
  std::string message;
  for (int i = 0; i < 6; ++i) message += "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。<猫=ねこ>";
  return message;
}

// The modules, a frame counter on a clock the benchmark moves, the glyph
// maker with a 24-pixel message set, and the display (without a window).
class Stage {
 public:
  Stage() : scope_(VelaRegisterProgramClasses) {
    platform::SetClockSource([this] { return now_; });
    IGInterfaceMng* manager = GetInterfaceMng();
    manager->LoadModule(VELA_MODULE_DIR "/graph_sse.so");
    manager->LoadModule(VELA_MODULE_DIR "/display_dib.so");
    counter_ = ref_ptr<VelaCounter>(new VelaCounter());
    manager->SetSingleton(vela_id::kCounter, counter_.get());
    maker_ = VelaCreate<IGFontMaker>(vela_id::kFontMakerClass);
    manager->SetSingleton(vela_id::kFontMaker1, maker_.get());
    body_ = VelaCreate<IGFont>(vela_id::kFontClass);
    body_->Create(24, "ＭＳ Ｐ明朝", 4);
    ruby_ = VelaCreate<IGFont>(vela_id::kFontClass);
    ruby_->Create(10, "ＭＳ ゴシック", 4);
    VelaRegisterStyleString(maker_.get(), kBodySet, body_.get(), "<font color=F2F8F9FF><edge size=2 color=1D3663FF>");
    VelaRegisterStyleString(maker_.get(), kRubySet, ruby_.get(), "<font color=F2F8F9FF><edge size=2 color=1D3663FF>");
    display_ = VelaCreate<IGDisplay>(vela_id::kDisplayClass);
    display_->Init(nullptr, 800, 600, 32, false, 800, 600, 32);
    sprite_ = ref_ptr<VelaTextSprite>(new VelaTextSprite());
    VelaTextFonts fonts;
    fonts.line_gap = 9;
    fonts.body_font_set = kBodySet;
    fonts.ruby_font_set = kRubySet;
    sprite_->SetFonts(fonts);
    sprite_->SetBaseAttrib(sprite_->GetAttrib());
    sprite_->SetPos(60, 300, 0);
    sprite_->SetSize(680, 290);
    sprite_->SetMargins(0, 10, 0, 0);
    display_->GetRootJob()->AddChild(sprite_.get(), 0);
    Show(0, 0);  // the glyphs into the cache
  }
  ~Stage() {
    display_->GetRootJob()->Shutdown();
    display_ = nullptr;
    platform::SetClockSource(nullptr);
  }

  // A new message at the speed and fade given, and its first frame.
  void Show(int32_t speed, int32_t fade) {
    sprite_->Clear();
    sprite_->SetSpeed(speed);
    sprite_->SetFade(fade);
    sprite_->SetText("%s", Message().c_str());
    Frame(0);
  }
  void Frame(uint32_t advance) {
    now_ += advance;
    counter_->Advance();
    display_->Update(0);
  }

  VelaTextSprite& Sprite() { return *sprite_; }

 private:
  VelaInterfaceMngScope scope_;
  uint32_t now_ = 0;
  ref_ptr<VelaCounter> counter_;
  ref_ptr<IGFontMaker> maker_;
  ref_ptr<IGFont> body_;
  ref_ptr<IGFont> ruby_;
  ref_ptr<IGDisplay> display_;
  ref_ptr<VelaTextSprite> sprite_;
};

void BM_Message200RenderToBg(benchmark::State& state) {
  Stage stage;
  for (auto _ : state) {
    stage.Sprite().Clear();
    stage.Sprite().SetText("%s", Message().c_str());
    IGBg* picture = nullptr;
    if (Failed(stage.Sprite().RenderToBg(&picture))) state.SkipWithError("RenderToBg failed");
    picture->Release();
  }
  state.SetItemsProcessed(state.iterations() * 212);
}
BENCHMARK(BM_Message200RenderToBg)->Unit(benchmark::kMicrosecond);

// Shown at once (speed and fade 0): the frame drops the last message's glyph
// sprites, lays the new one out, makes and draws its glyph sprites.
void BM_Message200ShownOnScreen(benchmark::State& state) {
  Stage stage;
  for (auto _ : state) stage.Show(0, 0);
  state.SetItemsProcessed(state.iterations() * 212);
}
BENCHMARK(BM_Message200ShownOnScreen)->Unit(benchmark::kMicrosecond);

// A frame 16 ms into the message's reveal (speed 50, fade 250: about ten
// characters fading at a time), the message started again when it ends.
void BM_Message200RevealFrame(benchmark::State& state) {
  Stage stage;
  stage.Show(50, 250);
  for (auto _ : state) {
    stage.Frame(16);
    if (stage.Sprite().IsRevealDone()) {
      state.PauseTiming();
      stage.Show(50, 250);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_Message200RevealFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
