/*
 * Looks for problems a spreadsheet export leaves in a loaded story that the engine would accept
 * silently, and lists them as warnings. `Finder` walks every scenario file once, checking its
 * cells and collecting every label name that a command or an effect jumps to. It then reads the
 * `_define`, `_music` and `_cg` tables straight from the scenario folder. It compares the engine's
 * labels with the collected names last, so reference collection must finish before `CheckLabels`
 * runs. All results go through `Add` into `warnings_` and are sorted by file, then row.
 * `VelaColumnLetters` turns the 1-based columns into spreadsheet letters.
 */
#include "tools/script_check/check_warnings.h"

#include <algorithm>
#include <map>
#include <set>

#include "base/sjis.h"
#include "base/string_format.h"
#include "performer/effect_runner.h"
#include "scenario/command_parser.h"
#include "scenario/effect_parser.h"
#include "scenario/scenario.h"
#include "storage/cdb_access.h"

namespace {

// The cells a player reads, by table, that the engine would show as a
// number ("001" as "1", "1.0" as "1.000000").
constexpr struct {
  // The table's file name under scenario/, without its extension.
  const char* table;
  // The header cell of the column, matched case-insensitively in row 0.
  const char* keyword;
} kTableTexts[] = {{"_define", "%replace%"}, {"_music", "%title%"}};

// A picture row of the gallery holds this many pictures of one decade.
constexpr int kGalleryRowPictures = 9;

// Gathers the warnings of one run. It keeps a reference to the engine, which must outlive it.
class Finder {
 public:
  Finder(const VelaScenario& engine, std::string start_label) : engine_(engine), start_label_(std::move(start_label)) {}

  std::vector<VelaCheckWarning> Run() {
    // Both passes over the files run before `CheckLabels`, which needs every reference collected.
    for (const auto& [number, file] : engine_.Script().Files()) {
      CheckCells(*file);
      CollectReferences(*file);
    }
    for (const auto& table : kTableTexts) CheckTableTexts(table.table, table.keyword);
    CheckGalleryRows();
    CheckLabels();
    // The stable sort keeps the order in which warnings were found within one row, such as their
    // columns left to right.
    std::stable_sort(warnings_.begin(), warnings_.end(), [](const VelaCheckWarning& a, const VelaCheckWarning& b) {
      if (a.file != b.file) return a.file < b.file;
      return a.row < b.row;
    });
    return std::move(warnings_);
  }

 private:
  // Converts the table's 0-based column to a 1-based one, so a negative column becomes 0 and means
  // "none". The header is row 0 of that column.
  void Add(const std::string& file, const VelaCsvRead* table, int row, int column, std::string message) {
    VelaCheckWarning warning;
    warning.file = file;
    warning.row = VelaSpreadsheetRow(row);
    warning.column = column >= 0 ? column + 1 : 0;
    if (table && column >= 0) warning.header = table->GetString(column, 0);
    warning.message = std::move(message);
    warnings_.push_back(std::move(warning));
  }

  // ---- cells of the scenario files -------------------------------------------------

  void CheckCells(const ScenarioFile& file) {
    const VelaCsvRead& table = *file.table;
    // Row 0 is the header, so data starts at row 1.
    for (int row = 1; row < table.GetRowCount(); ++row) {
      for (int column = 0; column < table.GetColumnCount(row); ++column)
        if (table.GetCellType(column, row) == VelaCsvRead::kString &&
            table.GetText(column, row).find('\r') != std::string_view::npos)
          Add(file.name, &table, row, column, "a carriage return (CR) is left inside the cell");
      // A name or text cell that the table typed as an integer or a real gets a warning. A role
      // with no column counts as empty.
      for (int role : {kColName, kColText}) {
        const int column = file.columns[role];
        const int type = column < 0 ? VelaCsvRead::kEmpty : table.GetCellType(column, row);
        if (type == VelaCsvRead::kInteger || type == VelaCsvRead::kReal)
          Add(file.name, &table, row, column,
              VelaFormat("the engine reads this text as a number and shows \"%s\"",
                         table.GetString(column, row).c_str()));
      }
      const std::string seq = file.Cell(kColSeq, row);
      // A sequence cell that starts with '$' holds a command. An empty one marks an effect row.
      if (!seq.empty() && seq[0] == '$') CheckQuotedCommas(file, row, seq);
      if (seq.empty()) CheckEffects(file, row);
    }
  }

  // After a quoted parameter the next parameter begins at once: a comma
  // there begins an empty parameter, and the ones after it move along.
  void CheckQuotedCommas(const ScenarioFile& file, int row, const std::string& cell) {
    // Parameters start after the first space, which ends the command name. A cell with no space
    // has no parameters to check.
    size_t i = cell.find(' ');
    if (i == std::string::npos) return;
    int index = 0;  // the parameter being read
    bool at_start = true;
    while (i < cell.size()) {
      const char c = cell[i];
      if (at_start && (c == ' ' || c == '\t')) {
        ++i;
        continue;
      }
      if (at_start && c == '"') {
        // Lands just past the closing quote, or past the end when no quote closes it, which ends
        // the loop.
        i = QuotedEnd(cell, i + 1);
        while (i < cell.size() && (cell[i] == ' ' || cell[i] == '\t')) ++i;
        if (i < cell.size() && cell[i] == ',') {
          const VelaCommandLine line = ParseCommandCell(cell);
          Add(file.name, file.table.get(), row, file.columns[kColSeq],
              VelaFormat("a comma after the quoted parameter %d of %s begins an empty parameter: the command gets "
                         "%d parameters",
                         index + 1, line.name.c_str(), static_cast<int>(line.params.size())));
          // Reports only the first such comma of a cell.
          return;
        }
        ++index;
        continue;  // the next parameter begins here
      }
      at_start = false;
      if (c == '\\') {
        // A backslash escapes the following character, which may be two bytes in Shift-JIS. A
        // backslash at the very end advances one byte. For example, in $msg "hi",x the quoted
        // parameter ends before the comma, so the warning names parameter 1.
        i += 1 + (i + 1 < cell.size() ? vela_sjis::CharLength(cell, i + 1) : 0);
      } else if (c == ',') {
        ++index;
        at_start = true;
        ++i;
      } else {
        i += vela_sjis::CharLength(cell, i);
      }
    }
  }

  // The position after the closing quote of a quoted parameter whose text
  // starts at i.
  static size_t QuotedEnd(const std::string& cell, size_t i) {
    // Escaped quotes do not close the parameter. Multi-byte characters are stepped over whole so
    // that their trailing bytes are never read as quotes.
    while (i < cell.size() && cell[i] != '"') {
      if (cell[i] == '\\' && i + 1 < cell.size())
        i += 1 + vela_sjis::CharLength(cell, i + 1);
      else
        i += vela_sjis::CharLength(cell, i);
    }
    return i + 1;
  }

  void CheckEffects(const ScenarioFile& file, int row) {
    const int column = file.columns[kColEffect];
    // Files without an effect column have no effects to check.
    if (column < 0) return;
    const VelaEffectParse parse = ParseEffectCell(file.Cell(kColEffect, row));
    for (const VelaEffectCommand& command : parse.commands) {
      // Each unknown command of the cell gets its own warning.
      if (VelaEffectRunner::IsKnownCommand(command.command)) continue;
      Add(file.name, file.table.get(), row, column,
          VelaFormat("the effect command \"%s\" is not one the engine knows: it does nothing",
                     command.command.c_str()));
    }
  }

  // ---- tables -----------------------------------------------------------------------

  static ref_ptr<VelaCsvRead> ReadTable(const std::string& name) {
    // Tries .csv first; a fresh reader is made for each attempt. Returns null when neither file
    // reads.
    for (const char* extension : {".csv", ".bcs"}) {
      ref_ptr<VelaCsvRead> table(new VelaCsvRead());
      if (table->ReadFile("scenario/" + name + extension)) return table;
    }
    return nullptr;
  }

  // Returns -1 when no header cell in row 0 matches.
  static int FindColumn(const VelaCsvRead& table, const char* keyword) {
    for (int column = 0; column < table.GetColumnCount(0); ++column)
      if (vela_sjis::EqualsNoCase(table.GetText(column, 0), keyword)) return column;
    return -1;
  }

  void CheckTableTexts(const std::string& name, const char* keyword) {
    ref_ptr<VelaCsvRead> table = ReadTable(name);
    const int column = table ? FindColumn(*table, keyword) : -1;
    // A missing table or column produces no warning at all.
    if (column < 0) return;
    for (int row = 1; row < table->GetRowCount(); ++row) {
      const int type = table->GetCellType(column, row);
      if (type == VelaCsvRead::kInteger || type == VelaCsvRead::kReal)
        Add(name, table.get(), row, column,
            VelaFormat("the engine reads this text as a number and shows \"%s\"",
                       table->GetString(column, row).c_str()));
    }
  }

  // The gallery lists event pictures in rows by the tens of their number,
  // nine to a row: a tenth picture of one decade is never listed.
  void CheckGalleryRows() {
    ref_ptr<VelaCsvRead> table = ReadTable("_cg");
    const int column = table ? FindColumn(*table, "%no%") : -1;
    if (column < 0) return;
    std::map<int, std::map<int, int>> decades;  // decade -> number -> row (a later row wins)
    // Only integer cells count. A duplicated number keeps its last row and is counted once.
    for (int row = 1; row < table->GetRowCount(); ++row)
      if (table->GetCellType(column, row) == VelaCsvRead::kInteger) {
        const int number = table->GetInt(column, row);
        decades[number / 10][number] = row;
      }
    for (const auto& [decade, numbers] : decades) {
      int place = 0;
      // The inner map is ordered, so the places run by ascending number. With 20..29 all present,
      // 29 is the tenth and gets the warning.
      for (const auto& [number, row] : numbers)
        if (++place > kGalleryRowPictures)
          Add("_cg", table.get(), row, column,
              VelaFormat("event picture %d is the tenth of the numbers %d-%d: the gallery shows nine of a decade",
                         number, decade * 10, decade * 10 + 9));
    }
  }

  // ---- labels -----------------------------------------------------------------------

  void Refer(const ScenarioFile& file, int row, const std::string& name) {
    // An absent parameter arrives as an empty string and is ignored.
    if (name.empty()) return;
    referenced_.insert(name);
    // Also records the name qualified by the enclosing major label, so a short name can match a
    // label key of the form major.name.
    if (const LabelEntry* around = engine_.Script().EnclosingLabel(file.number, row))
      referenced_.insert(around->major + "." + name);
  }

  void CollectReferences(const ScenarioFile& file) {
    for (int row = 1; row < file.RowCount(); ++row) {
      const std::string seq = file.Cell(kColSeq, row);
      if (!seq.empty() && seq[0] == '$') {
        const VelaCommandLine line = ParseCommandCell(seq);
        // Command names are compared in lower case; the parameters keep their case.
        const std::string name = vela_sjis::ToLowerAscii(line.name);
        auto param = [&line](size_t i) { return i < line.params.size() ? line.params[i] : std::string(); };
        // Only these commands jump to labels: $go names its target first, $gosub and $macro may
        // name it in either of their first two parameters, and the item commands in their third.
        if (name == "$go") Refer(file, row, param(0));
        if (name == "$gosub" || name == "$macro") {
          Refer(file, row, param(0));
          Refer(file, row, param(1));
        }
        if (name == "$menu_item" || name == "$jump_item") Refer(file, row, param(2));
      }
      if (seq.empty() && file.columns.Has(kColEffect))
        for (const VelaEffectCommand& command : ParseEffectCell(file.Cell(kColEffect, row)).commands)
          if (command.command == "macro" && command.params.count("label")) Refer(file, row, command.params.at("label"));
    }
  }

  void CheckLabels() {
    // The start label counts as referenced, as does every label named by an event in the table
    // database.
    referenced_.insert(start_label_);
    if (IGCDBNode* events = engine_.GetTableCDB() ? engine_.GetTableCDB()->FindNode("event") : nullptr) {
      VelaCDBChildEnum* cursor = events->BeginChildren();
      while (IGCDBNode* event = events->NextChild(cursor)) referenced_.insert(vela_cdb::ReadString(event, "label"));
      events->EndChildren(cursor);
    }
    for (const auto& [key, label] : engine_.Script().Labels()) {
      // Labels at row 0 are skipped, along with those any reference names.
      if (label.row == 0 || referenced_.count(key)) continue;  // the files' own labels
      const ScenarioFile* file = engine_.Script().FindFile(label.file);
      // A label whose file is not found is skipped rather than reported.
      if (!file || IsRunInto(*file, label)) continue;
      Add(file->name, file->table.get(), label.row, file->columns[kColSeq],
          VelaFormat("nothing jumps to the label %s, and no block runs on into it", key.c_str()));
    }
  }

  // The rows above run on into the label: a block runs past minor labels,
  // and a major block into the next major label, until an empty row (a
  // subroutine ends at any label).
  bool IsRunInto(const ScenarioFile& file, const LabelEntry& label) const {
    // A label on the first data row, one under an empty row, or a subroutine label is never
    // reached by running on.
    const int above = label.row - 1;
    if (above < 1 || file.IsLineEmpty(above) || label.kind == kLabelSub) return false;
    if (label.kind == kLabelMinor || label.kind == kLabelSubMinor) return true;
    const LabelEntry* block = engine_.Script().EnclosingLabel(file.number, above);
    // A major label is reached only when the row above lies in some label's block outside a
    // subroutine. A row above with no enclosing label does not count.
    return block && !block->InSubroutine();
  }

  const VelaScenario& engine_;
  std::string start_label_;
  std::vector<VelaCheckWarning> warnings_;
  std::set<std::string> referenced_;
};

}  // namespace

std::vector<VelaCheckWarning> VelaFindCheckWarnings(const VelaScenario& engine, const std::string& start_label) {
  return Finder(engine, start_label).Run();
}

std::string VelaColumnLetters(int column) {
  std::string letters;
  // Bijective base 26, built from the last letter forward: for 28, (27 % 26) gives 'B', the column
  // becomes 1, which gives 'A', so the result is "AB". Zero or a negative column gives an empty
  // string.
  for (; column > 0; column = (column - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
  return letters;
}
