// Pictures and sprites at the game's size (800 x 600), through the graphics
// module's drawing code, the display's frame renderer and the root job:
//  - one alpha blit of 800 x 600 at an opacity (aim: under 1 ms);
//  - a whole frame: background, three character-sized alpha sprites and a
//    text window (aim: under 2 ms);
//  - a frame where only a 20 x 32 area changes (aim: under 0.1 ms);
//  - decoding an 800 x 600 picture from PGX and from PNG.
// Each drawing benchmark runs with the plain and the vectorised kernels.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <memory>
#include <vector>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/jobs/root_job.h"
#include "framework/module_api/display.h"
#include "framework/module_api/draw_target.h"
#include "game/program_classes.h"
#include "modules/graph/picture.h"
#include "modules/graph/picture_sprites.h"
#include "modules/graph/pixel_kernels.h"
#include "modules/loader/loaders.h"
#include "storage/mem_stream.h"
#include "storage/pgx_format.h"

namespace {

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;

// Argument 0 picks the plain kernels and any other value the vectorised ones; the same choice
// gives the label.
const VelaPixelKernels& KernelsOf(const benchmark::State& state) {
  return state.range(0) ? VelaSseKernels() : VelaPlainKernels();
}

// The manager with the graphics classes linked here and the display module.
class Environment {
 public:
  // The picture and sprite classes are registered from the code linked into this binary rather
  // than from a graphics module, so only the display is loaded as a module.
  Environment() : scope_(VelaRegisterProgramClasses) {
    IGInterfaceMng* manager = GetInterfaceMng();
    manager->RegisterFactory(vela_id::kBgClass, new VelaFactory<VelaPicture>());
    manager->RegisterFactory(vela_id::kSpriteBgClass, new VelaFactory<VelaSpriteBg>());
    manager->RegisterFactory(vela_id::kFillSpriteClass, new VelaFactory<VelaFillSprite>());
    manager->LoadModule(VELA_MODULE_DIR "/display_dib.so");
  }

 private:
  VelaInterfaceMngScope scope_;
};

// The static local builds the environment on the first call and shares it with every benchmark in
// the process.
Environment& Shared() {
  static Environment environment;
  return environment;
}

// A background with gradients and detail, as a painted scene has.
ref_ptr<IGBg> Background() {
  ref_ptr<IGBg> picture(new VelaPicture());
  picture->Create(kWidth, kHeight, kPixelOpaque);
  uint32_t* p = picture->GetPixels();
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      // The shade stays between 28 and 228, so it fits in the green byte.
      uint32_t shade = static_cast<uint32_t>(128 + 100 * std::sin(x * 0.05) * std::cos(y * 0.03));
      // At x = 400, y = 300 red is 400 * 255 / 800 = 127 and blue is 300 * 255 / 600 = 127.
      p[y * kWidth + x] = 0xFF000000u | (x * 255 / kWidth) << 16 | shade << 8 | (y * 255 / kHeight);
    }
  return picture;
}

// A figure: an opaque body inside a transparent frame with soft edges.
ref_ptr<IGBg> Figure(int32_t width, int32_t height) {
  ref_ptr<IGBg> picture(new VelaPicture());
  picture->Create(width, height, kPixelAlpha);
  uint32_t* p = picture->GetPixels();
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      // d is the distance from the centre, scaled so that an ellipse with radii of 0.35 of the
      // width and 0.48 of the height has d = 1.
      double dx = (x - width / 2.0) / (width * 0.35), dy = (y - height / 2.0) / (height * 0.48);
      double d = std::sqrt(dx * dx + dy * dy);
      // Alpha is 255 inside d = 0.9 and falls linearly to 0 at d = 1: d = 0.95 gives 0.05 * 2550 =
      // 127. At d = 0.9 the formula also gives 255, so the edge has no step.
      uint32_t a = d >= 1 ? 0 : d > 0.9 ? static_cast<uint32_t>((1 - d) * 2550) : 255;
      // Only alpha varies; every pixel has the same colour.
      p[y * width + x] = a << 24 | 0xE0B090u;
    }
  return picture;
}

// ---- one blit -------------------------------------------------------------------

void BM_AlphaBlit800x600(benchmark::State& state) {
  Shared();
  // The kernel choice is global, so it is set back to plain at the end and the next benchmark
  // starts from the plain kernels.
  VelaUseKernels(KernelsOf(state));
  ref_ptr<IGBg> target = Background();
  ref_ptr<IGBg> source = Figure(kWidth, kHeight);
  for (auto _ : state) {
    // The blit uses an opacity of 200 of 255 and writes onto the same target each time, so every
    // pass covers the full 800 x 600.
    target->Blt(source.get(), 0, 0, 200, nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(target->GetPixels());
  }
  state.SetLabel(KernelsOf(state).name);
  VelaUseKernels(VelaPlainKernels());
}
BENCHMARK(BM_AlphaBlit800x600)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- frames ---------------------------------------------------------------------

// A scene on the display's renderer: background, three figures, a window.
class Scene {
 public:
  Scene() {
    Shared();
    display_ = VelaCreate<IGDisplay>(vela_id::kDisplayClass);
    display_->Init(nullptr, kWidth, kHeight, 32, false, kWidth, kHeight, 32);
    IGRootJob* root = display_->GetRootJob();
    background_ = Add(root, Background().get(), 0, 0, 0);
    ref_ptr<IGBg> figure = Figure(300, 550);
    // The three 300-pixel figures sit at x = 20, 270 and 520, so neighbours overlap by 50 pixels,
    // and their priorities 10 to 12 set the stacking order.
    for (int i = 0; i < 3; ++i) Add(root, figure.get(), 20 + i * 250, 50, 10 + i);
    window_ = VelaCreate<IGFillSprite>(vela_id::kFillSpriteClass);
    window_->SetColor(0, 0, 32, 160);
    window_->SetPos(20, 430, 0);
    window_->SetSize(760, 160);
    root->AddChild(window_.get(), 20);
    // At priority 30 the cursor lies above the window at 20, so it is drawn on top of it.
    cursor_ = Add(root, Figure(20, 32).get(), 700, 550, 30);
    // Two updates run before any timing, so the first full draw of the scene is not measured.
    display_->Update(0);
    display_->Update(0);
  }
  // The root job is shut down while the display still holds a reference to it.
  ~Scene() {
    display_->GetRootJob()->Shutdown();
    display_ = nullptr;
  }

  void WholeFrame() {
    // The background covers the whole screen, so invalidating it marks every pixel for redrawing
    // and each layer above it is drawn again.
    background_->Invalidate();
    display_->Update(0);
  }
  void CursorFrame(int frame) {
    // Showing and hiding the cursor on alternate frames gives each update one 20 x 32 area to
    // redraw.
    cursor_->SetVisible(frame % 2 == 0);
    display_->Update(0);
  }

 private:
  // sprites_ keeps a reference to each sprite for as long as the scene lives.
  ref_ptr<IGSpriteBg> Add(IGRootJob* root, IGBg* picture, int32_t x, int32_t y, int32_t priority) {
    ref_ptr<IGSpriteBg> sprite = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
    sprite->SetBg(picture);
    sprite->SetPos(x, y, 0);
    root->AddChild(sprite.get(), priority);
    sprites_.push_back(sprite);
    return sprite;
  }

  ref_ptr<IGDisplay> display_;
  std::vector<ref_ptr<IGSpriteBg>> sprites_;
  ref_ptr<IGSpriteBg> background_;
  ref_ptr<IGSpriteBg> cursor_;
  ref_ptr<IGFillSprite> window_;
};

void BM_FrameWholeScene(benchmark::State& state) {
  VelaUseKernels(KernelsOf(state));
  Scene scene;
  for (auto _ : state) scene.WholeFrame();
  state.SetLabel(KernelsOf(state).name);
  VelaUseKernels(VelaPlainKernels());
}
BENCHMARK(BM_FrameWholeScene)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FrameCursorOnly(benchmark::State& state) {
  VelaUseKernels(KernelsOf(state));
  Scene scene;
  int frame = 0;
  for (auto _ : state) scene.CursorFrame(frame++);
  state.SetLabel(KernelsOf(state).name);
  VelaUseKernels(VelaPlainKernels());
}
BENCHMARK(BM_FrameCursorOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// ---- decoding -------------------------------------------------------------------

void AppendBytes(png_structp png, png_bytep data, size_t length) {
  // libpng calls this for each piece of output; the vector comes back as the pointer given to
  // png_set_write_fn.
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

std::vector<uint8_t> PngOf(IGBg* picture) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // If libpng reports an error, control jumps back here and the function returns an empty file.
  if (setjmp(png_jmpbuf(png))) return {};
  png_set_write_fn(png, &out, AppendBytes, nullptr);
  // One row holds 8-bit red, green, blue and alpha per pixel, without interlacing.
  png_set_IHDR(png, info, picture->GetWidth(), picture->GetHeight(), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Each pixel is a 32-bit word with alpha in the top byte and red at bits 16 to 23. On a
  // little-endian machine the bytes lie in memory as blue, green, red, alpha, and png_set_bgr has
  // libpng take them in that order.
  png_set_bgr(png);
  for (int32_t y = 0; y < picture->GetHeight(); ++y)
    png_write_row(png, reinterpret_cast<png_bytep>(picture->GetPixels() + y * picture->GetWidth()));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The background with the figures on it: what a stored scene picture holds.
ref_ptr<IGBg> ScenePicture() {
  ref_ptr<IGBg> picture = Background();
  ref_ptr<IGBg> figure = Figure(300, 550);
  // The figures are blitted at full opacity, so only their own alpha blends them into the
  // background.
  for (int i = 0; i < 3; ++i) picture->Blt(figure.get(), 20 + i * 250, 50, 255, nullptr, nullptr, nullptr);
  return picture;
}

void Decode(benchmark::State& state, IGBgLoader* loader, std::vector<uint8_t>& file) {
  for (auto _ : state) {
    // A new stream is made on each pass, so every load reads the file from its first byte.
    ref_ptr<IGStream> stream(new VelaMemStream(file.data(), static_cast<uint32_t>(file.size())));
    IGBg* raw = nullptr;
    if (Failed(loader->Load(stream.get(), &raw, 0))) state.SkipWithError("decode failed");
    // Adopt takes over the reference the loader returned, so the picture is released at the end of
    // each pass.
    ref_ptr<IGBg>::Adopt(raw);
  }
  state.counters["file_kb"] = static_cast<double>(file.size()) / 1024;
}

void BM_DecodePgx800x600(benchmark::State& state) {
  Shared();
  ref_ptr<IGBg> picture = ScenePicture();
  std::vector<uint8_t> file;
  // The row stride is kWidth * 4 = 3200 bytes. Argument 1 stores the picture LZSS-coded and
  // argument 0 stores it uncoded.
  VelaPgxEncode(picture->GetPixels(), kWidth, kHeight, kWidth * 4, kPixelOpaque, nullptr,
                state.range(0) ? kPgxLzss : kPgxStored, &file);
  ref_ptr<IGBgLoader> loader(new VelaPgxLoader());
  Decode(state, loader.get(), file);
  state.SetLabel(state.range(0) ? "lzss" : "stored");
}
BENCHMARK(BM_DecodePgx800x600)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DecodePng800x600(benchmark::State& state) {
  Shared();
  std::vector<uint8_t> file = PngOf(ScenePicture().get());
  ref_ptr<IGBgLoader> loader(new VelaPngLoader());
  Decode(state, loader.get(), file);
}
BENCHMARK(BM_DecodePng800x600)->Unit(benchmark::kMillisecond);

}  // namespace
