/*
 * Reads CSV bytes as a spreadsheet saves them, in two passes. Decode rejects UTF-16 byte-order
 * marks, strips a UTF-8 mark, and picks the encoding from UTF-8 validity when asked to guess; it
 * produces UTF-8 text. Splitter then cuts that text into rows of cells, turning line breaks inside
 * quoted cells into LF. Both passes report into one CsvProblem: Decode puts a line number in the
 * message, and Splitter fills in the row and column. ColumnLetters names one-based columns the way
 * spreadsheets do.
 */
#include "tools/csv_convert/spreadsheet_csv.h"

#include <cstdio>

#include "platform/text_codec.h"

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The length of the valid UTF-8 sequence at text[i], or 0 when there is none.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  // A lead byte from 0x80 to 0xC1 gives 0: such a byte is either a continuation byte or the start
  // of an overlong two-byte form.
  size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  if (length == 0 || i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  // Overlong forms, surrogates and code points above U+10FFFF.
  unsigned char second = byte(i + 1);
  // After E0 a second byte below A0 is an overlong form, after ED a byte of A0 or above encodes a
  // surrogate, after F0 a byte below 90 is overlong, and after F4 a byte of 90 or above goes past
  // U+10FFFF.
  if (lead == 0xE0 && second < 0xA0) return 0;
  if (lead == 0xED && second >= 0xA0) return 0;
  if (lead == 0xF0 && second < 0x90) return 0;
  if (lead == 0xF4 && second >= 0x90) return 0;
  return length;
}

// The offset of the first byte that does not begin valid UTF-8, or the size.
size_t FirstInvalidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    size_t length = Utf8SequenceLength(text, i);
    if (length == 0) return i;
    i += length;
  }
  return i;
}

int LineOf(std::string_view text, size_t offset) {
  int line = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i)
    if (text[i] == '\n') ++line;
  return line;
}

std::string ByteAt(std::string_view text, size_t offset) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(text[offset]));
  return hex;
}

bool Decode(std::string_view bytes, SourceEncoding encoding, SpreadsheetTable* table, std::string* text,
            CsvProblem* problem) {
  problem->kind = CsvProblem::kError;
  // UTF-16 byte-order marks are rejected before any decoding, whatever encoding was asked for.
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    problem->message = "the file is UTF-16; save it as CSV in UTF-8 or Shift-JIS";
    return false;
  }
  bool marked = bytes.starts_with(kUtf8Mark);
  if (marked) bytes.remove_prefix(kUtf8Mark.size());
  size_t invalid = FirstInvalidUtf8(bytes);
  if (encoding == SourceEncoding::kGuess)
    encoding = marked || invalid == bytes.size() ? SourceEncoding::kUtf8 : SourceEncoding::kShiftJis;
  table->encoding = encoding;
  if (encoding == SourceEncoding::kUtf8) {
    if (invalid < bytes.size()) {
      problem->message =
          "line " + std::to_string(LineOf(bytes, invalid)) + ": the byte " + ByteAt(bytes, invalid) + " is not UTF-8";
      return false;
    }
    text->assign(bytes);
    return true;
  }
  size_t bad = 0;
  if (!platform::Cp932ToUtf8Exact(bytes, text, &bad)) {
    // The message says whether the bytes were also invalid UTF-8. With --from shift-jis on valid
    // UTF-8 input, it says "not Shift-JIS".
    problem->message = "line " + std::to_string(LineOf(bytes, bad)) + ": the byte " + ByteAt(bytes, bad) + " is " +
                       (invalid < bytes.size() ? "neither UTF-8 nor Shift-JIS" : "not Shift-JIS");
    return false;
  }
  return true;
}

// Splits decoded text into rows and cells (RFC 4180, with any line ends).
class Splitter {
 public:
  Splitter(std::string_view text, SpreadsheetTable* table) : text_(text), table_(table) {}

  bool Run(CsvProblem* problem) {
    table_->rows.clear();
    // Empty text gives no rows at all, not one empty row.
    if (text_.empty()) return true;
    table_->rows.emplace_back();
    // The "<=" test lets a trailing comma produce a final empty cell. For "a,", the comma leaves
    // pos_ at 2, equal to the size, so ReadCell adds "" and the loop ends.
    while (pos_ <= text_.size()) {
      if (!ReadCell(problem)) return false;
      if (pos_ >= text_.size()) break;  // the text ended with this cell
      char c = text_[pos_++];
      if (c == ',') continue;
      // A row end: CRLF, LF or CR. A final row end starts no further row.
      if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
      if (pos_ >= text_.size()) break;
      table_->rows.emplace_back();
    }
    return true;
  }

 private:
  bool Fail(CsvProblem* problem, std::string message) const {
    problem->kind = CsvProblem::kError;
    // The row is the number of rows begun so far, which is one-based because the current row is
    // last. The column is the cell being read, one past the cells already stored.
    problem->row = static_cast<int>(table_->rows.size());
    problem->column = static_cast<int>(table_->rows.back().size()) + 1;
    problem->message = std::move(message);
    return false;
  }

  // Reads one cell, leaving pos_ on the delimiter after it (or the end).
  bool ReadCell(CsvProblem* problem) {
    std::string cell;
    if (pos_ < text_.size() && text_[pos_] == '"') {
      ++pos_;
      for (;;) {
        if (pos_ >= text_.size()) return Fail(problem, "a quoted cell is not closed");
        char c = text_[pos_++];
        if (c == '"') {
          if (pos_ < text_.size() && text_[pos_] == '"') {
            cell += '"';
            ++pos_;
            continue;
          }
          break;
        }
        // A CR or a CRLF inside quotes becomes a single LF, as SpreadsheetTable promises.
        if (c == '\r') {
          if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
          c = '\n';
        }
        cell += c;
      }
      // After a closing quote only a delimiter or the end may follow, so "ab"c fails.
      if (pos_ < text_.size() && !IsDelimiter(text_[pos_]))
        return Fail(problem, "text follows the closing quote of a cell; a quote inside a quoted cell is written twice");
    } else {
      size_t end = pos_;
      while (end < text_.size() && !IsDelimiter(text_[end])) ++end;
      cell.assign(text_.substr(pos_, end - pos_));
      pos_ = end;
    }
    // A NUL is refused in quoted and bare cells alike.
    if (cell.find('\0') != std::string::npos) return Fail(problem, "the cell holds a NUL character");
    table_->rows.back().push_back(std::move(cell));
    return true;
  }

  static bool IsDelimiter(char c) { return c == ',' || c == '\r' || c == '\n'; }

  std::string_view text_;
  SpreadsheetTable* table_;
  size_t pos_ = 0;
};

}  // namespace

bool ReadSpreadsheetCsv(std::string_view bytes, SourceEncoding encoding, SpreadsheetTable* table, CsvProblem* problem) {
  std::string text;
  if (!Decode(bytes, encoding, table, &text, problem)) return false;
  return Splitter(text, table).Run(problem);
}

// Counts in base 26 with no zero digit. For 27: (27-1)%26 = 0 gives "A", then (27-1)/26 = 1 gives
// another "A", so the result is "AA". For 26: 25 gives "Z", then 0 stops the loop. A column of 0
// or less gives "".
std::string ColumnLetters(int column) {
  std::string letters;
  for (; column > 0; column = (column - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
  return letters;
}
