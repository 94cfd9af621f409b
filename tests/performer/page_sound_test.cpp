/*
 * Checks the page sound helpers against in-memory CDB trees and the fakes from the support header.
 * One group checks how a voice volume is formed from the config's voice step, the speaker's step
 * and the page's own volume. Another checks how a page's name and file lists become voices in a
 * player. The last checks how a page's music number, compared with the previous page's, chooses
 * between playing from the music table, stopping, and gliding to a new volume. Each test calls the
 * helper directly and reads back what the fakes recorded.
 */
#include "performer/page_sound.h"

#include <gtest/gtest.h>

#include "performer/performer_support.h"

namespace {

using namespace performer_test;
using vela_cdb::WriteLong;
using vela_cdb::WriteString;

// Each expected value multiplies the voice factor, the speaker factor and the page factor, each
// out of 10000, then subtracts 10000. The last two cases show the result held to the range
// -10000..0.
TEST(PageVoiceVolumeTest, VoiceStepThenSpeakerStep) {
  ref_ptr<IGCDBNode> config = vela_cdb::NewTree();
  WriteLong(config.get(), "volume/voice", -2);
  WriteLong(config.get(), "volume/name/七海", -4);
  // A speaker with no entry of their own, such as 栞 below, takes the その他 step.
  WriteLong(config.get(), "volume/name/その他", -1);
  struct Case {
    int32_t page;
    const char* speaker;
    int32_t expected;
  } cases[] = {
      {0, "", -200},         // (10000 - 200) * 10000 / 10000 - 10000
      {-1000, "", -1180},    // 9800 * 9000 / 10000 - 10000
      {0, "七海", -1000},    // then (10000 - 800) * 9800 / 10000 - 10000 = -984... see below
      {0, "栞", -249},       // another speaker: その他's step
      {5000, "", 0},         // above full: held to full
      {-30000, "", -10000},  // below silent: held to silent
  };
  // This replaces the initializer's placeholder. 七海's -4 step enters as 800, so 9200 * 9800 /
  // 10000 = 9016, and 9016 - 10000 = -984.
  cases[2].expected = (10000 - 800) * 9800 / 10000 - 10000;
  // その他's -1 step enters as 50, so 9950 * 9800 / 10000 = 9751, giving -249, the same as the
  // initializer.
  cases[3].expected = (10000 - 50) * 9800 / 10000 - 10000;
  for (const Case& c : cases)
    EXPECT_EQ(VelaPageVoiceVolume(config.get(), c.page, c.speaker), c.expected) << c.page << " " << c.speaker;
}

class PageVoicesTest : public ::testing::Test {
 protected:
  void Open(const char* names, const char* files, int32_t volume = 0) {
    // The local tree is passed apart from the config: the rename switch is read from local, the
    // volume steps from config.
    VelaOpenPageVoices(player, pcm.get(), names, files, volume, config.get(), local.get());
  }
  ref_ptr<FakePcm> pcm{new FakePcm()};
  ref_ptr<IGCDBNode> config = vela_cdb::NewTree();
  ref_ptr<IGCDBNode> local = vela_cdb::NewTree();
  VelaVoicePlayer player;
};

TEST_F(PageVoicesTest, SplitsAtTheAtSignAndPairsNamesWithFiles) {
  // Voices open only names in this set, and those names carry the voice/ prefix.
  pcm->files = {"voice/a.wav", "voice/b.ogg"};
  WriteLong(config.get(), "volume/name/七海", -10);
  // One name for two voices: the second gets no speaker's volume.
  Open("七海", "a.wav＠b.ogg");
  ASSERT_EQ(player.Count(), 2u);
  // 七海's -10 step gives the first voice -5000.
  EXPECT_EQ(player.At(0)->GetVolume(), -5000);
  EXPECT_EQ(player.At(1)->GetVolume(), 0);
  player.PlayAll();
  EXPECT_TRUE(player.IsAnyPlaying());
}

TEST_F(PageVoicesTest, MissingFilesAreLeftOut) {
  pcm->files = {"voice/b.wav"};
  // The trailing ＠ leaves an empty last entry, and a.wav is not in the set, so b.wav becomes the
  // only voice.
  Open("", "a.wav＠b.wav＠");
  ASSERT_EQ(player.Count(), 1u);
  // A new page's voices replace the old ones, which stop at once.
  auto* first = static_cast<FakeVoice*>(player.At(0));
  // The first voice is started here so that its stop by the next Open can be seen.
  first->Play(0);
  Open("", "b.wav");
  EXPECT_FALSE(first->IsPlaying());
  EXPECT_EQ(player.Count(), 1u);
}

TEST_F(PageVoicesTest, ARenamedHeroHearsTheVariantFirst) {
  pcm->files = {"voice/a.wav", "voice/ab.wav", "voice/c.wav"};
  Open("", "a.wav＠c.wav");
  EXPECT_EQ(static_cast<FakeVoice*>(player.At(0))->opened, "voice/a.wav");
  // With the switch on, a.wav first tries voice/ab.wav, which the fake lists; c.wav has no such
  // variant in the set.
  WriteLong(local.get(), "namemod/enable", 1);
  Open("", "a.wav＠c.wav");
  ASSERT_EQ(player.Count(), 2u);
  EXPECT_EQ(static_cast<FakeVoice*>(player.At(0))->opened, "voice/ab.wav");
  // Without the variant the plain file plays.
  EXPECT_EQ(static_cast<FakeVoice*>(player.At(1))->opened, "voice/c.wav");
}

class PageMusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Table entry 3 and the page's fade times appear verbatim in the fake's log line: in 100, out
    // 700, from 250.
    WriteString(table.get(), "music/3/filename", "bgm03.ogg");
    WriteLong(table.get(), "music/3/loop", 1);
    WriteLong(table.get(), "music/3/start_pos", 250);
    WriteLong(page.get(), "page_setting/music_fade/fadein_time", 100);
    WriteLong(page.get(), "page_setting/music_fade/fadeout_time", 700);
    // The ramp drives the fake's page volume, so page_volumes records each step of a glide.
    ramp->SetMusic(music.get());
  }
  void PlayMusic(int32_t number, int32_t before, IGCDBNode* previous_page = nullptr) {
    WriteLong(page.get(), "music/no", number);
    WriteLong(previous.get(), "music/no", before);
    // A test may pass its own previous page; otherwise the fixture's previous tree holds the
    // number written as before.
    VelaPlayPageMusic(music.get(), *ramp, table.get(), page.get(), previous_page ? previous_page : previous.get());
  }
  ref_ptr<FakeMusic> music{new FakeMusic()};
  ref_ptr<VelaMusicRamp> ramp{new VelaMusicRamp()};
  ref_ptr<IGCDBNode> table = vela_cdb::NewTree();
  ref_ptr<IGCDBNode> page = vela_cdb::NewTree();
  ref_ptr<IGCDBNode> previous = vela_cdb::NewTree();
};

TEST_F(PageMusicTest, ANewNumberPlaysFromTheTable) {
  WriteLong(page.get(), "music/volume", -300);
  PlayMusic(3, 0);
  ASSERT_EQ(music->log.size(), 1u);
  EXPECT_EQ(music->log[0], "play music/bgm03.ogg loop 1 in 100 out 700 from 250");
  EXPECT_EQ(music->page_volumes, std::vector<int32_t>{-300});
  // The page's music/from overrides the table's start_pos, and the differing previous number (2)
  // makes the track play again.
  WriteLong(page.get(), "music/from", 90);
  PlayMusic(3, 2);
  EXPECT_EQ(music->log[1], "play music/bgm03.ogg loop 1 in 100 out 700 from 90");
}

TEST_F(PageMusicTest, StopsForZeroOrAMissingEntryUnlessNothingPlayed) {
  const struct {
    int32_t number, before;
    bool stops;
  } cases[] = {{0, 3, true}, {0, 0, false}, {9, 3, true}, {9, 0, false}};
  for (const auto& c : cases) {
    music->log.clear();
    PlayMusic(c.number, c.before);
    const std::vector<std::string> expected =
        c.stops ? std::vector<std::string>{"stop 700"} : std::vector<std::string>{};
    EXPECT_EQ(music->log, expected) << c.number << " after " << c.before;
  }
}

TEST_F(PageMusicTest, TheSameNumberGlidesToTheNewVolume) {
  WriteLong(previous.get(), "music/volume", -1000);
  WriteLong(page.get(), "music/volume", 0);
  WriteLong(page.get(), "page_setting/music_fade/volchange_time", 100);
  // The same number on both pages logs no play or stop, only a ramp from the previous page's -1000
  // to 0 over volchange_time.
  PlayMusic(3, 3);
  EXPECT_TRUE(music->log.empty());
  ASSERT_TRUE(ramp->IsRunning());
  EXPECT_EQ(music->page_volumes.front(), -1000);
  // Complete runs the ramp to its end at once, leaving the last page volume at the target.
  ramp->Complete();
  EXPECT_EQ(music->page_volumes.back(), 0);
  EXPECT_FALSE(ramp->IsRunning());
}

}  // namespace
