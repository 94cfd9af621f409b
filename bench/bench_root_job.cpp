// One root-job frame over a tree of 1,000 jobs: 250 plain jobs and 750
// sprites, some of which move a pixel each frame, drawn through a renderer
// that only counts what it is asked.
#include <benchmark/benchmark.h>

#include <vector>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/jobs/job_base.h"
#include "framework/jobs/root_job.h"
#include "framework/jobs/sprite.h"
#include "framework/module_api/draw_target.h"
#include "framework/module_api/picture.h"
#include "framework/root/multi_rects.h"

namespace {

// The screen that both the surface and the dirty-rect area report; every sprite fits inside it,
// since the farthest panel at (720, 480) plus its farthest child's (40, 96) and a 32 x 16 size
// reaches (792, 592).
constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;
// Per group there is the group job and 4 plain jobs, one panel and 14 child sprites, so 20 held
// jobs; 50 groups give 250 plain jobs, 750 sprites and the 1,000 jobs reported as "jobs".
constexpr int kGroups = 50;
constexpr int kPlainPerGroup = 4;     // plus the group job itself
constexpr int kSpritesPerGroup = 14;  // plus the panel sprite

// A surface with a size and a 3200-byte pitch (four bytes per pixel) but no pixel memory:
// GetPixels returns null, Blt succeeds doing nothing and CopyFrom fails.
class BenchBg final : public VelaTracked<IGBg> {
 public:
  VelaResult Create(int32_t, int32_t, int32_t) override { return S_OK; }
  int32_t GetWidth() const override { return kWidth; }
  int32_t GetHeight() const override { return kHeight; }
  int32_t GetFormat() const override { return kPixelOpaque; }
  uint32_t* GetPixels() override { return nullptr; }
  int32_t GetPitch() const override { return kWidth * 4; }
  VelaResult CopyFrom(IGBg*) override { return E_FAIL; }
  VelaResult Blt(IGBg*, int32_t, int32_t, uint8_t, const VelaRect*, const VelaSize*, const VelaRect*) override {
    return S_OK;
  }
  IGCDBNode* GetInfo() override { return nullptr; }
  void SetInfo(IGCDBNode*) override {}
};

// Its only real state is the dirty-rect list, which covers the whole 800 x 600 screen and is
// emptied by ResetRects.
class BenchRenderer final : public VelaTracked<IGFrameRenderer> {
 public:
  BenchRenderer() : surface_(new BenchBg()), dirty_(new VelaMultiRects()) {
    dirty_->Setup(VelaRect{0, 0, kWidth, kHeight}, 16, 32);
  }
  VelaResult Init(void*) override { return S_OK; }
  int32_t GetMode() override { return kRenderUpdateAndDraw; }
  int32_t GetState() override { return 0; }
  IGBg* GetScreenPicture() override { return nullptr; }
  IGBg* GetSurface() override { return surface_.get(); }
  IGMultiRects* GetDirtyRects() override { return dirty_.get(); }
  void ClearRect(const VelaRect&) override {}
  void ResetRects(int32_t) override { dirty_->Clear(); }

 private:
  ref_ptr<IGBg> surface_;
  ref_ptr<IGMultiRects> dirty_;
};

// A sprite placed relative to its parent sprite; changed when its screen
// position moved.
class BenchSprite final : public VelaJobImpl<IGSprite> {
 public:
  BenchSprite(float x, float y) {
    base_.SetKind(kJobHasState | kJobDrawn);
    pos_[0] = x;
    pos_[1] = y;
  }
  // Moves only the offset from the parent; the scene nudges child sprites, never panels, so one
  // nudge changes one sprite's screen position.
  void Nudge(float dx) { pos_[0] += dx; }

  void SetVisible(bool) override {}
  bool IsVisible() override { return true; }
  void SetPos(const float pos[3]) override { pos_[0] = pos[0], pos_[1] = pos[1]; }
  void SetPos(int32_t x, int32_t y, int32_t) override {
    pos_[0] = static_cast<float>(x), pos_[1] = static_cast<float>(y);
  }
  const float* GetPos() override { return pos_; }
  void SetCenter(const float[3]) override {}
  const float* GetCenter() override { return pos_; }
  void SetSize(int32_t, int32_t) override {}
  void SetSize(const VelaSize&) override {}
  VelaSize GetSize() override { return VelaSize{32, 16}; }
  void SetAlpha(uint8_t) override {}
  uint8_t GetAlpha() override { return 255; }
  void SetMatrix(const float*) override {}
  const float* GetMatrix() override { return nullptr; }
  void SetClipRect(const VelaRect*) override {}
  const VelaRect* GetClipRect() override { return nullptr; }
  void SetInherit(int32_t) override {}
  int32_t GetInherit() override { return 0; }
  void Invalidate() override {}
  void SetAnchor(const float[3]) override {}
  void SetAnchor(int32_t, int32_t, int32_t) override {}
  void SetAnchorMode(int32_t) override {}
  const float* GetAnchor() override { return pos_; }
  void ToLocal(float out[3], const float screen[3]) override {
    for (int i = 0; i < 3; ++i) out[i] = screen[i];
  }
  bool HitTest(const VelaPoint&) override { return false; }
  // The screen position is the own offset plus the parent's, or the offset alone with no parent,
  // and the result reports a change of target or position since the last call; e.g. group 1's
  // panel at (80, 0) and child 3 at (40, 16) give (120, 16), and after Nudge(1) it is (121, 16)
  // and returns true.
  bool UpdateState(const SpriteState* parent, IGDrawTarget* target) override {
    previous_ = current_;
    current_.target = target;
    current_.width = 32;
    current_.height = 16;
    current_.pos[0] = pos_[0] + (parent ? parent->pos[0] : 0);
    current_.pos[1] = pos_[1] + (parent ? parent->pos[1] : 0);
    return previous_.target != target || previous_.pos[0] != current_.pos[0] || previous_.pos[1] != current_.pos[1];
  }
  const SpriteState* GetState() override { return &current_; }
  const SpriteState* GetPrevState() override { return &previous_; }
  void Erase(bool) override {}
  void EndDraw() override {}
  void BeginDraw() override {}
  void Draw(IGBg*, const SpriteState&, const VelaRect&) override { ++draws; }

  // Shared by all sprites; RunFrames zeroes it after the scene's warm-up frames, so only timed
  // frames count.
  static inline int64_t draws = 0;

 private:
  float pos_[3] = {0, 0, 0};
  SpriteState current_;
  SpriteState previous_;
};

// Made as the display makes it: by class, with Init creating the renderer.
struct Scene {
  // The factory must be registered before the root job is created and initialised, so the renderer
  // it makes by class is a BenchRenderer.
  Scene() {
    GetInterfaceMng()->RegisterFactory(vela_id::kFrameRendererClass, new VelaFactory<BenchRenderer>());
    root = VelaCreate<IGRootJob>(vela_id::kRootJobClass);
    root->Init(nullptr);
    root->SetRenderer(root->GetRenderer(), true);
    for (int g = 0; g < kGroups; ++g) {
      ref_ptr<VelaJob> group(new VelaJob());
      for (int p = 0; p < kPlainPerGroup; ++p) Keep(group.get(), new VelaJob(), p);
      // Panels sit in a grid of 10 columns 80 px apart and 5 rows 120 px apart: group 23 is at
      // (240, 240).
      float x = static_cast<float>((g % 10) * 80), y = static_cast<float>((g / 10) * 120);
      ref_ptr<BenchSprite> panel(new BenchSprite(x, y));
      for (int s = 0; s < kSpritesPerGroup; ++s) {
        // Children sit in two columns 40 px apart and seven rows 16 px apart, relative to the
        // panel: sprite 13 is at (40, 96).
        auto* sprite = new BenchSprite(static_cast<float>((s % 2) * 40), static_cast<float>((s / 2) * 16));
        Keep(panel.get(), sprite, s);
        // These are raw pointers kept alive by held, and there are 700 of them, child sprites
        // only.
        sprites.push_back(sprite);
      }
      Keep(group.get(), panel.get(), kPlainPerGroup);
      Keep(root.get(), group.get(), g);
    }
    // Two untimed frames: in the second, every sprite's previous state equals its current one, so
    // timed frames report change only for nudged sprites.
    root->Frame();
    root->Frame();
  }
  // held takes a reference before AddChild, so each job outlives the constructor's local ref_ptrs.
  void Keep(IGJob* parent, IGJob* child, int32_t priority) {
    held.emplace_back(child);
    parent->AddChild(child, priority);
  }

  VelaInterfaceMngScope manager;
  ref_ptr<IGRootJob> root;
  std::vector<ref_ptr<IGJob>> held;
  std::vector<BenchSprite*> sprites;
};

// Every step-th sprite moves a pixel to and fro.
void RunFrames(benchmark::State& state, int step) {
  Scene scene;
  BenchSprite::draws = 0;
  // Alternates +1 and -1, so each moving sprite swings between two x positions and changes every
  // frame.
  float direction = 1;
  for (auto _ : state) {
    // Step 0 means no sprite moves; the loop below would never advance with it.
    if (step > 0) {
      for (size_t i = 0; i < scene.sprites.size(); i += step) scene.sprites[i]->Nudge(direction);
      direction = -direction;
    }
    scene.root->Frame();
  }
  state.counters["jobs"] = static_cast<double>(scene.held.size());
  // kAvgIterations divides the total draws by the number of timed frames.
  state.counters["draws/frame"] =
      benchmark::Counter(static_cast<double>(BenchSprite::draws), benchmark::Counter::kAvgIterations);
  state.counters["update rects"] = scene.root->GetUpdateRects()->GetCount();
}

void BM_RootJobFrameStill(benchmark::State& state) { RunFrames(state, 0); }
// Every 20th of the 700 child sprites moves (indices 0, 20, ..., 680, so 35 sprites); AllMoving
// moves all 700.
void BM_RootJobFrameSomeMoving(benchmark::State& state) { RunFrames(state, 20); }
void BM_RootJobFrameAllMoving(benchmark::State& state) { RunFrames(state, 1); }

}  // namespace

BENCHMARK(BM_RootJobFrameStill);
BENCHMARK(BM_RootJobFrameSomeMoving);
BENCHMARK(BM_RootJobFrameAllMoving);
