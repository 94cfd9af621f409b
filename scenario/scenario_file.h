// The in-memory story: one record per appended scenario file, its column
// map, and the labels of all files.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "framework/component/ref_ptr.h"
#include "scenario/csv_read.h"

// Column roles of a scenario file, in the order of the column map.
enum VelaColumnRole : int {
  kColLine = 0,
  kColSeq,
  kColEffect,
  kColMusic,
  kColVoice,
  kColCg,
  kColBg,
  kColOv,
  kColStandName0,                        // st0_name .. st9_name
  kColStandFace0 = kColStandName0 + 10,  // st0_face .. st9_face
  kColTime = kColStandFace0 + 10,
  kColLayer,
  kColTrueName,
  kColName,
  kColPageFlag,
  kColText,
  kColComment,
  kColumnRoleCount,
};
static_assert(kColumnRoleCount == 35);

inline constexpr int kStandSlots = 10;

// The column index of each role in one file; -1 when the file lacks it.
// Plain ints, so a column past 127 keeps its index.
struct ColumnMap {
  std::array<int, kColumnRoleCount> index;
  ColumnMap() { index.fill(-1); }
  int operator[](int role) const { return index[static_cast<size_t>(role)]; }
  bool Has(int role) const { return (*this)[role] >= 0; }
};

// A row of a table as the spreadsheet that edits it numbers it: the header,
// row 0 here, is the spreadsheet's row 1. Every message that names a row
// counts this way, as the authors' tools do.
inline int VelaSpreadsheetRow(int row) { return row + 1; }

struct ScenarioFile {
  std::string name;
  int number = 0;
  ref_ptr<VelaCsvRead> table;
  ColumnMap columns;

  int RowCount() const { return table->GetRowCount(); }
  // The text of a role's cell in a row ("" for a missing role or cell).
  std::string Cell(int role, int row) const;
  int CellInt(int role, int row) const;
  bool CellEmpty(int role, int row) const;
  // The line cell of the row holds the continuation mark.
  bool IsContinuation(int row) const;
  // The row's line cell is empty: a block ends there.
  bool IsLineEmpty(int row) const { return CellEmpty(kColLine, row); }
};

enum VelaLabelKind : int {
  kLabelNone = 0,
  kLabelMajor = 1,
  kLabelMinor = 2,     // minor label inside a major label
  kLabelSub = 3,       // subroutine label
  kLabelSubMinor = 4,  // minor label inside a subroutine label
};

struct LabelEntry {
  std::string major;  // the enclosing major or subroutine name
  std::string minor;  // for a minor label, its cell text with the "*"
  std::string key;    // the full key
  int row = 0;
  int line = 0;
  int file = 0;
  int kind = kLabelNone;

  bool InSubroutine() const { return kind == kLabelSub || kind == kLabelSubMinor; }
};

// The line cell text that continues the line above ("↓").
extern const char kVelaContinueMark[];
