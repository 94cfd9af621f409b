// Opening the history with 500 entries, as the "history" request opens it
// over a page of the demo game: the engine builds the history node (a copy
// of every entry), the game's performer opens the screen, which keeps the
// screen, hides the page's windows, makes its job, its text window with the
// shown entry and the grey veil, and starts its fade (aim: under 50 ms of
// processor time until the fade starts). The measured time ends where the
// fade starts; the screen is then left as a quit would leave it.
//
// Needs the demo game (ninja -C build demo_game).
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

#include "framework/component/guids.h"
#include "framework/component/if_singleton.h"
#include "framework/component/interface_mng.h"
#include "framework/fonts/font.h"
#include "framework/jobs/counter.h"
#include "framework/jobs/root_job.h"
#include "framework/module_api/display.h"
#include "game/game_performer.h"
#include "game/program_classes.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "presentation/text/startup_fonts.h"
#include "scenario/scenario.h"
#include "screens/history_screen.h"
#include "storage/cdb_access.h"
#include "storage/stream_mng.h"
#include "storage/stream_setup.h"

namespace {

using vela_cdb::WriteLong;
using vela_cdb::WriteString;

constexpr int32_t kFrameMs = 16;
constexpr int kEntries = 500;
// From the demo's story (its fonts hold the story's characters only).
constexpr const char* kMessages[] = {
    "今年の夏、その祖母から手紙が届いた。『八月の流れ星、今年はよく見えるそうです。たまには顔を見せにおいで』",
    "「やっぱり航くんだ！　おかえりなさい！」",
    "蝉の声。まぶしい日差し。改札の向こうで、誰かが大きく手を振っている。",
};

// Thrown where the history's opening fade starts: the measured part is over.
struct FadeStarted {};

// The display's scene fader, which tells when the opening fade starts.
class WatchedTransition final : public VelaPlainCounted<IGTransition> {
 public:
  explicit WatchedTransition(IGTransition* inner) : inner_(inner) {}
  void KeepScreen() override { inner_->KeepScreen(); }
  void StartFade(IGFaderPlugin* plugin, int32_t ms) override {
    if (ms == kVelaHistoryOpenFadeMs) throw FadeStarted{};
    inner_->StartFade(plugin, ms);
  }
  void EndFade() override { inner_->EndFade(); }
  bool IsFading() override { return inner_->IsFading(); }

 private:
  ref_ptr<IGTransition> inner_;
};

class HistoryScene {
 public:
  HistoryScene() : scope_(VelaRegisterProgramClasses) {
    std::string error;
    if (!platform::ChangeFolder(VELA_DEMO_GAME, &error)) return;
    IGInterfaceMng* manager = GetInterfaceMng();
    for (const char* module : {"graph_sse.so", "loader.so", "secure.so", "display_dib.so"})
      manager->LoadModule((std::string(VELA_MODULE_DIR) + "/" + module).c_str());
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
    AddEntries();
    ready_ = true;
  }
  ~HistoryScene() {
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

  // The request's work up to the opening fade: the processor time it took
  // (s), or a negative value when the fade never started.
  double OpenUntilTheFade() {
    const std::clock_t start = std::clock();
    try {
      // As the engine's ShowHistory does, with the performer that would be
      // playing the story.
      ref_ptr<IGCDBNode> history = engine_->State().BuildHistoryNode();
      performer_->ShowHistory(history.get());
    } catch (const FadeStarted&) {
      return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    }
    return -1;
  }

 private:
  void Frame() {
    now_ += kFrameMs;
    counter_->Advance();
    display_->Update(0);
  }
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
    frame_.transition = ref_ptr<IGTransition>(new WatchedTransition(display_->GetTransition()));
    frame_.step = [this] { Frame(); };
    engine_ = ref_ptr<VelaScenario>(new VelaScenario());
    engine_->SetFrameHost(&frame_);
    system_ = vela_cdb::NewTree();
    VelaStoreFolderValues(system_.get(), places_);
    WriteLong(system_.get(), "global_savedata/init", 1);  // no save data of the player's
    if (Failed(engine_->Initialize(system_.get(), false))) return false;
    VelaRegisterScreens(screens_, *engine_);
    performer_ = ref_ptr<VelaGamePerformer>(new VelaGamePerformer(frame_, engine_.get()));
    performer_->SetScreens(&screens_);
    performer_->Start();
    performer_->Attach(engine_.get());
    return true;
  }
  // 500 pages as the story records them: a speaker, a message, a voice and
  // the pictures, the background changing every ten pages.
  void AddEntries() {
    engine_->SetHistoryLimits(kEntries, 10);
    const char* speakers[] = {"", "七海", "詩織"};
    for (int i = 0; i < kEntries; ++i) {
      ref_ptr<IGCDBNode> page = vela_cdb::NewTree();
      WriteString(page.get(), "text/name", speakers[i % 3]);
      WriteString(page.get(), "text/true_name", speakers[i % 3]);
      WriteString(page.get(), "text/text", kMessages[i % 3]);
      if (i % 3) WriteString(page.get(), "text/voice", "nanami_0002.ogg");
      WriteLong(page.get(), "plane/bg/no", 1 + (i / 10) % 3);
      WriteString(page.get(), "plane/stand/0/name", "nanami");
      WriteString(page.get(), "plane/stand/0/cloth", "casual");
      WriteLong(page.get(), "plane/stand/0/face", 1 + i % 4);
      engine_->AddHistoryPage(page.get(), true);
    }
  }

  VelaInterfaceMngScope scope_;
  VelaArchiveSettings places_;
  ref_ptr<IGCounter> counter_;
  ref_ptr<IGDisplay> display_;
  VelaFrameParts frame_;
  ref_ptr<IGFontMaker> maker_;
  VelaStartupFonts fonts_;
  ref_ptr<IGCDBNode> system_;
  ref_ptr<VelaScenario> engine_;
  VelaScreenCatalogue screens_;
  ref_ptr<VelaGamePerformer> performer_;
  uint32_t now_ = 1000;
  bool ready_ = false;
};

void BM_OpenTheHistoryWith500Entries(benchmark::State& state) {
  static HistoryScene scene;
  if (!scene.Ready()) {
    state.SkipWithError("the demo game (" VELA_DEMO_GAME ") or the engine modules are missing");
    return;
  }
  for (auto _ : state) {
    const double seconds = scene.OpenUntilTheFade();
    if (seconds < 0) {
      state.SkipWithError("the history did not open");
      return;
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_OpenTheHistoryWith500Entries)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
