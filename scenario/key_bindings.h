// The player's own keys: each of the game's actions can be given one key of
// the keyboard and one button of a gamepad in place of its own. The choice
// is kept in the configuration tree ("key_config/key/<action>" and
// "key_config/pad/<action>", the key's number; 0 for none) and the key
// configuration binds it (VelaConfig::ApplyKeyConfig).
//
// An action without a key of the player's has its default ones. A key the
// player gives takes the place of every keyboard key (or gamepad button) the
// action had; the pointer's buttons and the wheel stay as they are. A second
// keyboard key an action has by default (the numeric pad's ones) is dropped
// while another action has it as its main key, so that no key acts twice.
// A key given to one action is taken from the action that had it, which
// gets the first action's old key in exchange, so that a key is the main
// key of one action at most.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/cdb.h"

// Which of an action's two keys.
enum class VelaKeySlot { kKeyboard, kGamepad };

struct VelaBindableAction {
  const char* name;   // the key's name under key_config/key/ and key_config/pad/
  const char* label;  // as the settings screen shows it
  uint32_t code;      // the action code (framework/input/action_codes.h)
  uint32_t key;       // the default keyboard key, 0 for none
  uint32_t pad;       // the default gamepad button, 0 for none
};

// The actions, in the order the settings screen lists them.
const std::vector<VelaBindableAction>& VelaBindableActions();
// The action of a code, or null.
const VelaBindableAction* VelaFindBindableAction(uint32_t code);

// The setting's key of an action's slot ("key_config/key/advance").
std::string VelaKeySettingOf(const VelaBindableAction& action, VelaKeySlot slot);
// The key the action has in the slot: the player's, else the default.
uint32_t VelaBoundKey(IGCDBNode* config, const VelaBindableAction& action, VelaKeySlot slot);

// Whether a key may be given to an action in the slot. The keyboard slot
// takes keys of the keyboard but the arrows and the numeric pad's arrows
// (they move the focus), the function keys (the toolbar's), Escape (which
// gives up the choice of a key) and the pointer's; the gamepad slot takes
// the gamepad's buttons but its d-pad.
bool VelaIsBindableKey(uint32_t key, VelaKeySlot slot);

// What giving a key did.
struct VelaBindOutcome {
  bool bound = false;           // false: the key may not be bound
  uint32_t previous = 0;        // the action's key before
  std::vector<size_t> swapped;  // the actions that had the key: they took the previous one
};
// Gives the key to the action (an index of VelaBindableActions) in the slot.
VelaBindOutcome VelaBindKey(IGCDBNode* config, size_t action, VelaKeySlot slot, uint32_t key);
// Every action back to its default keys (the player's keys removed).
void VelaResetKeyBindings(IGCDBNode* config);

// The keys to bind to code: its defaults (keyboard keys, pointer keys and
// gamepad buttons) as the player's keys change them.
std::vector<uint32_t> VelaKeysOfAction(IGCDBNode* config, uint32_t code, const std::vector<uint32_t>& defaults);
