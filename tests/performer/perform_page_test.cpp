#include <gtest/gtest.h>

#include "performer/performer_support.h"

namespace {

using namespace performer_test;
using vela_cdb::ReadLong;
using vela_cdb::WriteLong;
using vela_cdb::WriteString;

class PerformPageTest : public PerformerTest {
 protected:
  // Records, for each page, the frame it ended on, counted from the frame
  // its message was set.
  void RecordEnds() {
    performer->after_page = [this] { ends.push_back(frame - std::max(window.message_frame, 0)); };
  }
  std::vector<int> ends;
};

TEST_F(PerformPageTest, APageWithoutTextEndsWhenTheSceneFadeHasRun) {
  MakePerformer();
  RecordEnds();
  transition->frames = 8;
  Play({{.bg = "1"}});
  ASSERT_EQ(performer->reports.size(), 1u);
  // A new background: a held screen and a fade of 1200 ms that does not hold
  // the page; the page loop waits for it, and its wait time is not used.
  EXPECT_EQ(transition->kept, 1);
  EXPECT_EQ(transition->fades, std::vector<int32_t>{1200});
  EXPECT_GE(performer->reports[0].frames, 7);
  EXPECT_EQ(performer->reports[0].wait_ms, 0);
  EXPECT_EQ(result, 1);
}

TEST_F(PerformPageTest, ATextPageRevealsThenWaitsForTheAdvanceAction) {
  MakePerformer();
  RecordEnds();
  PressOn(40, kActionAdvance);
  Play({{.text = "こんにちは", .name = "七海", .true_name = "七海"}});
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(window.messages, std::vector<std::string>{"七海/七海"});
  EXPECT_EQ(window.text.size(), 0u);
  EXPECT_TRUE(window.sprite->IsVisible());
  // The page went in the frame of the press, and its message was cleared.
  EXPECT_GE(ends[0], 40);
  EXPECT_LE(ends[0], 42);
  EXPECT_EQ(window.finishes, 0);
  EXPECT_GE(window.clears, 1);
  EXPECT_FALSE(window.cursor);
  ASSERT_EQ(engine_->HistoryCount(), 1);
}

TEST_F(PerformPageTest, AClickDuringTheRevealShowsTheWholeText) {
  MakePerformer();
  window.reveal_frames = 1000;
  PressOn(10, kActionAdvance);
  PressOn(20, kActionAdvance);
  RecordEnds();
  Play({{.text = "こんにちは"}});
  EXPECT_EQ(window.finishes, 1);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_GE(ends[0], 20);
  EXPECT_LE(ends[0], 22);
}

// The frames a page of a flag waits with these keys, on the test clock of
// 16 ms a frame.
struct WaitCase {
  const char* name;
  const char* flag;
  const char* message_skip;  // the player's "avg/message_skip"
  bool hold_message_skip;
  int press_at;  // an advance press (0: none)
  int min_frames, max_frames;
};

TEST_F(PerformPageTest, PageModesDecideWhenThePageGoes) {
  const int auto_frames = (1700 + 5 * 70) / 16;  // "あいうえお"
  const WaitCase cases[] = {
      {"a wait page ends after 700 ms", "w", "all", false, 0, 700 / 16, 700 / 16 + 4},
      {"a wait page of 2000 ms", "w,2000", "all", false, 0, 2000 / 16, 2000 / 16 + 4},
      {"an advance press ends a wait page early", "w", "all", false, 20, 20, 24},
      {"skipping does not end a wait page", "w", "all", true, 0, 700 / 16, 700 / 16 + 4},
      {"an auto page ends after its auto wait", "a", "all", false, 0, auto_frames, auto_frames + 4},
      {"skipping does not end an auto page", "a", "all", true, 0, auto_frames, auto_frames + 4},
      {"an auto page that may be skipped", "a,true", "all", true, 0, 1, 6},
      {"skipping ends a normal page", "", "all", true, 0, 1, 6},
      {"an unread page waits while only read pages skip", "", "readonly", true, 200, 200, 204},
      {"a pause page passes while only read pages skip", "p", "readonly", true, 0, 1, 6},
      {"a stop page waits while skipping", "s", "all", true, 150, 150, 154},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ends.clear();
    MakePerformer();
    window.reveal_frames = 0;
    RecordEnds();
    if (c.hold_message_skip) HoldFrom(0, kActionMessageSkip);
    if (c.press_at) PressOn(c.press_at, kActionAdvance);
    before_play = [this, &c] { WriteString(Config(), "avg/message_skip", c.message_skip); };
    Play({{.text = "あいうえお", .flag = c.flag}});
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_GE(ends[0], c.min_frames);
    EXPECT_LE(ends[0], c.max_frames);
  }
}

TEST_F(PerformPageTest, AutoPlayWaitsForTheVoice) {
  MakePerformer();
  window.reveal_frames = 0;
  pcm->files = {"voice/v.wav"};
  RecordEnds();
  // Auto play is on; the voice plays until frame 300.
  on_frame = [this](int f) {
    WriteLong(System(), "avg/auto_play/state", 1);
    if (f == 300)
      for (auto& voice : pcm->voices) voice->playing = false;
  };
  Play({{.text = "あ", .voice = "v.wav"}});
  ASSERT_EQ(pcm->voices.size(), 1u);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_GE(ends[0] + window.message_frame, 300);
  EXPECT_EQ(performer->reports[0].wait_ms, VelaAutoWaitTime("あ", 0));
  // The voice fades out with the page.
  ASSERT_FALSE(pcm->voices[0]->fade_outs.empty());
  EXPECT_EQ(pcm->voices[0]->fade_outs[0], VelaPerformer::kVoiceFadeOutMs);
}

TEST_F(PerformPageTest, NoVoiceWhileSkippingMessages) {
  MakePerformer();
  before_play = [this] { WriteString(Config(), "avg/message_skip", "all"); };
  pcm->files = {"voice/v.wav"};
  HoldFrom(0, kActionMessageSkip);
  Play({{.text = "あ", .voice = "v.wav"}});
  EXPECT_TRUE(pcm->voices.empty());
}

TEST_F(PerformPageTest, SkippingChangesPicturesWithoutFades) {
  MakePerformer();
  before_play = [this] { WriteString(Config(), "avg/message_skip", "all"); };
  HoldFrom(0, kActionMessageSkip);
  Play({{.text = "あ", .bg = "1"}, {.text = "い", .bg = "2"}});
  EXPECT_EQ(performer->reports.size(), 2u);
  EXPECT_TRUE(transition->fades.empty());
  EXPECT_EQ(transition->kept, 0);
}

TEST_F(PerformPageTest, HidingTheWindowIsASceneChangeOfTheDefaultTime) {
  MakePerformer();
  PressOn(20, kActionAdvance);
  transition->frames = 2;
  Play({{.text = "あ"}, {.effect = "<hide>"}});
  // The window coming on the first page, and going on the second.
  EXPECT_EQ(transition->fades, (std::vector<int32_t>{1000, 1000}));
  EXPECT_FALSE(window.sprite->IsVisible());
}

TEST_F(PerformPageTest, TwoStandsAfterOneStandApart) {
  MakePerformer();
  Play({{.st0 = "nanami"}, {.st0 = "nanami", .st1 = "shiori"}});
  ASSERT_NE(performer->FindPlane("st0"), nullptr);
  EXPECT_EQ(performer->FindPlane("st0")->GetPos()[0], -VelaPerformer::kStandPairOffset);
  EXPECT_EQ(performer->FindPlane("st1")->GetPos()[0], VelaPerformer::kStandPairOffset);
}

TEST_F(PerformPageTest, MusicStartsAndItsRampEndsWithThePage) {
  WriteFile("_music.csv",
            {CsvRow({"%no%", "%filename%", "%volume%", "%pos%", "%loop%"}), CsvRow({"4", "bgm04.ogg", "0", "0", "T"})});
  MakePerformer();
  Play({{.music = "4"}, {.music = "4,-2000"}});
  ASSERT_FALSE(music->log.empty());
  EXPECT_EQ(music->log[0].substr(0, 22), "play music/bgm04.ogg l");
  EXPECT_EQ(music->page_volumes.back(), -2000);
}

TEST_F(PerformPageTest, AQuitRequestEndsTheStory) {
  MakePerformer();
  RecordEnds();
  on_frame = [this](int f) {
    if (f == 30) engine_->Request("quit", "");
  };
  Play({{.text = "あ"}, {.text = "い"}});
  ASSERT_EQ(performer->reports.size(), 1u);
  EXPECT_EQ(performer->reports[0].result, 2);
}

TEST_F(PerformPageTest, RequestsAnsweredInThePage) {
  MakePerformer();
  PressOn(40, kActionAdvance);
  on_frame = [this](int f) {
    if (f == 20) engine_->Request("mute", "");
  };
  Play({{.text = "あ", .flag = "w,5000"}});
  EXPECT_EQ(ReadLong(Config(), "volume/mute"), 1);
}

// The screen before (the title) stays kept while the story is made: the
// first page fades from it into its pictures at once, without waiting for
// a window fade nobody sees.
TEST_F(PerformPageTest, TheFirstPageFadesFromAKeptScreenAtOnce) {
  MakePerformer();
  int fade_frame = -1;
  before_play = [this] { transition->KeepScreen(); };
  on_frame = [this, &fade_frame](int f) {
    if (fade_frame < 0 && !transition->fades.empty()) fade_frame = f;
  };
  PressOn(10, kActionAdvance);
  Play({{.text = "あ", .bg = "1"}});
  ASSERT_FALSE(transition->fades.empty());
  EXPECT_EQ(transition->fades[0], 1200);
  EXPECT_LE(fade_frame, 6);  // the frames of the scene change, not a window's fade of 700 ms
}

// A page that changes nothing on the screen still fades a kept screen away.
TEST_F(PerformPageTest, APageThatChangesNothingStillFadesAKeptScreen) {
  MakePerformer();
  before_play = [this] { transition->KeepScreen(); };
  Play({{.effect = "<hide>"}});
  EXPECT_FALSE(transition->keeping);
  EXPECT_EQ(transition->fades.size(), 1u);
}

// "text_speed" and "text_effect" set how the page's text comes in; a page
// without them leaves the window's own.
TEST_F(PerformPageTest, ThePagesTextSpeedAndEffectReachTheWindow) {
  MakePerformer();
  window.reveal_frames = 0;
  Play({{.text = "あ", .flag = "w,16", .effect = "<text_speed time=200><text_effect time=400>"},
        {.text = "い", .flag = "w,16"},
        {.text = "う", .flag = "w,16", .effect = "<text_speed time=120>"}});
  EXPECT_EQ(window.reveals, (std::vector<std::pair<int32_t, int32_t>>{{200, 400}, {120, -1}}));
}

// A key's request (mute here; autoplay alike) runs in the page and leaves
// it where it was, on a page read before as on one never read: only the
// advance lets it go.
TEST_F(PerformPageTest, AKeysRequestDoesNotEndThePage) {
  MakePerformer();
  // Every page counts as read (its skip is not capped).
  before_play = [this] { WriteString(Config(), "avg/message_skip", "all"); };
  PressOn(10, kActionMute);
  PressOn(60, kActionAdvance);
  Play({{.text = "あ"}, {.text = "い", .flag = "w,16"}});
  ASSERT_EQ(performer->reports.size(), 2u);
  EXPECT_EQ(ReadLong(Config(), "volume/mute"), 1);
  EXPECT_GE(performer->reports[0].frames, 55);
}

TEST_F(PerformPageTest, RequestHandlersDoNotOutliveTheRun) {
  MakePerformer();
  Play({{.text = "あ", .flag = "w,16"}});
  // After the run the story's own requests have no handler any more, also
  // once the performer has gone.
  engine_->Request("mute", "");
  EXPECT_EQ(engine_->Requests().Process(1, engine_.get()), 0);
  performer->Stop();
  performer = nullptr;
  engine_->Request("mute", "");
  EXPECT_EQ(engine_->Requests().Process(1, engine_.get()), 0);
  EXPECT_EQ(ReadLong(Config(), "volume/mute"), 0);
}

class RunMenuTest : public PerformerTest {
 protected:
  // A menu of items 7 and 8; 7 goes to @a, 8 to @b, each with its page.
  void PlayMenu(const std::vector<PageRow>& pages = {}) {
    const std::string line = std::to_string(pages.size() + 2);
    Play(pages,
         {CsvRow({line, "$menu_begin"}), CsvRow({"↓", "$menu_item 7, A, a"}), CsvRow({"↓", "$menu_item 8, B, b"}),
          CsvRow({"↓", "$menu_end"}), CsvRow({"", ""}), CsvRow({"10", "@a"}), Page(11, {.bg = "1"}),
          CsvRow({"12", "$exit"}), CsvRow({"20", "@b"}), Page(21, {.bg = "2"})});
  }
};

TEST_F(RunMenuTest, OpensWaitsForTheChoiceAndCloses) {
  MakePerformer();
  menu.choice = 8;
  PlayMenu();
  EXPECT_EQ(menu.builds, 1);
  EXPECT_EQ(menu.closes, 1);
  EXPECT_FALSE(menu.sprite->HasParent());
  // The page the menu stands on (its window hidden), then @b's page.
  ASSERT_EQ(performer->reports.size(), 2u);
  EXPECT_EQ(ReadLong(engine_->GetPage(), "plane/bg/no"), 2);
}

// Every menu stands on a page of its own whose text window is hidden: no
// empty window stays under it, after the first page as before it.
TEST_F(RunMenuTest, NoWindowStaysUnderAMenu) {
  MakePerformer();
  menu.choice = 7;
  PressOn(30, kActionAdvance);
  int visible_at_menu = -1;
  on_frame = [this, &visible_at_menu](int) {
    if (menu.builds == 1 && visible_at_menu < 0) visible_at_menu = window.sprite->IsVisible() ? 1 : 0;
  };
  PlayMenu({{.text = "あ"}});
  EXPECT_EQ(visible_at_menu, 0);
  ASSERT_EQ(performer->reports.size(), 3u);  // あ, the page the menu stands on, @a's
  EXPECT_EQ(performer->reports[1].wait_ms, 0);
}

// Escape (and the right button, bound to the same action) opens the
// system menu while a menu waits, as on a page, also while one of the
// menu's items holds the focus.
TEST_F(RunMenuTest, EscapeAsksForTheSystemMenuWhileTheMenuWaits) {
  struct Counter final : VelaTracked<IGRequestHandler> {
    int HandleRequest(std::string_view, std::string_view, VelaScenario*) override { return ++calls, 1; }
    int calls = 0;
  };
  ref_ptr<Counter> system(new Counter());
  MakePerformer();
  engine_->RegisterRequestHandler("system", system.get());
  menu.choice = 7;
  menu.choose_frames = 40;
  ref_ptr<IGSprite> item(new VelaSprite());
  menu.sprite->AddChild(item.get(), 0);
  int pressed_at = -1;
  on_frame = [&](int f) {
    if (menu.builds == 1 && !menu.IsEffectRunning() && pressed_at < 0) {
      pressed_at = f;
      host.focus = item.get();  // an item chosen by the arrows
      host.keys->states[kActionSystemMenu] |= kInputPressed;
    }
  };
  PlayMenu();
  EXPECT_EQ(system->calls, 1);
  EXPECT_EQ(ReadLong(engine_->GetPage(), "plane/bg/no"), 1);  // and the menu went on to @a
}

TEST_F(RunMenuTest, AQuitRequestEndsTheMenu) {
  MakePerformer();
  on_frame = [this](int f) {
    if (f == 10) engine_->Request("quit", "");
  };
  PlayMenu();
  EXPECT_EQ(result, 2);
  EXPECT_EQ(performer->reports.size(), 1u);  // the page the menu stands on
  EXPECT_FALSE(menu.sprite->HasParent());
  EXPECT_EQ(menu.closes, 1);
}

TEST_F(RunMenuTest, SkipToMenuRunsThePagesUpToTheMenu) {
  MakePerformer();
  menu.choice = 7;
  on_frame = [this](int f) {
    if (f == 5) engine_->Request("skip_to_menu", "");
  };
  before_play = [this] { WriteString(Config(), "avg/message_skip", "all"); };
  // Without a press every page goes by, and the menu is answered.
  PlayMenu({{.text = "あ"}, {.text = "い"}, {.text = "う"}});
  ASSERT_EQ(performer->reports.size(), 5u);  // the three pages, the one the menu stands on, and @a's
  // Once the request ran, each page went in a few frames.
  EXPECT_LE(performer->reports[1].frames, 3);
  EXPECT_LE(performer->reports[2].frames, 3);
  EXPECT_EQ(menu.builds, 1);
  EXPECT_EQ(ReadLong(engine_->GetPage(), "plane/bg/no"), 1);
}

// The toolbar's stop button asks for "skip_to_menu_end" while its own
// focus keeps the input from ending the skip: the performer's handler ends
// it, and the pages wait again.
TEST_F(RunMenuTest, TheStopRequestEndsSkipToMenuWhileAButtonHoldsTheFocus) {
  MakePerformer();
  menu.choice = 7;
  ref_ptr<IGSprite> button(new VelaSprite());
  before_play = [this] { WriteString(Config(), "avg/message_skip", "all"); };
  on_frame = [this, &button](int f) {
    if (f == 60) engine_->Request("skip_to_menu", "");  // once the first page is up
    if (f == 70) {
      host.focus = button.get();  // the pointer rests on the stop button
      engine_->Request("skip_to_menu_end", "");
    }
    if (f == 80) host.focus = nullptr;
    if (f >= 100 && f % 50 == 0) {
      host.keys->states[kActionAdvance] |= kInputPressed;
      skip_input.advance_pressed = true;
    }
  };
  PlayMenu({{.text = "あ"}, {.text = "い"}, {.text = "う"}, {.text = "え"}, {.text = "お"}, {.text = "か"}});
  EXPECT_EQ(ReadLong(System(), "avg/skip_to_menu/state"), 0);
  ASSERT_EQ(performer->reports.size(), 8u);
  // Skipped up to the stop; the last pages waited for the player.
  EXPECT_LE(performer->reports[1].frames, 3);
  EXPECT_GE(performer->reports[5].frames, 30);
}

TEST_F(RunMenuTest, SkipToMenuNeedsItsEnable) {
  MakePerformer();
  menu.choice = 7;
  PressOn(30, kActionAdvance);
  on_frame = [this](int f) {
    if (f == 3) WriteLong(System(), "avg/skip_to_menu/enable", 0);
    if (f == 5) engine_->Request("skip_to_menu", "");
  };
  PlayMenu({{.text = "あ"}});
  EXPECT_EQ(ReadLong(System(), "avg/skip_to_menu/state"), 0);
  EXPECT_EQ(menu.builds, 1);
}

class CheckPageTest : public PerformerTest {};

TEST_F(CheckPageTest, ReportsWhatDoesNotFitAndWhatTheTablesLack) {
  WriteFile("_bg.csv", {CsvRow({"%no%", "%filename%"}), CsvRow({"1", "bg/one.png"})});
  ASSERT_EQ(Load({{"main", {Header(), CsvRow({"1", "@start"})}}}), S_OK);
  MakePerformer();
  window.name_fits = false;
  ref_ptr<IGCDBNode> page = vela_cdb::NewTree();
  WriteString(page.get(), "text/name", "とても長い名前");
  WriteLong(page.get(), "plane/bg/no", 1);
  EXPECT_EQ(performer->CheckPage(engine_.get(), page.get()), 0);
  EXPECT_TRUE(HasMessage("名前がはみ出している:とても長い名前")) << AllMessages();
  EXPECT_FALSE(HasMessage("テキストがはみ出している"));
  EXPECT_FALSE(HasMessage("未定義のＢＧ"));
  WriteLong(page.get(), "plane/bg/no", 2);
  WriteLong(page.get(), "plane/cg/no", 3);
  WriteString(page.get(), "plane/stand/0/name", "nobody");
  performer->CheckPage(engine_.get(), page.get());
  EXPECT_TRUE(HasMessage("未定義のＢＧが使用されている:2"));
  EXPECT_TRUE(HasMessage("未定義のＣＧが使用されている:3"));
  EXPECT_TRUE(HasMessage("未定義のキャラＩＤが使用されている:nobody"));
  // The window's texts are cleared again.
  EXPECT_TRUE(window.text.empty());
}

TEST_F(CheckPageTest, CommandRowsAreNotChecked) {
  ASSERT_EQ(Load({{"main", {Header(), CsvRow({"1", "@start"})}}}), S_OK);
  MakePerformer();
  ref_ptr<IGCDBNode> page = vela_cdb::NewTree();
  WriteString(page.get(), "sequence/command", "$fset");
  WriteLong(page.get(), "plane/bg/no", 9);
  performer->CheckPage(engine_.get(), page.get());
  EXPECT_FALSE(HasMessage("未定義"));
}

}  // namespace

namespace {

using namespace performer_test;
using vela_cdb::ReadString;
using vela_cdb::WriteLong;
using vela_cdb::WriteString;

class WindowAndZoomTest : public PerformerTest {
 protected:
  void SetUp() override {
    PerformerTest::SetUp();
    ASSERT_EQ(Load({{"main", {Header(), CsvRow({"1", "@start"})}}}), S_OK);
    MakePerformer();
    performer->Attach(engine_.get());
  }
  void TearDown() override {
    performer->Detach();
    PerformerTest::TearDown();
  }
};

TEST_F(WindowAndZoomTest, TheWindowFadesInAndOutOnItsCurve) {
  std::vector<int> alphas;
  on_frame = [this, &alphas](int) { alphas.push_back(window.sprite->GetAlpha()); };
  performer->SetWindowVisible(false, 160);
  ASSERT_TRUE(window.sprite->IsVisible());
  EXPECT_EQ(window.sprite->GetAlpha(), 255);
  // 255 (1 - (1 - t)^2): quick at first, slow at the end.
  ASSERT_GE(alphas.size(), 9u);
  EXPECT_EQ(alphas[0], 0);
  EXPECT_NEAR(alphas[1], 255 * (1 - 0.9 * 0.9), 2);
  EXPECT_NEAR(alphas[5], 255 * (1 - 0.5 * 0.5), 2);
  alphas.clear();
  performer->SetWindowVisible(true, 160);
  EXPECT_FALSE(window.sprite->IsVisible());
  EXPECT_NEAR(alphas[5], 255 * 0.5 * 0.5, 2);
  // Already hidden: nothing happens, not a frame.
  alphas.clear();
  performer->SetWindowVisible(true, 160);
  EXPECT_TRUE(alphas.empty());
}

TEST_F(WindowAndZoomTest, TheZoomLiftsTheWindowAndEmptiesTheOverlayOnTheWayOut) {
  ref_ptr<IGCDBNode> page = vela_cdb::NewTree(), previous = vela_cdb::NewTree();
  EXPECT_EQ(performer->Zoom(page.get(), previous.get()), 0);  // no change: the page's time
  WriteLong(page.get(), "plane/zoom/mode", 10);
  transition->frames = 3;
  transition->StartFade(nullptr, 100);
  IGJob* lifted_to = nullptr;
  on_frame = [this, &lifted_to](int) {
    if (!lifted_to) lifted_to = window.sprite->GetParent();
  };
  EXPECT_EQ(performer->Zoom(page.get(), previous.get()), VelaPerformer::kDefaultZoomMs);
  // Above the bands while they move, back in its place afterwards.
  EXPECT_EQ(lifted_to, static_cast<IGJob*>(root.get()));
  EXPECT_EQ(window.sprite->GetParent(), static_cast<IGJob*>(performer->GetRootSprite()));
  WriteString(previous.get(), "plane/overlap/name", "#obi");
  WriteLong(previous.get(), "plane/zoom/mode", 10);
  WriteLong(page.get(), "plane/zoom/mode", 0);
  WriteString(page.get(), "plane/overlap/name", "#obi");
  WriteLong(page.get(), "plane/zoom/time", 900);
  EXPECT_EQ(performer->Zoom(page.get(), previous.get()), 900);
  EXPECT_EQ(ReadString(page.get(), "plane/overlap/name"), "");
}

}  // namespace

namespace {

using namespace performer_test;

class LeavePageTest : public PerformPageTest {};

// Live editing leaves a page wherever its wait stands: a pause page that
// reveals its text ends at once with its text cleared, and the page that
// follows (the page formed again) shows its text at once.
TEST_F(LeavePageTest, APageLeftEndsAtOnceAndTheNextShowsItsTextAtOnce) {
  MakePerformer();
  window.reveal_frames = 1000;
  RecordEnds();
  on_frame = [this](int f) {
    if (f == 5) performer->LeavePage();
  };
  PressOn(60, kActionAdvance);
  Play({{.text = "一", .flag = "p"}, {.text = "二"}});
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_LE(ends[0], 8);  // not the 1000 frames of its reveal
  EXPECT_GE(ends[1], 60);
  // The reveal of the first page was cut short as it ended, and the
  // second page's shown at once; the pause page's text did not stay.
  EXPECT_EQ(window.finishes, 2);
  EXPECT_EQ(window.clears, 2);
}

}  // namespace
