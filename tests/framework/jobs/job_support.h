// Fakes for the job-tree tests: jobs, sprites, layer sprites, draw targets
// and a frame renderer that record what the root job asks of them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/component/interface_mng.h"
#include "framework/jobs/job_base.h"
#include "framework/jobs/sprite.h"
#include "framework/module_api/draw_target.h"
#include "framework/module_api/picture.h"
#include "framework/root/multi_rects.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "support/captured_output.h"

namespace jobtest {

using Log = std::vector<std::string>;

// A manager for the test's life; collects the boxes shown and fails the test
// when tracked objects are still alive at the end.
class ManagedTest : public ::testing::Test {
 protected:
  // Base-class members are built before any member of a derived fixture, so the scope already
  // exists when a test's jobs and root are created.
  ManagedTest() : scope_(std::make_unique<VelaInterfaceMngScope>()) {}
  // A derived fixture's members are destroyed before this body runs, so the test's own references
  // are already gone when the scope closes.
  ~ManagedTest() override {
    // The scope is closed before the boxes are checked, so a box shown while it closes is checked
    // as well.
    scope_.reset();
    // Each box whose text starts with this prefix fails the test, and the box text is the failure
    // message; boxes without the prefix are only collected.
    for (const std::string& box : output_.boxes) EXPECT_FALSE(box.starts_with("異常|")) << box;
    // The clock source is global, so it is reset here and a clock set by one test does not reach
    // the next.
    platform::SetClockSource(nullptr);
  }

  // How many boxes showed this text.
  int CountMessages(std::string_view text) const { return output_.Count(text); }

  // Tests call Clear on this between cases, so CountMessages then counts only what the following
  // calls showed.
  vela_test::CapturedOutput output_;

 private:
  std::unique_ptr<VelaInterfaceMngScope> scope_;
};

// Walks the children forward and returns them in walk order. The handle from BeginEnum is passed
// to EnumNext until it returns null, then to EndEnum of the same direction.
inline std::vector<IGJob*> Children(IGJob* job) {
  std::vector<IGJob*> result;
  VelaJobEnum* handle = job->BeginEnum();
  while (IGJob* child = job->EnumNext(handle)) result.push_back(child);
  job->EndEnum(handle);
  return result;
}

// Same as Children, but from the last child to the first; the reverse handle must be used with
// EnumPrev and EndEnumReverse, since the other direction's calls refuse it.
inline std::vector<IGJob*> ChildrenReverse(IGJob* job) {
  std::vector<IGJob*> result;
  VelaJobEnum* handle = job->BeginEnumReverse();
  while (IGJob* child = job->EnumPrev(handle)) result.push_back(child);
  job->EndEnumReverse(handle);
  return result;
}

// A job that logs its hooks as "name:attach", "name:detach", "name:destroy".
class RecordingJob : public VelaJob {
 public:
  // The log is not owned. It must outlive the job, because the destructor writes to it.
  RecordingJob(std::string name, Log* log) : name_(std::move(name)), log_(log) {}
  // The destroy entry shows the moment the last reference was dropped, which tests on ownership
  // count.
  ~RecordingJob() override { log_->push_back(name_ + ":destroy"); }
  void OnAttached() override {
    log_->push_back(name_ + ":attach");
    // The hook runs after the attach entry is logged, so edits made from it appear after this
    // job's own entry.
    if (on_attached) on_attached();
  }
  void OnFrame() override {
    // Frames are always counted, but logged only when asked, so tests that compare whole logs are
    // not filled with frame entries.
    ++frames;
    if (log_frames) log_->push_back(name_ + ":frame");
  }
  void OnDetached() override { log_->push_back(name_ + ":detach"); }

  int frames = 0;
  bool log_frames = false;
  // Empty by default; when set, it is called on every attach.
  std::function<void()> on_attached;

 private:
  std::string name_;
  Log* log_;
};

class FakeBg final : public VelaTracked<IGBg> {
 public:
  FakeBg(int32_t width, int32_t height) : width_(width), height_(height) {}
  // The format argument is ignored; only the size changes.
  VelaResult Create(int32_t width, int32_t height, int32_t) override {
    width_ = width;
    height_ = height;
    return S_OK;
  }
  int32_t GetWidth() const override { return width_; }
  int32_t GetHeight() const override { return height_; }
  int32_t GetFormat() const override { return kPixelOpaque; }
  uint32_t* GetPixels() override { return nullptr; }
  // Four bytes per pixel, so an 800-wide surface has a pitch of 3200.
  int32_t GetPitch() const override { return width_ * 4; }
  // Copying always fails, while Blt below succeeds without doing anything.
  VelaResult CopyFrom(IGBg*) override { return E_FAIL; }
  VelaResult Blt(IGBg*, int32_t, int32_t, uint8_t, const VelaRect*, const VelaSize*, const VelaRect*) override {
    return S_OK;
  }
  IGCDBNode* GetInfo() override { return nullptr; }
  void SetInfo(IGCDBNode*) override {}

 private:
  int32_t width_;
  int32_t height_;
};

// A draw target with a real dirty set over its surface.
template <class Interface>
class FakeTargetT : public VelaTracked<Interface> {
 public:
  // The default constructor leaves both the surface and the dirty set null until Build is called,
  // as FakeRenderer does in Init.
  FakeTargetT() = default;
  FakeTargetT(int32_t width, int32_t height) { Build(width, height); }

  IGBg* GetSurface() override { return surface_.get(); }
  IGMultiRects* GetDirtyRects() override { return dirty_.get(); }
  // Only recorded, so a test can check which rects were cleared and in what order.
  void ClearRect(const VelaRect& rect) override { cleared.push_back(rect); }
  // Every mode is recorded. Mode 0 only empties the dirty set; any other mode empties it and then
  // calls AddRect with null.
  void ResetRects(int32_t mode) override {
    resets.push_back(mode);
    // Before Build there is no dirty set, so the call is only recorded.
    if (!dirty_) return;
    dirty_->Clear();
    if (mode != 0) dirty_->AddRect(nullptr);
  }

  std::vector<VelaRect> cleared;
  std::vector<int32_t> resets;

 protected:
  void Build(int32_t width, int32_t height) {
    surface_ = ref_ptr<IGBg>(new FakeBg(width, height));
    dirty_ = ref_ptr<IGMultiRects>(new VelaMultiRects());
    // The dirty set's bounds are the whole surface, for example {0, 0, 800, 600} for the
    // renderer's default size.
    dirty_->Setup(VelaRect{0, 0, width, height}, 16, 32);
  }

  ref_ptr<IGBg> surface_;
  ref_ptr<IGMultiRects> dirty_;
};

using FakeTarget = FakeTargetT<IGDrawTarget>;

// What the tests hand to Init: the size of the screen.
struct RendererSize {
  // These defaults are used when Init gets a null argument.
  int32_t width = 800;
  int32_t height = 600;
};

class FakeRenderer final : public FakeTargetT<IGFrameRenderer> {
 public:
  VelaResult Init(void* argument) override {
    init_argument = argument;
    RendererSize size;
    // A non-null argument must point to a RendererSize, because it is read as one.
    if (argument) size = *static_cast<RendererSize*>(argument);
    // Each Init builds a new surface and dirty set, replacing any earlier ones.
    Build(size.width, size.height);
    return S_OK;
  }
  int32_t GetMode() override { return mode; }
  int32_t GetState() override { return state; }
  IGBg* GetScreenPicture() override { return nullptr; }

  void* init_argument = nullptr;
  // Tests may change the mode and state before the root reads them.
  int32_t mode = kRenderUpdateAndDraw;
  int32_t state = 0;
};

// A sprite whose state is what the test set, taken over at UpdateState.
// Logs "name:begin", "name:draw", "name:end", "name:erase(0|1)" and the hooks.
template <class Interface>
class FakeSpriteT : public VelaJobImpl<Interface> {
 public:
  FakeSpriteT(std::string name, Log* log, int32_t kind = kJobHasState | kJobDrawn) : name_(std::move(name)), log_(log) {
    // The kind is set on the base, so the tree sees these flags; the default is a sprite that has
    // state and is drawn.
    this->base_.SetKind(kind);
  }

  // Test controls.
  void Place(float x, float y, int32_t width, int32_t height) {
    // Test controls write only to pending_ and set dirty_; the change is taken over at the next
    // UpdateState.
    pending_.pos[0] = x;
    pending_.pos[1] = y;
    pending_.width = width;
    pending_.height = height;
    dirty_ = true;
  }

  void OnAttached() override { log_->push_back(name_ + ":attach"); }
  void OnDetached() override { log_->push_back(name_ + ":detach"); }

  void SetVisible(bool visible) override {
    pending_.visible = visible ? 1 : 0;
    dirty_ = true;
  }
  bool IsVisible() override { return pending_.visible != 0; }
  // The z coordinate is dropped and the current size is kept.
  void SetPos(const float pos[3]) override { Place(pos[0], pos[1], pending_.width, pending_.height); }
  void SetPos(int32_t x, int32_t y, int32_t) override {
    Place(static_cast<float>(x), static_cast<float>(y), pending_.width, pending_.height);
  }
  const float* GetPos() override { return pending_.pos; }
  void SetCenter(const float[3]) override {}
  const float* GetCenter() override { return pending_.center; }
  void SetSize(int32_t width, int32_t height) override { Place(pending_.pos[0], pending_.pos[1], width, height); }
  void SetSize(const VelaSize& size) override { SetSize(size.width, size.height); }
  VelaSize GetSize() override { return VelaSize{pending_.width, pending_.height}; }
  // Alpha does not set dirty_, so an alpha change alone is not reported as a change by
  // UpdateState.
  void SetAlpha(uint8_t alpha) override { pending_.alpha = alpha; }
  uint8_t GetAlpha() override { return pending_.alpha; }
  void SetMatrix(const float*) override {}
  const float* GetMatrix() override { return nullptr; }
  void SetClipRect(const VelaRect*) override {}
  const VelaRect* GetClipRect() override { return nullptr; }
  void SetInherit(int32_t) override {}
  int32_t GetInherit() override { return 0; }
  void Invalidate() override { dirty_ = true; }
  void SetAnchor(const float[3]) override {}
  void SetAnchor(int32_t, int32_t, int32_t) override {}
  void SetAnchorMode(int32_t) override {}
  const float* GetAnchor() override { return pending_.anchor; }
  // The identity mapping: local coordinates equal screen coordinates.
  void ToLocal(float out[3], const float screen[3]) override {
    for (int i = 0; i < 3; ++i) out[i] = screen[i];
  }
  bool HitTest(const VelaPoint&) override { return false; }

  bool UpdateState(const SpriteState* parent, IGDrawTarget* target) override {
    ++updates;
    last_parent = parent;
    last_target = target;
    // A change is reported if anything was edited since the last call or if the target changed.
    // The first call reports true because dirty_ starts true; a second call on the same target
    // with no edits reports false; moving to another target reports true again.
    bool changed = dirty_ || current_.target != target;
    // The old state is kept, so GetPrevState returns what the last frame drew.
    previous_ = current_;
    current_ = pending_;
    // The target and the computed mark are written after copying from pending_, because pending_
    // never holds them.
    current_.target = target;
    current_.computed = 1;
    dirty_ = false;
    return changed;
  }
  const SpriteState* GetState() override { return &current_; }
  const SpriteState* GetPrevState() override { return &previous_; }
  // The forget flag is logged as 1 or 0, which lets tests tell a removal from a hide for
  // re-adding.
  void Erase(bool forget) override { log_->push_back(name_ + (forget ? ":erase(1)" : ":erase(0)")); }
  void BeginDraw() override { log_->push_back(name_ + ":begin"); }
  void EndDraw() override { log_->push_back(name_ + ":end"); }
  void Draw(IGBg* surface, const SpriteState&, const VelaRect& rect) override {
    log_->push_back(name_ + ":draw");
    // The rect and the surface are both recorded for each draw, in call order.
    draws.push_back(rect);
    surfaces.push_back(surface);
  }

  int updates = 0;
  const SpriteState* last_parent = nullptr;
  IGDrawTarget* last_target = nullptr;
  std::vector<VelaRect> draws;
  std::vector<IGBg*> surfaces;

 protected:
  std::string name_;
  Log* log_;
  // pending_ is what the test set, current_ is what GetState reports, and previous_ is the state
  // before the last UpdateState.
  SpriteState pending_;
  SpriteState current_;
  SpriteState previous_;
  // Starts true, so the first UpdateState always reports a change.
  bool dirty_ = true;
};

using FakeSprite = FakeSpriteT<IGSprite>;

// A sprite that starts a layer with a target of its own.
class FakeLayerSprite final : public FakeSpriteT<IGLayerSprite> {
 public:
  FakeLayerSprite(std::string name, Log* log, int32_t kind, int32_t width, int32_t height)
      : FakeSpriteT<IGLayerSprite>(std::move(name), log, kind), target(new FakeTarget(width, height)) {}

  IGDrawTarget* GetLayerTarget() override { return target.get(); }
  void SetBackdropTarget(IGDrawTarget* backdrop_target) override { backdrop = backdrop_target; }
  void SetLowerRects(IGMultiRects* rects) override {
    lower = rects;
    // Records that the call happened, so a call that passed null can be told apart from no call.
    lower_given = true;
  }
  void ComposeLayer() override {
    log_->push_back(name_ + ":compose");
    // Composing empties the layer's dirty set, so the next frame starts without dirty rects.
    target->GetDirtyRects()->Clear();
  }

  ref_ptr<FakeTarget> target;
  IGDrawTarget* backdrop = nullptr;
  IGMultiRects* lower = nullptr;
  bool lower_given = false;
};

// Counts entries equal to the whole text; a prefix does not match.
inline int CountOf(const Log& log, const std::string& entry) {
  int count = 0;
  for (auto& line : log) count += line == entry ? 1 : 0;
  return count;
}

}  // namespace jobtest
