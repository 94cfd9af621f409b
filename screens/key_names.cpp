/*
 * Turns a key or gamepad button code into the name the settings screen shows. The table of named
 * keys is searched first; letters and digits, numeric keypad digits and function keys are then
 * named by rule, and any other code falls back to its number. A code of 0 means no key.
 */
#include "screens/key_names.h"

#include "base/string_format.h"
#include "platform/keys.h"

namespace {

struct NamedKey {
  uint32_t key;
  const char* name;
};

// Searched in order, so a code listed here takes priority over the rules in VelaKeyName, and if
// two entries shared a code the first would win.
constexpr NamedKey kNames[] = {
    {platform::VK_BACK, "BackSpace"},
    {platform::VK_TAB, "Tab"},
    {platform::VK_RETURN, "Enter"},
    {platform::VK_SHIFT, "Shift"},
    {platform::VK_CONTROL, "Ctrl"},
    {platform::VK_MENU, "Alt"},
    {platform::VK_PAUSE, "Pause"},
    {platform::VK_CAPITAL, "CapsLock"},
    {platform::VK_ESCAPE, "Esc"},
    {platform::VK_SPACE, "Space"},
    {platform::VK_PRIOR, "PgUp"},
    {platform::VK_NEXT, "PgDn"},
    {platform::VK_END, "End"},
    {platform::VK_HOME, "Home"},
    {platform::VK_LEFT, "←"},
    {platform::VK_UP, "↑"},
    {platform::VK_RIGHT, "→"},
    {platform::VK_DOWN, "↓"},
    {platform::VK_INSERT, "Insert"},
    {platform::VK_DELETE, "Delete"},
    {platform::VK_MULTIPLY, "テンキー＊"},
    {platform::VK_ADD, "テンキー＋"},
    {platform::VK_SUBTRACT, "テンキー－"},
    {platform::VK_DECIMAL, "テンキー．"},
    {platform::VK_DIVIDE, "テンキー／"},
    {platform::VK_OEM_1, "："},
    {platform::VK_OEM_PLUS, "；"},
    {platform::VK_OEM_COMMA, "，"},
    {platform::VK_OEM_MINUS, "－"},
    {platform::VK_OEM_PERIOD, "．"},
    {platform::VK_OEM_2, "／"},
    {platform::VK_OEM_3, "＠"},
    {platform::VK_OEM_4, "［"},
    {platform::VK_OEM_5, "￥"},
    {platform::VK_OEM_6, "］"},
    {platform::VK_OEM_7, "＾"},
    {platform::VK_OEM_102, "＼"},
    {platform::kPadA, "Ａボタン"},
    {platform::kPadB, "Ｂボタン"},
    {platform::kPadX, "Ｘボタン"},
    {platform::kPadY, "Ｙボタン"},
    {platform::kPadBack, "BACK"},
    {platform::kPadStart, "START"},
    {platform::kPadLeftStick, "Ｌスティック"},
    {platform::kPadRightStick, "Ｒスティック"},
    {platform::kPadLeftShoulder, "ＬＢ"},
    {platform::kPadRightShoulder, "ＲＢ"},
    {platform::kPadUp, "十字キー↑"},
    {platform::kPadDown, "十字キー↓"},
    {platform::kPadLeft, "十字キー←"},
    {platform::kPadRight, "十字キー→"},
    {platform::kPadLeftTrigger, "ＬＴ"},
    {platform::kPadRightTrigger, "ＲＴ"},
};

}  // namespace

std::string VelaKeyName(uint32_t key) {
  if (key == 0) return "なし";
  for (const NamedKey& named : kNames)
    if (named.key == key) return named.name;
  // The code is compared with character literals, so a letter or digit key's code is printed as
  // that very character: 'A' (65) gives "A".
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, static_cast<char>(key));
  // The ten keypad digit codes are taken as running on from VK_NUMPAD0: VK_NUMPAD0 + 7 gives
  // "テンキー7".
  if (key >= platform::VK_NUMPAD0 && key <= platform::VK_NUMPAD0 + 9)
    return VelaFormat("テンキー%u", key - platform::VK_NUMPAD0);
  // Function keys are numbered from 1: VK_F1 gives "F1", VK_F1 + 4 gives "F5".
  if (key >= platform::VK_F1 && key <= platform::VK_F24) return VelaFormat("F%u", key - platform::VK_F1 + 1);
  // Any code left is shown as its decimal number after "キー".
  return VelaFormat("キー%u", key);
}
