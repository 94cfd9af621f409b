// The player's settings: defaults and allowed values, the volumes, the key
// configuration with its gamepad buttons, mouse hiding, frame pacing, the
// display mode, the configuration session with cancel, and the pointer that
// follows the focus.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "framework/jobs/root_job.h"
#include "platform/keys.h"
#include "scenario/config_support.h"
#include "scenario/save_support.h"

namespace {

using namespace config_test;
using namespace save_test;
using vela_cdb::ReadString;
using vela_cdb::WriteLong;
using vela_cdb::WriteString;

// The values and children of a node, without the node's own name.
std::string DumpOf(IGCDBNode* node) {
  // Dump writes the node as text. The whole stream is read back from the start, and everything up
  // to the first newline is dropped. If there is no newline, find gives npos, and npos + 1 wraps
  // to 0, so the whole text is kept.
  ref_ptr<VelaMemStream> dump(new VelaMemStream());
  node->Dump(dump.get(), 0);
  std::string text(dump->GetSize(), '\0');
  dump->Seek(0);
  dump->Read(text.data(), dump->GetSize());
  return text.substr(text.find('\n') + 1);
}

// Every test gets a fresh game folder with a short main script, a system tree of defaults whose
// save stream and global save data point into that folder, and an engine initialised on its own
// FakeDevices.
class ConfigTest : public GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    WriteFile("main.csv", {Header(), Row("1", "@start"), Row("2", "", "one"), Row("3", "", "two")});
    WriteFile("_project.csv", {CsvRow({"%filename%"}), CsvRow({"main"})});
    system_ = vela_cdb::NewTree();
    VelaStoreSystemDefaults(system_.get(), kAppName);
    WriteString(system_.get(), "savestream/path", (root_ / "savestream").string());
    WriteString(system_.get(), "global_savedata/filename", GlobalFile());
    engine_ = ref_ptr<VelaScenario>(new VelaScenario());
    // The host must be set before Initialize, because saved settings already act during Initialize
    // (see TheSavedSettingsActFromTheStart).
    engine_->SetFrameHost(&devices_.host);
    ASSERT_EQ(engine_->Initialize(system_.get(), true), S_OK) << AllMessages();
  }

  // Tests check whether this file exists to learn whether the global data was written.
  std::string GlobalFile() const { return (root_ / "save/data0000.sav").string(); }
  IGCDBNode* Config() { return engine_->GetGlobalCDB()->GetNode("config"); }
  void Set(const char* key, const char* value) { WriteString(Config(), key, value); }
  void Set(const char* key, int32_t value) { WriteLong(Config(), key, value); }
  // operator[] inserts an empty binding for a code that has none, so an unbound action reads as no
  // keys.
  const std::vector<uint32_t>& Keys(uint32_t code) { return devices_.input->bindings[code].keys; }

  ref_ptr<IGCDBNode> system_;
  ref_ptr<VelaScenario> engine_;
  FakeDevices devices_;
};

TEST_F(ConfigTest, TheDefaultsAreEveryKeyWithADefaultAndAllowed) {
  // Right after Initialize, the config node dumps exactly like a freshly built default tree.
  EXPECT_EQ(DumpOf(Config()), DumpOf(VelaConfig::BuildDefaults().get()));
  EXPECT_EQ(VelaSettingCatalogue().size(), 21u);
  for (const VelaSettingSpec& spec : VelaSettingCatalogue()) {
    SCOPED_TRACE(spec.key);
    IGCDBData* value = Config()->FindData(spec.key);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetType(), spec.is_integer ? kCDBTypeLong : kCDBTypeString);
    // Each spec's own default must pass its own check, and each key must exist with the type the
    // spec names.
    EXPECT_TRUE(VelaIsAllowedSetting(spec, spec.default_text, spec.default_integer));
  }
  // Keys without a default exist only once something writes them.
  for (const char* absent : {"screen/screen", "volume/mute", "volume/name"})
    EXPECT_EQ(Config()->FindData(absent) || Config()->FindNode(absent), false) << absent;
  EXPECT_EQ(ReadString(Config(), "system/max_save/history"), "100");
  EXPECT_EQ(vela_cdb::ReadLong(Config(), "volume/bgm"), -4);

  // Catalogue positions are fixed; the ASSERT_STREQ stops the range checks from running against
  // the wrong spec if the order changes.
  const VelaSettingSpec& speed = VelaSettingCatalogue()[9];
  ASSERT_STREQ(speed.key, "avg/autoplay_speed");
  EXPECT_TRUE(VelaIsAllowedSetting(speed, "", -5));
  EXPECT_FALSE(VelaIsAllowedSetting(speed, "", 6));
  // Mouse hiding takes only named values: "10sec" passes and "7sec" fails, whatever the integer
  // is.
  const VelaSettingSpec& hide = VelaSettingCatalogue()[4];
  EXPECT_TRUE(VelaIsAllowedSetting(hide, "10sec", 0));
  EXPECT_FALSE(VelaIsAllowedSetting(hide, "7sec", 0));
}

// The cases run in order on one engine. Each case writes all four steps and then calls one
// FrameWork, which pushes the converted volumes to the devices. Mute sends -10000 to the device
// and leaves music and effects at their step values. Steps outside the range are clamped: 3 acts
// as 0 and -12 as -5000.
TEST_F(ConfigTest, VolumesInHundredthsOfADecibelEveryFrame) {
  const struct Case {
    const char* what;
    int32_t master, bgm, se;
    int32_t mute;
    int32_t device, music, effects;
  } cases[] = {
      {"the defaults", 0, -4, -2, 0, 0, -800, -200},
      {"the lowest steps", -10, -10, -10, 0, -5000, -5000, -5000},
      {"muted", 0, -4, -2, 1, -10000, -800, -200},
      {"muted at any step", -10, 0, 0, 1, -10000, 0, 0},
      {"steps beyond the range", 3, -12, 1, 0, 0, -5000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Set("volume/master", c.master);
    Set("volume/bgm", c.bgm);
    Set("volume/se", c.se);
    Set("volume/mute", c.mute);
    engine_->Config().FrameWork();
    EXPECT_EQ(devices_.pcm->master, c.device);
    EXPECT_EQ(devices_.music->volume, c.music);
    EXPECT_EQ(devices_.effects->volume, c.effects);
  }
  // Missing steps read as full volume.
  Config()->RemoveNode("volume");
  engine_->Config().FrameWork();
  EXPECT_EQ(devices_.pcm->master, 0);
  EXPECT_EQ(devices_.music->volume, 0);
}

// From these cases: the volume's distance above -10000 is scaled by each step's factor over 10000
// (10000 for 0, 9950 for -1, 9800 for -2), and 10000 is then taken off again. For example, steps
// -2 and -2 give 10000 x 9800 / 10000 x 9800 / 10000 = 9604, which is -396.
TEST(VoiceVolumeTest, EachStepScalesWhatIsLeftAboveSilence) {
  const struct Case {
    int32_t volume, voice_step, speaker_step, expected;
  } cases[] = {
      {0, 0, 0, 0},
      {0, -4, 0, -800},
      {-1, -1, 0, -51},           // 9950 x 9999 / 10000 = 9949.005
      {-10000, -1, -10, -10000},  // silence stays silence
      {0, -2, -2, -396},          // 9800 x 9800 / 10000 = 9604
      {-20000, -1, -1, -19900},   // 9950 x -9950 / 10000 = -9900.25, toward zero
      {0, 5, -20, -5000},         // steps clamped to 0 and -10
  };
  for (const Case& c : cases)
    EXPECT_EQ(VelaVoiceVolume(c.volume, c.voice_step, c.speaker_step), c.expected)
        << c.volume << " " << c.voice_step << " " << c.speaker_step;
}

// A speaker with its own step of -2 gets the same -396 as two -2 steps. A speaker with no entry
// falls back to the other named entry's -4, which gives 9200 x 9800 / 10000 = 9016, or -984.
TEST_F(ConfigTest, ASpeakerWithoutAStepOfItsOwnTakesTheOthersStep) {
  Set("volume/voice", -2);
  Set("volume/name/花子", -2);
  Set("volume/name/その他", -4);
  EXPECT_EQ(engine_->Config().VoiceVolume(0, "花子"), -396);
  EXPECT_EQ(engine_->Config().VoiceVolume(0, "太郎"), -984);  // 9200 x 9800 / 10000
}

TEST_F(ConfigTest, TheKeyConfigurationBindsKeysButtonsAndTheGamepad) {
  using namespace platform;
  // This binding is added before ApplyKeyConfig, so the expected advance keys (with no 'Z') prove
  // that the configuration replaces keys rather than adding to them.
  devices_.input->AddKey(kActionAdvance, 'Z');  // an old binding that must go
  engine_->ApplyKeyConfig();
  const auto& bindings = devices_.input->bindings;
  const struct Expected {
    uint32_t code;
    bool repeat;
    std::vector<uint32_t> keys;
  } expected[] = {
      {0x10000010, true, {13, 1, kPadA}},
      {0x10000011, false, {16, kPadLeftTrigger}},
      {0x10000012, false, {17, 96, kPadRightTrigger}},
      {0x10000013, false, {27, 109, 107, kPadStart, 2}},  // the right button: "system_menu"
      {0x10000014, false, {34, 33, 136, 137, kPadY}},
      {0x10000015, true, {33, 136, kPadLeftShoulder}},
      {0x10000016, true, {34, 137, kPadRightShoulder}},
      {0x10000017, false, {32, 107, kPadX}},
      {0x10000018, false, {9, kPadRightStick}},
      {0x10000019, false, {80, kPadBack, 4}},  // the middle button: "autoplay"
      {0x1000001a, false, {}},
      {0x10000020, false, {27, 2, kPadB}},
  };
  // An exact count, so no action is bound beyond the twelve listed, including one with no keys at
  // all.
  EXPECT_EQ(bindings.size(), std::size(expected));
  for (const Expected& e : expected) {
    SCOPED_TRACE(testing::Message() << std::hex << e.code);
    ASSERT_EQ(bindings.count(e.code), 1u);
    EXPECT_EQ(bindings.at(e.code).repeat, e.repeat);
    EXPECT_EQ(bindings.at(e.code).keys, e.keys);
  }
}

// Each value is written to both mouse-button settings and applied by a session closed without
// cancel. The right button is always kept on cancel as well, so an action matching the value
// counts it twice. Values that match no action, by case ("Autoplay") or when empty, bind neither
// button to anything else.
TEST_F(ConfigTest, TheButtonsTakeOnTheActionTheirSettingNames) {
  const struct Case {
    const char* value;
    uint32_t code;  // 0: none
  } cases[] = {
      {"system_menu", kActionSystemMenu},
      {"window_hide", kActionHideWindow},
      {"message_skip", kActionMessageSkip},
      {"skip_to_menu", kActionSkipToMenu},
      {"autoplay", kActionAutoplay},
      {"mute_switch", kActionMute},
      {"Autoplay", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Set("key_config/right_button", c.value);
    Set("key_config/middle_button", c.value);
    engine_->BeginConfig();
    engine_->EndConfig(false);
    for (const auto& [code, binding] : devices_.input->bindings) {
      auto has = [&binding](uint32_t key) { return std::count(binding.keys.begin(), binding.keys.end(), key); };
      EXPECT_EQ(has(platform::VK_RBUTTON), (code == c.code) + (code == kActionCancel)) << std::hex << code;
      EXPECT_EQ(has(platform::VK_MBUTTON), code == c.code ? 1 : 0) << std::hex << code;
    }
    // The gamepad keeps its buttons through every key configuration.
    EXPECT_EQ(Keys(kActionAdvance).back(), platform::kPadA);
    EXPECT_EQ(Keys(kActionCancel).back(), platform::kPadB);
  }
}

// EndConfig(true) with no open session restores nothing, so the value just written is applied.
// Only the listed delays are taken; "disable" gives 0, and any other value leaves the delay unset.
TEST_F(ConfigTest, MouseHidingAndFramePacingTakeOnlyTheirValues) {
  const struct Hide {
    const char* value;
    std::optional<int32_t> delay;
  } hides[] = {{"2sec", 2000}, {"5sec", 5000}, {"10sec", 10000}, {"disable", 0}, {"7sec", {}}, {"", {}}};
  for (const Hide& c : hides) {
    SCOPED_TRACE(c.value);
    devices_.mouse->hide_delay.reset();
    Set("screen/mouse_hide", c.value);
    engine_->EndConfig(true);
    EXPECT_EQ(devices_.mouse->hide_delay, c.delay);
  }
  using Periods = std::vector<std::pair<uint32_t, uint32_t>>;
  // Each accepted value records exactly one pair of frame periods. Values outside the list,
  // including "MAX" in capitals, record none.
  const struct Share {
    const char* value;
    Periods periods;
  } shares[] = {{"-2", {{50, 100}}}, {"-1", {{15, 50}}}, {"0", {{5, 20}}}, {"1", {{5, 10}}},
                {"2", {{0, 5}}},     {"max", {{0, 0}}},  {"MAX", {}},      {"3", {}}};
  for (const Share& c : shares) {
    SCOPED_TRACE(c.value);
    devices_.host.frame_periods.clear();
    Set("system/cpu_share", c.value);
    engine_->EndConfig(true);
    EXPECT_EQ(devices_.host.frame_periods, c.periods);
  }
}

// The settings the player saved act from the start, not only once the
// settings screen has been closed. The display mode is the one config.cfg
// started the window in, and stays.
TEST_F(ConfigTest, TheSavedSettingsActFromTheStart) {
  // These are saved to the global file. A second engine, given fresh devices and the same system
  // tree, must then apply them during Initialize.
  Set("screen/mouse_hide", "2sec");
  Set("system/cpu_share", "-1");
  Set("key_config/middle_button", "window_hide");
  // A character code, so this takes the integer overload.
  Set("key_config/key/skip", 'K');
  Set("screen/screen", "full32");
  ASSERT_EQ(engine_->SaveGlobal(), S_OK);
  FakeDevices started;
  ref_ptr<VelaScenario> engine(new VelaScenario());
  engine->SetFrameHost(&started.host);
  ASSERT_EQ(engine->Initialize(system_.get(), true), S_OK) << AllMessages();
  EXPECT_EQ(started.mouse->hide_delay, 2000);
  EXPECT_EQ(started.host.frame_periods, (std::vector<std::pair<uint32_t, uint32_t>>{{15, 50}}));
  const std::vector<uint32_t>& hide_keys = started.input->bindings[kActionHideWindow].keys;
  EXPECT_NE(std::find(hide_keys.begin(), hide_keys.end(), platform::VK_MBUTTON), hide_keys.end());
  // The key the player gave skip in place of Shift.
  EXPECT_EQ(started.input->bindings[kActionSkip].keys, (std::vector<uint32_t>{platform::kPadLeftTrigger, 'K'}));
  // The saved "full32" changes no mode at start-up.
  EXPECT_TRUE(started.display->changes.empty());
  engine->Terminate();
}

// BeginConfig writes the current mode into screen/screen. Windowed is "window", and 16-bit
// fullscreen is "full16". Any other fullscreen depth, 24 included, is "full32". Each session is
// closed with cancel, which restores the recorded value.
TEST_F(ConfigTest, TheDisplayModeIsRecordedAtTheStartAndAppliedAtTheEnd) {
  using Mode = FakeDisplay::Mode;
  const struct Begin {
    Mode mode;
    const char* recorded;
  } begins[] = {{{32, false}, "window"}, {{16, true}, "full16"}, {{32, true}, "full32"}, {{24, true}, "full32"}};
  for (const Begin& c : begins) {
    devices_.display->mode = c.mode;
    engine_->BeginConfig();
    EXPECT_EQ(ReadString(Config(), "screen/screen"), c.recorded);
    engine_->EndConfig(true);
  }
  // Closing with acceptance changes the mode only when the setting differs from the current one.
  // "window" changes to depth 0, not fullscreen. 24-bit fullscreen already counts as "full32". An
  // unknown value such as "Full32" changes nothing.
  const struct End {
    Mode mode;
    const char* setting;
    std::vector<Mode> changes;
  } ends[] = {
      {{32, false}, "full16", {{16, true}}}, {{16, true}, "full16", {}},  {{32, true}, "full16", {{16, true}}},
      {{32, false}, "full32", {{32, true}}}, {{24, true}, "full32", {}},  {{16, true}, "full32", {{32, true}}},
      {{32, true}, "window", {{0, false}}},  {{32, false}, "window", {}}, {{32, false}, "Full32", {}},
  };
  for (const End& c : ends) {
    SCOPED_TRACE(c.setting);
    devices_.display->mode = c.mode;
    devices_.display->changes.clear();
    Set("screen/screen", c.setting);
    engine_->EndConfig(false);
    EXPECT_EQ(devices_.display->changes, c.changes);
  }
  // After a reset the mode is not set: it stays as it is.
  devices_.display->mode = Mode{32, true};
  devices_.display->changes.clear();
  engine_->ResetConfig();
  engine_->EndConfig(false);
  EXPECT_TRUE(devices_.display->changes.empty());
  EXPECT_EQ(Config()->FindData("screen/screen"), nullptr);
  engine_->BeginConfig();
  EXPECT_EQ(ReadString(Config(), "screen/screen"), "full32");
}

// Cancel puts back every value as BeginConfig found it, the keys made
// since included; only closing without cancel writes the global data.
TEST_F(ConfigTest, CancelRestoresEverythingAndOnlyAcceptingSaves) {
  // This is written before the session opens, so it is part of the snapshot that cancel restores.
  Set("volume/bgm", -7);
  ASSERT_EQ(engine_->BeginConfig(), S_OK);
  const std::string before = DumpOf(Config());
  Set("volume/bgm", -1);
  Set("volume/mute", 1);
  Set("volume/name/新人", -3);
  Set("key_config/right_button", "window_hide");
  // The session also adds a key that did not exist before, a new named voice entry and a
  // mouse-button binding, and removes a whole node. Cancel has to undo every kind of change.
  Config()->RemoveNode("history");
  ASSERT_EQ(engine_->EndConfig(true), S_OK);
  EXPECT_EQ(DumpOf(Config()), before);
  EXPECT_FALSE(std::filesystem::exists(GlobalFile()));
  EXPECT_EQ(Keys(kActionHideWindow).size(), 3u);  // the right button went with the cancel

  // Closing without cancel writes the global file. A new engine, without a frame host, then reads
  // the accepted value back.
  ASSERT_EQ(engine_->BeginConfig(), S_OK);
  Set("volume/bgm", -1);
  ASSERT_EQ(engine_->EndConfig(false), S_OK);
  ASSERT_TRUE(std::filesystem::exists(GlobalFile()));
  ref_ptr<VelaScenario> next(new VelaScenario());
  ASSERT_EQ(next->Initialize(system_.get(), true), S_OK);
  EXPECT_EQ(vela_cdb::ReadLong(next->GetGlobalCDB(), "config/volume/bgm"), -1);

  // A cancel without a session has nothing to restore.
  Set("volume/bgm", -9);
  EXPECT_EQ(engine_->EndConfig(true), S_OK);
  EXPECT_EQ(vela_cdb::ReadLong(Config(), "volume/bgm"), -9);
}

// Changed values return to their defaults, and keys that have no default, such as the mode, mute
// and named voices, are dropped.
TEST_F(ConfigTest, ResetGivesTheDefaultsAndDropsKeysWithoutOne) {
  Set("screen/screen", "full32");
  Set("volume/mute", 1);
  Set("volume/name/花子", -3);
  Set("screen/text_speed", "high");
  ASSERT_EQ(engine_->ResetConfig(), S_OK);
  EXPECT_EQ(DumpOf(Config()), DumpOf(VelaConfig::BuildDefaults().get()));
}

TEST_F(ConfigTest, ClosingTheSettingsTellsThePerformer) {
  ref_ptr<PlayingPerformer> performer(new PlayingPerformer());
  // The settings are opened and cancelled from inside play; the performer is expected to have been
  // told exactly once.
  performer->on_event = [](VelaScenario* engine, size_t) {
    engine->BeginConfig();
    engine->EndConfig(true);
    return false;
  };
  ASSERT_EQ(engine_->NewGame("start"), S_OK);
  engine_->Play(performer.get());
  EXPECT_EQ(performer->settings_taken, 1);
}

// With the setting on, the pointer moves to the centre of a newly focused
// button, once; the focus is followed every frame whatever the setting.
TEST_F(ConfigTest, ThePointerFollowsANewFocusOnlyWhenAsked) {
  ref_ptr<FakeButton> first(new FakeButton(100, 200, 60, 20, true));
  ref_ptr<FakeButton> second(new FakeButton(300, 400, 41, 11, true));
  ref_ptr<FakeButton> plain(new FakeButton(500, 500, 10, 10, false));
  // Each call sets the host's focus and runs one frame of settings work.
  auto frame_with_focus = [this](IGSprite* focus) {
    devices_.host.focus = focus;
    engine_->Config().FrameWork();
  };
  Set("screen/mouse_move", "disable");
  // The focus is tracked even while following is disabled, so this button is not new once the
  // setting is enabled.
  frame_with_focus(first.get());
  Set("screen/mouse_move", "enable");
  frame_with_focus(first.get());  // focused before the setting: stays
  EXPECT_TRUE(devices_.mouse->moves.empty());
  frame_with_focus(second.get());
  frame_with_focus(second.get());
  ASSERT_EQ(devices_.mouse->moves.size(), 1u);
  EXPECT_EQ(devices_.mouse->moves[0].x, 321);  // 300 + 41 / 2
  // The centre is rounded: 320.5 becomes 321 and 405.5 becomes 406.
  EXPECT_EQ(devices_.mouse->moves[0].y, 406);  // 400 + 11 / 2, rounded
  // No move is made for a sprite without navigation, for no focus, during a fade, or while the
  // host is inactive.
  frame_with_focus(plain.get());               // no navigation record
  frame_with_focus(nullptr);
  devices_.display->transition->fading = true;
  frame_with_focus(first.get());
  devices_.display->transition->fading = false;
  devices_.host.active = false;
  frame_with_focus(second.get());
  devices_.host.active = true;
  EXPECT_EQ(devices_.mouse->moves.size(), 1u);
  const float corners[4][2] = {{10, 10}, {30, 10}, {10, 50}, {30, 50}};
  // The focus moves from the second button back to the first, so this is new focus. The centre of
  // the corners, 20, 30, is used in place of the placed rectangle.
  first->SetCorners(corners);
  frame_with_focus(first.get());
  ASSERT_EQ(devices_.mouse->moves.size(), 2u);
  EXPECT_EQ(devices_.mouse->moves[1].x, 20);
  EXPECT_EQ(devices_.mouse->moves[1].y, 30);
}

// The engine's job does the work of every frame in the root job, from
// Initialize until Terminate.
TEST_F(ConfigTest, TheEnginesJobAppliesTheVolumesEachFrame) {
  ref_ptr<IGRootJob> root = VelaCreate<IGRootJob>(vela_id::kRootJobClass);
  ASSERT_TRUE(root);
  FakeDevices devices;
  // The root must be in the host before Initialize so that the engine's job is added to it.
  devices.host.root = root;
  ref_ptr<VelaScenario> engine(new VelaScenario());
  engine->SetFrameHost(&devices.host);
  ASSERT_EQ(engine->Initialize(system_.get(), true), S_OK);
  root->Frame();
  root->Frame();
  // Two frames apply the default music step of -4, which is -800.
  EXPECT_EQ(devices.music->volume, -800);
  engine->Terminate();
  // After Terminate, a frame that leaves the volume unset shows that the job is gone from the
  // root.
  devices.music->volume.reset();
  root->Frame();
  EXPECT_FALSE(devices.music->volume);
  // The host lets go of the root before it is shut down.
  devices.host.root = nullptr;
  root->Shutdown();
}

}  // namespace
