/*
 * Explores menu answers depth first and reports what no play reached. VelaSearchChoices keeps a
 * stack of answer prefixes and calls play on each one. From each play's menus it pushes the other
 * items, which yields further prefixes. VelaFindCoverageGaps checks every script row and label
 * against the rows reached, file by file. VelaRowRanges turns the gap rows into text.
 */
#include "tools/story_runner/coverage.h"

#include <algorithm>

#include "scenario/loaded_script.h"

VelaChoiceSearch VelaSearchChoices(int max_plays,
                                   const std::function<VelaPlayRecord(const std::vector<int>& answers)>& play) {
  VelaChoiceSearch search;
  // The empty prefix is the play that takes the default at every menu.
  std::vector<std::vector<int>> waiting = {{}};
  while (!waiting.empty()) {
    // Checked before each play, so plays never exceed max_plays. The search is marked incomplete
    // only when prefixes are still waiting.
    if (search.plays >= max_plays) {
      search.complete = false;
      break;
    }
    const std::vector<int> answers = std::move(waiting.back());
    waiting.pop_back();
    const VelaPlayRecord record = play(answers);
    ++search.plays;
    if (record.cut) ++search.cut;
    // The other items of every menu after the given answers, the latest
    // menu's first (they are played next).
    std::vector<int> taken;
    for (size_t i = 0; i < record.menus.size(); ++i) {
      const VelaMenuMet& menu = record.menus[i];
      // Only menus past the given answers are expanded, since earlier menus were expanded by the
      // play that first met them. For example, answers {} meeting A (choosable 1,2,3, chose 1) and
      // then B (4,5, chose 4) pushes {3}, {2}, then {1,5}. So {1,5} is played next.
      if (i >= answers.size()) {
        for (auto other = menu.choosable.rbegin(); other != menu.choosable.rend(); ++other) {
          // If chosen is not among choosable, every choosable item is queued.
          if (*other == menu.chosen) continue;
          std::vector<int> next = taken;
          next.push_back(*other);
          waiting.push_back(std::move(next));
        }
      }
      // The prefix follows what this play actually chose, which is not always the answer given.
      taken.push_back(menu.chosen);
    }
  }
  return search;
}

std::vector<VelaCoverageGap> VelaFindCoverageGaps(const VelaLoadedScript& script, const VelaRowsReached& reached) {
  std::vector<VelaCoverageGap> gaps;
  static const std::set<int> kNone;
  for (const auto& [number, file] : script.Files()) {
    auto found = reached.find(number);
    const std::set<int>& rows = found == reached.end() ? kNone : found->second;
    VelaCoverageGap gap;
    gap.file = file->name;
    // Row 0 is the header and is skipped.
    for (int row = 1; row < file->RowCount(); ++row) {
      if (file->IsLineEmpty(row) || rows.count(row)) continue;
      const std::string seq = file->Cell(kColSeq, row);
      // A '#' at the start of the sequence cell marks a comment row.
      if (!seq.empty() && seq[0] == '#') continue;
      gap.rows.push_back(VelaSpreadsheetRow(row));
    }
    // Only labels with a row above the header are checked.
    for (const auto& [key, label] : script.Labels())
      if (label.file == number && label.row > 0 && !rows.count(label.row))
        gap.labels.emplace_back(key, VelaSpreadsheetRow(label.row));
    // The labels are sorted by spreadsheet row so they print in file order.
    std::sort(gap.labels.begin(), gap.labels.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    if (!gap.rows.empty() || !gap.labels.empty()) gaps.push_back(std::move(gap));
  }
  return gaps;
}

std::string VelaRowRanges(const std::vector<int>& rows) {
  std::string text;
  // For example, {12,13,14,15,30}: i=0 runs to end=3, giving "12-15", and i=4 adds ", 30". An
  // empty vector gives "". The rows are expected to be ascending for runs to merge.
  for (size_t i = 0; i < rows.size();) {
    size_t end = i;
    while (end + 1 < rows.size() && rows[end + 1] == rows[end] + 1) ++end;
    if (!text.empty()) text += ", ";
    text += std::to_string(rows[i]);
    if (end > i) text += "-" + std::to_string(rows[end]);
    i = end + 1;
  }
  return text;
}
