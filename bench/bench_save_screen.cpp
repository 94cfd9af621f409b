// The load screen's opening with 50 slot saves and 20 history saves, each
// of a game with a thumbnail and a backlog: from the request (the screen's
// function called) to the first frame of its fade, with the demo game's
// pictures and fonts and the display module drawing into its screen without
// a window (aim: under 150 ms of processor time). Every file is read and
// checked; only the page shown makes its thumbnails.
//
// Needs the demo game (ninja -C build demo_game).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "base/string_format.h"
#include "framework/component/guids.h"
#include "framework/component/if_singleton.h"
#include "framework/component/interface_mng.h"
#include "framework/fonts/font.h"
#include "framework/jobs/counter.h"
#include "framework/jobs/root_job.h"
#include "framework/module_api/display.h"
#include "game/program_classes.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "presentation/bg_mng.h"
#include "presentation/text/startup_fonts.h"
#include "scenario/config.h"
#include "scenario/scenario.h"
#include "screens/save_screen.h"
#include "storage/cdb_access.h"
#include "storage/stream_mng.h"
#include "storage/stream_setup.h"

namespace {

// 50 slot files and 20 history files are written, each from a game stopped after 60 backlog pages.
constexpr int kSlots = 50;
constexpr int kHistorySaves = 20;
constexpr int kBacklogPages = 60;

// Plays the demo's story into the backlog and stops after some pages.
class PagesPerformer final : public VelaTracked<IGPerformer> {
 public:
  void Attach(VelaScenario* engine) override { engine_ = engine; }
  void Detach() override { engine_ = nullptr; }
  // Adds each page to the backlog; the 60th call returns 2, which ends play, and the earlier ones
  // return 1.
  int PerformPage() override {
    engine_->AddHistoryPage(engine_->GetPage(), true);
    return ++pages_ >= kBacklogPages ? 2 : 1;
  }
  void LabelEntered(std::string_view) override {}
  // Answers every menu with id 1, so play goes on without input.
  int RunMenu(IGCDBNode* menu) override {
    vela_cdb::WriteLong(menu, "result/id", 1);
    return 1;
  }
  int SpecialCommand(IGCDBNode*) override { return 1; }
  void ShowHistory(IGCDBNode*) override {}

 private:
  VelaScenario* engine_ = nullptr;
  int pages_ = 0;
};

// The display's fade, stopped after its first frame: what is measured ends
// there.
class FirstFrameOfFade final : public VelaTracked<IGTransition> {
 public:
  explicit FirstFrameOfFade(IGTransition* display) : display_(display) {}
  void KeepScreen() override { display_->KeepScreen(); }
  // Arms a one-frame countdown for the fade just started.
  void StartFade(IGFaderPlugin* plugin, int32_t ms) override {
    display_->StartFade(plugin, ms);
    frames_left_ = 1;
  }
  void EndFade() override { display_->EndFade(); }
  // The first call after StartFade sees 1, returns true and leaves 0; the next ends the display's
  // fade and returns false, as does a call made with no fade started.
  bool IsFading() override {
    if (frames_left_-- > 0) return true;
    display_->EndFade();
    return false;
  }

 private:
  ref_ptr<IGTransition> display_;
  int frames_left_ = 0;
};

class SaveScreenScene {
 public:
  SaveScreenScene() : scope_(VelaRegisterProgramClasses) {
    // Every message box is answered OK, so none waits for a person.
    platform::SetMessageBoxHook(
        [](std::string_view, std::string_view, platform::BoxKind) { return platform::BoxAnswer::kOk; });
    folder_ = std::filesystem::temp_directory_path() / ("vela_bench_save_screen_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    std::string error;
    // Relative save paths such as save and savestream land in the temporary folder; any early
    // return here leaves ready_ false, so the benchmark skips.
    if (!platform::ChangeFolder(folder_.string(), &error)) return;
    IGInterfaceMng* manager = GetInterfaceMng();
    for (const char* module : {"graph_sse.so", "loader.so", "secure.so", "display_dib.so"})
      manager->LoadModule((std::string(VELA_MODULE_DIR) + "/" + module).c_str());
    // Time comes only from now_, which Frame advances by 16 ms at a time, so fades and timers see
    // the same clock on every run.
    platform::SetClockSource([this] { return now_; });
    counter_ = VelaCreate<IGCounter>(vela_id::kCounterClass);
    // The counter is reset, then advanced once, before it is published as the counter singleton.
    counter_->Reset(0);
    counter_->Advance();
    VelaIfSingleton<IGCounter>::Set(vela_id::kCounter, counter_.get());
    display_ = VelaCreate<IGDisplay>(vela_id::kDisplayClass);
    if (!display_ || Failed(display_->Init(nullptr, 800, 600, 32, false, 800, 600, 32))) return;
    manager->SetSingleton(vela_id::kDisplay, display_.get());
    manager->SetSingleton(vela_id::kRootJob, display_->GetRootJob());
    manager->SetSingleton(vela_id::kBgMng, VelaCreate<IGBgMng>(vela_id::kBgMngClass).get());
    places_ = VelaReadArchiveSettings(std::string(VELA_DEMO_GAME) + "/config.cfg");
    // Relative places from the demo's config are made to point into the demo folder; empty ones
    // stay empty.
    for (std::string* place : {&places_.scenario, &places_.pic, &places_.se, &places_.voice, &places_.music})
      if (!place->empty()) *place = std::string(VELA_DEMO_GAME) + "/" + *place;
    VelaApplyArchiveSettings(VelaGetStreamMng(), places_);
    frame_.root = display_->GetRootJob();
    frame_.display = display_;
    // The screen's transition is the display's own, wrapped so each fade lasts one frame.
    frame_.transition = ref_ptr<IGTransition>(new FirstFrameOfFade(display_->GetTransition()));
    frame_.step = [this] { Frame(); };
    // These run in this order because the saves need the engine that MakeGame builds; the chain
    // stops at the first failure.
    ready_ = LoadFonts() && MakeGame() && WriteSaves();
  }
  // Teardown runs in this order: the engine, then the fade wrapper holding the display's
  // transition, then the root job, then the singletons. The clock hook is dropped because it
  // captures this, and the folder removal takes an error code so it cannot throw.
  ~SaveScreenScene() {
    if (engine_) engine_->Terminate();
    engine_ = nullptr;
    frame_.transition = nullptr;
    if (display_) display_->GetRootJob()->Shutdown();
    GetInterfaceMng()->SetSingleton(vela_id::kRootJob, nullptr);
    GetInterfaceMng()->SetSingleton(vela_id::kDisplay, nullptr);
    GetInterfaceMng()->SetSingleton(vela_id::kBgMng, nullptr);
    platform::SetClockSource(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    platform::SetMessageBoxHook({});
  }
  bool Ready() const { return ready_; }
  // The bytes the screen reads: every save file.
  double SaveBytes() const {
    double bytes = 0;
    for (const char* folder : {"save", "savestream"})
      for (const auto& file : std::filesystem::directory_iterator(folder_ / folder)) bytes += file.file_size();
    return bytes;
  }

  // One frame: 16 ms on the clock, a counter step and a display update.
  void Frame() {
    now_ += 16;
    counter_->Advance();
    display_->Update(0);
  }
  IGFrameHost& Host() { return frame_; }
  VelaSaveScreenParts Parts() {
    VelaSaveScreenParts parts;
    parts.saves = &engine_->SaveData();
    parts.global = engine_->GetGlobalCDB();
    parts.table = engine_->GetTableCDB();
    // The text is copied into a std::string so %s gets a null-terminated string, since a
    // string_view need not end in one.
    parts.page_text = [](VelaTextSprite& sprite, std::string_view text) {
      sprite.SetText("%s", std::string(text).c_str());
    };
    return parts;
  }

 private:
  // A size whose font fails to create is skipped silently; only the startup font load decides the
  // result.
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
  // The demo played some pages into, the screen captured.
  bool MakeGame() {
    engine_ = ref_ptr<VelaScenario>(new VelaScenario());
    system_ = vela_cdb::NewTree();
    VelaStoreSystemDefaults(system_.get(), "VelaBench");
    VelaStoreFolderValues(system_.get(), places_);
    vela_cdb::WriteLong(system_.get(), "global_savedata/init", 1);
    if (Failed(engine_->Initialize(system_.get(), true)) || Failed(engine_->NewGame("start"))) return false;
    ref_ptr<PagesPerformer> performer(new PagesPerformer());
    // Runs until the performer returns 2, leaving 60 pages in the backlog.
    engine_->Play(performer.get());
    ref_ptr<IGBg> screen = VelaCreate<IGBg>(vela_id::kBgClass);
    if (!screen || Failed(screen->Create(800, 600, kPixelOpaque))) return false;
    // Each pixel gets opaque alpha in the top byte and the rest from index arithmetic that wraps
    // in 32 bits, so the captured screen is not one colour.
    for (int i = 0; i < 800 * 600; ++i) screen->GetPixels()[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u);
    engine_->SaveData().SetCapture(screen.get());
    // Success depends on the snapshot that play leaves behind being valid.
    return engine_->GetSnapshot().valid;
  }
  bool WriteSaves() {
    // Slots 1 to 50 get their standard names and history saves get 00 to 19 through %02d, as
    // rotating history; the first failed save returns false.
    for (int slot = 1; slot <= kSlots; ++slot)
      if (Failed(engine_->SaveGameToFile(VelaSlotFileName(slot), ""))) return false;
    for (int i = 0; i < kHistorySaves; ++i)
      if (Failed(engine_->SaveGameToFile(VelaFormat("savestream/ss2026081300%02d000.sav", i), kVelaRotatingHistory)))
        return false;
    return true;
  }

  VelaInterfaceMngScope scope_;
  std::filesystem::path folder_;
  VelaArchiveSettings places_;
  ref_ptr<IGCounter> counter_;
  ref_ptr<IGDisplay> display_;
  VelaFrameParts frame_;
  ref_ptr<IGFontMaker> maker_;
  VelaStartupFonts fonts_;
  ref_ptr<IGCDBNode> system_;
  ref_ptr<VelaScenario> engine_;
  uint32_t now_ = 1000;
  bool ready_ = false;
};

void BM_LoadScreenOpensWith50SlotsAnd20HistorySaves(benchmark::State& state) {
  // Built once, on the first call, and kept for every repetition, so building it is never timed.
  static SaveScreenScene scene;
  if (!scene.Ready()) {
    state.SkipWithError("the demo game (" VELA_DEMO_GAME ") or the engine modules are missing");
    return;
  }
  int64_t entries = 0;
  for (auto _ : state) {
    // Timed part: constructing the screen, Build and Open.
    auto screen = std::make_unique<VelaSaveScreen>(scene.Host(), VelaSaveMode::kLoad, scene.Parts());
    if (!screen->Build()) return state.SkipWithError("the screen's pictures are missing");
    screen->Open();
    // Untimed part: counting every page's entries, destroying the screen and one frame so the root
    // job drops its sprites before the next iteration.
    state.PauseTiming();
    entries = 0;
    for (int32_t page = 0; page < screen->PageCount(); ++page) entries += screen->List(page)->GetCount();
    screen = nullptr;  // its sprites leave the root job
    scene.Frame();
    state.ResumeTiming();
  }
  // The count comes from the last iteration.
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["save_bytes"] = scene.SaveBytes();
}
// Measures the CPU time of the whole process, every thread included.
BENCHMARK(BM_LoadScreenOpensWith50SlotsAnd20HistorySaves)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
