/*
 * Turns a table into rows, cells and one string area, either from CSV text or from the compiled
 * "BCS" form, and writes that form back out. ReadFile opens a name and hands the stream to
 * ReadStream, which reads every byte into ReadBytes. ReadBytes tries ParseCompiled first, then
 * refuses line-feed-only text, then runs ParseCsv. ParseCsv scans the text twice with ScanCsv: a
 * counting pass sizes the buffers and a filling pass stores typed cells. The getters reach cells
 * through FindCell, which turns every out-of-range position into a null, read as empty.
 */
#include "scenario/csv_read.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/byte_order.h"
#include "base/sjis.h"
#include "base/string_format.h"
#include "framework/component/ref_ptr.h"
#include "scenario/resource_opener.h"
#include "scenario/sealed_area.h"
#include "storage/lzss.h"
#include "storage/mem_stream.h"
#include "storage/stream.h"

namespace {

// Walks CSV text cell by cell. The sink gets Cell(begin, end) for each cell's
// raw bytes and EndRow() after the last cell of each row. Returns false on an
// unclosed quote.
template <class Sink>
bool ScanCsv(const char* text, Sink& sink) {
  // Bytes are unsigned, so Shift-JIS lead bytes compare correctly against the lead-byte test.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* cell = p;
  bool quoted = false;
  // For example, `"ab"c` fails because its last byte is not a quote, and a lone `"` fails because
  // it is shorter than two bytes.
  auto end_cell = [&](const unsigned char* end) -> bool {
    // A cell that opens with a quote must close with one.
    if (cell < end && *cell == '"' && (end - cell < 2 || end[-1] != '"')) return false;
    sink.Cell(reinterpret_cast<const char*>(cell), reinterpret_cast<const char*>(end));
    return true;
  };
  for (;;) {
    unsigned char c = *p;
    if (quoted) {
      if (c == 0) return false;
      if (c == '"') {
        // A doubled quote inside quotes is an escaped quote and keeps the cell quoted.
        if (p[1] == '"') {
          p += 2;
        } else {
          quoted = false;
          ++p;
        }
        continue;
      }
      // A lead byte followed by a trail byte is stepped over as one character, so its second byte
      // is never read as a delimiter.
      p += (vela_sjis::IsLeadByte(c) && vela_sjis::IsTrailByte(p[1])) ? 2 : 1;
      continue;
    }
    switch (c) {
      case '"':
        quoted = true;
        ++p;
        continue;
      case ',':
        if (!end_cell(p)) return false;
        ++p;
        // A line feed right after a comma is skipped, so it never opens the next cell.
        if (*p == '\n') ++p;
        cell = p;
        continue;
      // Only a carriage return ends a row, and one following line feed is swallowed. So `a,b\r\n`
      // gives the row {a, b}, then the NUL adds a final row holding one empty cell.
      case '\r':
        if (!end_cell(p)) return false;
        sink.EndRow();
        ++p;
        if (*p == '\n') ++p;
        cell = p;
        continue;
      case 0:
        if (!end_cell(p)) return false;
        sink.EndRow();
        return true;
      default:
        p += (vela_sjis::IsLeadByte(c) && vela_sjis::IsTrailByte(p[1])) ? 2 : 1;
    }
  }
}

// Sizes the filling pass. string_bound adds each non-empty cell's length plus a NUL, which is
// never less than the filling pass writes, because quote stripping and doubled-quote collapsing
// only shrink text.
struct CountingSink {
  size_t rows = 0;
  size_t cells = 0;
  size_t row_cells = 0;
  size_t max_columns = 0;
  size_t string_bound = 0;
  void Cell(const char* begin, const char* end) {
    ++cells;
    ++row_cells;
    if (end > begin) string_bound += static_cast<size_t>(end - begin) + 1;
  }
  void EndRow() {
    ++rows;
    if (row_cells > max_columns) max_columns = row_cells;
    row_cells = 0;
  }
};

// Number rule: digits, one leading sign, at most one point, one digit at least.
// Returns 0 for text, 1 for an integer, 2 for a real.
int NumericKind(const char* begin, const char* end) {
  // `+` and `-` alone, `1.2.3` and ` 1` are text, `.5` is a real and `-12` is an integer.
  if (begin == end) return 0;
  const char* p = begin;
  if (*p == '+' || *p == '-') ++p;
  int digits = 0;
  int points = 0;
  for (; p < end; ++p) {
    if (*p >= '0' && *p <= '9') {
      ++digits;
    } else if (*p == '.') {
      if (++points > 1) return 0;
    } else {
      return 0;
    }
  }
  if (digits == 0) return 0;
  return points ? 2 : 1;
}

// Stores cells into the reserved vectors. The string area was sized by CountingSink, so the raw
// writes through out stay within it.
struct FillingSink {
  std::vector<VelaCsvRead::Row>& rows;
  std::vector<VelaCsvRead::Cell>& cells;
  std::vector<char>& strings;
  size_t string_used = 0;
  uint32_t row_first = 0;

  void Cell(const char* begin, const char* end) {
    // The quotes are stripped before typing, so `"12"` still becomes the integer 12.
    if (end - begin >= 2 && *begin == '"') {
      ++begin;
      --end;
    }
    VelaCsvRead::Cell cell;
    int kind = NumericKind(begin, end);
    if (begin == end) {
      cell.type = VelaCsvRead::kEmpty;
    } else if (kind == 1) {
      cell.type = VelaCsvRead::kInteger;
      cell.value = static_cast<uint32_t>(VelaAtolSaturated(std::string_view(begin, end - begin)));
    } else if (kind == 2) {
      cell.type = VelaCsvRead::kReal;
      float real = static_cast<float>(std::strtod(std::string(begin, end).c_str(), nullptr));
      std::memcpy(&cell.value, &real, sizeof real);
    } else {
      // The cell holds the text's offset in the area, and each text ends with a NUL so readers can
      // stop there.
      cell.type = VelaCsvRead::kString;
      cell.value = static_cast<uint32_t>(string_used);
      char* out = strings.data() + string_used;
      for (const char* p = begin; p < end; ++p) {
        *out++ = *p;
        if (*p == '"' && p + 1 < end && p[1] == '"') ++p;
      }
      *out++ = 0;
      string_used = static_cast<size_t>(out - strings.data());
    }
    cells.push_back(cell);
  }
  void EndRow() {
    uint32_t total = static_cast<uint32_t>(cells.size());
    // For example, a row of 3 cells after 5 earlier cells is stored as {count 3, first 5}.
    rows.push_back({total - row_first, row_first});
    row_first = total;
  }
};

}  // namespace

int32_t VelaAtolSaturated(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  // The negative limit is 2147483648, so `-2147483648` still reaches INT_MIN.
  const int64_t limit =
      negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min()) : std::numeric_limits<int32_t>::max();
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Clamping as soon as value reaches the limit keeps the int64 far from overflow. `2147483650`
    // stops at 2147483647. Reading stops at the first non-digit, so `12abc` gives 12.
    if (value >= limit) {
      value = limit;
      break;
    }
  }
  return static_cast<int32_t>(negative ? -value : value);
}

void VelaCsvRead::Clear() {
  max_columns_ = 0;
  rows_.clear();
  cells_.clear();
  strings_.clear();
}

bool VelaCsvRead::ParseCsv(const char* text) {
  Clear();
  CountingSink counts;
  if (!ScanCsv(text, counts)) return false;
  // Offsets and indexes are stored as uint32.
  if (counts.cells > std::numeric_limits<uint32_t>::max() || counts.string_bound > std::numeric_limits<uint32_t>::max())
    return false;
  rows_.reserve(counts.rows);
  cells_.reserve(counts.cells);
  strings_.resize(counts.string_bound);
  FillingSink fill{rows_, cells_, strings_};
  // The result is ignored because the counting pass already accepted the same text.
  ScanCsv(text, fill);
  strings_.resize(fill.string_used);
  max_columns_ = static_cast<int>(counts.max_columns);
  return true;
}

bool VelaCsvRead::ReadBytes(std::string_view bytes) {
  failure_ = Failure::kNone;
  if (ParseCompiled(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) return true;
  // Checked only after the compiled form fails. Empty bytes pass on to CSV and give one row with
  // one empty cell.
  if (bytes.find('\r') == std::string_view::npos && bytes.find('\n') != std::string_view::npos) {
    failure_ = Failure::kLfOnly;
    return false;
  }
  std::string text(bytes);  // adds the terminating NUL the parser stops at
  if (ParseCsv(text.c_str())) return true;
  failure_ = Failure::kMalformed;
  return false;
}

std::string VelaLfOnlyMessage(std::string_view file) {
  return VelaFormat("%s は改行コードが LF だけです。CRLF で保存し直してください", std::string(file).c_str());
}

const VelaCsvRead::Cell* VelaCsvRead::FindCell(int column, int row) const {
  if (row < 0 || row >= GetRowCount() || column < 0) return nullptr;
  const Row& entry = rows_[static_cast<size_t>(row)];
  // A column past the row's own count is absent even when it is below GetMaxColumns.
  if (static_cast<uint32_t>(column) >= entry.count) return nullptr;
  return &cells_[entry.first + static_cast<uint32_t>(column)];
}

int VelaCsvRead::GetColumnCount(int row) const {
  if (row < 0 || row >= GetRowCount()) return 0;
  return static_cast<int>(rows_[static_cast<size_t>(row)].count);
}

int VelaCsvRead::GetCellType(int column, int row) const {
  const Cell* cell = FindCell(column, row);
  return cell ? static_cast<int>(cell->type) : static_cast<int>(kEmpty);
}

std::string_view VelaCsvRead::GetText(int column, int row) const {
  const Cell* cell = FindCell(column, row);
  if (!cell || cell->type != kString) return {};
  // Ends at the NUL that both parsers guarantee after every text.
  return std::string_view(strings_.data() + cell->value);
}

std::string VelaCsvRead::GetString(int column, int row) const {
  const Cell* cell = FindCell(column, row);
  if (!cell) return {};
  char buffer[64];
  switch (cell->type) {
    case kInteger:
      std::snprintf(buffer, sizeof buffer, "%d", static_cast<int32_t>(cell->value));
      return buffer;
    case kReal: {
      float real;
      std::memcpy(&real, &cell->value, sizeof real);
      // "%f" gives six decimals, so 1.5 reads as "1.500000".
      return VelaFormat("%f", static_cast<double>(real));
    }
    case kString:
      return std::string(strings_.data() + cell->value);
    default:
      return {};
  }
}

int VelaCsvRead::GetInt(int column, int row) const {
  const Cell* cell = FindCell(column, row);
  if (!cell) return 0;
  switch (cell->type) {
    case kInteger:
      return static_cast<int32_t>(cell->value);
    case kReal: {
      float real;
      std::memcpy(&real, &cell->value, sizeof real);
      // Reals outside the int range saturate and the rest truncate toward zero, so -1.7 gives -1.
      if (std::isnan(real)) return 0;
      if (real >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
      if (real <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
      return static_cast<int32_t>(real);
    }
    case kString:
      return VelaAtolSaturated(strings_.data() + cell->value);
    default:
      return 0;
  }
}

bool VelaCsvRead::ReadStream(IGStream* stream) {
  Clear();
  // Set first so that a null stream or a short read reports kMalformed. ReadBytes resets it when
  // it runs.
  failure_ = Failure::kMalformed;
  if (!stream) return false;
  stream->Seek(0);
  uint32_t size = stream->GetSize();
  std::string bytes(size, '\0');
  if (size && stream->Read(bytes.data(), size) != size) return false;
  return ReadBytes(bytes);
}

bool VelaCsvRead::ReadFile(std::string_view name) {
  ref_ptr<IGStream> stream = OpenResource(name);
  if (!stream) {
    Clear();
    failure_ = Failure::kNotFound;
    return false;
  }
  return ReadStream(stream.get());
}

// ---- compiled form ---------------------------------------------------------

namespace {

// Header: the magic, then body size, row count, maximum columns, cell count and string size, each
// a little-endian uint32. Each row or cell entry takes 8 bytes.
constexpr uint32_t kHeaderSize = 24;
constexpr uint32_t kEntrySize = 8;

}  // namespace

bool VelaCsvRead::ParseCompiled(const uint8_t* bytes, size_t size) {
  Clear();
  // At least one encoded byte must follow the header.
  if (size < kHeaderSize + 1 || size > std::numeric_limits<uint32_t>::max()) return false;
  if (std::memcmp(bytes, "BCS\0", 4) != 0) return false;
  const uint32_t body_size = vela_bytes::ReadLE32(bytes + 4);
  const uint32_t row_count = vela_bytes::ReadLE32(bytes + 8);
  const uint32_t max_columns = vela_bytes::ReadLE32(bytes + 12);
  const uint32_t cell_count = vela_bytes::ReadLE32(bytes + 16);
  const uint32_t string_size = vela_bytes::ReadLE32(bytes + 20);
  const uint64_t table_bytes = (uint64_t{row_count} + cell_count) * kEntrySize;
  const uint32_t encoded_size = static_cast<uint32_t>(size - kHeaderSize);
  // The counts must fit the int getters, the tables must fit inside the body, and the body cannot
  // be larger than LZSS could decode from the encoded bytes.
  if (row_count > static_cast<uint32_t>(std::numeric_limits<int>::max()) ||
      max_columns > static_cast<uint32_t>(std::numeric_limits<int>::max()) || table_bytes > body_size ||
      body_size > VelaLZSS::MaxDecodedSize(encoded_size))
    return false;

  std::vector<uint8_t> body;
  uint32_t consumed = 0;
  VelaLZSS coder;
  if (coder.Decode(bytes + kHeaderSize, encoded_size, &body, body_size, &consumed) != VelaLZSS::kSuccess) return false;

  std::vector<char> strings;
  if (!UnsealStringArea(body.data() + table_bytes, static_cast<uint32_t>(body_size - table_bytes), string_size,
                        &strings))
    return false;
  // A NUL in the last byte guarantees that every string offset below string_size ends at a
  // terminator.
  if (string_size && strings[string_size - 1] != 0) return false;

  std::vector<Row> rows(row_count);
  const uint8_t* p = body.data();
  for (Row& row : rows) {
    row.count = vela_bytes::ReadLE32(p);
    row.first = vela_bytes::ReadLE32(p + 4);
    p += kEntrySize;
    // Written as count > cell_count - first, the test cannot overflow the way first + count could.
    if (row.first > cell_count || row.count > cell_count - row.first || row.count > max_columns) return false;
  }
  std::vector<Cell> cells(cell_count);
  for (Cell& cell : cells) {
    // The three reserved bytes are not read.
    cell.type = p[0];
    cell.value = vela_bytes::ReadLE32(p + 4);
    p += kEntrySize;
    if (cell.type > kString) return false;
    if (cell.type == kString && cell.value >= string_size) return false;
  }
  // The members change only after everything has been checked. Clear has already emptied them, so
  // any failure leaves an empty table.
  rows_ = std::move(rows);
  cells_ = std::move(cells);
  strings_ = std::move(strings);
  max_columns_ = static_cast<int>(max_columns);
  return true;
}

bool VelaCsvRead::WriteCompiled(IGStream* stream) const {
  if (!stream) return false;
  std::vector<uint8_t> body;
  body.reserve((rows_.size() + 1 + cells_.size()) * kEntrySize);
  for (const Row& row : rows_) {
    vela_bytes::AppendLE32(&body, row.count);
    vela_bytes::AppendLE32(&body, row.first);
  }
  // The sentinel row has count 0 and first equal to the cell count, so ParseCompiled accepts it. A
  // table read back therefore has one more, empty, row.
  vela_bytes::AppendLE32(&body, 0);  // the sentinel: an empty row after the last cell
  vela_bytes::AppendLE32(&body, static_cast<uint32_t>(cells_.size()));
  for (const Cell& cell : cells_) {
    // Type, three zero bytes and the value make up the 8-byte entry. With 2 rows and 5 cells, the
    // tables take (3 + 5) * 8 = 64 bytes before the string area.
    body.push_back(cell.type);
    body.insert(body.end(), 3, 0);
    vela_bytes::AppendLE32(&body, cell.value);
  }
  if (!SealStringArea(strings_, &body)) return false;
  std::vector<uint8_t> encoded;
  uint32_t encoded_size = 0;
  VelaLZSS coder;
  if (coder.Encode(body.data(), static_cast<uint32_t>(body.size()), &encoded, &encoded_size) != VelaLZSS::kSuccess)
    return false;

  std::vector<uint8_t> header = {'B', 'C', 'S', 0};
  vela_bytes::AppendLE32(&header, static_cast<uint32_t>(body.size()));
  // The row count includes the sentinel.
  vela_bytes::AppendLE32(&header, static_cast<uint32_t>(rows_.size() + 1));
  vela_bytes::AppendLE32(&header, static_cast<uint32_t>(max_columns_));
  vela_bytes::AppendLE32(&header, static_cast<uint32_t>(cells_.size()));
  vela_bytes::AppendLE32(&header, static_cast<uint32_t>(strings_.size()));
  if (stream->Write(header.data(), kHeaderSize) != kHeaderSize) return false;
  return stream->Write(encoded.data(), encoded_size) == encoded_size;
}
