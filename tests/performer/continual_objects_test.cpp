// The running objects of continual effects across pages: sounds that loop
// or play once, shakes of the screen and of a sprite, the auto-mute, and
// their ends by "stop", "se_stop", a restart, pruning or by themselves.
#include <gtest/gtest.h>

#include "performer/auto_mute_effect.h"
#include "performer/effect_support.h"
#include "performer/shake_effect.h"
#include "performer/sound_effect.h"

namespace {

using effecttest::EffectStoryTest;
using effecttest::FakeSeMng;
using scenario_test::CsvRow;

class ContinualObjectsTest : public EffectStoryTest {
 protected:
  FakeSeMng& Sounds() { return *host.sounds; }
  std::set<std::string> On(size_t page) { return Continual(performer->Page(page)); }
};

TEST_F(ContinualObjectsTest, ALoopPlaysAcrossPagesUntilStoppedWithItsFadeOut) {
  Play({Page("2", "a", "<se_loop file=wave.ogg vol=-500 fadein=300>"), Page("3", "b"),
        Page("4", "c", "<se_stop id=env_se fadeout=250>"), Page("5", "d")});
  ASSERT_EQ(Sounds().played.size(), 1u) << AllMessages();
  const FakeSeMng::Played& loop = Sounds().played[0];
  EXPECT_EQ(loop.name, "se/wave.ogg");
  EXPECT_EQ(loop.flags, kVelaSoundLoop);
  EXPECT_EQ(Sounds().volumes[loop.handle], -500);
  EXPECT_EQ(Sounds().fade_ins[loop.handle], 300u);
  EXPECT_EQ(On(0), std::set<std::string>{"env_se"});
  EXPECT_EQ(On(1), std::set<std::string>{"env_se"});
  EXPECT_TRUE(On(2).empty());
  ASSERT_EQ(Sounds().stopped.size(), 1u);
  EXPECT_EQ(Sounds().stopped[0], std::make_pair(loop.handle, 250u));
  EXPECT_EQ(performer->runner.RunningCount(), 0u);
}

// A loop started again (same id) makes way for the new one; without "se_stop"
// a stopped loop fades out over the fadeout it was started with.
TEST_F(ContinualObjectsTest, StartingAnIdAgainReplacesItsObject) {
  Play({Page("2", "a", "<se_loop file=one.ogg fadeout=400>"), Page("3", "b", "<se_loop file=two.ogg>"),
        Page("4", "c", "<stop id=env_se>")});
  ASSERT_EQ(Sounds().played.size(), 2u);
  EXPECT_EQ(Sounds().played[1].name, "se/two.ogg");
  ASSERT_EQ(Sounds().stopped.size(), 2u);
  EXPECT_EQ(Sounds().stopped[0], std::make_pair(Sounds().played[0].handle, 400u));
  EXPECT_EQ(Sounds().stopped[1], std::make_pair(Sounds().played[1].handle, 700u));
}

// A sound with an id plays once: when it has ended its effect leaves the
// page, and later pages do not play it again.
TEST_F(ContinualObjectsTest, ASoundPlayedOnceEndsItsEffectWhenItEnds) {
  performer->after_page = [this](size_t shown) {
    if (shown == 2) Sounds().playing.clear();  // the sound ends after the second page
  };
  Play({Page("2", "a", "<se file=bell.wav id=bell>"), Page("3", "b"), Page("4", "c"), Page("5", "d")});
  EXPECT_EQ(Sounds().played.size(), 1u);
  EXPECT_EQ(On(0), std::set<std::string>{"bell"});
  EXPECT_EQ(On(1), std::set<std::string>{"bell"});
  EXPECT_TRUE(On(2).empty());
  EXPECT_TRUE(On(3).empty());
}

// A sound that cannot be played ends its effect at once.
TEST_F(ContinualObjectsTest, ASoundThatCannotPlayEndsItsEffect) {
  Sounds().missing.insert("se/none.ogg");
  Play({Page("2", "a", "<se_loop file=none.ogg>"), Page("3", "b")});
  EXPECT_TRUE(On(1).empty());
  EXPECT_EQ(performer->runner.RunningCount(), 0u);
}

// Effect objects are made again from the page after a load: a loop starts
// again, a sound played once on an earlier page does not.
TEST_F(ContinualObjectsTest, ObjectsAreMadeAgainFromALoadedPage) {
  Play({Page("2", "a", "<se_loop file=rain.ogg> <se file=bell.wav id=bell>")});
  ref_ptr<IGCDBNode> saved = vela_cdb::CopyTree(performer->Page(0));  // as a save keeps it
  performer->runner.FinishAll();
  Sounds().played.clear();
  VelaEffectRunner fresh(host);
  // The next page after the load: the effects carried, the commands its own.
  saved->RemoveNode("effect/line");
  engine_->SetPage(saved);
  engine_->State().AgeContinualEffects();
  fresh.ApplyPageEffects(engine_->GetPage());
  ASSERT_EQ(Sounds().played.size(), 1u);
  EXPECT_EQ(Sounds().played[0].name, "se/rain.ogg");
}

// A shake of the screen moves the display's output and puts it back when
// stopped; a continual shake without a length runs until then.
TEST_F(ContinualObjectsTest, AContinualShakeMovesTheScreenUntilStopped) {
  performer->frames_per_page = 20;
  Play({Page("2", "a", "<shake id=quake x=8,40 y=4,40,10>"), Page("3", "b"), Page("4", "c", "<stop id=quake>"),
        Page("5", "d")});
  const std::vector<VelaRect>& rects = host.display->rects;
  ASSERT_GE(rects.size(), 40u);
  bool moved_x = false, moved_y = false;
  for (size_t i = 0; i + 1 < rects.size(); ++i) {
    moved_x = moved_x || rects[i].left != 0;
    moved_y = moved_y || rects[i].top != 0;
    EXPECT_EQ(rects[i].Width(), 800);
    EXPECT_LE(std::abs(rects[i].left), 8);
    EXPECT_LE(std::abs(rects[i].top), 4);
  }
  EXPECT_TRUE(moved_x);
  EXPECT_TRUE(moved_y);
  EXPECT_EQ(rects.back(), (VelaRect{0, 0, 800, 600}));
  EXPECT_FALSE(performer->runner.IsBusy());
}

// A shake of a sprite moves it about where it stood, marks the page
// "dynamic", owes the page its time, and ends by itself: its effect goes.
TEST_F(ContinualObjectsTest, AShakeOfASpriteEndsByItself) {
  ref_ptr<IGSprite> stand(new VelaSprite());
  stand->SetPos(100, 50, 0);
  host.sprites["st0"] = stand;
  std::vector<float> xs;
  host.on_step = [&](int) { xs.push_back(stand->GetPos()[0]); };
  performer->frames_per_page = 10;  // 160 ms a page
  Play({Page("2", "a", "<shake id=s target=st0 time=300 x=6,50>"), Page("3", "b"), Page("4", "c")});
  EXPECT_EQ(vela_cdb::ReadLong(performer->Page(0), "page_setting/scene_fade/dynamic"), 1);
  EXPECT_EQ(vela_cdb::ReadLong(performer->Page(1), "page_setting/scene_fade/dynamic"), 1);
  EXPECT_TRUE(On(2).empty());  // 300 ms have passed
  bool moved = false;
  for (float x : xs) {
    moved = moved || x != 100;
    EXPECT_LE(std::abs(x - 100), 6.0f);
  }
  EXPECT_TRUE(moved);
  EXPECT_EQ(stand->GetPos()[0], 100);
  EXPECT_EQ(stand->GetPos()[1], 50);
}

TEST_F(ContinualObjectsTest, TheEndOfAPageFinishesWhatOwesItTime) {
  Play({Page("2", "a", "<shake id=s time=5000 x=5,40>")});
  EXPECT_TRUE(performer->runner.IsBusy());
  performer->runner.FinishBusy();
  EXPECT_FALSE(performer->runner.IsBusy());
  EXPECT_EQ(host.display->rects.back(), (VelaRect{0, 0, 800, 600}));
  EXPECT_TRUE(Continual(engine_->GetPage()).empty());
}

// The auto-mute silences its target while the character speaks, and lets
// it sound again when the character is silent or the auto-mute stops.
TEST_F(ContinualObjectsTest, AutoMuteSilencesTheTargetWhileTheCharacterSpeaks) {
  std::vector<int32_t> heard;  // the sea's volume after each page
  performer->after_page = [&](size_t) { heard.push_back(Sounds().volumes[1]); };
  Play({Page("2", "a", "<se_loop file=sea.ogg id=sea vol=-100> <se_auto_mute target_id=sea true_name=nami>", "kai"),
        Page("3", "b", "", "kai＠nami"), Page("4", "c", "", "kai"), Page("5", "d", "<stop id=se_auto_mute>", "nami")});
  ASSERT_EQ(Sounds().played.size(), 1u);
  ASSERT_EQ(Sounds().played[0].handle, 1u);
  EXPECT_EQ(vela_cdb::ReadLong(performer->Page(0), "effect/continual/se_auto_mute/usr/start_vol", -1), 0);
  EXPECT_EQ(heard, (std::vector<int32_t>{-100, kVelaVolumeSilent, -100, -100}));
}

// A gosub into a label that starts a continual effect: its return ends it.
TEST_F(ContinualObjectsTest, PruningEndsTheObjectsOfEffectsLeftBehind) {
  Play({Page("2", "a"), Label("3", "$gosub sub, start.back"), Label("4", "*back"), Page("5", "back"), CsvRow({"", ""}),
        Label("10", "&sub"), Page("11", "in", "<se_loop file=sub.ogg id=sub>"), Label("12", "$return")});
  ASSERT_EQ(Sounds().played.size(), 1u) << AllMessages();
  EXPECT_EQ(Sounds().stopped.size(), 1u);
  EXPECT_TRUE(On(2).empty());
}

}  // namespace
