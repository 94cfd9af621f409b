// The player's settings: the configuration tree ("config" of the global
// CDB) with its defaults and allowed values, the configuration session of
// the settings screens (BeginConfig, ResetConfig, EndConfig with cancel),
// the key configuration, and the work that applies the settings to the
// devices every frame. docs/settings.md lists every key.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "framework/input/action_codes.h"
#include "storage/cdb.h"

class IGFrameHost;
class IGSprite;
class VelaScenario;
class VelaStoryState;

// One action code's default binding: keyboard keys, pointer keys (1 left,
// 2 right, 4 middle button, 136 and 137 the wheel) and gamepad buttons.
struct VelaActionBinding {
  uint32_t code;
  bool repeat;
  std::vector<uint32_t> keys;
};
const std::vector<VelaActionBinding>& VelaDefaultActionBindings();

// One key of the configuration tree: its default and the values the
// settings screens offer (texts), or its range (integers).
struct VelaSettingSpec {
  const char* key;
  bool is_integer;
  const char* default_text;  // texts
  int32_t default_integer;   // integers
  std::vector<const char*> values;
  int32_t minimum;
  int32_t maximum;
};
// Every key that has a default, in the order of the settings screens.
const std::vector<VelaSettingSpec>& VelaSettingCatalogue();
// Whether a text value is one the key offers; integers: within the range.
bool VelaIsAllowedSetting(const VelaSettingSpec& spec, std::string_view text, int32_t integer);

// The system CDB's values of the save data that the game's start-up fills
// in: the application identification, the thumbnail, the save folder and
// the global save data file.
void VelaStoreSystemDefaults(IGCDBNode* system, std::string_view app_name);

// A volume step (-10..0, clamped) in hundredths of a decibel: -50 * step^2.
int32_t VelaDeviceVolume(int32_t step);
// A voice's volume a (hundredths of a decibel) under the voice step and the
// speaker's step.
int32_t VelaVoiceVolume(int32_t volume, int32_t voice_step, int32_t speaker_step);

// The settings act on the devices of the engine's frame host
// (VelaScenario::FrameHost): nothing is applied without one.
class VelaConfig {
 public:
  VelaConfig(VelaScenario& engine, VelaStoryState& state);
  ~VelaConfig();
  VelaConfig(const VelaConfig&) = delete;
  VelaConfig& operator=(const VelaConfig&) = delete;

  // A new tree holding every default.
  static ref_ptr<IGCDBNode> BuildDefaults();
  // The configuration tree becomes the defaults (at the engine's start,
  // before the global save data may replace it).
  void InstallDefaults();
  // Drops the session's snapshot and the focus seen (the engine's end).
  void Clear();

  // Records the display mode in screen/screen and keeps a copy of the tree.
  VelaResult BeginConfig();
  // The tree becomes the defaults; keys without one disappear.
  VelaResult ResetConfig();
  // With cancel the tree returns to the copy BeginConfig kept; then every
  // setting is applied; without cancel the global save data is written.
  VelaResult EndConfig(bool cancel);
  bool InSession() const { return static_cast<bool>(snapshot_); }

  // At the engine's start, what EndConfig applies but the display mode
  // (which config.cfg gave the window): the key configuration, mouse hiding
  // and frame pacing, so that saved settings act from the first frame.
  void ApplyStartSettings();
  // Binds the action codes: the default keys and gamepad buttons with the
  // player's own keys in their place (key_bindings.h), and the right and
  // middle buttons as the settings say.
  void ApplyKeyConfig();
  void ApplyMouseHiding();
  void ApplyFramePeriods();
  void ApplyDisplayMode();

  // The engine's per-frame work: the volumes, and the pointer to a newly
  // focused button when the setting asks for it.
  void FrameWork();
  void ApplyVolumes();
  void FollowFocus();

  // A voice's final volume for the speaker (volume/name/<speaker>, else
  // volume/name/その他).
  int32_t VoiceVolume(int32_t volume, std::string_view speaker) const;

  // The configuration tree (the global CDB's "config"), null before the
  // engine has one.
  IGCDBNode* Tree() const;

 private:
  IGFrameHost* Host() const;
  std::string Text(std::string_view key) const;
  int32_t Integer(std::string_view key) const;

  VelaScenario& engine_;
  VelaStoryState& state_;
  ref_ptr<IGCDBNode> snapshot_;
  // The focused sprite seen last frame, compared by address only (never
  // used): holding it would keep a closed screen's button alive.
  const IGSprite* last_focus_ = nullptr;
};
