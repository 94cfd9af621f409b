// The pages of the settings screen: where each page's window stands and
// how its rows are laid out, and the rows themselves, each a label with a
// control bound to one key of the configuration tree: a drop-down choice of
// fixed values, a slider, or (on the keys page) the keyboard key and the
// gamepad button of one of the game's actions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/component/vela_types.h"
#include "storage/cdb.h"

enum class VelaConfigPage : int32_t {
  kGame = 0,   // the game's settings ("config")
  kSound = 1,  // the volumes ("volume")
  kKeys = 2,   // the keys and gamepad buttons of the actions
};
inline constexpr int32_t kVelaConfigPageCount = 3;

// A page's layout, in pixels. A row's grid place is its column times the
// column unit across, its index times the row height down, inside the
// window's "%text" area.
struct VelaConfigLayout {
  VelaPoint window;      // the window's place on the screen
  VelaSize min_content;  // the content area is at least this big
  int32_t column_unit;
  int32_t row_height;
  int32_t label_column;
  VelaSize label;
  int32_t control_column;  // a choice's, a slider's, a key's slot
  VelaSize control;        // a choice's and a key's slot size
  int32_t pad_column;      // the keys page: the gamepad's slot
  VelaSize pad;
  VelaPoint sample_offset;  // of a sample button from its control
};
const VelaConfigLayout& VelaConfigLayoutOf(VelaConfigPage page);

// A speaker whose voices the player may set apart: the name the story gives
// as the true name (the row's label and key), an identifier (the sample's
// name) and a voice file to sample (under "voice/").
struct VelaSpeaker {
  std::string name;
  std::string id;
  std::string voice;
};
// The speakers of the table "_speaker", in its order.
std::vector<VelaSpeaker> VelaReadSpeakers(IGCDBNode* tables);
// The most speakers the sound page shows.
inline constexpr size_t kVelaMaxSpeakerRows = 8;

struct VelaConfigOption {
  std::string label;
  std::string value;
};

enum class VelaConfigRowKind {
  kChoice,   // a drop-down list of options
  kSlider,   // an integer range
  kKeys,     // the keys page: an action's key and button
  kHeading,  // the keys page: the names of the slots
  kStatus,   // the keys page: what the last key given did
};

struct VelaConfigRowSpec {
  VelaConfigRowKind kind = VelaConfigRowKind::kChoice;
  std::string label;
  std::string key;  // under the configuration tree
  // A choice's options and its default value.
  std::vector<VelaConfigOption> options;
  std::string default_text;
  // A slider's range and default.
  int32_t minimum = 0;
  int32_t maximum = 0;
  int32_t step = 1;
  int32_t default_value = 0;
  // What the row asks to be played: a slider's sample button, or a
  // choice once the player chose ("" for none).
  std::string sample;
  // The keys page: the action (an index of VelaBindableActions).
  size_t action = 0;
};

// The sample names the screen plays.
inline constexpr char kVelaSampleEffect[] = "se";
inline constexpr char kVelaSampleVoice[] = "voice";
inline constexpr char kVelaSampleText[] = "text";

// The rows of a page, in order; the sound page has a row for each speaker
// (at most kVelaMaxSpeakerRows).
std::vector<VelaConfigRowSpec> VelaConfigRowsOf(VelaConfigPage page, const std::vector<VelaSpeaker>& speakers);
