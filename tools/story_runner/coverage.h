// Story coverage: the story played from its start once for every
// combination of menu choices (as far as a bound allows), and the rows and
// labels that no play reached, file by file.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class VelaLoadedScript;

// A menu one play met: the ids that could be chosen and the one chosen.
struct VelaMenuMet {
  std::vector<int> choosable;
  int chosen = 0;
};

// One play with some menu answers: the menus it met, and whether a bound
// cut it short.
struct VelaPlayRecord {
  std::vector<VelaMenuMet> menus;
  bool cut = false;
};

struct VelaChoiceSearch {
  int plays = 0;
  bool complete = true;  // every combination was played
  int cut = 0;           // plays a bound cut short
};

// Plays every combination of menu answers, depth first: each play takes
// the answers given and the first choosable item at later menus, and each
// other choosable item of those later menus is played in turn. At most
// max_plays plays.
VelaChoiceSearch VelaSearchChoices(int max_plays,
                                   const std::function<VelaPlayRecord(const std::vector<int>& answers)>& play);

// What no play reached in one file: its rows as a spreadsheet numbers them
// (the header is row 1), and its labels with their rows. Empty rows and
// comment rows are not counted.
struct VelaCoverageGap {
  std::string file;
  std::vector<int> rows;
  std::vector<std::pair<std::string, int>> labels;
};

// The rows reached, by file number and row (from 0 at the header).
using VelaRowsReached = std::map<int, std::set<int>>;

std::vector<VelaCoverageGap> VelaFindCoverageGaps(const VelaLoadedScript& script, const VelaRowsReached& reached);

// "12-15, 30" for the rows 12, 13, 14, 15 and 30.
std::string VelaRowRanges(const std::vector<int>& rows);
