/*
 * Holds the catalogues of default key bindings and settings, and the configuration object that
 * reads the player's settings from the "config" node of the global data and applies them to input,
 * mouse, frame timing, display and sound. A session runs BeginConfig, which records the display
 * mode and snapshots the tree, then changes or ResetConfig, then EndConfig, which restores the
 * snapshot on cancel, applies the settings and saves the global data only when they are kept.
 * FrameWork pushes the volumes and, when the setting asks for it, moves the pointer onto a newly
 * focused button.
 */
#include "scenario/config.h"

#include <algorithm>
#include <cmath>

#include "framework/app/frame_host.h"
#include "framework/jobs/interactive_sprite.h"
#include "framework/jobs/sprite.h"
#include "platform/keys.h"
#include "scenario/key_bindings.h"
#include "scenario/performer_interface.h"
#include "scenario/scenario.h"
#include "scenario/story_state.h"
#include "storage/cdb_access.h"
#include "storage/story_keys.h"

using namespace vela_cdb;

namespace {

// Keys of the pointer, as the input reads them.
constexpr uint32_t kLeftButton = platform::VK_LBUTTON;
constexpr uint32_t kRightButton = platform::VK_RBUTTON;
constexpr uint32_t kMiddleButton = platform::VK_MBUTTON;
constexpr uint32_t kWheelUp = platform::VK_WHEEL_FORWARD;
constexpr uint32_t kWheelDown = platform::VK_WHEEL_BACK;
constexpr uint32_t kPadMinus = platform::VK_SUBTRACT;
constexpr uint32_t kPadPlus = platform::VK_ADD;

// The actions the right and middle buttons may take on besides their own.
struct ButtonAction {
  const char* value;
  uint32_t code;
};
// The values the right and middle button settings may take, each with the action code the button
// is then added to.
constexpr ButtonAction kButtonActions[] = {
    {"system_menu", kActionSystemMenu},  {"window_hide", kActionHideWindow}, {"message_skip", kActionMessageSkip},
    {"skip_to_menu", kActionSkipToMenu}, {"autoplay", kActionAutoplay},      {"mute_switch", kActionMute},
};

struct FramePeriods {
  const char* value;
  uint32_t active_ms;
  uint32_t inactive_ms;
};
// Each cpu_share value with the frame periods, in milliseconds, passed to the host for an active
// and an inactive window.
constexpr FramePeriods kCpuShares[] = {
    {"-2", 50, 100}, {"-1", 15, 50}, {"0", 5, 20}, {"1", 5, 10}, {"2", 0, 5}, {"max", 0, 0},
};

struct HideDelay {
  const char* value;
  int32_t ms;
};
// Each mouse_hide value with the delay, in milliseconds, given to the mouse.
constexpr HideDelay kHideDelays[] = {{"2sec", 2000}, {"5sec", 5000}, {"10sec", 10000}, {"disable", 0}};

// Volume steps are held to -10 .. 0.
int32_t ClampStep(int32_t step) { return std::clamp(step, -10, 0); }

VelaSettingSpec Text(const char* key, const char* fallback, std::vector<const char*> values) {
  // A text setting: its fallback text and the values allowed, the integer fields left at zero.
  return VelaSettingSpec{key, false, fallback, 0, std::move(values), 0, 0};
}

VelaSettingSpec Integer(const char* key, int32_t fallback, int32_t minimum, int32_t maximum) {
  return VelaSettingSpec{key, true, "", fallback, {}, minimum, maximum};
}

}  // namespace

// ---- the catalogues ----------------------------------------------------------------------

// The gamepad: A advances and B cancels (as they decide and cancel in every
// screen), Start opens the system menu, Y the history, X hides the window;
// the shoulders scroll back and forward (and open the history at a page, as
// the wheel does); the right trigger holds the message skip, the left one
// the plain skip; Back switches the autoplay and a press of the right stick
// skips to the next choice.
const std::vector<VelaActionBinding>& VelaDefaultActionBindings() {
  using namespace platform;
  // Built once, on the first call; the flag is the code's key repeat, and a key may serve more
  // than one action.
  static const std::vector<VelaActionBinding> bindings = {
      {kActionAdvance, true, {VK_RETURN, kLeftButton, kPadA}},
      {kActionSkip, false, {VK_SHIFT, kPadLeftTrigger}},
      {kActionMessageSkip, false, {VK_CONTROL, VK_NUMPAD0, kPadRightTrigger}},
      {kActionSystemMenu, false, {VK_ESCAPE, kPadMinus, kPadPlus, kPadStart}},
      {kActionHistory, false, {VK_NEXT, VK_PRIOR, kWheelUp, kWheelDown, kPadY}},
      {kActionScrollUp, true, {VK_PRIOR, kWheelUp, kPadLeftShoulder}},
      {kActionScrollDown, true, {VK_NEXT, kWheelDown, kPadRightShoulder}},
      {kActionHideWindow, false, {VK_SPACE, kPadPlus, kPadX}},
      {kActionSkipToMenu, false, {VK_TAB, kPadRightStick}},
      {kActionAutoplay, false, {'P', kPadBack}},
      {kActionMute, false, {}},
      {kActionCancel, false, {VK_ESCAPE, kRightButton, kPadB}},
  };
  return bindings;
}

const std::vector<VelaSettingSpec>& VelaSettingCatalogue() {
  // BuildDefaults writes each entry's fallback, and VelaIsAllowedSetting checks a value against
  // its list or range.
  static const std::vector<VelaSettingSpec> catalogue = {
      Text("screen/text_speed", "normal", {"high", "normal"}),
      Text("screen/screen_effect", "normal", {"high", "normal"}),
      Text("screen/textwindow_alpha", "0", {"1", "0", "-1"}),
      Text("screen/mouse_move", "disable", {"enable", "disable"}),
      Text("screen/mouse_hide", "5sec", {"2sec", "5sec", "10sec", "disable"}),
      Text("screen/toolbar_position", "bottom", {"bottom", "top"}),
      Text("screen/toolbar_fix", "free", {"free", "fix"}),
      Text("avg/message_skip", "readonly", {"readonly", "all"}),
      Text("avg/music_over_voice", "disable", {"down_more", "down", "disable"}),
      Integer("avg/autoplay_speed", 0, -5, 5),
      Text("history/screen_replay", "enable", {"enable", "disable"}),
      Text("history/voice_auto_replay", "enable", {"enable", "disable"}),
      Text("system/cpu_share", "0", {"-2", "-1", "0", "1", "2", "max"}),
      Text("system/max_save/history", "100", {"infinite", "500", "200", "100", "50", "0"}),
      Text("system/max_save/autosave", "20", {"infinite", "100", "30", "20", "10", "0"}),
      Text("key_config/right_button", "system_menu",
           {"message_skip", "system_menu", "window_hide", "skip_to_menu", "autoplay", "mute_switch"}),
      Text("key_config/middle_button", "autoplay",
           {"message_skip", "system_menu", "window_hide", "skip_to_menu", "autoplay", "mute_switch"}),
      Integer("volume/master", 0, -10, 0),
      Integer("volume/bgm", -4, -10, 0),
      Integer("volume/se", -2, -10, 0),
      Integer("volume/voice", -2, -10, 0),
  };
  return catalogue;
}

bool VelaIsAllowedSetting(const VelaSettingSpec& spec, std::string_view text, int32_t integer) {
  // Integer ranges include both ends; a text must equal one listed value exactly.
  if (spec.is_integer) return integer >= spec.minimum && integer <= spec.maximum;
  return std::any_of(spec.values.begin(), spec.values.end(), [text](const char* value) { return text == value; });
}

void VelaStoreSystemDefaults(IGCDBNode* system, std::string_view app_name) {
  WriteString(system, vela_system_key::kAppName, app_name);
  WriteLong(system, vela_system_key::kThumbnail, 1);
  WriteLong(system, vela_system_key::kThumbnailWidth, 128);
  WriteLong(system, vela_system_key::kThumbnailHeight, 96);
  WriteString(system, vela_system_key::kRotatingFolder, "savestream");
  WriteString(system, vela_system_key::kGlobalFile, "save/data0000.sav");
}

int32_t VelaDeviceVolume(int32_t step) {
  const int32_t clamped = ClampStep(step);
  // Example: step -4 gives -50 x 16 = -800, step 0 gives 0, step -10 gives -5000.
  return -50 * clamped * clamped;
}

// Each step scales what is left of the level above silence; divisions
// truncate toward zero.
int32_t VelaVoiceVolume(int32_t volume, int32_t voice_step, int32_t speaker_step) {
  // Example: volume 0 with voice step -2 gives 9800 x 10000 / 10000 - 10000 = -200; speaker step
  // -2 then gives 9800 x 9800 / 10000 - 10000 = -396. The 64-bit level keeps the product from
  // overflowing.
  auto scale = [](int64_t level, int32_t step) {
    const int64_t clamped = ClampStep(step);
    return (10000 - 50 * clamped * clamped) * (level + 10000) / 10000 - 10000;
  };
  return static_cast<int32_t>(scale(scale(volume, voice_step), speaker_step));
}

// ---- the configuration tree ------------------------------------------------------------------

VelaConfig::VelaConfig(VelaScenario& engine, VelaStoryState& state) : engine_(engine), state_(state) {}

VelaConfig::~VelaConfig() = default;

IGFrameHost* VelaConfig::Host() const { return engine_.FrameHost(); }

ref_ptr<IGCDBNode> VelaConfig::BuildDefaults() {
  ref_ptr<IGCDBNode> defaults = NewTree();
  for (const VelaSettingSpec& spec : VelaSettingCatalogue()) {
    if (spec.is_integer)
      WriteLong(defaults.get(), spec.key, spec.default_integer);
    else
      WriteString(defaults.get(), spec.key, spec.default_text);
  }
  return defaults;
}

// Null when there is no global data or it has no "config" node; BeginConfig, ResetConfig and
// EndConfig then fail with E_FAIL and FrameWork does nothing.
IGCDBNode* VelaConfig::Tree() const { return state_.Global() ? state_.Global()->GetNode("config") : nullptr; }

// Readers never create keys: a missing text reads "", a missing integer 0,
// as the typed getters would give them.
std::string VelaConfig::Text(std::string_view key) const { return ReadString(Tree(), key); }
int32_t VelaConfig::Integer(std::string_view key) const { return ReadLong(Tree(), key); }

void VelaConfig::InstallDefaults() {
  // CopyFrom makes the tree a copy of the defaults, so keys outside the catalogue are dropped.
  if (IGCDBNode* tree = Tree()) tree->CopyFrom(BuildDefaults().get());
}

void VelaConfig::Clear() {
  // Forgets the session's snapshot and the remembered focus.
  snapshot_ = nullptr;
  last_focus_ = nullptr;
}

VelaResult VelaConfig::BeginConfig() {
  IGCDBNode* tree = Tree();
  if (!tree) return E_FAIL;
  if (IGDisplay* display = Host() ? Host()->Display() : nullptr) {
    int32_t depth = 0;
    bool fullscreen = false;
    display->GetMode(nullptr, nullptr, &depth, &fullscreen);
    // The current mode is written as a setting: window, or full16 for a 16-bit depth and full32
    // for any other.
    WriteString(tree, "screen/screen", !fullscreen ? "window" : depth == 16 ? "full16" : "full32");
  }
  // Taken after the mode is written, so a cancel restores that key too.
  snapshot_ = CopyTree(tree);
  return S_OK;
}

VelaResult VelaConfig::ResetConfig() {
  IGCDBNode* tree = Tree();
  if (!tree) return E_FAIL;
  // Only the values are reset; nothing is applied until EndConfig.
  return tree->CopyFrom(BuildDefaults().get());
}

VelaResult VelaConfig::EndConfig(bool cancel) {
  IGCDBNode* tree = Tree();
  if (!tree) return E_FAIL;
  // Every key as it was, those made meanwhile gone again.
  if (cancel && snapshot_) tree->CopyFrom(snapshot_.get());
  // Applied on both paths, so a cancelled session also puts back the effects of the old values.
  ApplyKeyConfig();
  ApplyMouseHiding();
  ApplyFramePeriods();
  ApplyDisplayMode();
  if (IGPerformer* performer = engine_.GetPerformer()) performer->TakeUpSettings();
  snapshot_ = nullptr;
  // Only kept settings are saved, and the save's result is returned.
  if (!cancel) return engine_.SaveGlobal();
  return S_OK;
}

// ---- applying ------------------------------------------------------------------------------

void VelaConfig::ApplyStartSettings() {
  // The display mode is not changed at start.
  ApplyKeyConfig();
  ApplyMouseHiding();
  ApplyFramePeriods();
}

void VelaConfig::ApplyKeyConfig() {
  IGInput* input = Host() ? Host()->Input() : nullptr;
  if (!input) return;
  // Nothing of an older binding may survive, the gamepad's included: every
  // code is made again from its defaults and the keys the player chose.
  for (const VelaActionBinding& binding : VelaDefaultActionBindings()) input->RemoveCode(binding.code);
  for (const VelaActionBinding& binding : VelaDefaultActionBindings()) {
    input->SetRepeat(binding.code, binding.repeat);
    // The repeat is set first, then each key VelaKeysOfAction gives for the code from the tree and
    // the defaults.
    for (uint32_t key : VelaKeysOfAction(Tree(), binding.code, binding.keys)) input->AddKey(binding.code, key);
  }
  const struct {
    const char* setting;
    uint32_t key;
  } buttons[] = {{"key_config/right_button", kRightButton}, {"key_config/middle_button", kMiddleButton}};
  for (const auto& button : buttons) {
    std::string value = Text(button.setting);
    // The button is added on top of its own bindings; a value matching no action adds nothing.
    for (const ButtonAction& action : kButtonActions)
      if (value == action.value) input->AddKey(action.code, button.key);
  }
}

void VelaConfig::ApplyMouseHiding() {
  IGMouse* mouse = Host() ? Host()->Mouse() : nullptr;
  std::string value = Text("screen/mouse_hide");
  // An unknown value, or no mouse, leaves the delay as it was.
  for (const HideDelay& delay : kHideDelays)
    if (mouse && value == delay.value) mouse->SetHideDelay(delay.ms);
}

void VelaConfig::ApplyFramePeriods() {
  std::string value = Text("system/cpu_share");
  // An unknown value, or no host, leaves the periods as they were.
  for (const FramePeriods& periods : kCpuShares)
    if (value == periods.value && Host()) Host()->SetFramePeriods(periods.active_ms, periods.inactive_ms);
}

void VelaConfig::ApplyDisplayMode() {
  IGDisplay* display = Host() ? Host()->Display() : nullptr;
  if (!display) return;
  int32_t width = 0, height = 0, depth = 0;
  bool fullscreen = false;
  display->GetMode(&width, &height, &depth, &fullscreen);
  std::string mode = Text("screen/screen");
  if (mode == "full16") {
    // The mode changes only when it differs, keeping the current width and height.
    if (!fullscreen || depth != 16) display->ChangeMode(width, height, 16, true);
  } else if (mode == "full32") {
    // A 24-bit full screen counts as full32 and is left as it is.
    if (!fullscreen || (depth != 32 && depth != 24)) display->ChangeMode(width, height, 32, true);
  } else if (mode == "window") {
    if (fullscreen) display->ChangeMode(width, height, 0, false);
  }
}

// ---- every frame ------------------------------------------------------------------------------

void VelaConfig::FrameWork() {
  if (!Tree()) return;
  ApplyVolumes();
  FollowFocus();
}

void VelaConfig::ApplyVolumes() {
  IGFrameHost* host = Host();
  if (!host) return;
  if (IGPcmDevice* device = host->PcmDevice())
    device->SetMasterVolume(Integer("volume/mute") != 0 ? kVelaVolumeSilent
                                                        : VelaDeviceVolume(Integer("volume/master")));
  if (IGMusicMng* music = host->Music()) music->SetVolume(VelaDeviceVolume(Integer("volume/bgm")));
  if (IGSeMng* effects = host->SoundEffects()) effects->SetEffectVolume(VelaDeviceVolume(Integer("volume/se")));
}

namespace {

// The centre of a sprite on screen: its position and half its size, or the
// mean of its corners when a matrix moves them.
VelaPoint SpriteCentre(const SpriteState& state) {
  // Example: position (100, 40) and size 50 x 21 give (125, 50.5), rounded away from zero to (125,
  // 51).
  if (!state.hasMatrix)
    return VelaPoint{static_cast<int32_t>(std::lround(state.pos[0] + state.width / 2.0f)),
                     static_cast<int32_t>(std::lround(state.pos[1] + state.height / 2.0f))};
  float x = 0, y = 0;
  for (const auto& corner : state.corners) {
    // Dividing each corner by four sums to the mean of the four.
    x += corner[0] / 4;
    y += corner[1] / 4;
  }
  return VelaPoint{static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))};
}

}  // namespace

// The focus is remembered every frame whatever the setting, so that turning
// the setting on does not move the pointer to a button focused long ago.
void VelaConfig::FollowFocus() {
  IGFrameHost* host = Host();
  IGSprite* focus = host ? host->Focus() : nullptr;
  // The focus is stored before any check, so it is remembered even when nothing else happens.
  const bool changed = focus != last_focus_;
  last_focus_ = focus;
  if (!changed || !focus || Text("screen/mouse_move") != "enable") return;
  auto* button = dynamic_cast<IGUISprite*>(focus);
  // Only sprites with a navigation record draw the pointer, and never while the host is inactive
  // or fading.
  if (!button || !button->GetNavigation() || !host->IsActive() || host->IsFading()) return;
  IGMouse* mouse = host->Mouse();
  const SpriteState* state = focus->GetState();
  if (!mouse || !state) return;
  VelaPoint centre = SpriteCentre(*state);
  mouse->SetPos(centre.x, centre.y, true);
}

int32_t VelaConfig::VoiceVolume(int32_t volume, std::string_view speaker) const {
  IGCDBNode* tree = Tree();
  IGCDBDataLong* own = FindLong(tree, "volume/name/" + std::string(speaker));
  // The speaker's own step when it has a key under volume/name/, else the step stored under the
  // shared fallback key of that folder.
  const int32_t speaker_step = own ? own->Get() : Integer("volume/name/その他");
  // The voice step scales the volume first, then the speaker's step scales the result.
  return VelaVoiceVolume(volume, Integer("volume/voice"), speaker_step);
}
