// Voices of the PCM device, heard through the mixer's output: levels, fades,
// loops, start positions, the formats read, files that are missing or
// damaged, sounds in archives, and game frames slower than usual.
#include "modules/sound/pcm_voice.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "sound_support.h"
#include "storage/archive_support.h"

namespace {

using namespace sound_test;

// Plays sounds on the PCM device's voices and checks the samples the mixer renders, where a 16-bit
// value of 16384 comes out as 0.5. Each test writes files with the SoundTest helpers, opens voices
// on them, renders output and compares levels or lengths. Beyond levels, fades, loops, start
// positions and input formats, the tests check how failed opens show up in reports_ and debug_,
// that kept sounds play from memory after their file is gone, how rendering without game frames
// affects a streamed sound, and that archived sounds play through the stream manager.
class PcmVoiceTest : public SoundTest {};

TEST_F(PcmVoiceTest, PlaysTheFileToItsEndAndThenStops) {
  WriteSound("se/level.wav", LevelWav(3000, 16384, -8192));
  ref_ptr<IGPcmVoice> voice = Playing("se/level.wav");
  EXPECT_TRUE(voice->IsPlaying());
  // Eight blocks leave room after the 3000 frames, which must all sound before the voice stops on
  // its own.
  Samples out = Render(8 * kBlock);
  // 16384 renders as 0.5 on the left and -8192 as -0.25 on the right, through to the last frame,
  // 2999.
  EXPECT_EQ(Left(out, 0), 0.5f);
  EXPECT_EQ(Right(out, 2999), -0.25f);
  EXPECT_EQ(SoundingLength(out), 3000u);
  EXPECT_FALSE(voice->IsPlaying());
  EXPECT_TRUE(reports_.empty());
}

TEST_F(PcmVoiceTest, FadeInReachesFullLevelAtItsEnd) {
  WriteSound("se/level.wav", LevelWav(Ms(500), 16384, 16384));
  ref_ptr<IGPcmVoice> voice = Voice();
  ASSERT_EQ(voice->Open("se/level.wav", 0), S_OK);
  // Set between Open and Play, the fade starts at level 0 on frame 0, passes 0.25 halfway and
  // reaches 0.5 at Ms(100).
  voice->FadeIn(100);
  ASSERT_EQ(voice->Play(0), S_OK);
  Samples out = Render(Ms(300));
  EXPECT_EQ(Left(out, 0), 0.0f);
  EXPECT_NEAR(Left(out, Ms(50)), 0.25, 0.001);
  for (uint32_t i = 1; i < Ms(100); ++i) ASSERT_GE(Left(out, i), Left(out, i - 1)) << i;
  // The fade's last frame is still below full level; 0.5 is reached only from Ms(100).
  EXPECT_LT(Left(out, Ms(100) - 1), 0.5f);
  for (uint32_t i = Ms(100); i < Ms(300); ++i) ASSERT_EQ(Left(out, i), 0.5f) << i;
}

TEST_F(PcmVoiceTest, FadeOutEndsInSilenceAndStops) {
  WriteSound("se/level.wav", LevelWav(Ms(1000), 16384, 16384));
  ref_ptr<IGPcmVoice> voice = Playing("se/level.wav");
  Render(Ms(100));
  voice->FadeOut(200);
  // A fading voice counts as playing until its fade has sounded.
  EXPECT_TRUE(voice->IsPlaying());
  Samples out = Render(Ms(400));
  EXPECT_NEAR(Left(out, 0), 0.5, 0.001);
  EXPECT_NEAR(Left(out, Ms(100)), 0.25, 0.001);
  // From Ms(200) of this render, where the fade ends, every frame is zero.
  EXPECT_TRUE(AllZero(out, Ms(200)));
  EXPECT_FALSE(voice->IsPlaying());

  voice->FadeOut(0);  // stopping a stopped voice does nothing
  ASSERT_EQ(voice->Play(0), S_OK);
  Render(kBlock);
  voice->FadeOut(0);
  EXPECT_FALSE(voice->IsPlaying());
  EXPECT_TRUE(AllZero(Render(kBlock)));
}

TEST_F(PcmVoiceTest, VolumesScaleTheLevelAndMinus10000IsSilence) {
  WriteSound("se/level.wav", LevelWav(Ms(200), 16384, 16384));
  struct Case {
    int32_t voice, master;
    float level;
  };
  // Levels follow 0.5 × 10^((voice + master) / 2000): -5000 gives the 0.0031623 factor, +500 is
  // capped at full level, and -12000 is as silent as kVelaVolumeSilent.
  const Case cases[] = {{0, 0, 0.5f},
                        {-2000, 0, 0.05f},
                        {0, -2000, 0.05f},
                        {-1000, -1000, 0.05f},
                        {500, 0, 0.5f},
                        {kVelaVolumeSilent, 0, 0},
                        {0, kVelaVolumeSilent, 0},
                        {-12000, 0, 0},
                        {-5000, 0, 0.5f * 0.0031623f}};
  for (const Case& c : cases) {
    device_->SetMasterVolume(c.master);
    Render(kBlock);  // the master level settles
    // A new voice for each case, so no volume carries over and the voice starts at its set level.
    ref_ptr<IGPcmVoice> voice = Voice();
    ASSERT_EQ(voice->Open("se/level.wav", 0), S_OK);
    voice->SetVolume(c.voice);
    ASSERT_EQ(voice->Play(0), S_OK);
    Samples out = Render(Ms(100));
    if (c.level == 0) {
      EXPECT_TRUE(AllZero(out)) << c.voice << " " << c.master;
    } else {
      // The tolerance is a thousandth of the level, so the quiet -5000 case is checked as tightly
      // as the loud ones.
      EXPECT_NEAR(Left(out, 100), c.level, c.level / 1000) << c.voice << " " << c.master;
    }
  }
}

TEST_F(PcmVoiceTest, AVolumeChangeWhilePlayingMovesAcrossOneBlock) {
  WriteSound("se/level.wav", LevelWav(Ms(500), 16384, 16384));
  ref_ptr<IGPcmVoice> voice = Playing("se/level.wav");
  Render(kBlock);
  voice->SetVolume(kVelaVolumeSilent);
  Samples out = Render(2 * kBlock);
  // The level falls linearly across the block after the change: 0.5 at its start, 0.25 halfway,
  // and zero from the second block on.
  EXPECT_NEAR(Left(out, 0), 0.5, 0.001);
  EXPECT_NEAR(Left(out, kBlock / 2), 0.25, 0.001);
  EXPECT_TRUE(AllZero(out, kBlock));
}

TEST_F(PcmVoiceTest, ALoopRestartsAtItsStartPosition) {
  const int offset = 22050;
  WriteSound("music/ramp.wav", RampWav(Ms(1000), offset));
  ref_ptr<IGPcmVoice> voice = Voice();
  ASSERT_EQ(voice->Open("music/ramp.wav", 0), S_OK);
  voice->SetStartPosition(500);
  ASSERT_EQ(voice->Play(kVelaSoundLoop), S_OK);
  Samples out = Render(Ms(2600));
  // Each loop runs from Ms(500) to the end, so output frame i plays ramp frame start + i mod
  // length; for example frame length + 3 repeats frame start + 3.
  const size_t start = Ms(500), length = Ms(1000) - start;
  for (size_t i = 0; i < FrameCount(out); ++i)
    ASSERT_EQ(Left(out, i), RampValue(start + i % length, offset)) << "frame " << i;
  EXPECT_TRUE(voice->IsPlaying());
}

TEST_F(PcmVoiceTest, StartPositionsWithoutLoop) {
  WriteSound("se/ramp.wav", RampWav(Ms(300), 0));
  struct Case {
    uint32_t start_ms;
    size_t first_frame;
  };
  // A start at or past the end of the Ms(300) ramp (300 or 5000) falls back to the beginning and
  // plays the whole sound; 100 skips the first Ms(100) frames.
  for (const Case& c : {Case{100, Ms(100)}, Case{0, 0}, Case{300, 0}, Case{5000, 0}}) {
    ref_ptr<IGPcmVoice> voice = Voice();
    ASSERT_EQ(voice->Open("se/ramp.wav", 0), S_OK);
    voice->SetStartPosition(c.start_ms);
    ASSERT_EQ(voice->Play(0), S_OK);
    Samples out = Render(Ms(400));
    EXPECT_EQ(Left(out, 1), RampValue(c.first_frame + 1, 0)) << c.start_ms;
    EXPECT_EQ(SoundingLength(out), Ms(300) - c.first_frame) << c.start_ms;
  }
}

TEST_F(PcmVoiceTest, VoicesPlayedBetweenTwoFramesStartTogetherAtTheNext) {
  WriteSound("voice/a.wav", LevelWav(Ms(100), 8192, 0));
  WriteSound("voice/b.wav", LevelWav(Ms(100), 0, 8192));
  ref_ptr<IGPcmVoice> a = Playing("voice/a.wav");
  // Rendering without game frames leaves the first voice unstarted, so it and the second begin
  // together at the next game frame.
  EXPECT_TRUE(AllZero(Render(kBlock, false))) << "nothing starts before the frame";
  ref_ptr<IGPcmVoice> b = Playing("voice/b.wav");
  Samples out = Render(Ms(200));
  // Both voices sound from frame 0 and end together after Ms(100).
  EXPECT_EQ(Left(out, 0), 0.25f);
  EXPECT_EQ(Right(out, 0), 0.25f);
  EXPECT_EQ(SoundingLength(out), Ms(100));
}

TEST_F(PcmVoiceTest, PlayingAgainStartsOverAndReleasingStops) {
  WriteSound("se/ramp.wav", RampWav(Ms(500), 0));
  ref_ptr<IGPcmVoice> voice = Playing("se/ramp.wav");
  Render(Ms(100));
  // Playing a voice that is already playing restarts it from its first frame.
  ASSERT_EQ(voice->Play(0), S_OK);
  Samples out = Render(kBlock);
  EXPECT_EQ(Left(out, 5), RampValue(5, 0));
  // Dropping the last reference stops the voice by the next block.
  voice = nullptr;
  EXPECT_TRUE(AllZero(Render(kBlock)));
}

TEST_F(PcmVoiceTest, FormatsAreConvertedToTheMix) {
  auto level_wav = [](WavFormat format, size_t frames, const Bytes& frame) {
    Bytes data;
    for (size_t i = 0; i < frames; ++i) data.insert(data.end(), frame.begin(), frame.end());
    return WavFile(format, data);
  };
  std::ifstream ogg_stereo(VELA_TEST_DATA "/sound/tone_stereo_44100.ogg", std::ios::binary);
  std::ifstream ogg_mono(VELA_TEST_DATA "/sound/tone_mono_22050.ogg", std::ios::binary);
  struct Case {
    const char* what;
    Bytes file;
    uint32_t ms;
    double rms;  // of both sides over the middle half
  };
  // Frame counts and rates give the lengths: 11025 frames at 22050 Hz or 24000 at 48 kHz are 500
  // ms, 8000 at 32 kHz is 250 ms; each sample frame is chosen to sound at 0.5.
  const Case cases[] = {
      {"8-bit mono at 22.05 kHz", level_wav({1, 1, 22050, 8}, 11025, {192}), 500, 0.5},
      {"16-bit stereo at 48 kHz", level_wav({1, 2, 48000, 16}, 24000, {0x00, 0x40, 0x00, 0x40}), 500, 0.5},
      {"24-bit mono", level_wav({1, 1, 44100, 24}, 22050, {0x00, 0x00, 0x40}), 500, 0.5},
      {"32-bit stereo at 32 kHz", level_wav({1, 2, 32000, 32}, 8000, {0, 0, 0, 0x40, 0, 0, 0, 0x40}), 250, 0.5},
      {"float mono at 8 kHz", level_wav({3, 1, 8000, 32}, 4000, {0x00, 0x00, 0x00, 0x3F}), 500, 0.5},
      {"Ogg Vorbis stereo", Bytes(std::istreambuf_iterator<char>(ogg_stereo), {}), 3000, 0.5 / std::sqrt(2.0)},
      {"Ogg Vorbis mono at 22.05 kHz", Bytes(std::istreambuf_iterator<char>(ogg_mono), {}), 300, 0.5 / std::sqrt(2.0)},
  };
  for (const Case& c : cases) {
    WriteSound("se/sound", c.file);
    ref_ptr<IGPcmVoice> voice = Playing("se/sound");
    Samples out = Render(Ms(c.ms + 200));
    size_t expected = Ms(c.ms);
    // Lengths may differ by 0.5% plus two frames, room for rate conversion.
    EXPECT_NEAR(static_cast<double>(SoundingLength(out)), static_cast<double>(expected), expected / 200.0 + 2)
        << c.what;
    // RMS is taken over the middle half to leave out the sound's edges; the Ogg cases expect
    // 0.5/√2, the RMS of a sine with a peak of 0.5.
    for (int side : {0, 1}) EXPECT_NEAR(Rms(out, expected / 4, expected * 3 / 4, side), c.rms, 0.01) << c.what;
    EXPECT_FALSE(voice->IsPlaying()) << c.what;
  }
  EXPECT_TRUE(reports_.empty());
}

TEST_F(PcmVoiceTest, MissingOrDamagedFilesAreReportedOnceAndSkipped) {
  WriteSound("music/level.wav", LevelWav(Ms(500), 8192, 8192));
  // Plain text, a WAV cut to 30 bytes and an Ogg of only eight bytes are each malformed in a
  // different way.
  WriteSound("se/text.wav", {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'});
  Bytes cut = LevelWav(100, 1, 1);
  cut.resize(30);
  WriteSound("se/cut.wav", cut);
  WriteSound("se/cut.ogg", Bytes{'O', 'g', 'g', 'S', 0, 2, 0, 0});
  ref_ptr<IGPcmVoice> music = Playing("music/level.wav");
  // A missing sound is optional: the debugger output names it, no box. A
  // damaged one is told to the player, in their words, with the technical
  // line in the debugger output.
  struct Case {
    const char* name;
    const char* technical;
    bool shown;
  };
  const Case cases[] = {
      {"se/missing.wav", "VelaPcmVoice::Open ファイルが開けません se/missing.wav", false},
      {"se/text.wav", "VelaPcmVoice::Open 音声ファイルが異常です se/text.wav", true},
      {"se/cut.wav", "VelaPcmVoice::Open 音声ファイルが異常です se/cut.wav", true},
      {"se/cut.ogg", "VelaPcmVoice::Open 音声ファイルが異常です se/cut.ogg", true},
  };
  for (const Case& c : cases) {
    reports_.clear();
    debug_.clear();
    // Each name is opened twice with the logs cleared per name, so the checks below show the
    // technical line is written once and at most one report is shown.
    for (int i = 0; i < 2; ++i) {
      ref_ptr<IGPcmVoice> voice = Voice();
      EXPECT_LT(voice->Open(c.name, 0), 0) << c.name;
      EXPECT_LT(voice->Play(0), 0) << c.name;
      EXPECT_FALSE(voice->IsPlaying()) << c.name;
    }
    size_t technical = debug_.find(c.technical);
    EXPECT_NE(technical, std::string::npos) << debug_;
    EXPECT_EQ(debug_.find(c.technical, technical + 1), std::string::npos) << "once: " << debug_;
    if (!c.shown) {
      EXPECT_TRUE(reports_.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(reports_.size(), 1u) << c.name;
    // The shown report pairs the SystemError tag with the player text for a damaged file.
    EXPECT_EQ(reports_[0], "[SystemError]|" + VelaProblemDesk::PlayerText(c.name, VelaFileTrouble::kDamaged));
  }
  Samples out = Render(kBlock);  // the music plays on
  // 0.25 is the music's 8192 level, untouched by the failed opens.
  EXPECT_EQ(Left(out, kBlock - 1), 0.25f);
  EXPECT_TRUE(music->IsPlaying());

  // A caller that tries names which may not exist asks for quiet.
  reports_.clear();
  // With kVelaSoundQuiet a missing file makes no report; se/text.wav makes none either since it
  // was reported above, while a damaged file never reported before still is.
  EXPECT_LT(Voice()->Open("voice/v001b.wav", kVelaSoundQuiet), 0);
  EXPECT_LT(Voice()->Open("se/text.wav", kVelaSoundQuiet), 0);
  EXPECT_TRUE(reports_.empty()) << "se/text.wav was reported before";
  WriteSound("se/text2.wav", {'n', 'o', 'p', 'e'});
  EXPECT_LT(Voice()->Open("se/text2.wav", kVelaSoundQuiet), 0);
  EXPECT_EQ(reports_.size(), 1u) << "damaged files are reported all the same";
}

TEST_F(PcmVoiceTest, KeptSoundsAreDecodedOnceAndPlayedFromMemory) {
  WriteSound("se/click.wav", LevelWav(500, 8192, 8192));
  ref_ptr<IGPcmVoice> first = Voice();
  ASSERT_EQ(first->Open("se/click.wav", kVelaSoundKeep), S_OK);
  // With the file deleted, the second kept open can only succeed from the decoded copy.
  std::filesystem::remove(root_.Path() / "se/click.wav");
  ref_ptr<IGPcmVoice> second = Voice();
  ASSERT_EQ(second->Open("se/click.wav", kVelaSoundKeep), S_OK);
  ASSERT_EQ(second->Play(0), S_OK);
  Samples out = Render(kBlock);
  EXPECT_EQ(Left(out, 0), 0.25f);
  EXPECT_EQ(SoundingLength(out), 500u);
  // Without kVelaSoundKeep the deleted file is looked for, fails and is noted once as skipped.
  EXPECT_LT(Voice()->Open("se/click.wav", 0), 0) << "without the flag the file is read";
  EXPECT_EQ(Skipped("se/click.wav"), 1);
}

// The game thread decodes ahead by the ring's length: a frame that takes
// nearly that long leaves no gap, and a longer one only pauses the sound.
TEST_F(PcmVoiceTest, AFrameShorterThanTheRingLeavesNoGap) {
  WriteSound("music/long.wav", RampWav(Ms(4000), 0));
  ref_ptr<IGPcmVoice> music = Playing("music/long.wav");
  Samples out = Render(kBlock);
  // No game frames for 1900 ms, yet the joined output must stay one unbroken ramp with no
  // underrun.
  Samples slow = Render(Ms(1900), /*game_frames=*/false);
  out.insert(out.end(), slow.begin(), slow.end());
  Samples after = Render(Ms(1000));
  out.insert(out.end(), after.begin(), after.end());
  for (size_t i = 0; i < FrameCount(out); ++i) ASSERT_EQ(Left(out, i), RampValue(i, 0)) << "frame " << i;
  EXPECT_EQ(device_->Mixer().Underruns(), 0u);
}

TEST_F(PcmVoiceTest, AFrameLongerThanTheRingPausesTheSoundWithoutSkipping) {
  WriteSound("music/long.wav", RampWav(Ms(4000), 0));
  ref_ptr<IGPcmVoice> music = Playing("music/long.wav");
  Render(kBlock);
  Samples slow = Render(Ms(2500), false);
  // Frames heard are the first block plus what sounded during the stall, which must reach at least
  // the ring's length before the sound paused.
  size_t heard = kBlock + SoundingLength(slow);
  EXPECT_GE(heard, Ms(VelaPcmDevice::kRingMs));
  EXPECT_GT(device_->Mixer().Underruns(), 0u);
  EXPECT_TRUE(music->IsPlaying());
  Samples after = Render(kBlock);
  // After game frames resume, the ramp goes on at frame heard, right after the last one heard, so
  // nothing is skipped.
  EXPECT_EQ(Left(after, 0), RampValue(heard, 0)) << "goes on where it stopped";
}

// Sounds in an archive are found through the stream manager like any other.
class ArchiveSoundTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    // The archive tests need the secure module loaded and skip when its file is absent.
    if (!std::filesystem::exists(archive_test::kSecureModule)) GTEST_SKIP() << "the secure module was not built";
    ASSERT_TRUE(Succeeded(GetInterfaceMng()->LoadModule(archive_test::kSecureModule)));
  }
};

TEST_F(ArchiveSoundTest, ASoundInsideAnArchivePlays) {
  std::filesystem::path archive = root_.Path() / "data/se.arc";
  archive_test::WriteArchiveFile(archive,
                                 {{"beep.wav", LevelWav(Ms(200), 4096, 8192)}, {"long.wav", RampWav(Ms(3000), 0)}});
  // Maps the se folder to the archive, so se/ names resolve inside it.
  VelaGetStreamMng()->SetFolder("se", archive.string());
  ref_ptr<IGPcmVoice> beep = Playing("se/beep.wav");
  ref_ptr<IGPcmVoice> streamed = Playing("se/long.wav");
  Samples out = Render(Ms(3100));
  // Early on, the right side carries both sounds: the beep's 8192, which is 0.25, plus the ramp.
  EXPECT_EQ(Right(out, 10), 0.25f + RampValue(10, 0));
  // After the beep ends at Ms(200), the left side carries the streamed ramp alone until it ends at
  // Ms(3000).
  for (size_t i = Ms(200); i < Ms(3000); ++i) ASSERT_EQ(Left(out, i), RampValue(i, 0)) << "frame " << i;
  EXPECT_EQ(SoundingLength(out), Ms(3000));
  EXPECT_TRUE(reports_.empty());
}

}  // namespace
