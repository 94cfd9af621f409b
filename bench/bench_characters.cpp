// Character sprites at the game's size:
//  - composing a character of 400 x 600 (a body in its clothes and a face of
//    120 x 100) from layers the picture cache holds: a face of one part
//    merged into the body, and a blinking face of three parts as patches
//    (aim: under 2 ms); and from the file, with the cache emptied first;
//  - a frame of a scene with two characters that blink (aim: under 0.5 ms,
//    since only their eyes are redrawn), each frame a blink step of both.
// Each runs with the plain and the vectorised drawing kernels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "framework/component/guids.h"
#include "framework/component/if_singleton.h"
#include "framework/component/interface_mng.h"
#include "framework/jobs/counter.h"
#include "framework/jobs/root_job.h"
#include "framework/module_api/display.h"
#include "framework/module_api/draw_target.h"
#include "framework/module_api/picture_sprite.h"
#include "game/program_classes.h"
#include "modules/graph/picture.h"
#include "modules/graph/picture_sprites.h"
#include "modules/graph/pixel_kernels.h"
#include "modules/loader/loaders.h"
#include "presentation/bg_mng.h"
#include "presentation/stx_sprite.h"
#include "storage/archive.h"
#include "storage/cdb_node.h"
#include "storage/mem_stream.h"
#include "storage/pgx_format.h"

namespace {

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;
constexpr int32_t kBodyWidth = 400;
constexpr int32_t kBodyHeight = 600;
constexpr VelaRect kFace{140, 90, 260, 190};

const VelaPixelKernels& KernelsOf(const benchmark::State& state) {
  return state.range(0) ? VelaSseKernels() : VelaPlainKernels();
}

// The manager with the graphics classes and the PGX decoder linked here,
// the display module and the cipher, and a clock the benchmarks move.
class Environment {
 public:
  Environment() : scope_(VelaRegisterProgramClasses) {
    IGInterfaceMng* manager = GetInterfaceMng();
    manager->RegisterFactory(vela_id::kBgClass, new VelaFactory<VelaPicture>());
    manager->RegisterFactory(vela_id::kSpriteBgClass, new VelaFactory<VelaSpriteBg>());
    manager->RegisterFactory(vela_id::kFillSpriteClass, new VelaFactory<VelaFillSprite>());
    manager->RegisterFactory(vela_id::kPgxLoaderClass, new VelaFactory<VelaPgxLoader>());
    manager->LoadModule(VELA_MODULE_DIR "/display_dib.so");
    manager->LoadModule(VELA_MODULE_DIR "/secure.so");
    counter_ = VelaCreate<IGCounter>(vela_id::kCounterClass);
    counter_->Reset(0);
    VelaIfSingleton<IGCounter>::Set(vela_id::kCounter, counter_.get());
  }
  IGCounter* Counter() { return counter_.get(); }

 private:
  VelaInterfaceMngScope scope_;
  ref_ptr<IGCounter> counter_;
};

Environment& Shared() {
  static Environment environment;
  return environment;
}

// A painted figure: an opaque body with soft edges, in a transparent frame.
std::vector<uint32_t> Figure(int32_t width, int32_t height, uint32_t color) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      double dx = (x - width / 2.0) / (width * 0.4), dy = (y - height / 2.0) / (height * 0.5);
      double d = std::sqrt(dx * dx + dy * dy);
      uint32_t a = d >= 1 ? 0 : d > 0.9 ? static_cast<uint32_t>((1 - d) * 2550) : 255;
      uint32_t shade = static_cast<uint32_t>(180 + 60 * std::sin(x * 0.05 + y * 0.02));
      pixels[static_cast<size_t>(y) * width + x] = a << 24 | (color & 0xFF00FFu) | shade << 8;
    }
  return pixels;
}

// Eyes: transparent but for two dark ellipses, lower as they close.
std::vector<uint32_t> Eyes(int32_t closing) {
  std::vector<uint32_t> pixels(static_cast<size_t>(kFace.Width()) * kFace.Height(), 0);
  for (int32_t y = 0; y < kFace.Height(); ++y)
    for (int32_t x = 0; x < kFace.Width(); ++x) {
      double ex = (x % 60 - 30) / 16.0, ey = (y - 40) / (14.0 - 6.0 * closing);
      if (ex * ex + ey * ey < 1) pixels[static_cast<size_t>(y) * kFace.Width() + x] = 0xFF302020u;
    }
  return pixels;
}

// A character file: one body in one clothes, face 0 blinking (three parts),
// face 1 of one part.
std::vector<uint8_t> CharacterFile() {
  ref_ptr<IGCDBNode> info(new VelaCDBNode());
  auto rect = [&info](const std::string& path, const VelaRect& r) {
    IGCDBDataLongArray* array = info->GetLongArray(path);
    int32_t values[4] = {r.left, r.top, r.right, r.bottom};
    for (int32_t i = 0; i < 4; ++i) array->SetAt(values[i], i);
  };
  rect("StxInfo/rect", VelaRect{0, 0, kBodyWidth, kBodyHeight});
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  auto layer = [&](const std::string& name, int32_t entry, const VelaRect& r, const std::vector<uint32_t>& pixels) {
    std::string file = name + std::to_string(entry) + ".pgx";
    info->GetString("LayerInfo/" + name + "/" + std::to_string(entry) + "/filename")->Set(file);
    rect("LayerInfo/" + name + "/" + std::to_string(entry) + "/rect", r);
    std::vector<uint8_t> pgx;
    VelaPgxEncode(pixels.data(), r.Width(), r.Height(), r.Width() * 4, kPixelAlpha, nullptr, kPgxLzss, &pgx);
    files.emplace_back(file, std::move(pgx));
  };
  layer("body", 0, VelaRect{0, 0, kBodyWidth, kBodyHeight}, Figure(kBodyWidth, kBodyHeight, 0xE000A0u));
  info->GetStringArray("StxInfo/base/0/cloth/casual")->SetAt("body", 0);
  const char* eyes[3] = {"eye", "eye_half", "eye_closed"};
  for (int32_t i = 0; i < 3; ++i) {
    layer(eyes[i], 0, kFace, Eyes(i));
    info->GetStringArray("StxInfo/base/0/face/0")->SetAt(eyes[i], i);
  }
  layer("smile", 1, kFace, Eyes(0));
  info->GetStringArray("StxInfo/base/0/face/1")->SetAt("smile", 0);
  info->GetLong("StxInfo/face/0")->Set(0);
  info->GetLong("StxInfo/face/1")->Set(0);

  ref_ptr<VelaMemStream> out(new VelaMemStream());
  ref_ptr<VelaArchive2> archive(new VelaArchive2());
  archive->CreateOnStream(out.get());
  IGBuffer* raw = nullptr;
  info->SaveToBuffer(&raw);
  ref_ptr<IGBuffer> tree = ref_ptr<IGBuffer>::Adopt(raw);
  archive->AddMemory("info", tree->GetPointer(), tree->GetSize());
  for (const auto& [name, pgx] : files) archive->AddMemory(name, pgx.data(), static_cast<uint32_t>(pgx.size()));
  archive->Finish();
  std::vector<uint8_t> bytes(out->GetSize());
  out->Seek(0);
  out->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return bytes;
}

// The file opened once for the whole run.
class Character {
 public:
  Character() : bytes_(CharacterFile()), file_(new VelaStxFile()) {
    stream_ = ref_ptr<IGStream>(new VelaMemStream(bytes_.data(), static_cast<uint32_t>(bytes_.size())));
    file_->Open(stream_.get(), "pic/st/bench.stx");
  }
  VelaStxFile* File() { return file_.get(); }

 private:
  std::vector<uint8_t> bytes_;
  ref_ptr<IGStream> stream_;
  ref_ptr<VelaStxFile> file_;
};

// ---- composing -------------------------------------------------------------------

void BM_ComposeCharacter400x600(benchmark::State& state) {
  Shared();
  VelaUseKernels(KernelsOf(state));
  Character character;
  int32_t face = static_cast<int32_t>(state.range(1));
  bool cold = state.range(2) != 0;
  ref_ptr<IGBgMng> manager = VelaCreate<IGBgMng>(vela_id::kBgMngClass);
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      manager->ClearCache();
      state.ResumeTiming();
    }
    VelaStxCharacter composed;
    if (Failed(character.File()->Compose("casual", face, &composed, false))) state.SkipWithError("no character");
    benchmark::DoNotOptimize(composed.body.picture.get());
  }
  state.SetLabel(std::string(KernelsOf(state).name) + (face == 0 ? ", three parts as patches" : ", one part merged") +
                 (cold ? ", decoded from the file" : ", layers cached"));
  VelaUseKernels(VelaPlainKernels());
}
BENCHMARK(BM_ComposeCharacter400x600)->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

// ---- a frame of two blinking characters --------------------------------------------

// Random numbers that put every blink at 7000 ms into the cycle.
uint32_t NoRandom() { return 0; }

class BlinkingScene {
 public:
  BlinkingScene() {
    Shared().Counter()->Reset(0);
    display_ = VelaCreate<IGDisplay>(vela_id::kDisplayClass);
    display_->Init(nullptr, kWidth, kHeight, 32, false, kWidth, kHeight, 32);
    IGRootJob* root = display_->GetRootJob();
    ref_ptr<IGBg> background = VelaCreate<IGBg>(vela_id::kBgClass);
    background->Create(kWidth, kHeight, kPixelOpaque);
    std::vector<uint32_t> sky = Figure(kWidth, kHeight, 0x4080C0u);
    std::copy(sky.begin(), sky.end(), background->GetPixels());
    background_ = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
    background_->SetBg(background.get());
    root->AddChild(background_.get(), 0);
    for (int32_t i = 0; i < 2; ++i) {
      ref_ptr<VelaStxSprite> stand(new VelaStxSprite());
      stand->SetStx(character_.File());
      stand->SetRandom(NoRandom);
      stand->SetFace("casual", 0);
      stand->SetPos(i * kBodyWidth, 0, 0);
      root->AddChild(stand.get(), 10 + i);
      stands_.push_back(stand);
    }
    display_->Update(0);
    display_->Update(0);
  }
  ~BlinkingScene() {
    display_->GetRootJob()->Shutdown();
    display_ = nullptr;
  }

  // A frame at ms after the faces were set; the area it redrew.
  int64_t Frame(int32_t ms) {
    Shared().Counter()->Reset(ms);
    display_->Update(0);
    IGMultiRects* drawn = display_->GetRootJob()->GetUpdateRects();
    int64_t area = 0;
    for (int32_t i = 0; drawn && i < drawn->GetCount(); ++i)
      area += int64_t{drawn->GetRects()[i].Width()} * drawn->GetRects()[i].Height();
    return area;
  }

 private:
  Character character_;
  ref_ptr<IGDisplay> display_;
  ref_ptr<IGSpriteBg> background_;
  std::vector<ref_ptr<VelaStxSprite>> stands_;
};

void BM_FrameTwoCharactersBlinking(benchmark::State& state) {
  Shared();
  VelaUseKernels(KernelsOf(state));
  BlinkingScene scene;
  // Closed (the middle of the first blink) and half closed (the start of
  // the second) in turn: every frame both characters' eyes change.
  const int32_t times[2] = {7050, 7130};
  int frame = 0;
  int64_t area = 0;
  for (auto _ : state) area = scene.Frame(times[frame++ % 2]);
  state.counters["redrawn_px"] = static_cast<double>(area);
  state.SetLabel(KernelsOf(state).name);
  VelaUseKernels(VelaPlainKernels());
}
BENCHMARK(BM_FrameTwoCharactersBlinking)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
