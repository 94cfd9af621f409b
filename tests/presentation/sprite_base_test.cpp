// The sprite base: the draw state a frame computes from the pending state
// and the parent's, state comparison, hit tests, local points, anchors and
// erasing; then the parts sprite's state names and the matrix builder.
#include "presentation/sprite_base.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "framework/component/guids.h"
#include "framework/jobs/job_support.h"
#include "framework/jobs/root_job.h"
#include "presentation/matrix.h"
#include "presentation/sprite_matrix.h"
#include "presentation/sprite_parts.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// These tests compute states with no draw target at all.
IGDrawTarget* const kTarget = nullptr;

ref_ptr<VelaSprite> NewSprite(float x, float y, int32_t width, int32_t height) {
  ref_ptr<VelaSprite> sprite(new VelaSprite());
  float pos[3] = {x, y, 0};
  sprite->SetPos(pos);
  sprite->SetSize(width, height);
  return sprite;
}

// A parent state computed as the root job would: without a parent itself.
const SpriteState& Computed(VelaSprite* sprite, const SpriteState* parent = nullptr) {
  // The reference points into the sprite's own state: it is valid while the sprite lives and
  // changes on its next update.
  sprite->UpdateState(parent, kTarget);
  return *sprite->GetState();
}

void ExpectCorner(const SpriteState& s, int index, float x, float y) {
  EXPECT_NEAR(s.corners[index][0], x, 1e-3) << "corner " << index;
  EXPECT_NEAR(s.corners[index][1], y, 1e-3) << "corner " << index;
}

TEST(SpriteState, AChildWithoutInheritanceIgnoresItsParent) {
  auto parent = NewSprite(100, 50, 10, 10);
  parent->SetVisible(false);
  parent->SetAlpha(10);
  auto child = NewSprite(5, 6, 4, 4);
  // With no inheritance the child keeps its own visibility, alpha and position although the parent
  // is hidden and nearly transparent.
  child->SetInherit(0);
  const SpriteState& s = Computed(child.get(), &Computed(parent.get()));
  EXPECT_EQ(s.visible, 1);
  EXPECT_EQ(s.alpha, 255);
  EXPECT_EQ(s.pos[0], 5);
  EXPECT_EQ(s.pos[1], 6);
}

TEST(SpriteState, AlphaIsMultipliedWithTheParents) {
  struct Case {
    uint8_t own, parent, expected;
  } cases[] = {{255, 128, 128}, {127, 255, 126}, {128, 255, 128}, {0, 255, 0}, {255, 255, 255}, {200, 0, 0}};
  for (const Case& c : cases) {
    auto parent = NewSprite(0, 0, 1, 1);
    parent->SetAlpha(c.parent);
    auto child = NewSprite(0, 0, 1, 1);
    child->SetAlpha(c.own);
    EXPECT_EQ(Computed(child.get(), &Computed(parent.get())).alpha, c.expected)
        << int(c.own) << " under " << int(c.parent);
  }
}

TEST(SpriteState, PositionsAddUpWithoutMatricesButDepthDoesNot) {
  auto parent = NewSprite(100, 50, 10, 10);
  float pos[3] = {3, 4, 7};
  parent->SetPos(pos);
  auto child = NewSprite(5, 6, 4, 4);
  const SpriteState& s = Computed(child.get(), &Computed(parent.get()));
  EXPECT_EQ(s.pos[0], 8);
  EXPECT_EQ(s.pos[1], 10);
  // The parent's depth of 7 is not added: only x and y are.
  EXPECT_EQ(s.pos[2], 0);
  // With no matrix on either sprite the state stays without one and the corners come from the
  // added positions.
  EXPECT_EQ(s.hasMatrix, 0);
}

TEST(SpriteState, OwnMatrixThenOwnPositionThenTheParent) {
  auto parent = NewSprite(100, 50, 10, 10);
  auto child = NewSprite(10, 0, 4, 2);
  VelaMatrix quarter = vela_matrix::RotationZ(kPi / 2);
  child->SetMatrix(quarter.data());
  const SpriteState& s = Computed(child.get(), &Computed(parent.get()));
  ASSERT_EQ(s.hasMatrix, 1);
  // (x, y) turns to (-y, x), then moves by (10, 0) and (100, 50).
  ExpectCorner(s, 0, 110, 50);
  // Corners run top-left, top-right, bottom-left, bottom-right of the 4 x 2 area: the top-right
  // (4, 0) turns to (0, 4) and lands on (110, 54).
  ExpectCorner(s, 1, 110, 54);
  ExpectCorner(s, 2, 108, 50);
  ExpectCorner(s, 3, 108, 54);
}

TEST(SpriteState, AParentMatrixCarriesItsChildren) {
  auto parent = NewSprite(0, 0, 10, 10);
  VelaMatrix twice = vela_matrix::Scale(2, 2, 1);
  parent->SetMatrix(twice.data());
  auto child = NewSprite(10, 0, 4, 4);
  const SpriteState& s = Computed(child.get(), &Computed(parent.get()));
  ASSERT_EQ(s.hasMatrix, 1);
  // The scale carries the child's position too: (10, 0) becomes (20, 0), and the far corner (14,
  // 4) becomes (28, 8).
  ExpectCorner(s, 0, 20, 0);
  ExpectCorner(s, 3, 28, 8);
}

TEST(SpriteState, CornersTurnAboutTheCentre) {
  auto sprite = NewSprite(50, 50, 20, 10);
  float center[3] = {10, 5, 0};
  sprite->SetCenter(center);
  VelaMatrix half = vela_matrix::RotationZ(kPi);
  sprite->SetMatrix(half.data());
  const SpriteState& s = Computed(sprite.get());
  // The area is taken relative to the centre and the centre lands on the position: corner 0 sits
  // at (-10, -5), turns to (10, 5) and moves to (60, 55).
  ExpectCorner(s, 0, 60, 55);
  ExpectCorner(s, 3, 40, 45);
}

TEST(SpriteState, PerspectiveCornersAreProjected) {
  auto sprite = NewSprite(0, 0, 100, 100);
  VelaMatrix m = vela_matrix::Identity();
  m[11] = 0.001f;                   // w grows with z
  float center[3] = {0, 0, -1000};  // the area lies at z = 1000: w = 2
  sprite->SetCenter(center);
  sprite->SetMatrix(m.data());
  const SpriteState& s = Computed(sprite.get());
  // The far corner (100, 100) at z 1000 has w = 1 + 0.001 * 1000 = 2 and projects to (50, 50).
  ExpectCorner(s, 3, 50, 50);
}

TEST(SpriteState, TwoInvisibleStatesAreTheSameWhateverElseChanges) {
  auto sprite = NewSprite(0, 0, 10, 10);
  sprite->SetVisible(false);
  // UpdateState reports whether the computed state differs from the last one.
  EXPECT_TRUE(sprite->UpdateState(nullptr, kTarget));  // from the visible start: shown no longer
  sprite->SetPos(40, 40, 0);
  sprite->SetAlpha(3);
  // While the sprite stays hidden the new position and alpha count as no change.
  EXPECT_FALSE(sprite->UpdateState(nullptr, kTarget));
  EXPECT_FALSE(sprite->UpdateState(nullptr, kTarget));
}

TEST(SpriteState, InvalidateCountsAsAChangeOnce) {
  auto sprite = NewSprite(0, 0, 10, 10);
  sprite->UpdateState(nullptr, kTarget);
  EXPECT_FALSE(sprite->UpdateState(nullptr, kTarget));
  sprite->Invalidate();
  // Invalidate forces exactly one reported change; the next update with nothing new reports none.
  EXPECT_TRUE(sprite->UpdateState(nullptr, kTarget));
  EXPECT_FALSE(sprite->UpdateState(nullptr, kTarget));
}

TEST(SpriteState, ClipsMoveWithTheParentAndMeetItsClip) {
  struct Case {
    const char* name;
    bool parent_clip;
    VelaRect own;
    VelaRect expected;
  } cases[] = {
      {"own clip moved by the parent's origin", false, {0, 0, 5, 5}, {10, 20, 15, 25}},
      {"meets the parent's clip", true, {0, 0, 50, 50}, {10, 20, 30, 40}},
      {"does not meet it: empty", true, {100, 100, 110, 110}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    auto parent = NewSprite(10, 20, 100, 100);
    VelaRect parent_clip{0, 0, 30, 40};
    if (c.parent_clip) parent->SetClipRect(&parent_clip);
    auto child = NewSprite(0, 0, 100, 100);
    child->SetClipRect(&c.own);
    const SpriteState& s = Computed(child.get(), &Computed(parent.get()));
    // hasClip stays 1 even when the two clips do not meet, so the empty clip still limits the
    // child.
    EXPECT_EQ(s.hasClip, 1) << c.name;
    EXPECT_EQ(s.clip, c.expected) << c.name;
  }
}

TEST(SpriteState, AChildWithoutAClipTakesItsParents) {
  auto parent = NewSprite(0, 0, 100, 100);
  VelaRect clip{1, 2, 3, 4};
  parent->SetClipRect(&clip);
  auto child = NewSprite(0, 0, 10, 10);
  const SpriteState& s = Computed(child.get(), &Computed(parent.get()));
  EXPECT_EQ(s.hasClip, 1);
  EXPECT_EQ(s.clip, clip);
}

TEST(SpriteState, InputFlagsComeFromTheParentWhenUnset) {
  auto parent = NewSprite(0, 0, 1, 1);
  // The pending state is written directly, to be picked up by the parent's next update.
  parent->SpriteBase().Pending().inputFlags = 3;
  auto child = NewSprite(0, 0, 1, 1);
  // The child's input flags are left unset, so it takes the parent's 3.
  EXPECT_EQ(Computed(child.get(), &Computed(parent.get())).inputFlags, 3);
}

TEST(SpriteHitTest, UprightAreaLeftAndTopIncludedRightAndBottomNot) {
  auto sprite = NewSprite(10.7f, 20.2f, 5, 4);  // truncated to (10, 20)
  sprite->UpdateState(nullptr, kTarget);
  struct Case {
    VelaPoint point;
    bool hit;
  } cases[] = {{{10, 20}, true}, {{14, 23}, true}, {{15, 20}, false}, {{10, 24}, false}, {{9, 21}, false}};
  for (const Case& c : cases) EXPECT_EQ(sprite->HitTest(c.point), c.hit) << c.point.x << "," << c.point.y;
}

TEST(SpriteHitTest, TurnedAreaAndClip) {
  auto sprite = NewSprite(100, 100, 40, 40);
  float center[3] = {20, 20, 0};
  sprite->SetCenter(center);
  VelaMatrix turn = vela_matrix::RotationZ(kPi / 4);
  sprite->SetMatrix(turn.data());
  sprite->UpdateState(nullptr, kTarget);
  EXPECT_TRUE(sprite->HitTest({100, 100}));
  // The 40 x 40 square turned by 45 degrees about its centre reaches 20 * sqrt(2), about 28
  // pixels, from (100, 100) along each axis.
  EXPECT_TRUE(sprite->HitTest({100, 127}));   // the diamond reaches 28 pixels down
  // (119, 119) is 19 + 19 = 38 pixels away along the axes, more than the diamond's 28.
  EXPECT_FALSE(sprite->HitTest({119, 119}));  // the upright square's corner is outside
  VelaRect clip{0, 0, 100, 100};
  sprite->SetClipRect(&clip);
  sprite->UpdateState(nullptr, kTarget);
  // The clip ends before x 100 and y 100, so the turned area's centre is cut off while (99, 99)
  // stays inside.
  EXPECT_FALSE(sprite->HitTest({100, 100}));
  EXPECT_TRUE(sprite->HitTest({99, 99}));
}

TEST(SpriteHitTest, AClipThatMeetsNothingHitsNothing) {
  auto parent = NewSprite(0, 0, 100, 100);
  VelaRect parent_clip{0, 0, 10, 10};
  parent->SetClipRect(&parent_clip);
  auto child = NewSprite(0, 0, 100, 100);
  VelaRect own{50, 50, 60, 60};
  child->SetClipRect(&own);
  Computed(child.get(), &Computed(parent.get()));
  // The child's clip (50, 50)-(60, 60) misses the parent's (0, 0)-(10, 10), so not even points
  // inside one of them hit.
  for (VelaPoint p : {VelaPoint{0, 0}, VelaPoint{5, 5}, VelaPoint{55, 55}}) EXPECT_FALSE(child->HitTest(p));
}

TEST(SpriteToLocal, UndoesThePositionOrTheMatrix) {
  auto plain = NewSprite(10, 20, 5, 5);
  plain->UpdateState(nullptr, kTarget);
  float out[3];
  const float point[3] = {15, 26, 0};
  // Without a matrix ToLocal only takes the position off: (15, 26) - (10, 20) = (5, 6).
  plain->ToLocal(out, point);
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(out[1], 6);

  auto turned = NewSprite(10, 20, 5, 5);
  VelaMatrix m = vela_matrix::Multiply(vela_matrix::RotationZ(0.3f), vela_matrix::Scale(2, 3, 1));
  turned->SetMatrix(m.data());
  turned->UpdateState(nullptr, kTarget);
  const float local[3] = {4, -2, 0};
  float screen[3];
  // The point is sent through the computed state's matrix and back, so ToLocal must invert both
  // the turn with its scale and the position.
  vela_matrix::Transform(turned->GetState()->matrix, local, screen);
  turned->ToLocal(out, screen);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], local[i], 1e-4);
}

TEST(SpriteToLocal, ASingularMatrixGivesLargeValuesNotAFailure) {
  auto sprite = NewSprite(0, 0, 5, 5);
  VelaMatrix flat = vela_matrix::Scale(0, 1, 1);
  sprite->SetMatrix(flat.data());
  sprite->UpdateState(nullptr, kTarget);
  float out[3];
  const float point[3] = {1, 1, 0};
  sprite->ToLocal(out, point);
  // A scale of 0 on x cannot be inverted; the values may be large but none may be NaN.
  for (float value : out) EXPECT_FALSE(std::isnan(value));
}

TEST(SpriteAnchor, ModeBitsPickThePointOfTheArea) {
  struct Case {
    int32_t mode;
    float x, y;
  } cases[] = {{0x22, 50, 20}, {0x11, 0, 0}, {0x44, 100, 40}, {0x14, 100, 0}, {0x02, 50, 9}, {0x40, 8, 40}};
  for (const Case& c : cases) {
    auto sprite = NewSprite(0, 0, 100, 40);
    float explicit_anchor[3] = {8, 9, 3};
    sprite->SetAnchor(explicit_anchor);
    sprite->SetAnchorMode(c.mode);
    const float* a = sprite->GetAnchor();
    EXPECT_EQ(a[0], c.x) << std::hex << c.mode;
    EXPECT_EQ(a[1], c.y) << std::hex << c.mode;
    // The mode bits never touch z, which keeps the explicit 3.
    EXPECT_EQ(a[2], 3);
  }
  auto sprite = NewSprite(0, 0, 100, 40);
  sprite->SetAnchor(1, 2, 3);  // an explicit anchor clears the mode
  EXPECT_EQ(sprite->GetAnchor()[0], 1);
  EXPECT_EQ(sprite->GetAnchor()[1], 2);
}

// ---- erasing in the tree ------------------------------------------------------------

class SpriteInTree : public jobtest::ManagedTest {
 protected:
  SpriteInTree() {
    // The fake renderer's factory is registered before the root job is made, and the root is
    // started at 64 x 64.
    GetInterfaceMng()->RegisterFactory(vela_id::kFrameRendererClass, new VelaFactory<jobtest::FakeRenderer>());
    root = VelaCreate<IGRootJob>(vela_id::kRootJobClass);
    jobtest::RendererSize size{64, 64};
    root->Init(&size);
  }
  // The root is shut down when each test ends.
  ~SpriteInTree() override { root->Shutdown(); }

  ref_ptr<IGRootJob> root;
};

TEST_F(SpriteInTree, LeavingTheTreeMarksItsAreaAndForgetsItsStates) {
  auto sprite = NewSprite(8, 4, 10, 6);
  // The kind flags make the sprite keep a state and be drawn.
  sprite->SetKind(kJobHasState | kJobDrawn);
  root->AddChild(sprite.get(), 0);
  root->Frame();
  root->Frame();
  root->Frame();
  // After these frames nothing is left to redraw, so any update rectangle after the removal comes
  // from the removal alone.
  EXPECT_EQ(root->GetUpdateRects()->GetCount(), 0);
  sprite->Remove();
  root->Frame();  // applies the removal and shows what was under it
  IGMultiRects* shown = root->GetUpdateRects();
  ASSERT_NE(shown->GetBounds(), nullptr);
  // The area at (8, 4) of size 10 x 6 becomes the rectangle (8, 4)-(18, 10).
  EXPECT_EQ(*shown->GetBounds(), (VelaRect{8, 4, 18, 10}));
  EXPECT_EQ(sprite->GetState()->pos[0], 0);  // back to the default state
  EXPECT_EQ(sprite->GetState()->computed, 1);
}

// ---- parts sprites ------------------------------------------------------------------

std::vector<std::string> Names(IGSpriteParts* sprite) {
  std::vector<std::string> names;
  // GetStateName returns null past the last name, which ends the loop.
  for (int32_t i = 0; const char* name = sprite->GetStateName(i); ++i) names.push_back(name);
  return names;
}

TEST(SpriteParts, StateListsSkipEmptyNamesAndKeepByteOrder) {
  using Names_ = std::vector<std::string>;
  struct Case {
    const char* set;
    const char* add;
    const char* remove;
    // Names come back sorted by byte value, so "B" comes before "a"; duplicates are kept once and
    // removing an unknown name such as "gone" is ignored.
    Names_ expected;
  } cases[] = {
      {"on|focus", nullptr, nullptr, {"focus", "on"}},
      {"|disable", nullptr, nullptr, {"disable"}},
      {"off|", nullptr, nullptr, {"off"}},
      {"|", nullptr, nullptr, {}},
      {"off", "on|on", nullptr, {"off", "on"}},
      {"on|focus|select", nullptr, "focus|gone", {"on", "select"}},
      {"b|B|a", nullptr, nullptr, {"B", "a", "b"}},
      // The second byte of a double-byte character is not a separator.
      {"\x83\x7C|on", nullptr, nullptr, {"on", "\x83\x7C"}},
  };
  for (const Case& c : cases) {
    ref_ptr<VelaSpriteParts> sprite(new VelaSpriteParts());
    sprite->SetState(c.set);
    if (c.add) sprite->AddState(c.add);
    if (c.remove) sprite->RemoveState(c.remove);
    EXPECT_EQ(Names(sprite.get()), c.expected) << c.set;
  }
}

TEST(SpriteParts, LookupsAndOutOfRangeNames) {
  ref_ptr<VelaSpriteParts> sprite(new VelaSpriteParts());
  sprite->SetState("on|focus");
  EXPECT_TRUE(sprite->HasState("on"));
  EXPECT_FALSE(sprite->HasState("ON"));
  EXPECT_FALSE(sprite->HasState(nullptr));
  // Index 2 equals the number of names, one past the last.
  EXPECT_EQ(sprite->GetStateName(2), nullptr);  // the set's size
  EXPECT_EQ(sprite->GetStateName(-1), nullptr);
  // With no buffer and no room, no part names are written and 0 is returned.
  EXPECT_EQ(sprite->GetPartNames(nullptr, 0), 0);
  EXPECT_FALSE(sprite->HasParts());
}

// ---- the matrix builder ---------------------------------------------------------------

void ExpectMaps(const VelaMatrix& m, float x, float y, float to_x, float to_y) {
  const float point[3] = {x, y, 0};
  float out[3];
  // The point is taken at z 0, so only x and y are checked.
  vela_matrix::Transform(m.data(), point, out);
  EXPECT_NEAR(out[0], to_x, 1e-4) << "(" << x << "," << y << ")";
  EXPECT_NEAR(out[1], to_y, 1e-4) << "(" << x << "," << y << ")";
}

TEST(SpriteMatrix, TurnsAboutTheAnchorAndGivesTheSpriteItsMatrix) {
  // Without an anchor mode the anchor sits at the middle of the 100 x 50 area.
  auto sprite = NewSprite(0, 0, 100, 50);  // anchor in the middle: (50, 25)
  VelaSpriteMatrix builder;
  builder.params[0].angles[2] = kPi / 2;
  builder.Update(sprite.get());
  ExpectMaps(builder.Result(), 50, 25, 50, 25);
  // (0, 0) lies at (-50, -25) from the anchor, turns to (25, -50), and moves back to (75, -25).
  ExpectMaps(builder.Result(), 0, 0, 75, -25);
  ASSERT_NE(sprite->GetMatrix(), nullptr);
  // Update also gives the sprite the builder's matrix; the translation element 12 is compared.
  EXPECT_EQ(sprite->GetMatrix()[12], builder.Result()[12]);
}

TEST(SpriteMatrix, StepsApplyInOrder) {
  auto sprite = NewSprite(0, 0, 0, 0);
  // Mode 0x11 puts the anchor at the area's top-left, which is the origin here, so the steps are
  // seen without any move.
  sprite->SetAnchorMode(0x11);  // anchor at the origin
  struct Case {
    const char* name;
    VelaSpriteMatrixParams params;
    float x, y, to_x, to_y;
  };
  VelaSpriteMatrixParams scale_turn;
  scale_turn.scale[0] = 2;
  scale_turn.angles[2] = kPi / 2;
  VelaSpriteMatrixParams turn_post;
  turn_post.angles[2] = kPi / 2;
  turn_post.post_scale[0] = 2;
  VelaSpriteMatrixParams skew;
  skew.skew[0] = 1;
  VelaSpriteMatrixParams axis;  // the first letter turns by the first angle
  axis.axis_order = "z";
  axis.angles[0] = kPi / 2;
  // Scale first: (1, 0) becomes (2, 0) and turns to (0, 2); the post-scale acts on x after the
  // turn, where (0, 1) has none, so it stays (0, 1).
  const Case cases[] = {{"scale before the turn", scale_turn, 1, 0, 0, 2},
                        {"post-scale after it", turn_post, 1, 0, 0, 1},
                        {"skew moves x with y", skew, 0, 1, 1, 1},
                        {"axis order", axis, 1, 0, 0, 1}};
  for (const Case& c : cases) {
    VelaSpriteMatrix builder;
    // Only the first set of parameters is filled in for each case.
    builder.params[0] = c.params;
    builder.Update(sprite.get());
    SCOPED_TRACE(c.name);
    ExpectMaps(builder.Result(), c.x, c.y, c.to_x, c.to_y);
  }
}

TEST(SpriteMatrix, FlatPerspectiveSetsTheDepthTerm) {
  auto sprite = NewSprite(0, 0, 0, 0);
  sprite->SetAnchorMode(0x11);
  VelaSpriteMatrix builder;
  builder.params[0].perspective = kPerspectiveFlat;
  builder.Update(sprite.get());
  // The flat perspective puts 0.001 in element 11, the term that made w = 1 + 0.001 * z in the
  // perspective state test.
  EXPECT_FLOAT_EQ(builder.Result()[11], 0.001f);
}

}  // namespace
