// The grid of characters the name dialog offers to a player without an
// input method (a gamepad, a keyboard without Japanese input): pages of
// hiragana, katakana, and full-width letters and digits, ten to a row, and
// a row of commands under them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class VelaKanaPage : int32_t { kHiragana = 0, kKatakana = 1, kAlphanumeric = 2 };
inline constexpr int32_t kVelaKanaPageCount = 3;
inline constexpr int32_t kVelaKanaColumns = 10;
inline constexpr int32_t kVelaKanaRows = 8;

// The commands of the row under the characters, each two columns wide.
enum class VelaKanaCommand : int32_t { kHiragana = 0, kKatakana, kAlphanumeric, kDelete, kDecide };
inline constexpr int32_t kVelaKanaCommandCount = 5;

// The character at a cell of a page (Shift-JIS, one full-width character),
// "" where the cell is empty.
std::string VelaKanaAt(VelaKanaPage page, int32_t row, int32_t column);
// The label of a command.
const char* VelaKanaCommandLabel(VelaKanaCommand command);
