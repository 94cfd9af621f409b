// What the game needs from its folder, checked before a window is opened:
// the engine modules that show pictures (and the cipher when the places are
// archives), the places of config.cfg's [archive], the project table that
// lists the story, and every file the logo, the title, the text window, the
// choice menu, the toolbar, the common dialogs and the fonts read, each
// with what it is for. A folder that cannot start says why instead of
// opening a black window; what the game can do without is told once.
#pragma once

#include <string>
#include <vector>

#include "storage/stream_mng.h"
#include "storage/stream_setup.h"

enum class VelaFileNeed {
  kRequired,  // the game cannot start without it
  kReplaced,  // the game starts; something stands in, or a part is not shown
  kOptional,  // the game starts; it is skipped (sounds)
};

struct VelaNeededFile {
  std::string name;  // the logical name ("pic/parts/title/title.pgx")
  std::string use;   // what it is for, in the player's words
  VelaFileNeed need = VelaFileNeed::kRequired;
};

// Every file the start and the screens around the story read, in the order
// the game meets them.
std::vector<VelaNeededFile> VelaStartFiles();

struct VelaStartReport {
  // One line per missing piece without which the game cannot start.
  std::vector<std::string> cannot_start;
  // Missing files the game does without.
  std::vector<VelaNeededFile> replaced;
  std::vector<VelaNeededFile> optional;
  bool CanStart() const { return cannot_start.empty(); }
};

// Looks for every piece. The modules must have been loaded, and the places
// mapped with VelaMapStartFolders. The files of a place that is missing
// are not listed one by one: the place is.
VelaStartReport VelaCheckStartFiles(IGStreamMng* streams, const VelaArchiveSettings& places);

// The pieces without which the game cannot start (VelaCheckStartFiles's
// cannot_start).
std::vector<std::string> VelaFindStartProblems(IGStreamMng* streams, const VelaArchiveSettings& places);

// Maps the logical folders the start reads from the places: pic and parts
// (as VelaApplyArchiveSettings; parts is pic/parts/ of the game's folder
// when no pic place is given), scenario, se, voice and music.
void VelaMapStartFolders(IGStreamMng* streams, const VelaArchiveSettings& places);

// The message that names what the game cannot start without.
std::string VelaStartProblemMessage(const std::vector<std::string>& problems);
// The message that names the files the game does without and what stands
// in for them ("" when none is missing).
std::string VelaReplacedFilesMessage(const VelaStartReport& report);
// The whole report for an author (vela --check-files): every missing piece
// with what it is for, by need, and whether the game can start.
std::string VelaStartReportText(const VelaStartReport& report);
