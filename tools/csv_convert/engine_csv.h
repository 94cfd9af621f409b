// Writing a table in the form the engine reads: Shift-JIS (CP932), CRLF at
// the end of every row, a line break inside a cell as LF alone, and quotes
// only around cells that hold a comma, a quote or a line break.
#pragma once

#include <string>
#include <vector>

#include "tools/csv_convert/spreadsheet_csv.h"

struct EngineCsv {
  std::string bytes;  // the file, written only when there is no error
  std::vector<CsvProblem> problems;

  bool HasErrors() const;
};

// Converts the table and checks it the way the engine will read it:
// - a character that Shift-JIS cannot hold is an error, one per cell;
// - a cell of a column the player reads (the header's "%text%", "%replace%"
//   and "%title%", and "%name%" in scenario files) that the engine would
//   take for a number and show differently ("001" shows as "1", "1.0" as
//   "1.000000") is a warning.
EngineCsv WriteEngineCsv(const SpreadsheetTable& table);
