// Who the game in the folder is: its title, the identification its saves
// carry, the protagonist's default names, where a new game starts, the
// route codes of its endings and its credits. They come from the section
// "game" of the game folder's config.cfg (docs/authoring.md):
//
//   [game]
//   title=潮風と流れ星          the window's title (default: the folder's name)
//   version=1.00                after the title: "潮風と流れ星(Ver.1.00)"
//   id=VELA_SHIOKAZE_NAGAREBOSHI
//                               saves and the global data carry it; a file
//                               with another one is refused (default: "VELA:"
//                               and the title, at most 255 bytes)
//   first_name=航  last_name=朝倉
//                               the protagonist's default names (default 太郎,
//                               山田)
//   start=start                 the label a new game starts at
//   routes=normal,nanami,...    the ending codes counted in the global data,
//                               in order (default: every ending code)
//   credits=credits.txt         the staff roll's text, a file of the game
//                               (default: the title alone)
//   thanks=...  thanks_again=...
//                               the roll's last line, for a first ending and
//                               for a player who has seen one before
//   reserved_first_names=七海,ななみ,...  reserved_last_names=汐見,...
//                               names the protagonist may not take, anywhere
//                               in his own (default: none)
//
// Values may be written in UTF-8 or Shift-JIS; the program keeps Shift-JIS.
// Nothing of any one game is built into the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screens/name_rules.h"

// The longest identification a save file holds.
inline constexpr size_t kVelaIdentificationLimit = 255;
// The longest an ending counter grows.
inline constexpr int32_t kVelaExitFlagLimit = 9999;

struct VelaGameIdentity {
  std::string title;
  std::string version = "1.00";
  std::string identification;
  // True when the folder's config.cfg names the identification itself.
  bool identification_given = false;
  std::string first_name = "太郎";
  std::string last_name = "山田";
  std::string start_label = "start";
  // Empty: every ending code is counted.
  std::vector<std::string> routes;
  std::string credits_file;
  std::string thanks = "遊んでくれて、ありがとう";
  std::string thanks_again = "また来てくれて、ありがとう";
  VelaReservedNames reserved_names;

  // The window's caption: the title and the version ("title(Ver.1.00)").
  std::string Caption() const;
  // The ending code counts in the global data (always, without routes).
  bool CountsRoute(const std::string& code) const;
};

// The identity of the game whose config.cfg is config_path; folder_name
// (the game folder's own name, UTF-8 as the disk has it) gives the title
// when the file gives none.
VelaGameIdentity VelaReadGameIdentity(const std::string& config_path, const std::string& folder_name);

// The identity of the game in the current folder (its config.cfg).
VelaGameIdentity VelaCurrentGameIdentity();

// The identification of the game in the current folder: one copy of a game
// runs at a time, and its single-instance lock goes by this.
std::string VelaGameIdentification();
