// What the game's start needs from its folder before a window is opened:
// the engine modules that show pictures (and the cipher when the places are
// archives), the project table that lists the story, and the logo and title
// pictures. Each missing piece is named, so that a game folder that cannot
// start says why instead of opening a black window.
#pragma once

#include <string>
#include <vector>

#include "storage/stream_mng.h"
#include "storage/stream_setup.h"

// The title pictures the start needs.
inline constexpr const char* kVelaStartPictures[] = {
    "parts/title/torv.pgx",           "pic/parts/title/title.pgx",   "pic/parts/title/title_btn.pgx",
    "pic/parts/title/title_logo.pgx", "pic/parts/title/logo_bk.pgx",
};

// One line per missing piece (empty when nothing is missing). The modules
// must have been loaded, and the places mapped with VelaMapStartFolders.
std::vector<std::string> VelaFindStartProblems(IGStreamMng* streams, const VelaArchiveSettings& places);

// Maps the logical folders the start reads from the places: pic and parts
// (as VelaApplyArchiveSettings; parts is pic/parts/ of the game's folder
// when no pic place is given) and scenario.
void VelaMapStartFolders(IGStreamMng* streams, const VelaArchiveSettings& places);

// The message that names them.
std::string VelaStartProblemMessage(const std::vector<std::string>& problems);
