// The display planes: the cross-fade curves, a plane's changes at once and
// over time on a clock the test moves, and the registry of named planes.
#include "performer/planes.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/component/guids.h"
#include "framework/component/if_singleton.h"
#include "framework/component/interface_mng.h"
#include "game/program_classes.h"

namespace {

// The interface manager scope registers the program classes for the test's lifetime. The counter
// starts at 0 and is set as the singleton before the plane is made.
class PlaneTest : public ::testing::Test {
 protected:
  PlaneTest() : scope_(std::make_unique<VelaInterfaceMngScope>(VelaRegisterProgramClasses)) {
    counter = VelaCreate<IGCounter>(vela_id::kCounterClass);
    counter->Reset(0);
    VelaIfSingleton<IGCounter>::Set(vela_id::kCounter, counter.get());
    plane = ref_ptr<VelaPlane>(new VelaPlane());
  }
  // The plane and the counter are dropped before the scope they were created in ends.
  ~PlaneTest() override {
    plane = nullptr;
    counter = nullptr;
    scope_.reset();
  }

  // A sprite with its own alpha.
  static ref_ptr<IGSprite> Sprite(uint8_t alpha = 255) {
    ref_ptr<IGSprite> sprite(new VelaSprite());
    sprite->SetAlpha(alpha);
    return sprite;
  }
  // The plane's frame at ms.
  void At(int32_t ms) {
    // Sets the clock to ms and runs one frame of the plane.
    counter->Reset(ms);
    plane->Update();
  }
  // Children come in the plane's order; a later child lies over an earlier one.
  std::vector<IGJob*> Children() {
    std::vector<IGJob*> children;
    VelaJobEnum* handle = plane->BeginEnum();
    while (IGJob* child = plane->EnumNext(handle)) children.push_back(child);
    plane->EndEnum(handle);
    return children;
  }

  std::unique_ptr<VelaInterfaceMngScope> scope_;
  ref_ptr<IGCounter> counter;
  ref_ptr<VelaPlane> plane;
};

// Both curves are capped by the sprite's own alpha. The incoming one starts at 0 and reaches its
// own alpha before the end. The outgoing one holds until 0.3 t and is 0 from 0.8 t on;
// milliseconds are whole, so t 19 reaches 0 at 15.
TEST(PlaneCurveTest, TheIncomingSpriteRisesAndTheOutgoingOneHoldsThenGoes) {
  struct Case {
    int32_t t, e;
    uint8_t own;
    int incoming, outgoing;
  } cases[] = {
      {1000, 0, 255, 0, 255},      // the start
      {1000, 200, 255, 120, 255},  // 1.2 x ease-out over 900 ms; held until 300
      {1000, 300, 255, 169, 255},  //
      {1000, 450, 255, 229, 227},  // 1 - cos over 500 ms from 300
      {1000, 550, 255, 255, 180},  // the incoming one is at its own alpha
      {1000, 799, 255, 255, 0},    //
      {1000, 800, 255, 255, 0},    // gone from 0.8 t on
      {1000, 300, 128, 85, 128},   // bounded by their own alpha
      {1000, 700, 128, 128, 39},   //
      {19, 15, 255, 255, 0},       // whole milliseconds: 0.8 t of 19 is 15
      {1, 0, 200, 200, 0},         // 0.3, 0.5, 0.8, 0.9 of 1 ms are all 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "t " << c.t << " e " << c.e << " own " << int{c.own});
    EXPECT_EQ(VelaPlaneIncomingAlpha(c.t, c.e, c.own), c.incoming);
    EXPECT_EQ(VelaPlaneOutgoingAlpha(c.t, c.e, c.own), c.outgoing);
  }
}

// Replacing at once leaves the new sprite's own alpha, 90, as it was, and detaches the old sprite.
TEST_F(PlaneTest, AtOnceTheSpriteReplacesTheOneShown) {
  ref_ptr<IGSprite> first = Sprite(), second = Sprite(90);
  plane->SetContent(first.get(), 0);
  EXPECT_EQ(plane->Current(), first.get());
  EXPECT_EQ(Children(), std::vector<IGJob*>{first.get()});
  plane->SetContent(second.get(), 0);
  EXPECT_EQ(plane->Current(), second.get());
  EXPECT_EQ(second->GetAlpha(), 90);
  EXPECT_EQ(first->GetParent(), nullptr);
  plane->SetContent(nullptr, 0);
  EXPECT_EQ(plane->Current(), nullptr);
  EXPECT_TRUE(Children().empty());
}

// The fade starts at the clock's value when SetContent is called, 1000, so At(1000 + 450) is 450
// ms into a 1000 ms fade.
TEST_F(PlaneTest, ACrossFadeRunsOnTheClockAndEndsWithTheIncomingSpriteAtItsOwnAlpha) {
  ref_ptr<IGSprite> old = Sprite(200), fresh = Sprite(255);
  plane->SetContent(old.get(), 0);
  counter->Reset(1000);
  plane->SetContent(fresh.get(), 1000);
  EXPECT_TRUE(plane->IsRunning());
  EXPECT_EQ(Children(), (std::vector<IGJob*>{old.get(), fresh.get()}));  // the incoming one on top
  EXPECT_EQ(fresh->GetAlpha(), 0);
  EXPECT_EQ(old->GetAlpha(), 200);
  At(1000 + 450);
  EXPECT_EQ(fresh->GetAlpha(), VelaPlaneIncomingAlpha(1000, 450, 255));
  EXPECT_EQ(old->GetAlpha(), VelaPlaneOutgoingAlpha(1000, 450, 200));
  At(1000 + 999);
  EXPECT_TRUE(plane->IsRunning());
  // The fade ends once the elapsed time reaches the given time: 999 ms is still running, 1000 ms
  // is not.
  At(1000 + 1000);
  EXPECT_FALSE(plane->IsRunning());
  EXPECT_EQ(plane->Current(), fresh.get());
  EXPECT_EQ(fresh->GetAlpha(), 255);
  EXPECT_EQ(old->GetParent(), nullptr);
  EXPECT_EQ(old->GetAlpha(), 200);  // given back with its own alpha
}

TEST_F(PlaneTest, FadingToNothingEmptiesThePlane) {
  ref_ptr<IGSprite> old = Sprite();
  plane->SetContent(old.get(), 0);
  plane->SetContent(nullptr, 500);
  // 200 ms into a 500 ms fade to nothing; at 500 the plane is empty.
  At(200);
  EXPECT_EQ(old->GetAlpha(), VelaPlaneOutgoingAlpha(500, 200, 255));
  At(500);
  EXPECT_EQ(plane->Current(), nullptr);
  EXPECT_TRUE(Children().empty());
}

TEST_F(PlaneTest, TheSpriteShownAlreadyChangesNothingWhateverTheTime) {
  ref_ptr<IGSprite> shown = Sprite();
  plane->SetContent(shown.get(), 0);
  // Asking for the sprite already shown starts no fade, whatever the time.
  plane->SetContent(shown.get(), 700);
  EXPECT_FALSE(plane->IsRunning());
  EXPECT_EQ(shown->GetAlpha(), 255);
  EXPECT_EQ(Children(), std::vector<IGJob*>{shown.get()});
}

TEST_F(PlaneTest, AChangeDuringACrossFadeStartsFromItsEnd) {
  ref_ptr<IGSprite> a = Sprite(), b = Sprite(), c = Sprite();
  plane->SetContent(a.get(), 0);
  plane->SetContent(b.get(), 1000);
  At(100);
  // The running a-to-b fade is finished at once: a is detached, and b is faded out under c.
  plane->SetContent(c.get(), 1000);  // b is finished: the fade goes from b to c
  EXPECT_EQ(plane->Current(), b.get());
  EXPECT_EQ(plane->Incoming(), c.get());
  EXPECT_EQ(Children(), (std::vector<IGJob*>{b.get(), c.get()}));
  EXPECT_EQ(a->GetParent(), nullptr);
  // Asking at once for the sprite coming in ends the fade with it.
  plane->SetContent(c.get(), 0);
  EXPECT_FALSE(plane->IsRunning());
  EXPECT_EQ(Children(), std::vector<IGJob*>{c.get()});
}

TEST_F(PlaneTest, TheRegistryHoldsTheStandardPlanesByNameAndPriority) {
  VelaPlanes planes;
  planes.CreatePlanes();
  std::vector<std::pair<std::string, int32_t>> listed;
  // The index order lists bg, cg, ov, st0, st1, st2, while their priorities are 0, 12, 15, 1, 2,
  // 3. So the index order is not the priority order.
  for (int32_t i = 0; i < planes.PlaneCount(); ++i)
    listed.emplace_back(planes.PlaneName(i), planes.PlaneAt(i)->GetPriority());
  EXPECT_EQ(listed, (std::vector<std::pair<std::string, int32_t>>{
                        {"bg", 0}, {"cg", 12}, {"ov", 15}, {"st0", 1}, {"st1", 2}, {"st2", 3}}));
  // Index 6 is past the six planes and gives a null name; index -1 gives a null plane.
  EXPECT_EQ(planes.PlaneName(6), nullptr);
  EXPECT_EQ(planes.PlaneAt(-1), nullptr);
  VelaPlane* st1 = planes.FindPlane("st1");
  ASSERT_TRUE(st1);
  EXPECT_EQ(st1->GetParent(), planes.Container());
  EXPECT_EQ(planes.FindPlane("st3"), nullptr);
  planes.RemovePlane("st1");
  EXPECT_EQ(planes.FindPlane("st1"), nullptr);
  VelaPlane* extra = planes.CreatePlane("st3", 4);
  EXPECT_EQ(planes.FindPlane("st3"), extra);
  // After DestroyPlanes only st3, made with CreatePlane, is left. The five standard planes still
  // present are gone.
  planes.DestroyPlanes();
  EXPECT_EQ(planes.PlaneCount(), 1);
  EXPECT_EQ(planes.PlaneName(0), std::string("st3"));
}

}  // namespace
