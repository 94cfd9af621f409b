// Reading CSV tables as spreadsheet programs save them: UTF-8 with or without
// a byte-order mark, or Shift-JIS; CRLF, LF or CR at the ends of rows; cells
// quoted always or only where needed, with line breaks of either kind inside
// quoted cells.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class SourceEncoding { kGuess, kUtf8, kShiftJis };

// Something found at a place of a table. Rows and columns count from 1, as a
// spreadsheet shows them; 0 where the place is not a cell.
struct CsvProblem {
  enum Kind { kError, kWarning };
  Kind kind = kError;
  int row = 0;
  int column = 0;
  std::string message;  // UTF-8
};

struct SpreadsheetTable {
  SourceEncoding encoding = SourceEncoding::kUtf8;  // what the bytes were read as
  // The cells as UTF-8; a line break inside a cell is one LF.
  std::vector<std::vector<std::string>> rows;
};

// Decodes the bytes (kGuess: a UTF-8 byte-order mark or valid UTF-8 means
// UTF-8, otherwise Shift-JIS) and splits them into rows and cells. False,
// with the reason in *problem, when the bytes are not a table in either
// encoding.
bool ReadSpreadsheetCsv(std::string_view bytes, SourceEncoding encoding, SpreadsheetTable* table, CsvProblem* problem);

// "A" for column 1, "Z" for 26, "AA" for 27, as spreadsheets name columns.
std::string ColumnLetters(int column);
