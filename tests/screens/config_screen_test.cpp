// The settings screen: its pages' layout and rows, the drop-downs and the
// sliders writing the configuration, the session kept or cancelled, the
// default button, the samples, and the keys page binding keys and buttons.
#include "screens/config_screen.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "scenario/key_bindings.h"
#include "screens/config_support.h"

namespace {

using namespace configtest;
using platform::VK_ESCAPE;
using platform::VK_RETURN;
using vela_cdb::FindLong;
using vela_cdb::ReadLong;
using vela_cdb::ReadString;
using vela_cdb::WriteLong;
using vela_cdb::WriteString;

using Action = std::function<bool()>;

// The middle of a sprite on the screen.
VelaPoint Middle(IGSprite* sprite) {
  const SpriteState* state = sprite->GetState();
  return VelaPoint{static_cast<int32_t>(state->pos[0]) + state->width / 2,
                   static_cast<int32_t>(state->pos[1]) + state->height / 2};
}

VelaPoint Place(IGSprite* sprite) {
  const SpriteState* state = sprite->GetState();
  return VelaPoint{static_cast<int32_t>(state->pos[0]), static_cast<int32_t>(state->pos[1])};
}

class ConfigPageTest : public ConfigScreenTest {
 protected:
  // One frame's action.
  static Action Do(std::function<void()> action) {
    return [action] {
      action();
      return true;
    };
  }
  // Waits until the condition holds.
  static Action Until(std::function<bool()> condition) { return condition; }

  // A press and a release of the left button on a sprite, a frame each; the
  // sprite is found when the action runs.
  std::vector<Action> ClickOn(std::function<IGSprite*()> sprite) {
    auto at = std::make_shared<VelaPoint>();
    return {Until([this] { return Window() != nullptr; }), Do([] {}), Do([=, this] {
              *at = Middle(sprite());
              platform::InjectPointerMove(Handle(), at->x, at->y);
              platform::InjectPointerButton(Handle(), 1, true, at->x, at->y);
            }),
            Do([=, this] { platform::InjectPointerButton(Handle(), 1, false, at->x, at->y); })};
  }
  std::vector<Action> Press(uint32_t key) {
    return {Until([this] { return Window() != nullptr; }), Do([=, this] { Key(key, true); }),
            Do([=, this] { Key(key, false); })};
  }

  VelaConfigRow* RowOf(const std::string& key) const {
    VelaConfigWindow* window = Window();
    for (size_t i = 0; window && i < window->RowCount(); ++i)
      if (window->Row(i)->Spec().key == key) return window->Row(i);
    return nullptr;
  }
  VelaConfigChoice* ChoiceOf(const std::string& key) const { return dynamic_cast<VelaConfigChoice*>(RowOf(key)); }
  VelaConfigSlider* SliderOf(const std::string& key) const { return dynamic_cast<VelaConfigSlider*>(RowOf(key)); }
  VelaConfigKeys* KeysOf(size_t action) const {
    VelaConfigWindow* window = Window();
    for (size_t i = 0; window && i < window->RowCount(); ++i)
      if (auto* keys = dynamic_cast<VelaConfigKeys*>(window->Row(i)); keys && keys->Action() == action) return keys;
    return nullptr;
  }
  // Opens the key's list and chooses the option (by the keys: Down or Up
  // from the current one, then Return).
  std::vector<Action> Choose(const std::string& key, int32_t option) {
    std::vector<Action> actions = ClickOn([=, this] { return ChoiceOf(key)->Button(); });
    actions.push_back(Until([=, this] { return ChoiceOf(key)->List() && !ChoiceOf(key)->List()->IsEffectRunning(); }));
    auto steps = std::make_shared<int32_t>(0);
    actions.push_back(Do([=, this] { *steps = option - ChoiceOf(key)->List()->GetFocusedIndex(); }));
    // A press in one frame, its release in the next, until the option is
    // focused.
    auto down = std::make_shared<bool>(false);
    actions.push_back(Until([=, this] {
      const uint32_t key_code = *steps > 0 ? platform::VK_DOWN : platform::VK_UP;
      if (*down) {
        Key(key_code, false);
        *down = false;
        *steps += *steps > 0 ? -1 : 1;
        return false;
      }
      if (*steps == 0) return true;
      Key(key_code, true);
      *down = true;
      return false;
    }));
    for (Action& press : Press(VK_RETURN)) actions.push_back(press);
    actions.push_back(Until([=, this] { return !ChoiceOf(key)->IsBusy(); }));
    return actions;
  }
  static std::vector<Action> Join(std::vector<std::vector<Action>> parts) {
    std::vector<Action> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  }
  std::vector<Action> Ok() {
    return ClickOn([this] { return Window()->OkButton(); });
  }
  // The yes/no question's answer by the keys once it is shown: Return on
  // its first focus is yes, Right then Return is no.
  std::vector<Action> Answer(bool yes) {
    std::vector<Action> actions = {Until([this] { return root->GetModal() != nullptr; }),
                                   Do([] {}),
                                   Do([] {}),
                                   Do([] {}),
                                   Do([] {}),
                                   Do([] {}),
                                   Do([] {}),
                                   Do([] {}),
                                   Do([] {}),
                                   Do([] {}),
                                   Do([] {}),
                                   Do([] {}),
                                   Do([] {}),
                                   Do([] {}),
                                   Do([] {}),
                                   Do([] {}),
                                   Do([] {})};
    if (!yes)
      for (Action& press : Press(platform::VK_RIGHT)) actions.push_back(press);
    for (Action& press : Press(VK_RETURN)) actions.push_back(press);
    actions.push_back(Until([this] { return root->GetModal() == nullptr; }));
    return actions;
  }

  std::vector<VelaSpeaker> FiveSpeakers() const {
    return {{"七海", "nanami", "nanami.ogg"},
            {"詩織", "shiori", "shiori.ogg"},
            {"湊", "minato", "minato.ogg"},
            {"遥", "haruka", ""},
            {"灯", "akari", "akari.ogg"}};
  }
};

// ---- layout ---------------------------------------------------------------------------------

TEST_F(ConfigPageTest, ThePagesLayTheirRowsOnTheGridInsideTheScreen) {
  const struct Case {
    VelaConfigPage page;
    size_t speakers;
    VelaSize content;
    VelaPoint window;
    int32_t row_height;
    int32_t control_x;  // of the first row's control, in the row
  } cases[] = {
      // The choices start at 360 and are 260 wide; fifteen rows of 32.
      {VelaConfigPage::kGame, 0, {620, 480}, {60, 10}, 32, 360},
      // Master, music, effects, voices, five speakers and the music under a
      // voice: ten rows of 30 (9 x 30 + 32 = 302); the sample buttons end at
      // 220 + 280 + 80 = 580, within the least width.
      {VelaConfigPage::kSound, 5, {600, 302}, {100, 100}, 30, 220},
      {VelaConfigPage::kSound, 0, {600, 240}, {100, 100}, 30, 220},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.page));
    std::vector<VelaSpeaker> speakers = FiveSpeakers();
    speakers.resize(c.speakers);
    ref_ptr<VelaConfigWindow> window(new VelaConfigWindow({Config(), input.get(), nullptr}, speakers));
    ASSERT_TRUE(window->Build(c.page));
    root->AddChild(window.get(), kVelaConfigPriority);
    Step();
    EXPECT_EQ(window->ContentSize(), c.content);
    // The frame grows by what the content grew: 40 across, 104 down.
    const VelaSize frame{c.content.width + 40, c.content.height + 104};
    EXPECT_EQ(window->GetSize(), frame);
    EXPECT_EQ(Place(window.get()), c.window);
    EXPECT_LE(c.window.x + frame.width, 800);
    EXPECT_LE(c.window.y + frame.height, 600);
    for (size_t i = 0; i < window->RowCount(); ++i) {
      SCOPED_TRACE(i);
      const VelaPoint row = Place(window->Row(i));
      EXPECT_EQ(row.x, c.window.x + kTextArea.left);
      EXPECT_EQ(row.y, c.window.y + kTextArea.top + static_cast<int32_t>(i) * c.row_height);
    }
    // The buttons keep their distance from the bottom-right corner.
    const int32_t dx = frame.width - kFrameSize.width, dy = frame.height - kFrameSize.height;
    EXPECT_EQ(Place(window->DefaultButton()), (VelaPoint{c.window.x + 20 + dx, c.window.y + 254 + dy}));
    EXPECT_EQ(Place(window->OkButton()), (VelaPoint{c.window.x + 164 + dx, c.window.y + 254 + dy}));
    EXPECT_EQ(Place(window->CancelButton()), (VelaPoint{c.window.x + 300 + dx, c.window.y + 254 + dy}));
    // The first row's control, centred in its grid line.
    VelaConfigRow* first = window->Row(0);
    IGSprite* control = nullptr;
    if (auto* choice = dynamic_cast<VelaConfigChoice*>(first)) control = choice->Button();
    if (auto* slider = dynamic_cast<VelaConfigSlider*>(first)) control = slider->Slider();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(Place(control).x - Place(first).x, c.control_x);
    EXPECT_EQ(Place(control).y - Place(first).y, (c.row_height - control->GetSize().height) / 2);
    window->Remove();
    Step();
  }
}

// ---- defaults ---------------------------------------------------------------------------------

// The option marked as the default is the setting's own default, and a
// slider's default is the setting's: one value for each key.
TEST_F(ConfigPageTest, EveryRowsDefaultIsItsSettingsDefault) {
  for (VelaConfigPage page : {VelaConfigPage::kGame, VelaConfigPage::kSound}) {
    for (const VelaConfigRowSpec& row : VelaConfigRowsOf(page, FiveSpeakers())) {
      SCOPED_TRACE(row.key);
      const auto setting = std::find_if(VelaSettingCatalogue().begin(), VelaSettingCatalogue().end(),
                                        [&](const VelaSettingSpec& spec) { return row.key == spec.key; });
      // The display mode has no default of its own: config.cfg gives it.
      if (row.key == "screen/screen") {
        EXPECT_EQ(row.default_text, "window");
        continue;
      }
      if (row.key.rfind("volume/name/", 0) == 0) {
        EXPECT_EQ(setting, VelaSettingCatalogue().end());
        EXPECT_EQ(row.default_value, 0);
        continue;
      }
      ASSERT_NE(setting, VelaSettingCatalogue().end());
      if (row.kind == VelaConfigRowKind::kSlider) {
        EXPECT_EQ(row.default_value, setting->default_integer);
        EXPECT_EQ(row.minimum, setting->minimum);
        EXPECT_EQ(row.maximum, setting->maximum);
      } else {
        EXPECT_EQ(row.default_text, setting->default_text);
        for (const VelaConfigOption& option : row.options)
          EXPECT_TRUE(VelaIsAllowedSetting(*setting, option.value, 0)) << option.value;
      }
    }
  }
}

TEST_F(ConfigPageTest, TheDefaultButtonAsksThenSetsThePagesRowsToTheirDefaults) {
  REQUIRE_WINDOW();
  VelaConfigContent content{FiveSpeakers(), {}};
  auto change = [this] {
    WriteLong(Config(), "volume/master", -3);
    WriteLong(Config(), "volume/bgm", -9);
    WriteLong(Config(), "volume/se", -8);
    WriteLong(Config(), "volume/voice", -7);
    WriteLong(Config(), "volume/name/七海", -6);
    WriteString(Config(), "avg/music_over_voice", "down_more");
    WriteString(Config(), "screen/text_speed", "high");
  };
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    change();
    Run(VelaConfigPage::kSound, Join({ClickOn([this] { return Window()->DefaultButton(); }), Answer(yes), Ok()}),
        content);
    if (!yes) {
      EXPECT_EQ(ReadLong(Config(), "volume/bgm"), -9);
      EXPECT_EQ(ReadLong(Config(), "volume/name/七海"), -6);
      continue;
    }
    EXPECT_EQ(ReadLong(Config(), "volume/master"), 0);
    EXPECT_EQ(ReadLong(Config(), "volume/bgm"), -4);
    EXPECT_EQ(ReadLong(Config(), "volume/se"), -2);
    EXPECT_EQ(ReadLong(Config(), "volume/voice"), -2);
    for (const VelaSpeaker& speaker : FiveSpeakers())
      EXPECT_EQ(ReadLong(Config(), "volume/name/" + speaker.name), 0) << speaker.name;
    EXPECT_EQ(ReadString(Config(), "avg/music_over_voice"), "disable");
    // Only the page's own rows.
    EXPECT_EQ(ReadString(Config(), "screen/text_speed"), "high");
  }
  // On the game page the display goes back to a window.
  display->mode = {32, true};
  Run(VelaConfigPage::kGame, Join({ClickOn([this] { return Window()->DefaultButton(); }), Answer(true), Ok()}));
  EXPECT_EQ(ReadString(Config(), "screen/screen"), "window");
  EXPECT_EQ(ReadString(Config(), "screen/text_speed"), "normal");
  EXPECT_EQ(display->mode, (config_test::FakeDisplay::Mode{0, false}));
}

// ---- the session ------------------------------------------------------------------------------

TEST_F(ConfigPageTest, CancelPutsEverythingBackTheKeysMadeMeanwhileIncluded) {
  REQUIRE_WINDOW();
  VelaConfigContent content{FiveSpeakers(), {}};
  ASSERT_EQ(FindLong(Config(), "volume/name/七海"), nullptr);
  const struct Case {
    const char* name;
    std::vector<Action> close;
  } cases[] = {
      {"the cancel button", ClickOn([this] { return Window()->CancelButton(); })},
      {"Escape", Press(VK_ESCAPE)},
      {"the right button", {Do([this] { platform::InjectPointerButton(Handle(), 2, true, 10, 10); }), Do([this] {
                              platform::InjectPointerButton(Handle(), 2, false, 10, 10);
                            })}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t music_while_open = 0;
    Run(VelaConfigPage::kSound,
        Join({// The speaker's slider: a click at its left end.
              {Until([this] { return Window() != nullptr; }), Do([] {}), Do([this] {
                 IGSprite* slider = SliderOf("volume/name/七海")->Slider();
                 const VelaPoint at = Place(slider);
                 platform::InjectPointerMove(Handle(), at.x + 12, at.y + 12);
                 platform::InjectPointerButton(Handle(), 1, true, at.x + 12, at.y + 12);
               }),
               Do([this] {
                 const VelaPoint at = Place(SliderOf("volume/name/七海")->Slider());
                 platform::InjectPointerButton(Handle(), 1, false, at.x + 12, at.y + 12);
               }),
               // The music's slider by the keys: focused, then Left.
               Do([this] { root->SetFocus(SliderOf("volume/bgm")->Slider()); })},
              Press(platform::VK_LEFT),
              {Do([&] { music_while_open = ReadLong(Config(), "volume/bgm"); })},
              Choose("avg/music_over_voice", 0),
              c.close}),
        content);
    EXPECT_EQ(music_while_open, -5);  // written at once
    EXPECT_EQ(ReadLong(Config(), "volume/bgm"), -4);
    EXPECT_EQ(ReadString(Config(), "avg/music_over_voice"), "disable");
    EXPECT_EQ(FindLong(Config(), "volume/name/七海"), nullptr);
  }
  EXPECT_FALSE(std::filesystem::exists(GlobalFile()));  // nothing kept, nothing written
}

TEST_F(ConfigPageTest, OkKeepsTheChangesAcrossARestart) {
  REQUIRE_WINDOW();
  Run(VelaConfigPage::kGame, Join({Choose("screen/mouse_hide", 0), Choose("system/max_save/history", 4), Ok()}));
  EXPECT_EQ(ReadString(Config(), "screen/mouse_hide"), "2sec");
  engine_->Terminate();
  engine_ = nullptr;
  ref_ptr<VelaScenario> again = StartEngine();
  IGCDBNode* config = again->Config().Tree();
  EXPECT_EQ(ReadString(config, "screen/mouse_hide"), "2sec");
  EXPECT_EQ(ReadString(config, "system/max_save/history"), "50");
  again->Terminate();
}

// The press that closes an open list closes only the list: the screen
// stays until the next one.
TEST_F(ConfigPageTest, EscapeWithAListOpenClosesOnlyTheList) {
  REQUIRE_WINDOW();
  bool open_after_list = false;
  Run(VelaConfigPage::kGame, Join({ClickOn([this] { return ChoiceOf("screen/text_speed")->Button(); }),
                                   {Until([this] {
                                     VelaSelectWindow* list = ChoiceOf("screen/text_speed")->List();
                                     return list && !list->IsEffectRunning();
                                   })},
                                   Press(VK_ESCAPE),
                                   {Until([this] { return !ChoiceOf("screen/text_speed")->IsBusy(); }), Do([] {}),
                                    Do([] {}), Do([&] { open_after_list = Window() != nullptr; })},
                                   Press(VK_ESCAPE)}));
  EXPECT_TRUE(open_after_list);
  EXPECT_EQ(ReadString(Config(), "screen/text_speed"), "normal");
}

// ---- sliders and samples ----------------------------------------------------------------------

TEST_F(ConfigPageTest, TheSliderFollowsAVolumeChangedElsewhere) {
  REQUIRE_WINDOW();
  int32_t shown = 0;
  // As the toolbar's slider does, while the screen is open.
  Run(VelaConfigPage::kSound, Join({{Until([this] { return Window() != nullptr; }), Do([] {}),
                                     Do([this] { WriteLong(Config(), "volume/master", -7); }), Do([] {}),
                                     Do([&] { shown = SliderOf("volume/master")->Slider()->GetValue(); })},
                                    Press(VK_ESCAPE)}));
  EXPECT_EQ(shown, -7);
}

TEST_F(ConfigPageTest, TheSamplesPlayAtTheirVolumes) {
  REQUIRE_WINDOW();
  WriteLong(Config(), "volume/voice", -3);
  WriteLong(Config(), "volume/name/詩織", -4);
  VelaConfigContent content{FiveSpeakers(), [](size_t count) { return count - 1; }};
  Run(VelaConfigPage::kSound,
      Join({ClickOn([this] { return SliderOf("volume/se")->SampleButton(); }),
            ClickOn([this] { return SliderOf("volume/voice")->SampleButton(); }),
            ClickOn([this] { return SliderOf("volume/name/詩織")->SampleButton(); }), Ok()}),
      content);
  EXPECT_EQ(played.effects, std::vector<std::string>{kVelaEffectSampleFile});
  // The voice sample: the last speaker with a voice, at the voice volume
  // alone; the speaker's: at the speaker's step as well.
  const std::vector<std::pair<std::string, int32_t>> voices = {
      {"voice/akari.ogg", VelaVoiceVolume(0, -3, 0)},
      {"voice/shiori.ogg", VelaVoiceVolume(0, -3, -4)},
  };
  EXPECT_EQ(played.voices, voices);
  // A speaker without a sample voice has no button.
  for (const VelaConfigRowSpec& row : VelaConfigRowsOf(VelaConfigPage::kSound, FiveSpeakers()))
    if (row.key == "volume/name/遥") {
      EXPECT_EQ(row.sample, "");
    }
}

TEST_F(ConfigPageTest, TheTextSpeedRowShowsItsSampleAtTheChosenSpeed) {
  REQUIRE_WINDOW();
  struct Seen {
    bool shown = false;
    bool done_at_once = false;
  };
  Seen high, normal;
  auto look = [this](Seen* seen) {
    return Do([this, seen] {
      VelaMessageWindow* sample = Window()->TextSample();
      seen->shown = sample != nullptr;
      seen->done_at_once = sample && sample->Text()->IsRevealDone();
    });
  };
  Run(VelaConfigPage::kGame,
      Join({Choose("screen/text_speed", 0), {look(&high)}, Choose("screen/text_speed", 1), {look(&normal)}, Ok()}));
  EXPECT_TRUE(high.shown);
  EXPECT_TRUE(high.done_at_once);
  EXPECT_TRUE(normal.shown);
  EXPECT_FALSE(normal.done_at_once);
}

// ---- the keys page ------------------------------------------------------------------------------

size_t ActionIndex(uint32_t code) {
  const auto& actions = VelaBindableActions();
  for (size_t i = 0; i < actions.size(); ++i)
    if (actions[i].code == code) return i;
  return actions.size();
}

TEST_F(ConfigPageTest, AKeyGivenOnTheKeysPageSwapsAClashAndRaisesItsAction) {
  REQUIRE_WINDOW();
  const size_t skip = ActionIndex(kActionSkip);
  const size_t hide = ActionIndex(kActionHideWindow);
  bool swapped_while_open = false;
  Run(VelaConfigPage::kKeys,
      Join({ClickOn([=, this] { return KeysOf(skip)->SlotButton(VelaKeySlot::kKeyboard); }),
            {Until([=, this] { return KeysOf(skip)->IsWaiting(); })},
            Press(platform::VK_SPACE),
            {Until([=, this] { return !KeysOf(skip)->IsWaiting(); }),
             Do([&] { swapped_while_open = ReadLong(Config(), "key_config/key/window_hide") == platform::VK_SHIFT; })},
            Ok()}));
  EXPECT_TRUE(swapped_while_open);
  EXPECT_EQ(ReadLong(Config(), "key_config/key/skip"), static_cast<int32_t>(platform::VK_SPACE));
  // Closed with OK, the keys act: Space skips, Shift hides the window.
  ASSERT_EQ(skip < VelaBindableActions().size() && hide < VelaBindableActions().size(), true);
  Key(platform::VK_SPACE, true);
  Step();
  EXPECT_TRUE(input->GetState(kActionSkip) & kInputPressed);
  EXPECT_FALSE(input->GetState(kActionHideWindow) & kInputPressed);
  Key(platform::VK_SPACE, false);
  Step();
  Key(platform::VK_SHIFT, true);
  Step();
  EXPECT_TRUE(input->GetState(kActionHideWindow) & kInputPressed);
  EXPECT_FALSE(input->GetState(kActionSkip) & kInputPressed);
  Key(platform::VK_SHIFT, false);
  Step();
}

TEST_F(ConfigPageTest, EscapeWhileAKeyIsAwaitedGivesUpTheChoiceOnly) {
  REQUIRE_WINDOW();
  const size_t skip = ActionIndex(kActionSkip);
  bool open_after = false;
  Run(VelaConfigPage::kKeys,
      Join({ClickOn([=, this] { return KeysOf(skip)->SlotButton(VelaKeySlot::kKeyboard); }),
            {Until([=, this] { return KeysOf(skip)->IsWaiting(); })},
            Press(VK_ESCAPE),
            {Until([=, this] { return !KeysOf(skip)->IsBusy(); }), Do([&] { open_after = Window() != nullptr; })},
            Ok()}));
  EXPECT_TRUE(open_after);
  EXPECT_EQ(FindLong(Config(), "key_config/key/skip"), nullptr);
}

}  // namespace

namespace {

// The speakers come from the game's table, in its order; a row without a
// name is passed over, and one without an identifier goes by its name.
TEST_F(ConfigPageTest, TheSpeakersAreTheGamesTable) {
  WriteSpeakers({"七海,nanami,nanami.ogg", ",nobody,nobody.ogg", "湊,,minato.ogg", "遥,haruka,"});
  const std::vector<VelaSpeaker> speakers = VelaReadSpeakers(Engine().GetTableCDB());
  ASSERT_EQ(speakers.size(), 3u);
  const VelaSpeaker expected[] = {{"七海", "nanami", "nanami.ogg"}, {"湊", "湊", "minato.ogg"}, {"遥", "haruka", ""}};
  for (size_t i = 0; i < speakers.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(speakers[i].name, expected[i].name);
    EXPECT_EQ(speakers[i].id, expected[i].id);
    EXPECT_EQ(speakers[i].voice, expected[i].voice);
  }
}

}  // namespace

namespace {

// With the gamepad alone: the d-pad to a row, A to open its list, the d-pad
// and A to choose, A on OK; B cancels.
TEST_F(ConfigPageTest, TheGamepadAloneChoosesAndCloses) {
  REQUIRE_WINDOW();
  const int pad = platform::AttachVirtualGamepad();
  if (pad < 0) GTEST_SKIP() << "no virtual gamepad here";
  auto button = [this, pad](uint32_t which) {
    return std::vector<Action>{Until([this] { return Window() != nullptr; }),
                               Do([=] { platform::SetVirtualGamepadButton(pad, which, true); }),
                               Do([=] { platform::SetVirtualGamepadButton(pad, which, false); })};
  };
  auto list_ready = [this] {
    return std::vector<Action>{Until([this] {
      VelaSelectWindow* list = ChoiceOf("screen/text_speed")->List();
      return list && !list->IsEffectRunning();
    })};
  };
  const std::vector<Action> settle = {Until([this] { return !ChoiceOf("screen/text_speed")->IsBusy(); })};
  // The gamepad is seen a few frames after it is attached.
  const auto Idle = [] { return std::vector<Action>(10, Do([] {})); };
  // The first row has the keys; one down is the text speed, shown "normal".
  Run(VelaConfigPage::kGame,
      Join({Idle(), button(platform::kPadDown), button(platform::kPadA), list_ready(), button(platform::kPadUp),
            button(platform::kPadA), settle, button(platform::kPadB)}));
  // B cancelled the screen: the choice made is undone.
  EXPECT_EQ(ReadString(Config(), "screen/text_speed"), "normal");
  bool chosen_while_open = false;
  Run(VelaConfigPage::kGame,
      Join({Idle(),
            button(platform::kPadDown),
            button(platform::kPadA),
            list_ready(),
            button(platform::kPadUp),
            button(platform::kPadA),
            settle,
            {Do([&] { chosen_while_open = ReadString(Config(), "screen/text_speed") == "high"; }),
             Do([this] { root->SetFocus(Window()->OkButton()); })},
            button(platform::kPadA)}));
  EXPECT_TRUE(chosen_while_open);
  EXPECT_EQ(ReadString(Config(), "screen/text_speed"), "high");
  platform::DetachVirtualGamepad(pad);
}

}  // namespace
