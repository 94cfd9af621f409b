// The game's own values that the flow needs: the identification its save
// files carry, the protagonist's default names, where a new game starts,
// and the route table of the endings.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "screens/name_rules.h"

// Save files and the global save data carry it; a file with another one is
// refused.
inline constexpr char kVelaAppName[] = "VELA_SHIOKAZE_NAGAREBOSHI";

// The game's identification as the program's start sees it: one copy of a
// game runs at a time, and its single-instance lock goes by this.
inline std::string VelaGameIdentification() { return kVelaAppName; }

// The protagonist's default names, offered by the name entry and used until
// the player decides on others.
inline constexpr char kVelaDefaultFirstName[] = "航";
inline constexpr char kVelaDefaultLastName[] = "朝倉";

// The names the protagonist may not take, anywhere in his own: the story's
// characters, eight given names and five family names.
inline const VelaReservedNames& VelaGameReservedNames() {
  static const VelaReservedNames names{{"七海", "ななみ", "ナナミ", "詩織", "しおり", "シオリ", "湊", "みなと"},
                                       {"汐見", "星見", "潮崎", "浜野", "夏目"}};
  return names;
}

// The label a new game starts at.
inline constexpr char kVelaStartLabel[] = "start";

// The endings' route codes as the scripts end them ("$exit nanami"). The
// first and the third are both "normal" (counted twice by CountExitFlags);
// "hoshimi" is kept for an ending the story does not have yet.
inline constexpr std::array<std::string_view, 6> kVelaRouteTable{"normal", "nanami",   "normal",
                                                                 "shiori", "together", "hoshimi"};

// The longest an ending counter grows.
inline constexpr int32_t kVelaExitFlagLimit = 9999;
