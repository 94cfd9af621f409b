// The names the settings screen shows for keys and gamepad buttons.
#pragma once

#include <cstdint>
#include <string>

// "Enter", "Ａ", "テンキー＋", "F5", a gamepad's "Ａボタン", ...; "なし" for 0;
// a key without a name of its own by its number.
std::string VelaKeyName(uint32_t key);
