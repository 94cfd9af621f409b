// The mixer on a thread of its own while the game thread plays, stops, fades
// and changes volumes, as the audio callback runs beside the game. These
// tests also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "platform/clock.h"
#include "sound_support.h"
#include "support/scoped_env.h"

namespace {

using namespace sound_test;

class SoundThread : public SoundTest {};

TEST_F(SoundThread, TheCallbackMixesWhileTheGameThreadChangesEverything) {
  WriteSound("se/a.wav", LevelWav(Ms(30), 4096, 4096));
  WriteSound("se/b.wav", RampWav(Ms(3000), 0));
  WriteSound("music/m.wav", LevelWav(Ms(50), -4096, 2048));
  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0}, bad{0};
  // Stands in for the audio callback: mixes 256-frame blocks until stopped, counting every sample
  // that is not finite or lies outside [−1, 1].
  std::thread callback([&] {
    Samples out(256 * 2);
    while (!stop.load()) {
      device_->Mixer().Mix(out.data(), 256);
      for (float v : out)
        if (!std::isfinite(v) || v < -1 || v > 1) bad.fetch_add(1);
      blocks.fetch_add(1);
      std::this_thread::yield();
    }
  });
  std::vector<ref_ptr<IGPcmVoice>> voices;
  // Each round varies the keep flag, start position, fade-in, looping, per-voice volume, fade-out
  // and master volume by different moduli, so the combinations shift from round to round.
  for (int round = 0; round < 300; ++round) {
    const char* names[] = {"se/a.wav", "se/b.wav", "music/m.wav"};
    ref_ptr<IGPcmVoice> voice = Voice();
    voice->Open(names[round % 3], round % 5 == 0 ? kVelaSoundKeep : 0);
    voice->SetStartPosition(static_cast<uint32_t>(round % 7) * 10);
    if (round % 4 == 0) voice->FadeIn(20);
    voice->Play(round % 2 ? kVelaSoundLoop : 0);
    voices.push_back(voice);
    // Dropping the oldest reference releases a voice the mixer thread may be mixing at that
    // moment.
    if (voices.size() > 20) voices.erase(voices.begin());  // released while playing
    // Volumes step down in 500-unit steps from 0 to −5000.
    voices[static_cast<size_t>(round) % voices.size()]->SetVolume(-(round % 11) * 500);
    if (round % 3 == 0) voices.front()->FadeOut(static_cast<uint32_t>(round % 4) * 10);
    device_->SetMasterVolume(round % 13 == 0 ? kVelaVolumeSilent : -(round % 5) * 100);
    device_->Frame();
    platform::SleepMs(1);
  }
  // The voices are released while the callback still runs, so their release also races with the
  // mix; the thread is joined before the counts are read.
  voices.clear();
  stop.store(true);
  callback.join();
  EXPECT_GT(blocks.load(), 0);
  EXPECT_EQ(bad.load(), 0);
}

// SDL's dummy driver runs the callback on SDL's own audio thread, in time.
TEST_F(SoundThread, SdlsAudioThreadPlaysAVoiceToItsEnd) {
  // The dummy driver drives the device's own callback on SDL's thread, with no Mix calls from the
  // test.
  vela_test::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  ref_ptr<VelaPcmDevice> device(new VelaPcmDevice());
  ASSERT_EQ(device->Init(nullptr), S_OK);
  EXPECT_TRUE(device->HasOutput());
  WriteSound("se/a.wav", LevelWav(Ms(100), 4096, 4096));
  IGPcmVoice* made = nullptr;
  ASSERT_EQ(device->CreateVoice(&made), S_OK);
  ref_ptr<IGPcmVoice> voice = ref_ptr<IGPcmVoice>::Adopt(made);
  ASSERT_EQ(voice->Open("se/a.wav", 0), S_OK);
  ASSERT_EQ(voice->Play(0), S_OK);
  uint32_t start = platform::NowMs();
  // The loop gives up after 10 seconds; the 100 ms sound should end well before that, as long as
  // Frame keeps being called.
  while (voice->IsPlaying() && platform::NowMs() - start < 10000) {
    device->Frame();
    platform::SleepMs(5);
  }
  EXPECT_FALSE(voice->IsPlaying());
}

}  // namespace
