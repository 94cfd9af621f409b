// The history over the game's performer: the story plays, the "history"
// request opens the real screen in the middle of a page, the player goes
// back through the entries (their pictures replayed on the planes, their
// voices on the history's own player) and closes it; the page is then as it
// stood. And the history's voices: "＠" opens voices that start together,
// apart from the page's.
#include "game/history_stage.h"

#include <gtest/gtest.h>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/input/action_codes.h"
#include "framework/input/input_device.h"
#include "game/game_performer.h"
#include "performer/performer_support.h"
#include "presentation/text/style_string.h"
#include "screens/history_screen.h"
#include "storage/cdb_access.h"
#include "storage/mem_stream.h"
#include "storage/page_keys.h"
#include "storage/story_keys.h"

namespace {

using scenario_test::CsvRow;
using vela_cdb::ReadLong;
using vela_cdb::ReadString;
using vela_cdb::WriteLong;
using vela_cdb::WriteString;

// Plain sprites named by what they show; it records whether event pictures
// were marked as seen.
class NamingLoader final : public VelaPlaneLoader {
 public:
  ref_ptr<IGSprite> LoadBackgroundSprite(int32_t bg, int32_t) override { return Named("bg" + std::to_string(bg)); }
  ref_ptr<IGSprite> LoadCGSprite(int32_t cg, bool mark_seen) override {
    if (mark_seen) marked.push_back(cg);
    return Named("cg" + std::to_string(cg));
  }
  ref_ptr<IGSprite> LoadStandSprite(std::string_view id, std::string_view, int32_t, int32_t) override {
    return Named("st:" + std::string(id));
  }
  ref_ptr<IGBg> LoadPicture(std::string_view) override { return nullptr; }

  ref_ptr<IGSprite> Named(const std::string& name) {
    ref_ptr<IGSprite> sprite(new VelaSprite());
    names[sprite.get()] = name;
    return sprite;
  }
  std::map<IGSprite*, std::string> names;
  std::vector<int32_t> marked;
};

VelaStoryPictures NoPictures() {
  return [](std::string_view) { return ref_ptr<IGBg>(); };
}

std::string DumpOf(IGCDBNode* node) {
  ref_ptr<VelaMemStream> dump(new VelaMemStream());
  if (node) node->Dump(dump.get(), 0);
  std::string text(dump->GetSize(), '\0');
  dump->Seek(0);
  dump->Read(text.data(), dump->GetSize());
  return text;
}

class HistoryStageTest : public performer_test::PerformerTest {
 protected:
  void SetUp() override {
    PerformerTest::SetUp();
    for (const char* module : {"/graph_sse.so", "/loader.so"})
      EXPECT_EQ(GetInterfaceMng()->LoadModule((std::string(VELA_MODULE_DIR) + module).c_str()), S_OK) << module;
    maker_ = VelaCreate<IGFontMaker>(vela_id::kFontMakerClass);
    GetInterfaceMng()->SetSingleton(vela_id::kFontMaker1, maker_.get());
    font_ = VelaCreate<IGFont>(vela_id::kFontClass);
    EXPECT_EQ(font_->Create(16, "ＭＳ ゴシック", 4), S_OK);
    std::vector<VelaGUID> sets = {vela_id::kFontSlot10};
    for (int32_t row = 0; row < 10; ++row)
      for (const VelaGUID* rows :
           {vela_id::kSpeakerMessageFontSets, vela_id::kSpeakerNameFontSets, vela_id::kSpeakerRubyFontSets})
        sets.push_back(rows[row]);
    for (const VelaGUID& set : sets)
      EXPECT_EQ(VelaRegisterStyleString(maker_.get(), set, font_.get(), "<font color=FFFFFFFF>"), S_OK);
    host.root = root;
    host.music = music;
    host.pcm = pcm;
    host.transition = transition;
    screens_.Register(VelaScreenId::kHistory, [this](const VelaScreenCall& call) {
      return VelaShowHistory(call.host, call.history, *engine_, *call.stage, NoPictures());
    });
    game_ = ref_ptr<VelaGamePerformer>(new VelaGamePerformer(host, engine_.get(), NoPictures()));
    game_->SetScreens(&screens_);
    game_->SetPlaneLoader(loader_);
    game_->Start();
  }
  void TearDown() override {
    game_->Stop();
    game_ = nullptr;
    GetInterfaceMng()->SetSingleton(vela_id::kFontMaker1, nullptr);
    PerformerTest::TearDown();
  }

  // What the page on the screen is: its node, what each plane shows and
  // where, the music asked for, the event pictures marked, the windows.
  std::string PageState() {
    std::string state = DumpOf(engine_->GetPage());
    for (int32_t i = 0; i < game_->PlaneCount(); ++i) {
      VelaPlane* plane = game_->PlaneAt(i);
      IGSprite* shown = plane->Current();
      state += VelaFormat("plane %s: %s %p at %g,%g\n", game_->PlaneName(i),
                          shown ? loader_->names[shown].c_str() : "nothing", static_cast<void*>(shown),
                          plane->GetPos()[0], plane->GetPos()[1]);
    }
    state += VelaFormat("music asked %zu times, its volume %zu times; event pictures marked %zu times\n",
                        music->log.size(), music->page_volumes.size(), loader_->marked.size());
    state +=
        VelaFormat("window shown %d alpha %d\n", game_->TextWindow()->IsVisible(), game_->TextWindow()->GetAlpha());
    return state;
  }

  static std::string Row(int line, const std::string& text, const std::string& voice, const std::string& bg,
                         const std::string& cg, const std::string& st0, const std::string& st1) {
    return CsvRow(
        {std::to_string(line), "", text, voice, "1", bg, cg, st0, st0.empty() ? "" : "1", st1, st1.empty() ? "" : "1"});
  }
  void LoadStory() {
    WriteFile("_music.csv", {CsvRow({"%no%", "%filename%", "%volume%", "%pos%", "%loop%"}),
                             CsvRow({"1", "bgm01.ogg", "0", "0", "T"})});
    std::vector<std::string> rows = {CsvRow({"%line%", "%seq%", "%text%", "%voice%", "%music%", "%bg%", "%cg%",
                                             "%st0_name%", "%st0_face%", "%st1_name%", "%st1_face%"}),
                                     CsvRow({"1", "@start"}),
                                     Row(2, "一", "v1.ogg", "1", "", "", ""),
                                     Row(3, "二", "v2.ogg|v3.ogg", "2", "", "a", ""),
                                     Row(4, "三", "", "2", "", "a", "b"),
                                     Row(5, "四", "v4.ogg＠v5.ogg", "2", "7", "", ""),
                                     Row(6, "五", "v6.ogg", "3", "", "b", "a")};
    ASSERT_EQ(Load({{"main", rows}}), S_OK) << AllMessages();
    ASSERT_EQ(engine_->NewGame("start"), S_OK);
  }
  // Advances a page: the action pressed this frame.
  void PressAdvance() {
    host.keys->states[kActionAdvance] = kInputPressed | kInputHeld | kInputTriggered;
    host.keys->any_pressed = true;
    skip_input.advance_pressed = true;
  }

  std::shared_ptr<NamingLoader> loader_ = std::make_shared<NamingLoader>();
  ref_ptr<IGFontMaker> maker_;
  ref_ptr<IGFont> font_;
  VelaScreenCatalogue screens_;
  ref_ptr<VelaGamePerformer> game_;
};

TEST_F(HistoryStageTest, ClosingTheHistoryLeavesThePageAsItStood) {
  LoadStory();
  WriteString(Config(), "history/screen_replay", "enable");
  WriteString(Config(), "history/voice_auto_replay", "enable");
  pcm->files = {"voice/v1.ogg", "voice/v2.ogg", "voice/v3.ogg", "voice/v4.ogg", "voice/v5.ogg", "voice/v6.ogg"};
  std::string before, after;
  int page_frames = 0, history_frames = 0;
  bool opened = false, closed = false;
  std::vector<std::string> shown_inside;  // what the background plane showed while browsing
  size_t page_voices = 0;
  on_frame = [&](int) {
    IGCDBNode* local = engine_->GetLocalCDB();
    const bool active = ReadLong(local, vela_local_key::kHistoryActive) != 0;
    if (ReadString(engine_->GetPage(), vela_page_key::kText) != "五") {
      if (++page_frames % 40 == 0) PressAdvance();
      return;
    }
    if (!opened && !active) {
      if (++page_frames < 300) return;  // well into the last page's wait
      before = PageState();
      page_voices = pcm->voices.size();
      engine_->Request("history", "");
      opened = true;
      return;
    }
    if (active) {
      // Back to the oldest entry, an entry at a time, then its voice again,
      // then close.
      ++history_frames;
      if (history_frames % 30 == 0 && history_frames <= 120) WriteLong(local, vela_local_key::kHistoryInputPrev, 1);
      if (history_frames == 150) WriteLong(local, vela_local_key::kHistoryInputPlay, 1);
      if (history_frames == 180) WriteLong(local, vela_local_key::kHistoryInputStop, 1);
      if (IGSprite* bg = game_->FindPlane("bg")->Current()) {
        const std::string& name = loader_->names[bg];
        if (shown_inside.empty() || shown_inside.back() != name) shown_inside.push_back(name);
      }
      return;
    }
    if (!closed) {
      after = PageState();
      closed = true;
    }
    PressAdvance();
  };
  EXPECT_EQ(engine_->Play(game_.get()), 1);
  ASSERT_TRUE(closed);
  ASSERT_FALSE(music->log.empty()) << "the story's music plays";
  EXPECT_EQ(after, before);
  // It did show the entries' pictures behind the veil (the event picture of
  // entry 1 hides the background), the page's own again as it closed, and
  // played the entries' voices.
  EXPECT_EQ(shown_inside, (std::vector<std::string>{"bg3", "bg2", "bg1", "bg3"}));
  EXPECT_GT(pcm->voices.size(), page_voices);
  EXPECT_EQ(ReadLong(engine_->GetLocalCDB(), vela_local_key::kHistoryActive), 0);
}

// The keys that open the history at a page: its own action, and the scroll
// actions (the wheel, Page Up and Down, the shoulders) as the list's first
// move.
TEST_F(HistoryStageTest, ThePagesKeysOpenTheHistory) {
  LoadStory();
  const uint32_t codes[] = {kActionHistory, kActionScrollUp, kActionScrollDown};
  size_t next = 0;
  int waited = 0;
  std::vector<uint32_t> opened_by;
  bool was_active = false;
  on_frame = [&](int) {
    IGCDBNode* local = engine_->GetLocalCDB();
    const bool active = ReadLong(local, vela_local_key::kHistoryActive) != 0;
    if (active) {
      if (!was_active) opened_by.push_back(codes[next - 1]);
      was_active = true;
      WriteLong(local, vela_local_key::kHistoryInputStop, 1);
      return;
    }
    was_active = false;
    if (ReadString(engine_->GetPage(), vela_page_key::kText) != "五") {
      if (++waited % 40 == 0) PressAdvance();
      return;
    }
    if (++waited % 60 != 0) return;
    if (next == std::size(codes)) {
      PressAdvance();
      return;
    }
    host.keys->states[codes[next++]] = kInputPressed | kInputHeld | kInputTriggered;
    host.keys->any_pressed = true;
  };
  EXPECT_EQ(engine_->Play(game_.get()), 1);
  EXPECT_EQ(opened_by, std::vector<uint32_t>(std::begin(codes), std::end(codes)));
}

// ---- the voices -------------------------------------------------------------------------------

class HistoryVoicesTest : public HistoryStageTest {};

TEST_F(HistoryVoicesTest, JoinedVoicesStartTogetherOnAPlayerApartFromThePages) {
  LoadStory();
  game_->Attach(engine_.get());
  pcm->files = {"voice/a.ogg", "voice/b.ogg", "voice/c.ogg"};
  VelaPerformerHistoryStage stage(*game_);
  stage.PlayVoice("七海＠湊", "a.ogg＠b.ogg", -300);
  ASSERT_EQ(stage.Voices().Count(), 2u);
  EXPECT_TRUE(stage.IsVoicePlaying());
  for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(static_cast<performer_test::FakeVoice*>(stage.Voices().At(i))->playing);
  EXPECT_EQ(static_cast<performer_test::FakeVoice*>(stage.Voices().At(1))->opened, "voice/b.ogg");
  EXPECT_EQ(game_->Voices().Count(), 0u) << "the page's voices are not the history's";
  // The next voice stops the former at once.
  auto* first = static_cast<performer_test::FakeVoice*>(stage.Voices().At(0));
  stage.PlayVoice("", "c.ogg", 0);
  EXPECT_FALSE(first->playing);
  EXPECT_EQ(stage.Voices().Count(), 1u);
  stage.StopVoices(300);
  EXPECT_EQ(static_cast<performer_test::FakeVoice*>(stage.Voices().At(0))->fade_outs.back(), 300);
  game_->Detach();
}

}  // namespace
