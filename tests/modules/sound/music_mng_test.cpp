// The music manager through the mixer's output: cross-fades, stops, loops and
// the music and page volumes.
#include "modules/sound/music_mng.h"

#include <gtest/gtest.h>

#include "sound_support.h"

namespace {

using namespace sound_test;

// Drives the music manager, initialized on the test device, and checks what the mixer outputs:
// cross-fades between two pieces, stopping with or without a fade, pieces that end or loop from a
// start position, and the combined music and page volumes. SetUp writes two pieces of length
// Ms(400), one sounding only on the left and one only on the right, so each side of the output
// follows one piece. A value of 16384 renders as 0.5. The overridden Frame advances the manager
// and then the device on each game frame.
class MusicMngTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    ASSERT_EQ(music_->Init(device_.get()), S_OK);
    WriteSound("music/left.wav", LevelWav(Ms(400), 16384, 0));
    WriteSound("music/right.wav", LevelWav(Ms(400), 0, 16384));
  }
  void Frame() override {
    music_->Frame();
    device_->Frame();
  }

  ref_ptr<VelaMusicMng> music_{new VelaMusicMng()};
};

TEST_F(MusicMngTest, ACrossFadeKeepsBothPiecesForItsDuration) {
  ASSERT_EQ(music_->Play("music/left.wav", true, 0, 0, 0), S_OK);
  Render(Ms(100));
  // The two 500 values fade the old piece out and the new one in over the same span, Ms(500)
  // frames of output.
  ASSERT_EQ(music_->Play("music/right.wav", true, 500, 500, 0), S_OK);
  Samples out = Render(Ms(1000));
  for (uint32_t i = 1; i < Ms(500); ++i) {
    ASSERT_GT(Left(out, i), 0.0f) << "the old piece, frame " << i;
    ASSERT_GT(Right(out, i), 0.0f) << "the new piece, frame " << i;
    // During the fade the old side may only fall and the new side only rise.
    ASSERT_LE(Left(out, i), Left(out, i - 1)) << i;
    ASSERT_GE(Right(out, i), Right(out, i - 1)) << i;
  }
  // Halfway through the fade, each side is at half of its full 0.5 level.
  EXPECT_NEAR(Left(out, Ms(250)), 0.25, 0.001);
  EXPECT_NEAR(Right(out, Ms(250)), 0.25, 0.001);
  // After the fade, the old piece is gone and the new one plays at the full 0.5.
  for (uint32_t i = Ms(500); i < Ms(1000); ++i) {
    ASSERT_EQ(Left(out, i), 0.0f) << i;
    ASSERT_EQ(Right(out, i), 0.5f) << i;
  }
  EXPECT_TRUE(music_->IsPlaying());
}

TEST_F(MusicMngTest, WithoutFadeOutThePieceBeforeStopsAtOnce) {
  ASSERT_EQ(music_->Play("music/left.wav", true, 0, 0, 0), S_OK);
  Render(Ms(100));
  ASSERT_EQ(music_->Play("music/right.wav", true, 0, 0, 0), S_OK);
  Samples out = Render(Ms(100));
  for (uint32_t i = 0; i < Ms(100); ++i) {
    ASSERT_EQ(Left(out, i), 0.0f) << i;
    ASSERT_EQ(Right(out, i), 0.5f) << i;
  }
}

TEST_F(MusicMngTest, StopFadesOutOrStopsAtOnce) {
  for (uint32_t fade : {0u, 300u}) {
    ASSERT_EQ(music_->Play("music/left.wav", true, 0, 0, 0), S_OK);
    Render(Ms(100));
    music_->Stop(fade);
    // IsPlaying turns false at Stop, even while a fade-out still sounds.
    EXPECT_FALSE(music_->IsPlaying());
    Samples out = Render(Ms(500));
    // The output sounds for exactly the fade's length: no frames for an immediate stop, Ms(300)
    // for the fade.
    EXPECT_EQ(SoundingLength(out), Ms(fade)) << fade;
  }
}

TEST_F(MusicMngTest, APieceWithoutLoopEnds) {
  ASSERT_EQ(music_->Play("music/left.wav", false, 0, 0, 0), S_OK);
  Samples out = Render(Ms(600));
  EXPECT_EQ(SoundingLength(out), Ms(400));
  EXPECT_FALSE(music_->IsPlaying());
}

TEST_F(MusicMngTest, MusicAndPageVolumesCombine) {
  struct Case {
    int32_t music, page;
    float level;
  };
  // Levels follow 0.5 × 10^((music + page) / 2000): -2000 in either, or -1000 in both, gives 0.05,
  // and -6000 with -4000 sums to -10000, which must be silent like kVelaVolumeSilent.
  const Case cases[] = {{0, 0, 0.5f},          {-2000, 0, 0.05f},         {0, -2000, 0.05f},
                        {-1000, -1000, 0.05f}, {kVelaVolumeSilent, 0, 0}, {-6000, -4000, 0}};
  ASSERT_EQ(music_->Play("music/left.wav", true, 0, 0, 0), S_OK);
  for (const Case& c : cases) {
    music_->SetVolume(c.music);
    music_->SetPageVolume(c.page);
    EXPECT_EQ(music_->GetVolume(), c.music);
    EXPECT_EQ(music_->GetPageVolume(), c.page);
    Render(kBlock);  // the change moves across one block
    Samples out = Render(kBlock);
    EXPECT_NEAR(Left(out, 10), c.level, 0.0001) << c.music << " " << c.page;
    // Zero-level cases must be silent in every sample, not just near zero at frame 10.
    if (c.level == 0) {
      EXPECT_TRUE(AllZero(out));
    }
  }
}

TEST_F(MusicMngTest, TheStartPositionAppliesToTheLoop) {
  WriteSound("music/ramp.wav", RampWav(Ms(600), 0));
  ASSERT_EQ(music_->Play("music/ramp.wav", true, 0, 0, 400), S_OK);
  Samples out = Render(Ms(500));
  // Both the first pass and the pass one loop later, Ms(200) frames on, begin at the Ms(400) start
  // position and not at the ramp's beginning.
  EXPECT_EQ(Left(out, 1), RampValue(Ms(400) + 1, 0));
  EXPECT_EQ(Left(out, Ms(200) + 1), RampValue(Ms(400) + 1, 0));
}

TEST_F(MusicMngTest, AMissingPieceIsReportedAndTheOneBeforeStopsAllTheSame) {
  ASSERT_EQ(music_->Play("music/left.wav", true, 0, 0, 0), S_OK);
  Render(kBlock);
  // The negative result reports the failure, yet the piece before still stops and the next block
  // is silent.
  EXPECT_LT(music_->Play("music/none.ogg", true, 0, 0, 0), 0);
  EXPECT_FALSE(music_->IsPlaying());
  EXPECT_TRUE(AllZero(Render(kBlock)));
  // Music is optional: the debugger output says so, once, and no box.
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(Skipped("music/none.ogg"), 1) << debug_;
}

}  // namespace
