#include "scenario/key_bindings.h"

#include <algorithm>

#include "framework/input/action_codes.h"
#include "framework/input/input.h"
#include "platform/keys.h"
#include "storage/cdb_access.h"

using namespace vela_cdb;

namespace {

bool IsPadKey(uint32_t key) { return key >= platform::kPadFirst && key <= platform::kPadLast; }

bool IsPointerKey(uint32_t key) {
  return key == platform::VK_LBUTTON || key == platform::VK_RBUTTON || key == platform::VK_MBUTTON ||
         key == platform::VK_WHEEL_FORWARD || key == platform::VK_WHEEL_BACK;
}

// The keys that move the focus in every screen, on the keyboard and the
// numeric pad.
bool IsNavigationKey(uint32_t key) {
  using namespace platform;
  return (key >= VK_LEFT && key <= VK_DOWN) || key == VK_NUMPAD0 + 2 || key == VK_NUMPAD0 + 4 ||
         key == VK_NUMPAD0 + 6 || key == VK_NUMPAD0 + 8 || (key >= kPadUp && key <= kPadRight);
}

bool IsToolbarKey(uint32_t key) { return key >= platform::VK_F1 && key <= platform::VK_F12; }

uint32_t DefaultOf(const VelaBindableAction& action, VelaKeySlot slot) {
  return slot == VelaKeySlot::kKeyboard ? action.key : action.pad;
}

// The player's key when they gave one that can be bound (0, none, included).
bool PlayersKey(IGCDBNode* config, const VelaBindableAction& action, VelaKeySlot slot, uint32_t* key) {
  IGCDBDataLong* stored = FindLong(config, VelaKeySettingOf(action, slot));
  if (!stored) return false;
  const int32_t value = stored->Get();
  if (value != 0 && (value < 0 || !VelaIsBindableKey(static_cast<uint32_t>(value), slot))) return false;
  *key = static_cast<uint32_t>(value);
  return true;
}

// A key another action was given in place of its own default takes the key
// from the defaults of the others.
bool TakenByAnother(IGCDBNode* config, const VelaBindableAction& self, VelaKeySlot slot, uint32_t key) {
  for (const VelaBindableAction& other : VelaBindableActions()) {
    if (other.code == self.code) continue;
    const uint32_t bound = VelaBoundKey(config, other, slot);
    if (bound == key && bound != DefaultOf(other, slot)) return true;
  }
  return false;
}

}  // namespace

const std::vector<VelaBindableAction>& VelaBindableActions() {
  using namespace platform;
  // Each key is the main key of one action at most. Cancel is not among
  // them: Escape, the right button and B close every screen whatever the
  // player chose.
  static const std::vector<VelaBindableAction> actions = {
      {"advance", "進む・決定", kActionAdvance, VK_RETURN, kPadA},
      {"system_menu", "システムメニュー", kActionSystemMenu, VK_ESCAPE, kPadStart},
      {"skip", "スキップ", kActionSkip, VK_SHIFT, kPadLeftTrigger},
      {"message_skip", "メッセージスキップ", kActionMessageSkip, VK_CONTROL, kPadRightTrigger},
      {"skip_to_menu", "次の選択肢へ", kActionSkipToMenu, VK_TAB, kPadRightStick},
      {"autoplay", "オートプレイ", kActionAutoplay, 'P', kPadBack},
      {"window_hide", "ウインドウ消去", kActionHideWindow, VK_SPACE, kPadX},
      // The history has no key of its own: Page Up and Page Down, which go
      // back and forward in it, also open it.
      {"history", "履歴", kActionHistory, 0, kPadY},
      {"scroll_up", "履歴・一覧で前へ", kActionScrollUp, VK_PRIOR, kPadLeftShoulder},
      {"scroll_down", "履歴・一覧で次へ", kActionScrollDown, VK_NEXT, kPadRightShoulder},
      {"mute_switch", "ミュート切り替え", kActionMute, 0, 0},
  };
  return actions;
}

const VelaBindableAction* VelaFindBindableAction(uint32_t code) {
  for (const VelaBindableAction& action : VelaBindableActions())
    if (action.code == code) return &action;
  return nullptr;
}

std::string VelaKeySettingOf(const VelaBindableAction& action, VelaKeySlot slot) {
  return std::string(slot == VelaKeySlot::kKeyboard ? "key_config/key/" : "key_config/pad/") + action.name;
}

uint32_t VelaBoundKey(IGCDBNode* config, const VelaBindableAction& action, VelaKeySlot slot) {
  uint32_t key = 0;
  return PlayersKey(config, action, slot, &key) ? key : DefaultOf(action, slot);
}

bool VelaIsBindableKey(uint32_t key, VelaKeySlot slot) {
  if (key == 0 || key > 255 || IsPointerKey(key) || IsNavigationKey(key)) return false;
  if (slot == VelaKeySlot::kGamepad) return IsPadKey(key);
  return !IsPadKey(key) && !IsToolbarKey(key) && key != platform::VK_ESCAPE && VelaInput::IsPollable(key);
}

VelaBindOutcome VelaBindKey(IGCDBNode* config, size_t action, VelaKeySlot slot, uint32_t key) {
  VelaBindOutcome outcome;
  const std::vector<VelaBindableAction>& actions = VelaBindableActions();
  if (!config || action >= actions.size() || !VelaIsBindableKey(key, slot)) return outcome;
  outcome.bound = true;
  outcome.previous = VelaBoundKey(config, actions[action], slot);
  if (outcome.previous == key) return outcome;
  for (size_t i = 0; i < actions.size(); ++i) {
    if (i == action || VelaBoundKey(config, actions[i], slot) != key) continue;
    WriteLong(config, VelaKeySettingOf(actions[i], slot), static_cast<int32_t>(outcome.previous));
    outcome.swapped.push_back(i);
  }
  WriteLong(config, VelaKeySettingOf(actions[action], slot), static_cast<int32_t>(key));
  return outcome;
}

void VelaResetKeyBindings(IGCDBNode* config) {
  if (!config) return;
  config->RemoveNode("key_config/key");
  config->RemoveNode("key_config/pad");
}

std::vector<uint32_t> VelaKeysOfAction(IGCDBNode* config, uint32_t code, const std::vector<uint32_t>& defaults) {
  const VelaBindableAction* action = VelaFindBindableAction(code);
  if (!action) return defaults;
  std::vector<uint32_t> keys;
  const VelaKeySlot slots[] = {VelaKeySlot::kKeyboard, VelaKeySlot::kGamepad};
  // The defaults in their order: the pointer's always; those of a slot while
  // the action keeps its default key there, unless another action was given
  // one of them.
  for (uint32_t key : defaults) {
    if (IsPointerKey(key)) {
      keys.push_back(key);
      continue;
    }
    const VelaKeySlot slot = IsPadKey(key) ? VelaKeySlot::kGamepad : VelaKeySlot::kKeyboard;
    if (VelaBoundKey(config, *action, slot) == DefaultOf(*action, slot) && !TakenByAnother(config, *action, slot, key))
      keys.push_back(key);
  }
  // The player's own keys.
  for (VelaKeySlot slot : slots) {
    const uint32_t bound = VelaBoundKey(config, *action, slot);
    if (bound != 0 && std::find(keys.begin(), keys.end(), bound) == keys.end()) keys.push_back(bound);
  }
  return keys;
}
