/*
 * Reads the nine definition tables, each from a CSV file or its .bcs form under scenario/, and
 * copies their rows into the table CDB tree. VelaLoadTables walks a fixed list of name and loader
 * pairs. OpenTable finds and reads each file and adds notes for missing or unreadable ones. The
 * table's loader then maps header keywords to columns with FindColumns, checks the required ones
 * with HasRequired, and writes each data row from row 1 on under paths such as cg/<no>/filename.
 * The first failing table stops the loading, and tables already written stay in the tree.
 */
#include "scenario/table_loader.h"

#include <map>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "base/string_format.h"
#include "framework/component/output.h"
#include "scenario/csv_read.h"
#include "scenario/load_notes.h"
#include "storage/cdb_access.h"

namespace {

// Header keywords are looked for in the first hundred columns only.
constexpr int kHeaderColumns = 100;

// How a table was found: its file, or why none was read.
enum class TableFile { kRead, kMissing, kRefused };

// Reads "scenario/" + name + ".csv", else the ".bcs" form, into table;
// *file names the file read. A CSV file with LF line ends only is refused
// (reported): the reading rules would make it one row.
TableFile OpenTable(const char* name, VelaCsvRead* table, std::string* file, VelaLoadNotes* notes) {
  const std::string base = std::string("scenario/") + name;
  *file = base + ".csv";
  // A read that succeeds ends the search, so the .bcs file is never looked at while the .csv
  // reads.
  if (table->ReadFile(*file)) return TableFile::kRead;
  // An LF-only file stops this table at once without trying the other form; the caller turns
  // kRefused into E_FAIL.
  if (table->LastFailure() == VelaCsvRead::Failure::kLfOnly) {
    ShowError("%s", VelaLfOnlyMessage(*file).c_str());
    return TableFile::kRefused;
  }
  // Kept before the second ReadFile replaces LastFailure, so that a malformed CSV is still the one
  // reported when the .bcs is merely absent.
  const bool csv_unreadable = table->LastFailure() == VelaCsvRead::Failure::kMalformed;
  const std::string csv = *file;
  *file = base + ".bcs";
  if (table->ReadFile(*file)) return TableFile::kRead;
  if (table->LastFailure() == VelaCsvRead::Failure::kLfOnly) {
    ShowError("%s", VelaLfOnlyMessage(*file).c_str());
    return TableFile::kRefused;
  }
  // One note per missing table, chosen in this order: the unreadable CSV, else an unreadable .bcs,
  // else not found under the name without extension, e.g. scenario/_cg.
  if (csv_unreadable)
    notes->push_back(VelaUnreadableNote(csv));
  else if (table->LastFailure() == VelaCsvRead::Failure::kMalformed)
    notes->push_back(VelaUnreadableNote(*file));
  else
    notes->push_back(VelaNotFoundNote(base));
  return TableFile::kMissing;
}

// The column of each keyword (the last occurrence), -1 when absent.
std::vector<int> FindColumns(const VelaCsvRead& table, const std::vector<const char*>& keywords) {
  // Each keyword's slot starts at -1, and a later matching column overwrites an earlier one: with
  // %no% in columns 2 and 5 the result is 5.
  std::vector<int> columns(keywords.size(), -1);
  // Only header row 0 is scanned, and at most its first kHeaderColumns cells, so a keyword in
  // column 100 or beyond stays -1.
  int count = std::min(table.GetColumnCount(0), kHeaderColumns);
  for (int column = 0; column < count; ++column) {
    std::string cell = table.GetString(column, 0);
    for (size_t i = 0; i < keywords.size(); ++i)
      if (vela_sjis::EqualsNoCase(cell, keywords[i])) columns[i] = column;
  }
  return columns;
}

// Reports the table's message when one of the first `required` columns is missing.
bool HasRequired(const std::vector<int>& columns, size_t required, const char* message) {
  // Only the first `required` entries are checked, so each loader lists its required keywords
  // first; LoadCg passes 3, which makes %no%, %filename% and %thumbnail% required.
  for (size_t i = 0; i < required; ++i) {
    if (columns[i] < 0) {
      // The message is shown once, for the first absent column, and the loader then returns E_FAIL
      // without reading any row.
      ShowError("%s", message);
      return false;
    }
  }
  return true;
}

// An absent optional column (-1) writes nothing, so this row leaves that path unset rather than
// writing an empty string.
void CopyString(IGCDBNode* tables, const VelaCsvRead& table, int column, int row, const std::string& path) {
  if (column >= 0) vela_cdb::WriteString(tables, path, table.GetString(column, row));
}

VelaResult LoadCg(IGCDBNode* tables, const VelaCsvRead& table) {
  enum { kNo, kFile, kThumb, kInfo, kType };
  auto col = FindColumns(table, {"%no%", "%filename%", "%thumbnail%", "%info%", "%type%"});
  if (!HasRequired(col, 3, "列定義が異常です（cg table)")) return E_FAIL;
  for (int row = 1; row < table.GetRowCount(); ++row) {
    // Rows whose number cell is not an integer, such as blank or note rows, are skipped. A row
    // numbered 12 writes cg/12/filename, cg/12/thumbnail and so on, and a later row with the same
    // number writes the same paths.
    if (table.GetCellType(col[kNo], row) != VelaCsvRead::kInteger) continue;
    std::string base = VelaFormat("cg/%d/", table.GetInt(col[kNo], row));
    CopyString(tables, table, col[kFile], row, base + "filename");
    CopyString(tables, table, col[kThumb], row, base + "thumbnail");
    CopyString(tables, table, col[kInfo], row, base + "info");
    CopyString(tables, table, col[kType], row, base + "type");
  }
  return S_OK;
}

VelaResult LoadBg(IGCDBNode* tables, const VelaCsvRead& table) {
  enum { kNo, kFile, kInfo };
  auto col = FindColumns(table, {"%no%", "%filename%", "%info%"});
  if (!HasRequired(col, 2, "列定義が異常です（bg table)")) return E_FAIL;
  for (int row = 1; row < table.GetRowCount(); ++row) {
    // Same row rule as LoadCg; only %no% and %filename% are required here.
    if (table.GetCellType(col[kNo], row) != VelaCsvRead::kInteger) continue;
    std::string base = VelaFormat("bg/%d/", table.GetInt(col[kNo], row));
    CopyString(tables, table, col[kFile], row, base + "filename");
    CopyString(tables, table, col[kInfo], row, base + "info");
  }
  return S_OK;
}

VelaResult LoadMusic(IGCDBNode* tables, const VelaCsvRead& table) {
  enum { kNo, kFile, kVolume, kPos, kLoop, kInfo, kTitle };
  auto col = FindColumns(table, {"%no%", "%filename%", "%volume%", "%pos%", "%loop%", "%info%", "%title%"});
  if (!HasRequired(col, 2, "列定義が異常です（mu table)")) return E_FAIL;
  for (int row = 1; row < table.GetRowCount(); ++row) {
    if (table.GetCellType(col[kNo], row) != VelaCsvRead::kInteger) continue;
    std::string base = VelaFormat("music/%d/", table.GetInt(col[kNo], row));
    CopyString(tables, table, col[kFile], row, base + "filename");
    // Volume and start_pos are written as numbers for every numbered row.
    vela_cdb::WriteLong(tables, base + "volume", table.GetInt(col[kVolume], row));
    std::string loop = table.GetString(col[kLoop], row);
    // Loop is off (0) only when the cell starts with F or f, so FALSE or false turn it off; an
    // empty cell or any other text leaves it on (1).
    vela_cdb::WriteLong(tables, base + "loop", (!loop.empty() && (loop[0] == 'F' || loop[0] == 'f')) ? 0 : 1);
    vela_cdb::WriteLong(tables, base + "start_pos", table.GetInt(col[kPos], row));
    CopyString(tables, table, col[kInfo], row, base + "info");
    CopyString(tables, table, col[kTitle], row, base + "title");
  }
  return S_OK;
}

VelaResult LoadEvent(IGCDBNode* tables, const VelaCsvRead& table) {
  enum { kNo, kLabel, kCg, kTn, kComment, kType };
  auto col = FindColumns(table, {"%no%", "%label%", "%cg%", "%tn%", "%comment%", "%type%"});
  if (!HasRequired(col, 2, "列定義が異常です（event table)")) return E_FAIL;
  for (int row = 1; row < table.GetRowCount(); ++row) {
    // Unlike the cg, bg and music tables, a row is skipped only when its number cell is empty, not
    // when it fails to be an integer.
    if (table.IsEmpty(col[kNo], row)) continue;
    std::string base = VelaFormat("event/%d/", table.GetInt(col[kNo], row));
    CopyString(tables, table, col[kLabel], row, base + "label");
    // The cg field is stored as a number, and only when its column exists; the other event fields
    // are strings.
    if (col[kCg] >= 0) vela_cdb::WriteLong(tables, base + "cg", table.GetInt(col[kCg], row));
    CopyString(tables, table, col[kTn], row, base + "tn");
    CopyString(tables, table, col[kComment], row, base + "comment");
    CopyString(tables, table, col[kType], row, base + "type");
  }
  return S_OK;
}

VelaResult LoadVariable(IGCDBNode* tables, const VelaCsvRead& table) {
  enum { kName, kType, kDefault };
  auto col = FindColumns(table, {"%name%", "%type%", "%default%"});
  if (!HasRequired(col, 2, "列定義が異常です（va table)")) return E_FAIL;
  for (int row = 1; row < table.GetRowCount(); ++row) {
    if (table.IsEmpty(col[kName], row)) continue;
    std::string name = table.GetString(col[kName], row);
    std::string type = table.GetString(col[kType], row);
    // The scope is the first character of the type cell: l or L, or an empty cell, gives
    // /variable/local/; g or G gives /variable/global/; any other type skips the row.
    char scope = type.empty() ? 'l' : type[0];
    const char* tree = nullptr;
    if (scope == 'l' || scope == 'L') tree = "/variable/local/";
    if (scope == 'g' || scope == 'G') tree = "/variable/global/";
    if (!tree) continue;
    // The default is read as an integer and is 0 without a %default% column; e.g. name flag_a,
    // type g and default 3 write /variable/global/flag_a = 3.
    vela_cdb::WriteLong(tables, tree + name, col[kDefault] >= 0 ? table.GetInt(col[kDefault], row) : 0);
  }
  return S_OK;
}

VelaResult LoadDefine(IGCDBNode* tables, const VelaCsvRead& table) {
  enum { kName, kReplace };
  auto col = FindColumns(table, {"%name%", "%replace%"});
  if (!HasRequired(col, 2, "列定義が異常です（def table)")) return E_FAIL;
  for (int row = 1; row < table.GetRowCount(); ++row) {
    if (table.IsEmpty(col[kName], row)) continue;
    // Each name maps to its replacement string under define/<name>; a repeated name writes the
    // same path again.
    vela_cdb::WriteString(tables, "define/" + table.GetString(col[kName], row), table.GetString(col[kReplace], row));
  }
  return S_OK;
}

VelaResult LoadProject(IGCDBNode* tables, const VelaCsvRead& table) {
  enum { kFile, kMacro };
  auto col = FindColumns(table, {"%filename%", "%macro%"});
  // Only %filename% is required; %macro% is optional.
  if (!HasRequired(col, 1, "列定義が異常です（pj table)")) return E_FAIL;
  IGCDBDataStringArray* files = tables->GetStringArray("project/files");
  int count = 0;
  for (int row = 1; row < table.GetRowCount(); ++row)
    if (!table.IsEmpty(col[kFile], row)) files->SetAt(table.GetString(col[kFile], row), count++);
  // Without a %macro% column no macrofiles array is touched.
  if (col[kMacro] < 0) return S_OK;
  IGCDBDataStringArray* macros = tables->GetStringArray("project/macrofiles");
  count = 0;
  for (int row = 1; row < table.GetRowCount(); ++row) {
    if (table.IsEmpty(col[kFile], row)) continue;
    std::string flag = table.GetString(col[kMacro], row);
    // A file counts as a macro file when its flag starts with t or T. Macrofiles keeps its own
    // index, so it holds only those files, packed from 0.
    if (!flag.empty() && (flag[0] == 't' || flag[0] == 'T')) macros->SetAt(table.GetString(col[kFile], row), count++);
  }
  return S_OK;
}

// The speakers whose voices the player may set apart (the sound settings),
// in the table's order: the name the story gives as the true name (and the
// settings show), an identifier, and a voice file to sample.
VelaResult LoadSpeaker(IGCDBNode* tables, const VelaCsvRead& table) {
  enum { kName, kId, kVoice };
  auto col = FindColumns(table, {"%name%", "%id%", "%voice%"});
  if (!HasRequired(col, 1, "列定義が異常です（speaker table)")) return E_FAIL;
  IGCDBDataStringArray* names = tables->GetStringArray("speaker/names");
  IGCDBDataStringArray* ids = tables->GetStringArray("speaker/ids");
  IGCDBDataStringArray* voices = tables->GetStringArray("speaker/voices");
  // The three arrays are parallel, with one index per row that has a name. Ids and voices stay
  // aligned with names and hold empty strings when their optional columns are absent.
  int count = 0;
  for (int row = 1; row < table.GetRowCount(); ++row) {
    // A row without a name is skipped and takes no index.
    if (table.IsEmpty(col[kName], row)) continue;
    names->SetAt(table.GetString(col[kName], row), count);
    ids->SetAt(col[kId] >= 0 ? table.GetString(col[kId], row) : std::string(), count);
    voices->SetAt(col[kVoice] >= 0 ? table.GetString(col[kVoice], row) : std::string(), count);
    ++count;
  }
  return S_OK;
}

// ---- _stand ----------------------------------------------------------------

struct Character {
  // The STX file named on the character's definition row.
  std::string stx;
  // The cloth of the first cloth row after the definition row; empty when none follows.
  std::string default_cloth;
  std::map<std::string, std::map<int, int>> clothes;  // cloth -> face no -> index
};

// Rows of the %sys% column that mark the face-number row and the first and last definition rows;
// -1 while not found.
struct StandMarkers {
  int face_no = -1;
  int begin = -1;
  int end = -1;
};

// Rows from 1 on are searched, and the last occurrence of each marker wins.
StandMarkers FindMarkers(const VelaCsvRead& table, int sys_column) {
  StandMarkers markers;
  for (int row = 1; row < table.GetRowCount(); ++row) {
    std::string cell = table.GetString(sys_column, row);
    if (vela_sjis::EqualsNoCase(cell, "%face_no%")) markers.face_no = row;
    if (vela_sjis::EqualsNoCase(cell, "%def_begin%")) markers.begin = row;
    if (vela_sjis::EqualsNoCase(cell, "%def_end%")) markers.end = row;
  }
  return markers;
}

VelaResult LoadStand(IGCDBNode* tables, const VelaCsvRead& table) {
  enum { kSys, kCharId, kStx, kCloth, kFaceBegin, kFaceEnd };
  auto col = FindColumns(table, {"%sys%", "%char_id%", "%stx%", "%cloth_id%", "%fb%", "%fe%"});
  StandMarkers markers = FindMarkers(table, col[kSys]);
  // Without both definition markers the stand table defines nothing, and this is not an error.
  if (markers.begin < 0 || markers.end < 0) return S_OK;

  // Characters are gathered first and written after the loop, so a row that fails leaves nothing
  // of this table in the tree; std::map orders the output by id and by cloth.
  std::map<std::string, Character> characters;
  std::string current;
  bool default_pending = false;
  // The range includes both marker rows, so the rows holding %def_begin% and %def_end% are read as
  // data too.
  for (int row = markers.begin; row <= markers.end; ++row) {
    std::string id = table.GetString(col[kCharId], row);
    // A row with a character id starts that character; the rows below it without an id add cloths
    // to it.
    if (!id.empty()) {
      current = id;
      std::string stx = table.GetString(col[kStx], row);
      if (stx.empty()) {
        ShowError("stx:キャラクター定義にファイル名がありません(%s)", id.c_str());
        return E_FAIL;
      }
      // Defining the same id again replaces its stx and makes its next cloth the default again,
      // while its earlier cloths stay.
      characters[id].stx = stx;
      default_pending = true;
    }
    std::string cloth = table.GetString(col[kCloth], row);
    // Cloth rows before any character row, and rows without a cloth, add nothing.
    if (current.empty() || cloth.empty()) continue;
    Character& character = characters[current];
    if (default_pending) {
      character.default_cloth = cloth;
      default_pending = false;
    }
    // The cloth entry is created even when no face columns exist, but it writes no face_map keys
    // unless faces are found.
    std::map<int, int>& faces = character.clothes[cloth];
    if (col[kFaceBegin] < 0 || col[kFaceEnd] < 0) continue;
    // Columns %fb% through %fe% inclusive; each column's face number is read from the %face_no%
    // row, and a column with no number there is skipped.
    for (int c = col[kFaceBegin]; c <= col[kFaceEnd]; ++c) {
      std::string number = table.GetString(c, markers.face_no);
      if (number.empty()) continue;
      std::string value = table.GetString(c, row);
      // @ stands for the column's own face number: under face number 4, @ maps face 4 to index 4,
      // while 9 maps face 4 to index 9. Empty cells give no entry.
      if (value == "@") value = number;
      if (!value.empty()) faces[VelaAtolSaturated(number)] = VelaAtolSaturated(value);
    }
  }
  // For each character this writes stand/<id>/stx, then stand/<id>/face_map/<cloth>/<face> = index
  // for every face, then stand/<id>/default_cloth.
  for (const auto& [id, character] : characters) {
    vela_cdb::WriteString(tables, "stand/" + id + "/stx", character.stx);
    for (const auto& [cloth, faces] : character.clothes)
      for (const auto& [face, index] : faces)
        vela_cdb::WriteLong(tables, VelaFormat("stand/%s/face_map/%s/%d", id.c_str(), cloth.c_str(), face), index);
    vela_cdb::WriteString(tables, "stand/" + id + "/default_cloth", character.default_cloth);
  }
  return S_OK;
}

// Pairs a table name, the file name without scenario/ and extension, with the function that copies
// that table.
struct TableLoader {
  const char* name;
  VelaResult (*load)(IGCDBNode*, const VelaCsvRead&);
};

}  // namespace

VelaResult VelaLoadTables(IGCDBNode* tables, VelaLoadNotes* notes) {
  // Tables load in this order, and a failure in one leaves every later table unread.
  static const TableLoader kLoaders[] = {
      {"_cg", LoadCg},         {"_bg", LoadBg},           {"_stand", LoadStand},
      {"_music", LoadMusic},   {"_event", LoadEvent},     {"_variable", LoadVariable},
      {"_define", LoadDefine}, {"_project", LoadProject}, {"_speaker", LoadSpeaker},
  };
  for (const TableLoader& loader : kLoaders) {
    VelaCsvRead table;
    std::string file;
    TableFile found = OpenTable(loader.name, &table, &file, notes);
    // A missing table has already been noted by OpenTable and is not an error.
    if (found == TableFile::kMissing) continue;
    // A refused LF-only file counts as a failure of its table without running the loader.
    VelaResult result = found == TableFile::kRead ? loader.load(tables, table) : E_FAIL;
    if (Failed(result)) {
      // The note names the file read or tried last, e.g. scenario/_cg.bcs when the .csv was
      // absent.
      notes->push_back(VelaFailedNote(file));
      return result;
    }
  }
  return S_OK;
}
