/*
 * Converts a UTF-8 SpreadsheetTable into the bytes the engine reads, in three stages run by
 * Writer::Run. Encode converts every cell to CP932, Run joins the cells with commas and CRLF row
 * ends and quotes cells where needed, and CheckReading parses those bytes back with VelaCsvRead
 * and compares every cell with what was written. Problems collect in result_, and Report turns
 * zero-based indexes into the one-based places a spreadsheet shows. The header row, read by
 * TextColumns, decides which numeric mismatches earn a warning. Any error clears the bytes, so
 * nothing is written.
 */
#include "tools/csv_convert/engine_csv.h"

#include <cstdio>
#include <set>

#include "base/ascii.h"
#include "platform/text_codec.h"
#include "scenario/csv_read.h"

namespace {

// The header keywords of columns whose cells the player reads.
std::set<int> TextColumns(const SpreadsheetTable& table) {
  std::set<int> columns;
  // An empty table has no header, so no column counts as text.
  if (table.rows.empty()) return columns;
  const std::vector<std::string>& header = table.rows.front();
  bool scenario = false;
  // The file counts as a scenario when any header cell is "%seq%" in any case; only then does a
  // "%name%" column count as text.
  for (const std::string& cell : header) scenario = scenario || vela_ascii::EqualsNoCase(cell, "%seq%");
  for (int i = 0; i < static_cast<int>(header.size()); ++i) {
    for (const char* keyword : {"%text%", "%replace%", "%title%"})
      if (vela_ascii::EqualsNoCase(header[i], keyword)) columns.insert(i);
    if (scenario && vela_ascii::EqualsNoCase(header[i], "%name%")) columns.insert(i);
  }
  return columns;
}

std::string Describe(std::string_view utf8_character) {
  // The code point, for characters that look alike.
  uint32_t code = 0;
  auto bytes = reinterpret_cast<const unsigned char*>(utf8_character.data());
  size_t length = utf8_character.size();
  if (length == 1) {
    code = bytes[0];
  } else if (length > 1) {
    // Keeps the payload bits of the lead byte: the mask is 0x1F for 2 bytes, 0x0F for 3 and 0x07
    // for 4. For C3 A9 this gives 0xC3 & 0x1F = 3, then 3 << 6 | 0x29 = 0xE9, so the text is
    // "U+00E9".
    code = bytes[0] & (0xFF >> (length + 1));
    for (size_t i = 1; i < length; ++i) code = code << 6 | (bytes[i] & 0x3F);
  }
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", code);
  return "\"" + std::string(utf8_character) + "\" (" + text + ")";
}

// The UTF-8 character that begins at offset (the cell is valid UTF-8).
std::string_view CharacterAt(std::string_view text, size_t offset) {
  // Steps past the continuation bytes (10xxxxxx) that follow the lead byte at offset.
  size_t end = offset + 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return text.substr(offset, end - offset);
}

// A cell holding a comma, a quote, CR or LF is quoted; any other cell is written bare.
bool NeedsQuotes(const std::string& cell) { return cell.find_first_of(",\"\n\r") != std::string::npos; }

void AppendCell(const std::string& cell, std::string* out) {
  if (!NeedsQuotes(cell)) {
    *out += cell;
    return;
  }
  *out += '"';
  for (char c : cell) {
    // Each quote is doubled inside the quotes, so a"b is written as "a""b".
    if (c == '"') *out += '"';
    *out += c;
  }
  *out += '"';
}

class Writer {
 public:
  explicit Writer(const SpreadsheetTable& table) : table_(table), text_columns_(TextColumns(table)) {}

  EngineCsv Run() {
    std::vector<std::vector<std::string>> cells = Encode();
    for (const auto& row : cells) {
      for (size_t i = 0; i < row.size(); ++i) {
        if (i) result_.bytes += ',';
        AppendCell(row[i], &result_.bytes);
      }
      result_.bytes += "\r\n";
    }
    // The read-back check runs only when encoding found no error, because the bytes are discarded
    // anyway when an error exists.
    if (!result_.HasErrors()) CheckReading(cells);
    if (result_.HasErrors()) result_.bytes.clear();
    return std::move(result_);
  }

 private:
  void Report(CsvProblem::Kind kind, size_t row, size_t column, std::string message) {
    result_.problems.push_back({kind, static_cast<int>(row) + 1, static_cast<int>(column) + 1, std::move(message)});
  }

  // Every cell in CP932; cells that do not convert are reported and left out.
  std::vector<std::vector<std::string>> Encode() {
    std::vector<std::vector<std::string>> cells(table_.rows.size());
    for (size_t r = 0; r < table_.rows.size(); ++r) {
      for (size_t c = 0; c < table_.rows[r].size(); ++c) {
        const std::string& text = table_.rows[r][c];
        std::string converted;
        size_t bad = 0;
        if (!platform::Utf8ToCp932Exact(text, &converted, &bad))
          Report(CsvProblem::kError, r, c, Describe(CharacterAt(text, bad)) + " cannot be written in Shift-JIS");
        cells[r].push_back(std::move(converted));
      }
    }
    return cells;
  }

  // Reads the written bytes with the engine's own reader and compares.
  void CheckReading(const std::vector<std::vector<std::string>>& cells) {
    VelaCsvRead reader;
    // When the whole parse fails, the problem is reported at row 1, column 1, after Report adds
    // one to each index.
    if (!reader.ParseCsv(result_.bytes.c_str())) {
      Report(CsvProblem::kError, 0, 0, "the engine cannot read the converted table");
      return;
    }
    for (size_t r = 0; r < cells.size(); ++r) {
      for (size_t c = 0; c < cells[r].size(); ++c) {
        int row = static_cast<int>(r), column = static_cast<int>(c);
        // The reader takes the column first and the row second.
        std::string read = reader.GetString(column, row);
        if (read == cells[r][c]) continue;
        int type = reader.GetCellType(column, row);
        // Only cells the reader typed as integer or real are tolerated. Such a cell gets a warning
        // in a text column (for example "001" read back as "1") and no report in any other column.
        bool number = type == VelaCsvRead::kInteger || type == VelaCsvRead::kReal;
        if (!number) {
          Report(CsvProblem::kError, r, c, "the engine would read this cell differently");
        } else if (text_columns_.count(column)) {
          Report(CsvProblem::kWarning, r, c,
                 "\"" + table_.rows[r][c] + "\" is read as a number and shows as \"" + platform::Cp932ToUtf8(read) +
                     "\"; write it as \\" + table_.rows[r][c] + " to keep it as text");
        }
      }
    }
  }

  const SpreadsheetTable& table_;
  std::set<int> text_columns_;
  EngineCsv result_;
};

}  // namespace

// A result without errors may still carry warnings.
bool EngineCsv::HasErrors() const {
  for (const CsvProblem& problem : problems)
    if (problem.kind == CsvProblem::kError) return true;
  return false;
}

EngineCsv WriteEngineCsv(const SpreadsheetTable& table) { return Writer(table).Run(); }
