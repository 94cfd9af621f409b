// The gallery driven as a player would, in a root job with real input on a
// fake clock: the mode and category buttons, the viewer and its scrolling,
// the scene replay, the music room and leaving.
#include "screens/gallery.h"

#include <gtest/gtest.h>

#include "base/string_format.h"
#include "framework/input/action_codes.h"
#include "storage/cdb_access.h"
#include "support/screen_support.h"

namespace {

using screentest::Layer;
using vela_cdb::WriteLong;
using vela_cdb::WriteString;

class LoggedMusic final : public VelaTracked<IGMusicMng> {
 public:
  VelaResult Init(IGPcmDevice*) override { return S_OK; }
  VelaResult Play(const char* name, bool loop, uint32_t fade_in, uint32_t fade_out, uint32_t start) override {
    log.push_back(VelaFormat("play %s loop %d in %u out %u from %u", name, loop ? 1 : 0, fade_in, fade_out, start));
    playing = true;
    return S_OK;
  }
  void Stop(uint32_t fade_out) override {
    log.push_back(VelaFormat("stop %u", fade_out));
    playing = false;
  }
  bool IsPlaying() override { return playing; }
  void SetVolume(int32_t) override {}
  int32_t GetVolume() override { return 0; }
  void SetPageVolume(int32_t volume) override { log.push_back(VelaFormat("volume %d", volume)); }
  int32_t GetPageVolume() override { return 0; }
  void Frame() override {}
  std::vector<std::string> log;
  bool playing = false;
};

// A replay that marks its label read, as the scene's pages would, and
// notes whether anything of the gallery held the focus (the story's keys
// would go to it).
class FakeReplay final : public IGGalleryReplay {
 public:
  FakeReplay(IGCDBNode* global, IGFrameHost& host) : global_(global), host_(host) {}
  void Play(const std::string& label) override {
    log.push_back("play " + label);
    if (host_.Focus()) log.push_back("a focus was held");
    WriteLong(global_, "labels/" + label, 5);
  }
  void Stop() override { log.push_back("stop"); }
  std::vector<std::string> log;

 private:
  IGCDBNode* global_;
  IGFrameHost& host_;
};

// Where the test's window puts things.
constexpr VelaPoint kModeButton[3] = {{350, 35}, {460, 35}, {570, 35}};
constexpr VelaPoint kCategoryButton[3] = {{70, 75}, {180, 75}, {290, 75}};
constexpr VelaPoint kReturnButton = {70, 565};
constexpr VelaPoint kSlot[4] = {{108, 168}, {308, 168}, {108, 328}, {308, 328}};

class GalleryTest : public screentest::ScreenTest {
 protected:
  GalleryTest() {
    std::vector<Layer> layers = {{"win", {0, 0, 800, 600}}};
    for (int32_t i = 0; i < 3; ++i) layers.push_back({"%btn_common", {300 + i * 110, 20, 400 + i * 110, 50}});
    layers.push_back({"%btn_common", {20, 550, 120, 580}});
    for (int32_t i = 0; i < 3; ++i) layers.push_back({"%subbtn", {20 + i * 110, 60, 120 + i * 110, 90}});
    layers.push_back({"%list", {20, 100, 420, 420}});
    for (int32_t i = 0; i < 4; ++i) {
      const int32_t left = 20 + i % 2 * 200, top = 100 + i / 2 * 160;
      layers.push_back({"%thumb", {left, top, left + 176, top + 136}});
      layers.push_back({"%text", {left, top + 136, left + 176, top + 156}});
    }
    layers.push_back({"%sld_bg", {440, 120, 460, 400}});
    layers.push_back({"%sld", {440, 120, 460, 150}});
    layers.push_back({"%btn_up", {440, 100, 460, 120}});
    layers.push_back({"%btn_down", {440, 400, 460, 420}});
    layers.push_back({"%percent", {600, 550, 700, 580}});
    WritePicture("parts/memory/memory.pgx", 800, 600, 1, layers);
    std::vector<Layer> three;
    for (int32_t i = 0; i < 3; ++i) three.push_back({"%parts", {i * 110, 0, i * 110 + 100, 30}});
    WritePicture("parts/memory/btn_memories.pgx", 320, 30, 6, three);
    WritePicture("parts/memory/btn_sub.pgx", 320, 30, 6, three);
    for (const char* name : {"btn_memory_return", "btn_up", "btn_down"})
      WritePicture(VelaFormat("parts/memory/%s.pgx", name), 100, 30, 6, {{"%parts", {0, 0, 100, 30}}});
    for (const char* name : {"thumb", "thumb_full", "thumb_bgm"})
      WritePicture(VelaFormat("parts/memory/%s.pgx", name), 176, 136, 6, {{"%parts", {0, 0, 176, 136}}});
    WritePicture("parts/memory/digit.pgx", 10, 20, 10);
    WritePicture("bg/w.pgx", 800, 600, 1);
    WritePicture("ev/a.pgx", 800, 600, 1);
    WritePicture("ev/b.pgx", 800, 600, 1);
    WritePicture("ev/wide.pgx", 1600, 600, 1);
    for (const char* name : {"a", "b", "wide"}) WritePicture(VelaFormat("ev/%s_tn.pgx", name), 160, 120, 1);

    host.music = music;
    Picture(11, "a", "f");
    Picture(12, "wide", "f");
    Picture(13, "b", "f");
    Picture(21, "b", "f");
    Picture(1, "a", "m");
    WriteLong(global.get(), "/cg/11", 1);
    WriteLong(global.get(), "/cg/12", 1);
    Scene(1, "seen_scene", 11, "b");
    Scene(2, "unread_scene", 12, "b");
    WriteLong(global.get(), "labels/seen_scene", 3);
    const char* tracks[] = {"BGM01.ogg", "BGM02.ogg", "BGM03.ogg", "BGM04.ogg", "BGM12.wav"};
    for (int32_t i = 0; i < 5; ++i) {
      WriteString(table.get(), VelaFormat("music/%d/filename", i + 1), tracks[i]);
      WriteString(table.get(), VelaFormat("music/%d/title", i + 1), tracks[i]);
      WriteLong(table.get(), VelaFormat("music/%d/volume", i + 1), -100 * i);
      WriteLong(table.get(), VelaFormat("music/%d/start_pos", i + 1), 10 * i);
      WriteLong(table.get(), VelaFormat("music/%d/loop", i + 1), i == 1 ? 0 : 1);
    }
  }
  ~GalleryTest() override { host.music = nullptr; }

  void Picture(int32_t number, const char* name, const char* type) {
    WriteString(table.get(), VelaFormat("cg/%d/filename", number), VelaFormat("ev/%s.pgx", name));
    WriteString(table.get(), VelaFormat("cg/%d/thumbnail", number), VelaFormat("ev/%s_tn.pgx", name));
    WriteString(table.get(), VelaFormat("cg/%d/type", number), type);
  }
  void Scene(int32_t number, const char* label, int32_t cg, const char* type) {
    WriteString(table.get(), VelaFormat("event/%d/label", number), label);
    WriteLong(table.get(), VelaFormat("event/%d/cg", number), cg);
    WriteString(table.get(), VelaFormat("event/%d/type", number), type);
  }

  // The actions of one click: the press in a frame, the release in the next.
  void ClickAt(VelaPoint at) {
    script.push_back([this, at] {
      platform::InjectPointerMove(Handle(), at.x, at.y);
      platform::InjectPointerButton(Handle(), 1, true, at.x, at.y);
    });
    script.push_back([this, at] { platform::InjectPointerButton(Handle(), 1, false, at.x, at.y); });
  }
  void TapKey(uint32_t key) {
    script.push_back([this, key] { Key(key, true); });
    script.push_back([this, key] { Key(key, false); });
  }
  void Wait(size_t frames) { script.insert(script.end(), frames, nullptr); }
  void Then(std::function<void()> check) { script.push_back(std::move(check)); }

  // Runs the gallery over the script; the script must leave it.
  VelaScreenOutcome Run() {
    host.on_step = Scripted(script);
    return gallery.Run();
  }

  ref_ptr<IGCDBNode> table = vela_cdb::NewTree();
  ref_ptr<IGCDBNode> global = vela_cdb::NewTree();
  ref_ptr<LoggedMusic> music{new LoggedMusic()};
  FakeReplay replay{global.get(), host};
  VelaGalleryScreen gallery{host, {table.get(), global.get(), &replay}};
  std::vector<std::function<void()>> script;
};

bool InTree(IGJob* job, IGJob* root) {
  for (; job; job = job->GetParent())
    if (job == root) return true;
  return false;
}

// The picture shown in a slot over its frame, when its sprite is drawn.
IGBg* ThumbnailOf(const VelaGalleryScreen& gallery, int32_t slot) {
  IGSpriteBg* sprite = gallery.SlotThumbnail(slot);
  const SpriteState* state = sprite ? sprite->GetState() : nullptr;
  return state && state->visible && state->width > 0 && state->alpha > 0 ? sprite->GetBg() : nullptr;
}

// Enabled slots of the list shown now.
std::vector<bool> Enabled(const VelaGalleryScreen& gallery) {
  std::vector<bool> enabled;
  for (int32_t i = 0; gallery.Slot(i); ++i) enabled.push_back(gallery.Slot(i)->IsEnabled());
  return enabled;
}

TEST_F(GalleryTest, TheButtonsChooseTheListAndItsCategoryAndReturnLeaves) {
  Wait(20);
  Then([&] {
    EXPECT_EQ(gallery.Mode(), VelaGalleryMode::kPictures);
    EXPECT_EQ(gallery.Category(), VelaGalleryCategory::kM);
    EXPECT_EQ(Enabled(gallery), std::vector<bool>{false});  // picture 1 is not seen
    EXPECT_EQ(gallery.ShownPercent(), 40);                  // 2 of 5
    EXPECT_EQ(gallery.ItemsPerLine(), 2);
  });
  ClickAt(kCategoryButton[1]);
  Wait(2);
  Then([&] {
    EXPECT_EQ(gallery.Category(), VelaGalleryCategory::kF);
    // The row 11-13 (two seen) and the row 21 (none seen).
    EXPECT_EQ(Enabled(gallery), (std::vector<bool>{true, false}));
    // The row stands for itself by its first seen picture; the unseen row
    // shows its frame alone.
    IGBg* thumbnail = ThumbnailOf(gallery, 0);
    ref_ptr<IGBg> expected = VelaLoadBg("pic/ev/a_tn.pgx");
    EXPECT_EQ(thumbnail, expected.get());
    EXPECT_EQ(ThumbnailOf(gallery, 1), nullptr);
    EXPECT_TRUE(gallery.CategoryButton(1)->IsOn());
    EXPECT_FALSE(gallery.CategoryButton(0)->IsOn());
  });
  ClickAt(kModeButton[1]);
  Wait(2);
  Then([&] {
    EXPECT_EQ(gallery.Mode(), VelaGalleryMode::kScenes);
    EXPECT_TRUE(Enabled(gallery).empty());  // no scene of category f
    EXPECT_EQ(gallery.ShownPercent(), 50);
  });
  ClickAt(kCategoryButton[2]);
  Wait(2);
  // The unseen scene cannot be chosen.
  Then([&] { EXPECT_EQ(Enabled(gallery), (std::vector<bool>{true, false})); });
  ClickAt(kSlot[1]);
  Wait(2);
  Then([&] { EXPECT_TRUE(replay.log.empty()); });
  ClickAt(kReturnButton);
  Then([&] { EXPECT_TRUE(InTree(gallery.ReturnButton(), root.get())); });
  EXPECT_EQ(Run(), VelaScreenOutcome::kClosed);
  EXPECT_EQ(music->log, (std::vector<std::string>{"play music/BGM12.wav loop 1 in 300 out 300 from 0", "stop 300"}));
  Step();  // the tree's edits are made in the frame
  EXPECT_FALSE(InTree(gallery.ReturnButton(), root.get()));
}

// The row's seen pictures one after another (the unseen 13 is left out):
// the arrows do not move a picture of the screen's size, move a wider one
// a quarter screen a step (eased over 300 ms) between its edges, and any
// other press goes on.
TEST_F(GalleryTest, TheViewerShowsTheRowsSeenPicturesAndScrollsTheLargeOne) {
  Wait(20);
  ClickAt(kCategoryButton[1]);
  Wait(2);
  ClickAt(kSlot[0]);
  Wait(3);
  TapKey(platform::VK_RIGHT);
  Wait(20);
  Then([&] { EXPECT_EQ(gallery.ViewerPosition().x, 0); });
  ClickAt({400, 300});  // on to the wide picture
  Wait(3);
  TapKey(platform::VK_RIGHT);
  Then([&] { EXPECT_GT(gallery.ViewerPosition().x, -200); });  // on its way
  Wait(20);
  Then([&] { EXPECT_EQ(gallery.ViewerPosition().x, -200); });
  for (int32_t i = 0; i < 5; ++i) {
    TapKey(platform::VK_DOWN);
    Wait(2);
  }
  Wait(20);
  Then([&] {
    EXPECT_EQ(gallery.ViewerPosition().x, -800);  // its right edge on the screen's
    EXPECT_EQ(gallery.ViewerPosition().y, 0);
  });
  TapKey(platform::VK_LEFT);
  Wait(20);
  Then([&] { EXPECT_EQ(gallery.ViewerPosition().x, -600); });
  TapKey(platform::VK_SPACE);  // the last picture: the list again
  Wait(3);
  Then([&] {
    EXPECT_EQ(gallery.Mode(), VelaGalleryMode::kPictures);
    EXPECT_TRUE(gallery.Slot(0)->IsEnabled());
    EXPECT_TRUE(gallery.ModeButton(0)->IsVisible());
  });
  ClickAt(kReturnButton);
  EXPECT_EQ(Run(), VelaScreenOutcome::kClosed);
}

// A seen scene plays through the game's replay between the gallery's music
// stopping and starting again, and what it marked shows at once.
TEST_F(GalleryTest, ASceneReplayEndsBackInTheGalleryWithItsMusic) {
  Wait(20);
  ClickAt(kModeButton[1]);
  Wait(2);
  ClickAt(kCategoryButton[2]);
  Wait(2);
  ClickAt(kSlot[0]);
  Wait(3);
  Then([&] {
    EXPECT_EQ(replay.log, (std::vector<std::string>{"play seen_scene", "stop"}));
    EXPECT_TRUE(gallery.Slot(0)->IsFocused());  // back on the scene
    EXPECT_FALSE(gallery.Slot(0)->IsOn());
    EXPECT_EQ(gallery.Mode(), VelaGalleryMode::kScenes);
    EXPECT_EQ(gallery.Category(), VelaGalleryCategory::kB);
    EXPECT_EQ(gallery.ShownPercent(), 50);
  });
  ClickAt(kReturnButton);
  EXPECT_EQ(Run(), VelaScreenOutcome::kClosed);
  EXPECT_EQ(music->log, (std::vector<std::string>{"play music/BGM12.wav loop 1 in 300 out 300 from 0", "stop 700",
                                                  "play music/BGM12.wav loop 1 in 700 out 700 from 0", "stop 300"}));
}

// The room opens on the gallery's own music (the fifth piece, on the
// second line of a page of four) and plays the piece chosen with the
// table's loop, start and volume.
TEST_F(GalleryTest, TheMusicRoomStartsOnTheGallerysMusicAndPlaysThePieceChosen) {
  Wait(20);
  ClickAt(kModeButton[2]);
  Wait(2);
  Then([&] {
    EXPECT_EQ(gallery.Mode(), VelaGalleryMode::kMusic);
    EXPECT_EQ(gallery.FirstLine(), 1);
    ASSERT_TRUE(gallery.Slot(2));
    EXPECT_TRUE(gallery.Slot(2)->IsOn());  // BGM12, fifth of the table
    EXPECT_TRUE(gallery.Slot(2)->IsFocused());
    EXPECT_EQ(gallery.ShownPercent(), 100);
  });
  // The focus on the first shown line goes up a line with the list.
  TapKey(platform::VK_UP);
  TapKey(platform::VK_UP);
  Wait(2);
  Then([&] { EXPECT_EQ(gallery.FirstLine(), 0); });
  ClickAt(kSlot[1]);
  Wait(2);
  Then([&] {
    EXPECT_EQ(gallery.SelectedTrack(), 1);
    EXPECT_TRUE(gallery.Slot(1)->IsOn());
    EXPECT_FALSE(gallery.Slot(0)->IsOn());
  });
  ClickAt(kReturnButton);
  EXPECT_EQ(Run(), VelaScreenOutcome::kClosed);
  EXPECT_EQ(music->log,
            (std::vector<std::string>{"play music/BGM12.wav loop 1 in 300 out 300 from 0",
                                      "play music/BGM02.ogg loop 0 in 0 out 300 from 10", "volume -100", "stop 300"}));
}

TEST_F(GalleryTest, TheCancelActionLeavesAndAMissingWindowShowsNothing) {
  input->AddKey(kActionCancel, platform::VK_ESCAPE);
  Wait(20);
  TapKey(platform::VK_ESCAPE);
  EXPECT_EQ(Run(), VelaScreenOutcome::kClosed);
  Step();
  EXPECT_FALSE(InTree(gallery.ReturnButton(), root.get()));

  std::filesystem::remove(folder.File("pic/parts/memory/memory.pgx"));
  VelaGetBgMng()->ClearCache();
  VelaGalleryScreen missing(host, {table.get(), global.get(), &replay});
  EXPECT_EQ(missing.Run(), VelaScreenOutcome::kClosed);
  EXPECT_FALSE(missing.Slot(0));
}

}  // namespace
