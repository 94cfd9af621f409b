// A frame of the story while a page's text is revealing over a background
// and two characters, as the game shows it: the demo game's pictures,
// characters and fonts, the game's performer with its planes and text
// window, and the display module drawing into its screen without a window
// (aim: under 2 ms). The message starts again every second, so that every
// measured frame has characters fading in; the counter redrawn_px says how
// much of the screen each frame redraws.
//
// Needs the demo game (ninja -C build demo_game).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "framework/component/guids.h"
#include "framework/component/if_singleton.h"
#include "framework/component/interface_mng.h"
#include "framework/fonts/font.h"
#include "framework/jobs/counter.h"
#include "framework/jobs/root_job.h"
#include "framework/module_api/display.h"
#include "framework/root/multi_rects.h"
#include "game/game_performer.h"
#include "game/program_classes.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "presentation/text/startup_fonts.h"
#include "scenario/config.h"
#include "scenario/scenario.h"
#include "storage/cdb_access.h"
#include "storage/stream_mng.h"
#include "storage/stream_setup.h"

namespace {

using vela_cdb::WriteLong;
using vela_cdb::WriteString;

constexpr int32_t kFrameMs = 16;
constexpr int32_t kFramesPerMessage = 60;
// From the demo's story (its fonts hold the story's characters only).
constexpr const char kMessage[] =
    "今年の夏、その祖母から手紙が届いた。『八月の流れ星、今年はよく見えるそうです。"
    "たまには顔を見せにおいで』";

class StoryScene {
 public:
  StoryScene() : scope_(VelaRegisterProgramClasses) {
    std::string error;
    if (!platform::ChangeFolder(VELA_DEMO_GAME, &error)) return;
    IGInterfaceMng* manager = GetInterfaceMng();
    for (const char* module : {"graph_sse.so", "loader.so", "secure.so", "display_dib.so"})
      manager->LoadModule((std::string(VELA_MODULE_DIR) + "/" + module).c_str());
    // Game time moves 16 ms a frame, whatever the frame costs.
    platform::SetClockSource([this] { return now_; });
    counter_ = VelaCreate<IGCounter>(vela_id::kCounterClass);
    counter_->Reset(0);
    counter_->Advance();
    VelaIfSingleton<IGCounter>::Set(vela_id::kCounter, counter_.get());
    display_ = VelaCreate<IGDisplay>(vela_id::kDisplayClass);
    if (!display_ || Failed(display_->Init(nullptr, 800, 600, 32, false, 800, 600, 32))) return;
    manager->SetSingleton(vela_id::kDisplay, display_.get());
    manager->SetSingleton(vela_id::kRootJob, display_->GetRootJob());
    places_ = VelaReadArchiveSettings("config.cfg");
    VelaApplyArchiveSettings(VelaGetStreamMng(), places_);
    if (!LoadFonts() || !LoadStory()) return;
    ShowPage();
    ready_ = true;
  }
  ~StoryScene() {
    if (performer_) {
      performer_->Detach();
      performer_->Stop();
    }
    performer_ = nullptr;
    if (engine_) engine_->Terminate();
    engine_ = nullptr;
    if (display_) display_->GetRootJob()->Shutdown();
    GetInterfaceMng()->SetSingleton(vela_id::kRootJob, nullptr);
    GetInterfaceMng()->SetSingleton(vela_id::kDisplay, nullptr);
    platform::SetClockSource(nullptr);
  }
  bool Ready() const { return ready_; }

  // One frame of game time; the area it redrew.
  int64_t Frame() {
    now_ += kFrameMs;
    counter_->Advance();
    display_->Update(0);
    IGMultiRects* drawn = display_->GetRootJob()->GetUpdateRects();
    int64_t area = 0;
    for (int32_t i = 0; drawn && i < drawn->GetCount(); ++i)
      area += int64_t{drawn->GetRects()[i].Width()} * drawn->GetRects()[i].Height();
    return area;
  }
  void RestartMessage() {
    IGStoryTextWindow* window = performer_->GetTextWindow();
    window->SetMessage("七海", "七海");
    window->AddMessageRun(kMessage, "");
    window->StartTextEffect();
  }

 private:
  bool LoadFonts() {
    maker_ = VelaCreate<IGFontMaker>(vela_id::kFontMakerClass);
    if (!maker_) return false;
    GetInterfaceMng()->SetSingleton(vela_id::kFontMaker1, maker_.get());
    for (const auto& [size, slot] : {std::pair{16, vela_id::kFontSlot16}, std::pair{10, vela_id::kFontSlot10}}) {
      ref_ptr<IGFont> font = VelaCreate<IGFont>(vela_id::kFontClass);
      if (font && Succeeded(font->Create(size, "ＭＳ Ｐゴシック", 4))) maker_->RegisterFontSet(slot, font.get(), {});
    }
    return Succeeded(VelaLoadStartupFonts(maker_.get(), &fonts_));
  }
  bool LoadStory() {
    frame_.root = display_->GetRootJob();
    frame_.display = display_;
    frame_.step = [this] { Frame(); };
    engine_ = ref_ptr<VelaScenario>(new VelaScenario());
    engine_->SetFrameHost(&frame_);
    system_ = vela_cdb::NewTree();
    VelaStoreFolderValues(system_.get(), places_);
    WriteLong(system_.get(), "global_savedata/init", 1);  // no save data of the player's
    if (Failed(engine_->Initialize(system_.get(), false))) return false;
    performer_ = ref_ptr<VelaGamePerformer>(new VelaGamePerformer(frame_, engine_.get()));
    performer_->Start();
    performer_->Attach(engine_.get());
    return true;
  }
  // The café with Nanami and Shiori, and the window shown.
  void ShowPage() {
    ref_ptr<IGCDBNode> page = vela_cdb::NewTree();
    WriteLong(page.get(), "plane/bg/no", 3);
    const char* stands[2][2] = {{"nanami", "casual"}, {"shiori", "uniform"}};
    for (int slot = 0; slot < 2; ++slot) {
      const std::string base = "plane/stand/" + std::to_string(slot) + "/";
      WriteString(page.get(), base + "name", stands[slot][0]);
      WriteString(page.get(), base + "cloth", stands[slot][1]);
      WriteLong(page.get(), base + "face", 1);
    }
    performer_->ShowPage(page.get());
    performer_->SlideStands(page.get(), nullptr, 0, true);
    performer_->SetWindowVisible(false, 0);
    for (int i = 0; i < 3; ++i) Frame();
  }

  VelaInterfaceMngScope scope_;
  VelaArchiveSettings places_;
  ref_ptr<IGCounter> counter_;
  ref_ptr<IGDisplay> display_;
  VelaFrameParts frame_;  // the display's frames, for the engine and the performer
  ref_ptr<IGFontMaker> maker_;
  VelaStartupFonts fonts_;
  ref_ptr<IGCDBNode> system_;
  ref_ptr<VelaScenario> engine_;
  ref_ptr<VelaGamePerformer> performer_;
  uint32_t now_ = 1000;
  bool ready_ = false;
};

void BM_FrameTextRevealingOverTwoCharacters(benchmark::State& state) {
  static StoryScene scene;
  if (!scene.Ready()) {
    state.SkipWithError("the demo game (" VELA_DEMO_GAME ") or the engine modules are missing");
    return;
  }
  int32_t frame = 0;
  int64_t area = 0;
  for (auto _ : state) {
    if (frame++ % kFramesPerMessage == 0) {
      state.PauseTiming();
      scene.RestartMessage();
      state.ResumeTiming();
    }
    area += scene.Frame();
  }
  // The pixels redrawn per frame: the characters fading in.
  state.counters["redrawn_px"] = benchmark::Counter(static_cast<double>(area), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameTextRevealingOverTwoCharacters)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
