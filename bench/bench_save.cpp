// Save data speed: a quick save of a game with a thumbnail (an 800 x 600
// screen reduced to 128 x 96) and 200 backlog entries, and its load. The
// save to memory is the whole work of a save but the file (the first save of
// a game also stores every backlog entry, later ones only the new); the save to a
// file adds the write through a temporary file, its flush to disk (fsync)
// and the rename. The fsync alone is measured by BM_FileWithoutFsync and
// BM_FileWithFsync on a file of the same size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/module_api/picture.h"
#include "game/program_classes.h"
#include "platform/atomic_file.h"
#include "platform/message_box.h"
#include "scenario/scenario.h"
#include "storage/cdb_access.h"
#include "storage/file_stream.h"
#include "storage/mem_stream.h"

namespace {

constexpr int kBacklog = 200;

// Pages like a writer's: a background, a character, music, a voice, a
// speaker and a line of Japanese text.
std::string MakeScenario(int pages) {
  std::string text = "%line%,%seq%,%bg%,%st0_name%,%st0_face%,%music%,%voice%,%name%,%text%\r\n";
  text += "1,@start,,,,,,,\r\n";
  for (int i = 2; i <= pages + 1; ++i)
    text += std::to_string(i) + ",,3,hana," + std::to_string(i % 5) + ",4,v" + std::to_string(i) +
            ".wav,花子,「今日はいい天気ですね。どこかへ出かけましょうか、太郎さん」" + std::to_string(i) + "\r\n";
  return text;
}

// Keeps every page in the backlog, and stops the story at the last one.
class BacklogPerformer final : public VelaTracked<IGPerformer> {
 public:
  void Attach(VelaScenario* engine) override { engine_ = engine; }
  void Detach() override { engine_ = nullptr; }
  int PerformPage() override {
    engine_->AddHistoryPage(engine_->GetPage(), true);
    return ++pages_ > kBacklog ? 2 : 1;
  }
  void LabelEntered(std::string_view) override {}
  int RunMenu(IGCDBNode*) override { return 1; }
  int SpecialCommand(IGCDBNode*) override { return 1; }
  void ShowHistory(IGCDBNode*) override {}

 private:
  VelaScenario* engine_ = nullptr;
  int pages_ = 0;
};

// The manager with the secure and graphics modules, and a game stopped
// with 200 pages in its backlog and a screen captured.
class SaveBench {
 public:
  SaveBench() : manager_(VelaRegisterProgramClasses) {
    platform::SetMessageBoxHook(
        [](std::string_view, std::string_view, platform::BoxKind) { return platform::BoxAnswer::kOk; });
    GetInterfaceMng()->LoadModule(VELA_MODULE_DIR "/secure.so");
    GetInterfaceMng()->LoadModule(VELA_MODULE_DIR "/graph_sse.so");
    folder_ = std::filesystem::temp_directory_path() / ("vela_bench_save_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    system_ = vela_cdb::NewTree();
    VelaStoreSystemDefaults(system_.get(), "VelaBench");
    vela_cdb::WriteString(system_.get(), "savestream/path", "");
    vela_cdb::WriteString(system_.get(), "global_savedata/filename", "");
    screen_ = VelaCreate<IGBg>(vela_id::kBgClass);
    if (screen_ && Succeeded(screen_->Create(800, 600, kPixelOpaque)))
      for (int i = 0; i < 800 * 600; ++i)
        screen_->GetPixels()[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u);
    engine_ = PlayedGame();
    loader_ = NewEngine(system_.get());
  }

  // A game stopped after 200 pages, the screen captured.
  ref_ptr<VelaScenario> PlayedGame() {
    ref_ptr<VelaScenario> engine = NewEngine(system_.get());
    engine->NewGame("start");
    ref_ptr<BacklogPerformer> performer(new BacklogPerformer());
    engine->Play(performer.get());
    engine->SaveData().SetCapture(screen_.get());
    return engine;
  }
  ~SaveBench() {
    engine_ = nullptr;
    loader_ = nullptr;
    screen_ = nullptr;
    system_ = nullptr;
    std::filesystem::remove_all(folder_);
    platform::SetMessageBoxHook({});
  }

  // The game that saves, and another that loads.
  VelaScenario* Engine() { return engine_.get(); }
  VelaScenario* Loader() { return loader_.get(); }
  std::string File(const char* name) const { return (folder_ / name).string(); }
  bool Ready() { return engine_->GetSnapshot().history.size() == kBacklog && engine_->SaveData().Capture(); }

 private:
  static ref_ptr<VelaScenario> NewEngine(IGCDBNode* system) {
    ref_ptr<VelaScenario> engine(new VelaScenario());
    engine->Initialize(system, false);
    engine->SetHistoryLimits(kBacklog, kBacklog);
    std::string text = MakeScenario(kBacklog + 10);
    ref_ptr<VelaMemStream> stream(new VelaMemStream(text.data(), static_cast<uint32_t>(text.size())));
    engine->AppendFile(stream.get(), "main");
    return engine;
  }

  VelaInterfaceMngScope manager_;
  std::filesystem::path folder_;
  ref_ptr<IGCDBNode> system_;
  ref_ptr<IGBg> screen_;
  ref_ptr<VelaScenario> engine_;
  ref_ptr<VelaScenario> loader_;
};

SaveBench& Bench() {
  static SaveBench bench;
  return bench;
}

ref_ptr<VelaMemStream> SaveToMemory() {
  ref_ptr<VelaMemStream> stream(new VelaMemStream());
  Bench().Engine()->SaveGame(stream.get(), "");
  stream->Seek(0);
  return stream;
}

void BM_QuickSaveToMemory(benchmark::State& state) {
  if (!Bench().Ready()) return state.SkipWithError("the modules or the game are missing");
  uint32_t size = 0;
  for (auto _ : state) size = SaveToMemory()->GetSize();
  state.counters["file_bytes"] = size;
  VelaSaveHeader header;
  if (VelaReadSaveHeader(SaveToMemory().get(), "VelaBench", &header)) state.counters["state_bytes"] = header.state_size;
}
BENCHMARK(BM_QuickSaveToMemory)->Unit(benchmark::kMillisecond);

// The first save of a game: every backlog entry is stored for the first
// time (later saves take the entries stored before from a cache).
void BM_FirstQuickSaveToMemory(benchmark::State& state) {
  if (!Bench().Ready()) return state.SkipWithError("the modules or the game are missing");
  for (auto _ : state) {
    state.PauseTiming();
    ref_ptr<VelaScenario> game = Bench().PlayedGame();
    ref_ptr<VelaMemStream> stream(new VelaMemStream());
    state.ResumeTiming();
    game->SaveGame(stream.get(), "");
    state.PauseTiming();
    game = nullptr;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstQuickSaveToMemory)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_QuickSaveToFile(benchmark::State& state) {
  if (!Bench().Ready()) return state.SkipWithError("the modules or the game are missing");
  const std::string path = Bench().File("quick.sav");
  for (auto _ : state)
    if (Failed(Bench().Engine()->SaveGameToFile(path, ""))) state.SkipWithError("the save failed");
}
BENCHMARK(BM_QuickSaveToFile)->Unit(benchmark::kMillisecond);

// The game flow loads into an engine it has just reset (NewGame), so the
// game before is let go outside the load (BM_LoadOverAGame includes it).
void BM_LoadFromMemory(benchmark::State& state) {
  if (!Bench().Ready()) return state.SkipWithError("the modules or the game are missing");
  ref_ptr<VelaMemStream> saved = SaveToMemory();
  for (auto _ : state) {
    state.PauseTiming();
    Bench().Loader()->NewGame("");
    saved->Seek(0);
    state.ResumeTiming();
    if (Failed(Bench().Loader()->LoadGame(saved.get()))) state.SkipWithError("the load failed");
  }
  state.counters["backlog"] = Bench().Loader()->HistoryCount();
}
BENCHMARK(BM_LoadFromMemory)->Unit(benchmark::kMillisecond);

void BM_LoadOverAGame(benchmark::State& state) {
  if (!Bench().Ready()) return state.SkipWithError("the modules or the game are missing");
  ref_ptr<VelaMemStream> saved = SaveToMemory();
  for (auto _ : state) {
    saved->Seek(0);
    if (Failed(Bench().Loader()->LoadGame(saved.get()))) state.SkipWithError("the load failed");
  }
}
BENCHMARK(BM_LoadOverAGame)->Unit(benchmark::kMillisecond);

void BM_LoadFromFile(benchmark::State& state) {
  if (!Bench().Ready()) return state.SkipWithError("the modules or the game are missing");
  const std::string path = Bench().File("load.sav");
  Bench().Engine()->SaveGameToFile(path, "");
  for (auto _ : state) {
    state.PauseTiming();
    Bench().Loader()->NewGame("");
    state.ResumeTiming();
    ref_ptr<VelaFileStream> file(new VelaFileStream());
    if (!file->Open(path.c_str(), "rb") || Failed(Bench().Loader()->LoadGame(file.get())))
      state.SkipWithError("the load failed");
  }
}
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond);

// A file of the quick save's size written and renamed, with and without
// the flush to disk: the difference is the fsync.
void WriteFile(const std::string& path, const std::string& bytes, bool sync) {
  std::string temp = path + ".tmp";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  if (sync && fsync(fd) != 0) std::abort();
  close(fd);
  std::rename(temp.c_str(), path.c_str());
}

void BM_FileWithoutFsync(benchmark::State& state) {
  std::string bytes(SaveToMemory()->GetSize(), 'x');
  for (auto _ : state) WriteFile(Bench().File("plain.bin"), bytes, false);
}
BENCHMARK(BM_FileWithoutFsync)->Unit(benchmark::kMillisecond);

void BM_FileWithFsync(benchmark::State& state) {
  std::string bytes(SaveToMemory()->GetSize(), 'x');
  for (auto _ : state) WriteFile(Bench().File("synced.bin"), bytes, true);
}
BENCHMARK(BM_FileWithFsync)->Unit(benchmark::kMillisecond);

}  // namespace
