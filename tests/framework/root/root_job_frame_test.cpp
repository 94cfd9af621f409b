// The root job's frame: set-up, the update and draw phases per dirty
// rectangle, layers, renderer modes and shutdown.
#include <gtest/gtest.h>

#include "framework/component/guids.h"
#include "framework/input/input.h"
#include "framework/input/input_device.h"
#include "framework/input/mouse.h"
#include "framework/jobs/job_support.h"
#include "framework/jobs/root_job.h"
#include "framework/root/vela_root_job.h"

namespace jobtest {
namespace {

// The screen size Init is given; a fresh renderer starts with all of it dirty.
constexpr VelaRect kScreen{0, 0, 64, 64};

// Pointer form of the copy used by the set tests; keeps the set's order.
std::vector<VelaRect> RectsOf(IGMultiRects* rects) {
  const VelaRect* list = rects->GetRects();
  return std::vector<VelaRect>(list, list + rects->GetCount());
}

// The root job as the display makes it: by class, with a renderer argument.
class RootJobFrameTest : public ManagedTest {
 protected:
  RootJobFrameTest() {
    // Init makes the renderer by this class, so the fake must be registered first; RootJobInitTest
    // shows Init failing without it.
    GetInterfaceMng()->RegisterFactory(vela_id::kFrameRendererClass, new VelaFactory<FakeRenderer>());
    root = VelaCreate<IGRootJob>(vela_id::kRootJobClass);
    size.width = kScreen.right;
    size.height = kScreen.bottom;
    EXPECT_EQ(root->Init(&size), S_OK);
    // Read after Init, which is what creates the renderer; the cast holds because FakeRenderer is
    // the class registered for it.
    renderer = static_cast<FakeRenderer*>(root->GetRenderer());
  }

  ref_ptr<FakeSprite> Sprite(const std::string& name, float x, float y, int32_t width, int32_t height,
                             int32_t kind = kJobHasState | kJobDrawn) {
    ref_ptr<FakeSprite> sprite(new FakeSprite(name, &log, kind));
    sprite->Place(x, y, width, height);
    return sprite;
  }

  Log log;
  RendererSize size;
  ref_ptr<IGRootJob> root;
  FakeRenderer* renderer = nullptr;
};

TEST_F(RootJobFrameTest, InitMakesTheRendererAndTheWholeScreenIsShownFirst) {
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->init_argument, &size);
  // The fresh renderer's dirty set is the whole screen, so the first frame draws and shows
  // everything.
  EXPECT_EQ(RectsOf(renderer->GetDirtyRects()), std::vector<VelaRect>{kScreen});
  EXPECT_EQ(root->GetTopTarget(), renderer);
  root->Frame();
  EXPECT_EQ(RectsOf(root->GetUpdateRects()), std::vector<VelaRect>{kScreen});
}

TEST_F(RootJobFrameTest, AnEmptyScreenIsShownOnceAndThenLeftAlone) {
  root->Frame();  // this frame's changes
  root->Frame();  // and the last frame's
  // After the second frame the count is still 1, the first frame's whole-screen mark carried over;
  // by the third nothing is left.
  EXPECT_EQ(root->GetUpdateRects()->GetCount(), 1);
  root->Frame();
  EXPECT_EQ(root->GetUpdateRects()->GetCount(), 0);
  renderer->GetDirtyRects()->AddRect(nullptr);  // something marks it again
  root->Frame();
  EXPECT_EQ(RectsOf(root->GetUpdateRects()), std::vector<VelaRect>{kScreen});
}

TEST_F(RootJobFrameTest, DrawsEachDrawnSpriteOncePerDirtyRectangle) {
  ref_ptr<FakeSprite> moving = Sprite("a", 0, 0, 16, 32), still = Sprite("b", 32, 32, 16, 16);
  ref_ptr<FakeSprite> hidden = Sprite("c", 0, 0, 8, 8), undrawn = Sprite("d", 0, 0, 8, 8, kJobHasState);
  hidden->SetVisible(false);
  for (IGJob* job : std::initializer_list<IGJob*>{moving.get(), still.get(), hidden.get(), undrawn.get()})
    root->AddChild(job, 0);
  root->Frame();
  // Attach runs for all four in child order before any drawing; the hidden sprite gets begin and
  // end with no draw, and the one without kJobDrawn logs nothing but still counts updates.
  EXPECT_EQ(log, (Log{"a:attach", "b:attach", "c:attach", "d:attach", "a:begin", "a:draw", "a:end", "b:begin", "b:draw",
                      "b:end", "c:begin", "c:end"}));
  EXPECT_EQ(moving->draws, std::vector<VelaRect>{kScreen});
  EXPECT_EQ(moving->surfaces, std::vector<IGBg*>{renderer->GetSurface()});

  // Moving one cell to the right dirties its old and new place, merged.
  log.clear();
  moving->draws.clear();
  still->draws.clear();
  // From x 0 to 16: the old place {0,0,16,32} and the new {16,0,32,32} share top and bottom in
  // adjacent cells, so they join as {0,0,32,32}.
  moving->Place(16, 0, 16, 32);
  root->Frame();
  const VelaRect changed{0, 0, 32, 32};
  EXPECT_EQ(moving->draws, std::vector<VelaRect>{changed});
  // Each drawn sprite draws once per dirty rectangle even where, like this one at {32,32,48,48},
  // it lies outside that rectangle.
  EXPECT_EQ(still->draws, std::vector<VelaRect>{changed});
  EXPECT_EQ(RectsOf(root->GetUpdateRects()), std::vector<VelaRect>{kScreen});  // with the last frame's

  // Nothing changes: nothing is drawn, and the last change is shown once more.
  log.clear();
  root->Frame();
  EXPECT_EQ(log, (Log{"a:begin", "a:end", "b:begin", "b:end", "c:begin", "c:end"}));
  EXPECT_EQ(RectsOf(root->GetUpdateRects()), std::vector<VelaRect>{changed});
  root->Frame();
  EXPECT_EQ(root->GetUpdateRects()->GetCount(), 0);
  // One update per frame across all four frames, though it is never drawn.
  EXPECT_EQ(undrawn->updates, 4);
}

TEST_F(RootJobFrameTest, RendererModesAndDrawingDecideWhatRuns) {
  struct Case {
    const char* name;
    int32_t mode;
    uint8_t drawing;
    bool updates;
    bool draws;
  };
  const Case cases[] = {
      {"update and draw", kRenderUpdateAndDraw, 1, true, true},
      {"update only", kRenderUpdateOnly, 1, true, false},
      {"off", kRenderOff, 1, false, false},
      {"not drawing", kRenderUpdateAndDraw, 0, false, false},
  };
  // Each case adds a fresh sprite and removes it after, with a second frame to apply the removal,
  // so cases don't see each other's sprites.
  for (const Case& c : cases) {
    ref_ptr<FakeSprite> sprite = Sprite("s", 0, 0, 8, 8);
    renderer->mode = c.mode;
    root->SetDrawing(c.drawing);
    EXPECT_EQ(root->IsDrawing(), c.drawing);
    root->AddChild(sprite.get(), 0);
    root->Frame();
    EXPECT_EQ(sprite->GetRoot(), root.get()) << c.name;  // edits are applied whatever the mode
    EXPECT_EQ(sprite->updates > 0, c.updates) << c.name;
    EXPECT_EQ(!sprite->draws.empty(), c.draws) << c.name;
    sprite->Remove();
    root->Frame();
  }
}

TEST_F(RootJobFrameTest, ClearTargetsClearsEachDirtyRectangleOfTheBase) {
  ref_ptr<FakeSprite> sprite = Sprite("s", 0, 0, 16, 32);
  root->AddChild(sprite.get(), 0);
  root->Frame();
  // Clearing stays off until SetRenderer is called with true as its second argument.
  EXPECT_TRUE(renderer->cleared.empty());  // off until set

  root->SetRenderer(renderer, true);
  EXPECT_TRUE(renderer->resets.empty());  // the same renderer keeps its rectangles
  sprite->Place(40, 32, 16, 32);
  root->Frame();
  // One cleared rectangle per dirty rectangle: the sprite's old place and its new one at
  // {40,32,56,64}, which lie in different rows.
  EXPECT_EQ(renderer->cleared, (std::vector<VelaRect>{{0, 0, 16, 32}, {40, 32, 56, 64}}));

  ref_ptr<FakeRenderer> other(new FakeRenderer());
  other->Init(&size);
  root->SetRenderer(other.get(), false);
  // Switching to a different renderer resets it once, with 0, unlike setting the same one again.
  EXPECT_EQ(other->resets, std::vector<int32_t>{0});
  EXPECT_EQ(root->GetRenderer(), other.get());
}

TEST_F(RootJobFrameTest, SpritesGetTheirParentSpriteStateAndTheirLayerTarget) {
  ref_ptr<FakeSprite> parent = Sprite("p", 0, 0, 8, 8), child = Sprite("c", 0, 0, 8, 8);
  ref_ptr<RecordingJob> group(new RecordingJob("g", &log));
  ref_ptr<FakeSprite> loose = Sprite("l", 0, 0, 8, 8);
  parent->AddChild(child.get(), 0);
  group->AddChild(loose.get(), 0);
  root->AddChild(parent.get(), 0);
  root->AddChild(group.get(), 1);
  root->Frame();
  // A sprite is given a parent state only when its parent is itself a sprite; the one under the
  // plain job group gets null.
  EXPECT_EQ(child->last_parent, parent->GetState());
  EXPECT_EQ(parent->last_parent, nullptr);
  EXPECT_EQ(loose->last_parent, nullptr);
  EXPECT_EQ(child->last_target, renderer);
}

TEST_F(RootJobFrameTest, ALayerSpriteStartsALayerWithItsOwnTarget) {
  ref_ptr<FakeSprite> below = Sprite("a", 0, 0, 16, 32);
  ref_ptr<FakeLayerSprite> layer(
      new FakeLayerSprite("L", &log, kJobHasState | kJobDrawn | kJobLayer | kJobLayerTarget, 64, 64));
  ref_ptr<FakeSprite> inside = Sprite("b", 16, 0, 16, 32);
  layer->AddChild(inside.get(), 0);
  root->AddChild(below.get(), 0);
  root->AddChild(layer.get(), 1);
  // A layer sprite with kJobLayerTarget gets the renderer as backdrop and the renderer's dirty set
  // as the set below it; sprites added under it draw on the layer's own target.
  root->Frame();

  EXPECT_EQ(layer->backdrop, renderer);
  EXPECT_EQ(layer->lower, renderer->GetDirtyRects());
  EXPECT_EQ(below->last_target, renderer);
  EXPECT_EQ(inside->last_target, layer->target.get());
  EXPECT_EQ(root->GetTopTarget(), layer->target.get());
  EXPECT_EQ(CountOf(log, "L:compose"), 1);
  // The layer's sprites draw on its surface, in its dirty rectangles.
  EXPECT_EQ(inside->surfaces, std::vector<IGBg*>{layer->target->GetSurface()});
  EXPECT_EQ(inside->draws, (std::vector<VelaRect>{{16, 0, 32, 32}}));
  EXPECT_EQ(below->draws, std::vector<VelaRect>{kScreen});
  // The top layer's rectangles are what the screen shows.
  EXPECT_EQ(RectsOf(root->GetUpdateRects()), (std::vector<VelaRect>{{16, 0, 32, 32}}));
}

TEST_F(RootJobFrameTest, AnOpaqueLayerHidesTheLayersBelow) {
  ref_ptr<FakeSprite> below = Sprite("a", 0, 0, 16, 32);
  ref_ptr<FakeLayerSprite> layer(
      new FakeLayerSprite("L", &log, kJobHasState | kJobDrawn | kJobOpaqueLayer | kJobLayer | kJobLayerTarget, 64, 64));
  root->AddChild(below.get(), 0);
  root->AddChild(layer.get(), 1);
  root->Frame();
  // An opaque layer skips update and draw for the sprites below it, though they still get begin
  // and end, and it is handed null for the dirty set below.
  EXPECT_EQ(below->updates, 0);
  EXPECT_TRUE(below->draws.empty());
  EXPECT_EQ(CountOf(log, "a:begin"), 1);
  EXPECT_EQ(CountOf(log, "a:end"), 1);
  EXPECT_TRUE(layer->lower_given);
  EXPECT_EQ(layer->lower, nullptr);
  EXPECT_EQ(layer->updates, 1);
}

TEST_F(RootJobFrameTest, ShutdownRemovesEverythingWithoutDrawing) {
  ref_ptr<FakeSprite> button = Sprite("s", 0, 0, 8, 8, kJobHasState | kJobDrawn | kJobInput);
  ref_ptr<RecordingJob> job(new RecordingJob("j", &log));
  job->SetPersistent();
  root->AddChild(button.get(), 0);
  root->AddChild(job.get(), 1);
  root->Frame();
  root->SetFocus(button.get());
  root->SetCapture(button.get());
  log.clear();

  root->Shutdown();
  // Shutdown detaches the persistent job too, clears focus and capture and leaves drawing on.
  EXPECT_EQ(log, (Log{"s:detach", "s:erase(1)", "j:detach"}));
  EXPECT_TRUE(Children(root.get()).empty());
  EXPECT_EQ(root->GetFocus(), nullptr);
  EXPECT_EQ(root->GetCapture(), nullptr);
  EXPECT_EQ(root->IsDrawing(), 1);
  EXPECT_EQ(button->GetParent(), nullptr);
}

TEST_F(RootJobFrameTest, InputIsHeldAndHandedOutWithAReference) {
  ref_ptr<VelaMouse> mouse(new VelaMouse());
  ref_ptr<VelaInput> input(new VelaInput());
  root->SetInput(mouse.get(), input.get());
  // SetInput holds its own reference: 2 counts the test's and the root's.
  EXPECT_EQ(mouse->RefCount(), 2);
  IGMouse* got_mouse = nullptr;
  IGInput* got_input = nullptr;
  root->GetInput(&got_mouse, &got_input);
  EXPECT_EQ(got_mouse, mouse.get());
  EXPECT_EQ(got_input, input.get());
  // GetInput adds one reference per pointer handed out, which the caller releases.
  EXPECT_EQ(mouse->RefCount(), 3);
  EXPECT_EQ(input->RefCount(), 3);
  got_mouse->Release();
  got_input->Release();
  root->SetInput(nullptr, nullptr);
  EXPECT_EQ(mouse->RefCount(), 1);
  // A null out-pointer is allowed, and after SetInput(nullptr, nullptr) the mouse comes back null.
  root->GetInput(&got_mouse, nullptr);
  EXPECT_EQ(got_mouse, nullptr);
}

TEST_F(RootJobFrameTest, RendererStateViewportAndFocusHolders) {
  renderer->state = 3;
  EXPECT_EQ(root->GetRendererState(), 3);
  ref_ptr<VelaRootJob> bare(new VelaRootJob());
  // A root never given a renderer reports state 0 and no top target.
  EXPECT_EQ(bare->GetRendererState(), 0);
  EXPECT_EQ(bare->GetTopTarget(), nullptr);

  const VelaRect source{0, 0, 1600, 1200}, target{0, 0, 800, 600};
  root->SetViewport(&source, &target);
  VelaRect got_source, got_target;
  root->GetViewport(&got_source, &got_target);
  EXPECT_EQ(got_source, source);
  EXPECT_EQ(got_target, target);

  // Only a sprite of this tree, inside the modal job, takes the focus.
  ref_ptr<FakeSprite> in_tree = Sprite("a", 0, 0, 8, 8), outside = Sprite("b", 0, 0, 8, 8);
  ref_ptr<FakeSprite> other = Sprite("c", 0, 0, 8, 8);
  root->AddChild(in_tree.get(), 0);
  root->AddChild(other.get(), 1);
  root->Frame();
  // outside was never added to this root, so the focus is refused.
  root->SetFocus(outside.get());
  EXPECT_EQ(root->GetFocus(), nullptr);
  root->SetFocus(in_tree.get());
  EXPECT_EQ(root->GetFocus(), in_tree.get());
  root->SetModal(other.get());  // the focus is outside the new modal job
  EXPECT_EQ(root->GetFocus(), nullptr);
  root->SetFocus(in_tree.get());
  EXPECT_EQ(root->GetFocus(), nullptr);
  root->SetCapture(other.get());
  EXPECT_EQ(root->GetCapture(), other.get());
  root->SetFocus(nullptr);  // a capture keeps the focus
  EXPECT_EQ(root->GetFocus(), other.get());
  root->SetModal(nullptr);
  root->SetCapture(nullptr);
}

class RootJobInitTest : public ManagedTest {};

TEST_F(RootJobInitTest, FailsWithoutARendererClass) {
  ref_ptr<IGRootJob> root = VelaCreate<IGRootJob>(vela_id::kRootJobClass);
  ASSERT_TRUE(root);
  // Without a registered renderer class Init fails and leaves no renderer; Frame still runs and
  // shows nothing.
  EXPECT_EQ(root->Init(nullptr), E_FAIL);
  EXPECT_EQ(root->GetRenderer(), nullptr);
  root->Frame();  // walks without drawing
  EXPECT_EQ(root->GetUpdateRects()->GetCount(), 0);
}

}  // namespace
}  // namespace jobtest
