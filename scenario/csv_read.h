// The table reader of scenario files and definition tables: a grid of typed
// cells parsed from CSV text (Shift-JIS) or from the compiled "BCS" form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class IGStream;

class VelaCsvRead {
 public:
  enum CellType : uint8_t { kEmpty = 0, kInteger = 1, kReal = 2, kString = 3 };

  // One 8-byte entry of the cell table: the value is an int32, the bits of
  // a float, or the offset of the text in the string area.
  struct Cell {
    uint8_t type = kEmpty;
    uint8_t reserved[3] = {0, 0, 0};
    uint32_t value = 0;
  };
  struct Row {
    uint32_t count = 0;
    uint32_t first = 0;
  };

  // Why the last read gave no table.
  enum class Failure : uint8_t {
    kNone,
    kNotFound,   // the name could not be opened (ReadFile)
    kMalformed,  // neither a compiled table nor CSV text (an unclosed quote)
    kLfOnly,     // CSV text with line feeds but no carriage return at all
  };

  // Reads the whole stream and parses it: compiled form first, then CSV.
  // CSV text whose lines end with a line feed alone would read as one row
  // (only a carriage return ends a row), so text that holds line feeds but
  // no carriage return is refused (kLfOnly).
  bool ReadStream(IGStream* stream);
  // Opens the logical name through the resource opener and reads it.
  bool ReadFile(std::string_view name);
  // Parses bytes held in memory the same way as ReadStream.
  bool ReadBytes(std::string_view bytes);

  Failure LastFailure() const { return failure_; }

  // Writes the compiled form; false when the stream took fewer bytes.
  bool WriteCompiled(IGStream* stream) const;

  int GetRowCount() const { return static_cast<int>(rows_.size()); }
  int GetMaxColumns() const { return max_columns_; }
  int GetCellCount() const { return static_cast<int>(cells_.size()); }
  // Out-of-range positions read as empty cells.
  int GetColumnCount(int row) const;
  int GetCellType(int column, int row) const;
  bool IsEmpty(int column, int row) const { return GetCellType(column, row) == kEmpty; }
  std::string GetString(int column, int row) const;
  // The text of a string cell without a copy; empty for other cells.
  std::string_view GetText(int column, int row) const;
  int GetInt(int column, int row) const;

  // Parsers of one form each, on NUL-terminated text (exposed for tests).
  bool ParseCsv(const char* text);
  bool ParseCompiled(const uint8_t* bytes, size_t size);

 private:
  const Cell* FindCell(int column, int row) const;
  void Clear();

  int max_columns_ = 0;
  Failure failure_ = Failure::kNone;
  std::vector<Row> rows_;
  std::vector<Cell> cells_;
  std::vector<char> strings_;
};

// The message for a file refused with Failure::kLfOnly, naming the file.
std::string VelaLfOnlyMessage(std::string_view file);

// Integer reading of a text as atol does, but saturated to the int range.
int32_t VelaAtolSaturated(std::string_view text);
