// The story's toolbar on the fake clock: sliding in and out after the
// pointer, pinning, the buttons' enabling rule and the requests they ask
// for, the function keys, the volume and the sound switch, the windows
// beside the bar and the tips; and the system menu it opens.
#include "screens/toolbar.h"

#include <gtest/gtest.h>

#include "framework/jobs/job_support.h"
#include "scenario/scenario.h"
#include "screens/system_menu.h"
#include "storage/cdb_access.h"
#include "storage/story_keys.h"
#include "support/screen_support.h"

namespace {

using vela_cdb::ReadLong;
using vela_cdb::ReadString;
using vela_cdb::WriteLong;
using vela_cdb::WriteString;

// Takes the requests the engine is asked for, with their parameters.
class RecordingHandler final : public VelaTracked<IGRequestHandler> {
 public:
  int HandleRequest(std::string_view name, std::string_view parameter, VelaScenario*) override {
    taken.push_back(std::string(name) + (parameter.empty() ? "" : " " + std::string(parameter)));
    return 1;
  }
  std::vector<std::string> taken;
};

constexpr const char* kRequestNames[] = {"system",  "save",         "load",         "qsave",           "qload",
                                         "history", "autoplay",     "autoplay_end", "return",          "config",
                                         "volume",  "skip_to_menu", "win_hide",     "skip_to_menu_end"};

class ToolbarTest : public screentest::ScreenTest {
 protected:
  ToolbarTest() {
    WriteCommonPictures();
    std::vector<screentest::Layer> layout = {{"%bar", {0, 560, 800, 600}}, {"%bar", {0, 0, 800, 40}}};
    for (int32_t i = 0; i < kToolbarButtonCount; ++i) layout.push_back({"%f_btn", ButtonRect(i)});
    layout.push_back({"%volume", {668, 566, 788, 594}});
    layout.push_back({"%auto_win", {596, 486, 786, 550}});
    layout.push_back({"%his_win", {576, 476, 786, 550}});
    WritePicture("parts/toolbar/toolbar.pgx", 800, 600, 1, layout);
    WritePicture("parts/toolbar/bar.pgx", 800, 40, 2);
    std::vector<screentest::Layer> faces;
    for (int32_t i = 0; i < kToolbarButtonCount; ++i) faces.push_back({"%parts", {i * 36, 0, i * 36 + 36, 32}});
    faces.push_back({"%auto_btn", {13 * 36, 0, 14 * 36, 32}});
    for (int32_t k = 0; k < 4; ++k) faces.push_back({"%his_btn", {(14 + k) * 36, 0, (15 + k) * 36, 32}});
    WritePicture("parts/toolbar/buttons.pgx", 18 * 36, 32, 6, faces);
    WritePicture("parts/toolbar/pick.pgx", 12, 20, 1);
    WritePicture("parts/toolbar/sld_bar.pgx", 120, 28, 1);
    std::vector<screentest::Layer> tips;
    for (int32_t i = 0; i < kToolbarButtonCount; ++i) tips.push_back({"%parts", {0, i * 24, 150, i * 24 + 24}});
    WritePicture("parts/toolbar/tips.pgx", 150, 24 * kToolbarButtonCount, 1, tips);
    WritePicture("parts/toolbar/auto_win.pgx", 190, 64, 1,
                 {{"%btn", {136, 16, 172, 48}}, {"%mark", {100, 26, 112, 38}}});
    std::vector<screentest::Layer> history;
    for (int32_t k = 0; k < 4; ++k) history.push_back({"%btn", {14 + k * 46, 32, 50 + k * 46, 64}});
    WritePicture("parts/toolbar/his_win.pgx", 210, 74, 1, history);

    engine_ = ref_ptr<VelaScenario>(new VelaScenario());
    engine_->State().SetSystem(vela_cdb::NewTree().get());
    engine_->State().CreateGlobal();
    engine_->State().SetLocal(vela_cdb::NewTree());
    handler_ = ref_ptr<RecordingHandler>(new RecordingHandler());
    for (const char* name : kRequestNames) engine_->RegisterRequestHandler(name, handler_.get());
  }
  ~ToolbarTest() override {
    if (toolbar_) toolbar_->Remove();
    Step();
  }

  static VelaRect ButtonRect(int32_t i) { return VelaRect{130 + i * 40, 564, 166 + i * 40, 596}; }
  // The middle of button i on the screen with the bar shown at the bottom.
  static VelaPoint OnButton(int32_t i) { return VelaPoint{148 + i * 40, 580}; }

  IGCDBNode* Config() { return engine_->GetGlobalCDB()->GetNode("config"); }
  IGCDBNode* System() { return engine_->GetSystemCDB(); }

  VelaToolbar* Make() {
    PointAt(400, 300);  // away from the bar
    toolbar_ = ref_ptr<VelaToolbar>(new VelaToolbar(engine_.get(), screens_));
    EXPECT_TRUE(toolbar_->Build());
    root->AddChild(toolbar_.get(), kVelaToolbarPriority);
    Step();
    return toolbar_.get();
  }
  // A toolbar slid in under the pointer and resting there.
  VelaToolbar* MakeShown() {
    Make();
    PointAt(400, 590);
    RunFor(VelaToolbar::kSlideInMs + 40);
    EXPECT_EQ(toolbar_->GetTag(), VelaToolbar::kShown);
    return toolbar_.get();
  }
  void RunFor(int32_t ms) {
    for (int32_t t = 0; t < ms; t += 20) Step();
  }
  // The requests asked for since the last call, as "name parameter".
  std::vector<std::string> Requests() {
    while (engine_->GetPendingRequest()) engine_->Requests().Process(1, engine_.get());
    std::vector<std::string> taken = std::move(handler_->taken);
    handler_->taken.clear();
    return taken;
  }
  VelaPoint Pos() const { return VelaPoint{int32_t(toolbar_->GetPos()[0]), int32_t(toolbar_->GetPos()[1])}; }

  ref_ptr<VelaScenario> engine_;
  ref_ptr<RecordingHandler> handler_;
  ref_ptr<VelaToolbar> toolbar_;
  VelaScreenSet screens_ = VelaScreenSet::All();  // the screens the game has
};

TEST_F(ToolbarTest, TheBarComesWhenThePointerNearsItAndGoesAfterItLeaves) {
  Make();
  EXPECT_EQ(Pos(), (VelaPoint{0, 600}));
  EXPECT_FALSE(toolbar_->Button(kToolbarPin)->IsVisible());
  PointAt(400, 548);  // 12 pixels above the shown bar: too far
  RunFor(100);
  EXPECT_EQ(toolbar_->GetTag(), VelaToolbar::kHidden);
  PointAt(400, 551);  // within 10 pixels
  EXPECT_EQ(toolbar_->GetTag(), VelaToolbar::kSlidingIn);
  RunFor(100);
  EXPECT_GT(Pos().y, 560);
  EXPECT_LT(Pos().y, 600);
  RunFor(120);
  EXPECT_EQ(toolbar_->GetTag(), VelaToolbar::kShown);
  EXPECT_EQ(Pos(), (VelaPoint{0, 560}));
  EXPECT_TRUE(toolbar_->Button(kToolbarPin)->IsVisible());
  // Within 20 pixels it stays, however long.
  PointAt(400, 545);
  RunFor(1000);
  EXPECT_EQ(toolbar_->GetTag(), VelaToolbar::kShown);
  // Further away it goes after half a second.
  PointAt(400, 300);
  RunFor(480);
  EXPECT_EQ(toolbar_->GetTag(), VelaToolbar::kShown);
  RunFor(60);
  EXPECT_EQ(toolbar_->GetTag(), VelaToolbar::kSlidingOut);
  RunFor(VelaToolbar::kSlideOutMs + 20);
  EXPECT_EQ(toolbar_->GetTag(), VelaToolbar::kHidden);
  EXPECT_EQ(Pos(), (VelaPoint{0, 600}));
}

TEST_F(ToolbarTest, APinnedBarStaysAndThePinIsKeptInTheSettings) {
  MakeShown();
  Click(OnButton(kToolbarPin).x, OnButton(kToolbarPin).y);
  Step();
  EXPECT_TRUE(toolbar_->IsPinned());
  EXPECT_EQ(ReadString(Config(), "screen/toolbar_fix"), "fix");
  PointAt(400, 100);
  RunFor(1500);
  EXPECT_EQ(toolbar_->GetTag(), VelaToolbar::kShown);
  // A bar made pinned comes in by itself.
  toolbar_->Remove();
  Make();
  RunFor(VelaToolbar::kSlideInMs + 40);
  EXPECT_EQ(toolbar_->GetTag(), VelaToolbar::kShown);
  EXPECT_TRUE(toolbar_->Button(kToolbarPin)->IsOn());
}

TEST_F(ToolbarTest, TheBarMakesWayWhileARequestRuns) {
  WriteString(Config(), "screen/toolbar_fix", "fix");
  Make();
  RunFor(VelaToolbar::kSlideInMs + 40);
  // A screen that is open for 400 ms.
  struct Screen final : VelaTracked<IGRequestHandler> {
    int HandleRequest(std::string_view, std::string_view, VelaScenario*) override {
      open();
      return 1;
    }
    std::function<void()> open;
  };
  int32_t tag = -1;
  ref_ptr<Screen> screen(new Screen());
  screen->open = [&] {
    RunFor(400);
    tag = toolbar_->GetTag();
  };
  engine_->RegisterRequestHandler("save", screen.get());
  engine_->Request("save", "");
  engine_->Requests().Process(1, engine_.get());
  EXPECT_EQ(tag, VelaToolbar::kHidden);  // pinned, yet out of the way
  RunFor(VelaToolbar::kSlideInMs + 40);
  EXPECT_EQ(toolbar_->GetTag(), VelaToolbar::kShown);  // and back once it ended
}

TEST_F(ToolbarTest, TheButtonsAreEnabledByTheStoryState) {
  using C = VelaToolbarConditions;
  const C plain{}, history{true}, replay{false, true}, autoplay{false, false, true},
      skipping{false, false, false, true}, saved{false, false, false, false, true},
      replay_saved{false, true, false, false, true};
  struct Case {
    const char* what;
    C conditions;
    std::vector<int32_t> enabled;
  } cases[] = {
      {"plain", plain, {0, 1, 2, 3, 4, 5, 6, 8, 10, 11, 12}},
      {"history browsed", history, {1, 2, 3, 12}},
      {"gallery replay", replay, {0, 1, 2, 3, 8, 10, 11, 12}},
      {"auto-play", autoplay, {0, 1, 2, 3, 4, 5, 6, 8, 9, 11, 12}},
      {"skipping", skipping, {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12}},
      {"quick saved", saved, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12}},
      {"quick saved, in a replay", replay_saved, {0, 1, 2, 3, 8, 10, 11, 12}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> enabled;
    for (int32_t i = 0; i < kToolbarButtonCount; ++i)
      if (VelaToolbarButtonEnabled(i, c.conditions, VelaScreenSet::All())) enabled.push_back(i);
    EXPECT_EQ(enabled, c.enabled) << c.what;
  }
  // The buttons of the screens the game does not have stay disabled: the
  // system menu (0), save (4), load (5) and the history (8).
  const std::pair<VelaScreenId, int32_t> screens[] = {{VelaScreenId::kSystemMenu, kToolbarSystem},
                                                      {VelaScreenId::kSave, kToolbarSave},
                                                      {VelaScreenId::kLoad, kToolbarLoad},
                                                      {VelaScreenId::kHistory, kToolbarHistory}};
  for (const auto& [missing, button] : screens) {
    VelaScreenSet others;
    for (const auto& [id, unused] : screens)
      if (id != missing) others.Add(id);
    std::vector<int32_t> enabled;
    for (int32_t i = 0; i < kToolbarButtonCount; ++i)
      if (VelaToolbarButtonEnabled(i, saved, others)) enabled.push_back(i);
    std::vector<int32_t> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12};
    std::erase(expected, button);
    EXPECT_EQ(enabled, expected) << button;
  }
  // The conditions come from the engine's trees.
  WriteLong(engine_->GetLocalCDB(), "/system/history/active", 1);
  engine_->DeclareVariable("%memory%", false, 2, true);
  WriteLong(System(), "avg/auto_play/state", 1);
  WriteLong(engine_->GetGlobalCDB(), vela_global_key::kQuickSaved, 1);
  const C read = C::Read(*engine_);
  EXPECT_TRUE(read.history_browsing && read.replay && read.auto_play && read.quick_saved);
  EXPECT_FALSE(read.skipping);
}

// The toolbar reads the game's record of its screens: the save button of a
// game without its save screen is disabled, by click and by key alike.
TEST_F(ToolbarTest, TheButtonOfAScreenTheGameLacksAsksNothing) {
  screens_ = VelaScreenSet();
  screens_.Add(VelaScreenId::kLoad);
  MakeShown();
  EXPECT_FALSE(toolbar_->Button(kToolbarSave)->IsEnabled());
  EXPECT_TRUE(toolbar_->Button(kToolbarLoad)->IsEnabled());
  Click(OnButton(kToolbarSave).x, OnButton(kToolbarSave).y);
  Step();
  Tap(uint32_t{platform::VK_F1} + kToolbarSave);
  EXPECT_TRUE(Requests().empty());
  Click(OnButton(kToolbarLoad).x, OnButton(kToolbarLoad).y);
  Step();
  EXPECT_EQ(Requests(), std::vector<std::string>{"load"});
}

TEST_F(ToolbarTest, ButtonsAndFunctionKeysAskForTheirRequests) {
  MakeShown();
  WriteLong(engine_->GetGlobalCDB(), vela_global_key::kQuickSaved, 1);
  Step();
  const std::pair<int32_t, const char*> clicks[] = {
      {kToolbarSystem, "system"},     {kToolbarSave, "save"},         {kToolbarLoad, "load"},
      {kToolbarQuickSave, "qsave"},   {kToolbarQuickLoad, "qload"},   {kToolbarHistory, "history"},
      {kToolbarAutoplay, "autoplay"}, {kToolbarSkip, "skip_to_menu"},
  };
  for (const auto& [index, request] : clicks) {
    Click(OnButton(index).x, OnButton(index).y);
    Step();
    EXPECT_EQ(Requests(), std::vector<std::string>{request}) << index;
    EXPECT_FALSE(toolbar_->Button(index)->IsOn()) << index;
  }
  // The clicked button had the focus, which the story's keys wait for; it
  // goes with the pointer.
  EXPECT_NE(root->GetFocus(), nullptr);
  PointAt(400, 100);
  Step();
  EXPECT_EQ(root->GetFocus(), nullptr);
  // The keys work with the bar out of sight; F7 asks first.
  RunFor(1000);
  ASSERT_EQ(toolbar_->GetTag(), VelaToolbar::kHidden);
  const std::pair<uint32_t, const char*> keys[] = {
      {platform::VK_F1, "system"}, {platform::VK_F1 + 6, "qsave need_conf"}, {platform::VK_F1 + 7, "qload"}};
  for (const auto& [key, request] : keys) {
    Tap(key);
    EXPECT_EQ(Requests(), std::vector<std::string>{request}) << key;
  }
  // A disabled button's key does nothing: no auto-play to stop.
  Tap(uint32_t{platform::VK_F1} + kToolbarStop);
  EXPECT_TRUE(Requests().empty());
}

// Return with the pointer resting on the quick-save button confirms it
// by key: like F7, it asks before it saves over the last quick save. A
// click saves at once.
TEST_F(ToolbarTest, AQuickSaveByKeyAsksFirst) {
  MakeShown();
  PointAt(OnButton(kToolbarQuickSave).x, OnButton(kToolbarQuickSave).y);
  Step();
  ASSERT_EQ(root->GetFocus(), toolbar_->Button(kToolbarQuickSave));
  Tap(platform::VK_RETURN);
  Step();
  EXPECT_EQ(Requests(), std::vector<std::string>{"qsave need_conf"});
  Click(OnButton(kToolbarQuickSave).x, OnButton(kToolbarQuickSave).y);
  Step();
  EXPECT_EQ(Requests(), std::vector<std::string>{"qsave"});
}

TEST_F(ToolbarTest, TheStopButtonEndsAutoPlayOrSkipping) {
  MakeShown();
  WriteLong(System(), "avg/auto_play/state", 1);
  Step();
  ASSERT_TRUE(toolbar_->Button(kToolbarStop)->IsEnabled());
  EXPECT_FALSE(toolbar_->Button(kToolbarAutoplay)->IsEnabled());
  Click(OnButton(kToolbarStop).x, OnButton(kToolbarStop).y);
  Step();
  EXPECT_EQ(Requests(), std::vector<std::string>{"autoplay_end"});
}

TEST_F(ToolbarTest, TheVolumeStaysInItsRangeAndTheSliderBringsTheSoundBack) {
  MakeShown();
  struct Case {
    int32_t master;
    int32_t button;
    int32_t after;
  } cases[] = {{-10, kToolbarVolumeDown, -10},
               {-4, kToolbarVolumeDown, -5},
               {-4, kToolbarVolumeUp, -3},
               {0, kToolbarVolumeUp, 0}};
  for (const Case& c : cases) {
    WriteLong(Config(), "volume/master", c.master);
    Step();
    Click(OnButton(c.button).x, OnButton(c.button).y);
    Step();
    EXPECT_EQ(ReadLong(Config(), "volume/master"), c.after) << c.master;
    EXPECT_EQ(toolbar_->Slider()->GetValue(), c.after) << c.master;
  }
  // The sound button switches the sound off; the slider shows the lowest.
  Click(OnButton(kToolbarMute).x, OnButton(kToolbarMute).y);
  Step();
  EXPECT_EQ(ReadLong(Config(), "volume/mute"), 1);
  EXPECT_EQ(toolbar_->Slider()->GetValue(), -10);
  // Moving the slider sets the volume and brings the sound back.
  const float* slider = toolbar_->Slider()->GetPos();
  Click(int32_t(slider[0]) + 60, 560 + int32_t(slider[1]) + 14);
  Step();
  EXPECT_EQ(ReadLong(Config(), "volume/mute"), 0);
  EXPECT_GT(ReadLong(Config(), "volume/master"), -10);
  EXPECT_TRUE(toolbar_->Button(kToolbarMute)->IsOn());
  // A mute made elsewhere is shown and not undone.
  WriteLong(Config(), "volume/mute", 1);
  RunFor(60);
  EXPECT_EQ(ReadLong(Config(), "volume/mute"), 1);
  EXPECT_FALSE(toolbar_->Button(kToolbarMute)->IsOn());
}

TEST_F(ToolbarTest, AutoPlayHangsItsWindowBesideTheBar) {
  MakeShown();
  WriteLong(Config(), "avg/autoplay_speed", 1);  // a turn each 2000 ms
  WriteLong(System(), "avg/auto_play/state", 1);
  Step();
  VelaToolbarWindow* window = toolbar_->AutoWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetTag(), VelaToolbarWindow::kOpening);
  RunFor(VelaToolbarWindow::kSlideMs + 20);
  EXPECT_EQ(window->GetTag(), VelaToolbarWindow::kOpen);
  EXPECT_EQ(window->GetPos()[0], 596);
  EXPECT_EQ(window->GetPos()[1], 486 - 560);
  RunFor(500);
  EXPECT_NEAR(window->GetIndicatorTurn(), 0.35, 0.1);
  // Its button stops auto-play.
  Click(596 + 154, 486 + 32);
  Step();
  EXPECT_EQ(Requests(), std::vector<std::string>{"autoplay_end"});
  WriteLong(System(), "avg/auto_play/state", 0);
  Step();
  EXPECT_EQ(window->GetTag(), VelaToolbarWindow::kClosing);
  RunFor(VelaToolbarWindow::kSlideMs + 20);
  EXPECT_EQ(window->GetTag(), VelaToolbarWindow::kClosed);
  EXPECT_EQ(window->GetParent(), nullptr);
}

TEST_F(ToolbarTest, TheHistoryWindowsButtonsTellTheHistoryWhatToDo) {
  MakeShown();
  WriteLong(engine_->GetLocalCDB(), "/system/history/active", 1);
  RunFor(VelaToolbarWindow::kSlideMs + 40);
  ASSERT_NE(toolbar_->HistoryWindow(), nullptr);
  EXPECT_FALSE(toolbar_->Button(kToolbarSave)->IsEnabled());
  const char* inputs[] = {"prev", "play", "next", "stop"};
  for (int32_t k = 0; k < 4; ++k) {
    Click(576 + 32 + k * 46, 476 + 48);
    Step();
    EXPECT_EQ(ReadLong(engine_->GetLocalCDB(), std::string("/system/history/input/") + inputs[k]), 1) << k;
  }
}

TEST_F(ToolbarTest, ATipShowsAfterAMomentAndTheNextOneQuickly) {
  MakeShown();
  PointAt(OnButton(3).x, OnButton(3).y);
  RunFor(460);
  EXPECT_EQ(toolbar_->ShownTip(), -1);
  RunFor(60);
  EXPECT_EQ(toolbar_->ShownTip(), 3);
  EXPECT_TRUE(toolbar_->Tip()->IsVisible());
  // The bar sees the pointer a frame late.
  PointAt(OnButton(4).x, OnButton(4).y);
  RunFor(80);
  EXPECT_EQ(toolbar_->ShownTip(), 4);
  PointAt(400, 300);
  Step();
  EXPECT_EQ(toolbar_->ShownTip(), -1);
  EXPECT_FALSE(toolbar_->Tip()->IsVisible());
}

TEST_F(ToolbarTest, AtTheTopTheBarHidesAboveTheScreen) {
  WriteString(Config(), "screen/toolbar_position", "top");
  Make();
  EXPECT_TRUE(toolbar_->IsAtTop());
  EXPECT_EQ(toolbar_->ShownPos(), (VelaPoint{0, 0}));
  EXPECT_EQ(toolbar_->HiddenPos(), (VelaPoint{0, -40}));
  EXPECT_EQ(Pos(), (VelaPoint{0, -40}));
  PointAt(400, 45);
  RunFor(VelaToolbar::kSlideInMs + 40);
  EXPECT_EQ(Pos(), (VelaPoint{0, 0}));
}

// ---- the system menu -------------------------------------------------------------------------

class SystemMenuTest : public ToolbarTest {
 protected:
  // Runs the menu and clicks the item with the id once it is open; a menu
  // still open after that (id -1, or a disabled item) is cancelled with
  // Escape. Records what the open menu offered and where it stood.
  // screens: the screens the game has.
  int32_t RunAndPick(int32_t id, const VelaScreenSet& screens = {}) {
    labels.clear();
    enabled.clear();
    int32_t tries = 0;
    host.on_step = [this, id, &tries] {
      VelaSelectWindow* menu = Menu();
      if (menu && !menu->IsEffectRunning() && menu->IsRunning()) {
        if (tries++ == 0) Look(menu);
        for (int32_t i = 0; i < menu->GetItemCount() && tries == 1; ++i) {
          if (menu->GetItemId(i) != id) continue;
          const VelaRect row = menu->RowRect(i);
          Click(placed.x + (row.left + row.right) / 2, placed.y + (row.top + row.bottom) / 2);
          return;
        }
        Tap(platform::VK_ESCAPE);
        return;
      }
      Step();
    };
    const int32_t chosen = VelaRunSystemMenu(host, engine_->Requests(), *engine_, screens);
    host.on_step = [this] { Step(); };
    return chosen;
  }
  void Look(VelaSelectWindow* menu) {
    placed = VelaPoint{int32_t(menu->GetPos()[0]), int32_t(menu->GetPos()[1])};
    height = menu->GetSize().height;
    for (int32_t i = 0; i < menu->GetItemCount(); ++i) {
      labels.push_back(menu->GetItemLabel(i));
      enabled.push_back(menu->IsItemEnabled(i));
    }
  }
  VelaSelectWindow* Menu() {
    for (IGJob* job : jobtest::Children(root.get()))
      if (auto* menu = dynamic_cast<VelaSelectWindow*>(job)) return menu;
    return nullptr;
  }

  VelaPoint placed{-1, -1};
  int32_t height = 0;
  std::vector<std::string> labels;
  std::vector<bool> enabled;
};

TEST_F(SystemMenuTest, EachItemAsksForItsRequestAfterTheMenuCloses) {
  const VelaScreenSet settings = VelaScreenSet::All();
  const std::pair<int32_t, const char*> cases[] = {
      {kSystemMenuReturn, "return"},       {kSystemMenuConfig, "config"},     {kSystemMenuVolume, "volume"},
      {kSystemMenuHideWindow, "win_hide"}, {kSystemMenuSkip, "skip_to_menu"}, {kSystemMenuSave, "save"},
      {kSystemMenuLoad, "load"},           {kSystemMenuClose, nullptr},       {-1, nullptr},
  };
  for (const auto& [id, request] : cases) {
    EXPECT_EQ(RunAndPick(id, settings), id < 0 ? kSystemMenuClose : id) << id;
    EXPECT_EQ(Requests(), request ? std::vector<std::string>{request} : std::vector<std::string>{}) << id;
    Step();
    EXPECT_EQ(Menu(), nullptr) << id;
  }
  EXPECT_EQ(host.close_requests, 0);
  EXPECT_EQ(RunAndPick(kSystemMenuQuit, settings), kSystemMenuQuit);
  EXPECT_EQ(host.close_requests, 1);
  EXPECT_TRUE(Requests().empty());
}

TEST_F(SystemMenuTest, AGalleryReplayOffersItsEndAndNoSaves) {
  RunAndPick(-1);
  EXPECT_EQ(labels, (std::vector<std::string>{"タイトルへ戻る", "ゲーム設定", "音響設定", "ウィンドウ消去", "スキップ",
                                              "ゲーム終了", "セーブ", "ロード", "閉じる"}));
  engine_->DeclareVariable("%memory%", false, 1, true);
  RunAndPick(-1);
  EXPECT_EQ(labels, (std::vector<std::string>{"回想を終了する", "ゲーム設定", "音響設定", "ウィンドウ消去", "スキップ",
                                              "ゲーム終了", "閉じる"}));
}

TEST_F(SystemMenuTest, ItStandsOnTheBarsEdgeAndDisablesMissingScreens) {
  RunAndPick(kSystemMenuClose);
  EXPECT_EQ(enabled, (std::vector<bool>{true, false, false, true, true, true, false, false, true}));
  EXPECT_EQ(placed.x, 0);
  EXPECT_EQ(placed.y + height, 560);  // on the bottom bar
  WriteString(Config(), "screen/toolbar_position", "top");
  RunAndPick(kSystemMenuClose);
  EXPECT_EQ(placed.y, 40);  // under the top bar
  // Without the screens, their items cannot be chosen: the menu stays open
  // until cancelled.
  EXPECT_EQ(RunAndPick(kSystemMenuSave), kSystemMenuClose);
  EXPECT_TRUE(Requests().empty());
}

}  // namespace
