// The sound-effect manager: handles, registered effects, loops, stops and
// fades, the effect volume with each effect's own, and muting.
#include "modules/sound/se_mng.h"

#include <gtest/gtest.h>

#include "sound_support.h"

namespace {

using namespace sound_test;

// Drives the sound-effect manager on the test device and checks the mixed output: effects started
// under handles or by registered id, loops stopped with or without a fade-out, fade-ins, the
// effect volume combined with each effect's own, and muting. SetUp writes one click of length
// Ms(100) at 16384 on both sides, which renders as 0.5. Frame advances the manager and then the
// device. The Play helper returns the handle it is given and fails the test when playing does not
// succeed.
class SeMngTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    ASSERT_EQ(effects_->Init(device_.get()), S_OK);
    WriteSound("se/click.wav", LevelWav(Ms(100), 16384, 16384));
  }
  void Frame() override {
    effects_->Frame();
    device_->Frame();
  }
  uint32_t Play(const char* name, uint32_t flags = 0) {
    uint32_t handle = 0;
    EXPECT_EQ(effects_->Play(name, flags, &handle), S_OK) << name;
    return handle;
  }

  ref_ptr<VelaSeMng> effects_{new VelaSeMng()};
};

TEST_F(SeMngTest, EffectsPlayUnderHandlesUntilTheyEnd) {
  uint32_t first = Play("se/click.wav");
  uint32_t second = Play("se/click.wav");
  // Handles are nonzero and each play gets its own.
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, second);
  EXPECT_TRUE(effects_->IsPlaying(first));
  Samples out = Render(Ms(300));
  EXPECT_EQ(Left(out, 0), 1.0f);  // both, together
  // Both clicks end together after Ms(100).
  EXPECT_EQ(SoundingLength(out), Ms(100));
  EXPECT_FALSE(effects_->IsPlaying(first));
  // A handle never given out simply reads as not playing.
  EXPECT_FALSE(effects_->IsPlaying(12345));
  EXPECT_EQ(effects_->Play("se/click.wav", 0, nullptr), S_OK);  // no handle wanted

  uint32_t handle = 99;
  // A failed play resets the handle to 0, here from 99, and is noted once as skipped.
  EXPECT_LT(effects_->Play("se/none.wav", 0, &handle), 0);
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(Skipped("se/none.wav"), 1);
}

TEST_F(SeMngTest, RegisteredEffectsPlayByIdWithTheirFlags) {
  ASSERT_EQ(effects_->Register(0, "se/click.wav", kVelaSoundKeep), S_OK);
  std::filesystem::remove(root_.Path() / "se/click.wav");  // kept in memory
  uint32_t handle = 0;
  ASSERT_EQ(effects_->PlayId(0, 0, &handle), S_OK);
  EXPECT_NE(handle, 0u);
  EXPECT_EQ(Left(Render(kBlock), 0), 0.5f);

  // An id never registered fails and also zeroes the handle.
  EXPECT_LT(effects_->PlayId(7, 0, &handle), 0);
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(effects_->Register(1, "se/missing.wav", 0), S_OK);  // read when played
  EXPECT_LT(effects_->PlayId(1, 0, nullptr), 0);
  EXPECT_EQ(Skipped("se/missing.wav"), 1);
}

TEST_F(SeMngTest, LoopsRunUntilStoppedWithTheirFadeOut) {
  uint32_t handle = Play("se/click.wav", kVelaSoundLoop);
  Render(Ms(300));
  EXPECT_TRUE(effects_->IsPlaying(handle));
  // The loop sounds on only for the Ms(100) fade-out and then stops.
  effects_->Stop(handle, 100);
  Samples out = Render(Ms(300));
  EXPECT_EQ(SoundingLength(out), Ms(100));
  EXPECT_FALSE(effects_->IsPlaying(handle));

  handle = Play("se/click.wav", kVelaSoundLoop);
  Render(kBlock);
  // A zero fade stops the loop at once, before any further render.
  effects_->Stop(handle, 0);
  EXPECT_FALSE(effects_->IsPlaying(handle));
  EXPECT_TRUE(AllZero(Render(kBlock)));
}

TEST_F(SeMngTest, AnEffectCanRiseFromSilence) {
  uint32_t handle = Play("se/click.wav");
  // Applied right after Play and before any render, so the effect rises from 0 to 0.5 over Ms(50),
  // passing 0.25 halfway.
  effects_->FadeIn(handle, 50);
  Samples out = Render(Ms(100));
  EXPECT_EQ(Left(out, 0), 0.0f);
  EXPECT_NEAR(Left(out, Ms(25)), 0.25, 0.001);
  EXPECT_EQ(Left(out, Ms(60)), 0.5f);
}

TEST_F(SeMngTest, EffectVolumeOwnVolumeAndMute) {
  struct Case {
    int32_t effect, own;
    bool muted;
    float level;
  };
  // Levels follow 0.5 × 10^((effect + own) / 2000), and muting silences the output whatever the
  // volumes.
  const Case cases[] = {{0, 0, false, 0.5f},          {-2000, 0, false, 0.05f}, {0, -2000, false, 0.05f},
                        {-1000, -1000, false, 0.05f}, {0, 0, true, 0},          {0, kVelaVolumeSilent, false, 0}};
  uint32_t playing = Play("se/click.wav", kVelaSoundLoop);
  for (const Case& c : cases) {
    effects_->SetEffectVolume(c.effect);
    effects_->SetVolume(playing, c.own);
    c.muted ? effects_->Mute() : effects_->Unmute();
    EXPECT_EQ(effects_->IsMuted(), c.muted);
    EXPECT_EQ(effects_->GetEffectVolume(), c.effect);
    // One block lets the change settle before frame 10 of the next block is measured.
    Render(kBlock);
    Samples out = Render(kBlock);
    EXPECT_NEAR(Left(out, 10), c.level, 0.0001) << c.effect << " " << c.own << " " << c.muted;
  }
  // Effects started while muted are silent too, and sound after unmuting.
  effects_->Stop(playing, 0);
  effects_->SetEffectVolume(0);
  effects_->Mute();
  Play("se/click.wav", kVelaSoundLoop);
  EXPECT_TRUE(AllZero(Render(kBlock)));
  effects_->Unmute();
  // Like the volume changes, the unmute takes one block before the full 0.5 is heard.
  Render(kBlock);
  EXPECT_EQ(Left(Render(kBlock), 10), 0.5f);
}

}  // namespace
