/*
 * Checks how VelaCsvRead turns CSV text and its compiled binary form into a table of typed cells.
 * Parse, CellCase and the text tests feed strings to ParseCsv and read cells back by column and
 * row through GetCellType, GetString and GetInt. Compile writes a parsed table with WriteCompiled
 * into a memory stream, and the round-trip test reads those bytes back with ReadStream. RawTable
 * builds compiled bytes field by field (header, row and cell tables, sealed string area, LZSS
 * coding), so each invalid-input case can break exactly one field of GoodRaw before ParseCompiled
 * sees it.
 */
#include "scenario/csv_read.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scenario/sealed_area.h"
#include "storage/lzss.h"
#include "storage/mem_stream.h"

namespace {

// The parse result is only checked, with the input as the message; the table is returned either
// way, so a failed parse also shows up in the caller's later cell checks.
VelaCsvRead Parse(const std::string& text) {
  VelaCsvRead table;
  EXPECT_TRUE(table.ParseCsv(text.c_str())) << text;
  return table;
}

// One cell's input text, the type GetCellType should report for it, and what GetString and GetInt
// should give back.
struct CellCase {
  const char* text;
  int type;
  const char* as_string;
  int as_int;
};

TEST(CsvRead, CellTypes) {
  // Worked examples from the expectations: reals print with six decimals and GetInt truncates them
  // toward zero (-2.75 gives -2), integers past the 32-bit range clamp (99999999999 gives
  // 2147483647), a quoted "007" is still an integer and loses its zeros, and a string that starts
  // with digits gives those digits to GetInt ("1.2.3" and "1-2" give 1).
  const CellCase cases[] = {
      {"", VelaCsvRead::kEmpty, "", 0},
      {"-12", VelaCsvRead::kInteger, "-12", -12},
      {"+7", VelaCsvRead::kInteger, "7", 7},
      {"1.5", VelaCsvRead::kReal, "1.500000", 1},
      {"-2.75", VelaCsvRead::kReal, "-2.750000", -2},
      {".5", VelaCsvRead::kReal, "0.500000", 0},
      {"1.2.3", VelaCsvRead::kString, "1.2.3", 1},
      {"+-1", VelaCsvRead::kString, "+-1", 0},
      {".", VelaCsvRead::kString, ".", 0},
      {"-", VelaCsvRead::kString, "-", 0},
      {"1-2", VelaCsvRead::kString, "1-2", 1},
      {"\"007\"", VelaCsvRead::kInteger, "7", 7},
      {"\"\"", VelaCsvRead::kEmpty, "", 0},
      {"abc", VelaCsvRead::kString, "abc", 0},
      {"99999999999", VelaCsvRead::kInteger, "2147483647", 2147483647},
      {"-99999999999", VelaCsvRead::kInteger, "-2147483648", -2147483647 - 1},
      {"表示ソ", VelaCsvRead::kString, "表示ソ", 0},
  };
  for (const CellCase& c : cases) {
    // The "x," prefix puts the case text in column 1 of row 0, so even the empty case is a real
    // cell after a comma; for example "-12" becomes "x,-12".
    VelaCsvRead table = Parse(std::string("x,") + c.text);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(table.GetCellType(1, 0), c.type);
    EXPECT_EQ(table.GetString(1, 0), c.as_string);
    EXPECT_EQ(table.GetInt(1, 0), c.as_int);
  }
}

TEST(CsvRead, QuotesAndLineEnds) {
  // Rows traced: row 0 is a, the quoted "b,c" and the doubled-quote cell; row 1 is the quoted cell
  // keeping its CRLF plus 2; row 2 is what follows the final CRLF.
  VelaCsvRead table = Parse("a,\"b,c\",\"say \"\"hi\"\"\"\r\n\"multi\r\nline\",2\r\n");
  ASSERT_EQ(table.GetRowCount(), 3);
  EXPECT_EQ(table.GetColumnCount(0), 3);
  EXPECT_EQ(table.GetString(1, 0), "b,c");
  EXPECT_EQ(table.GetString(2, 0), "say \"hi\"");
  // A CRLF inside quotes stays in the cell and does not end the row.
  EXPECT_EQ(table.GetString(0, 1), "multi\r\nline");
  EXPECT_EQ(table.GetInt(1, 1), 2);
  // The final line break leaves a last row of one empty cell.
  EXPECT_EQ(table.GetColumnCount(2), 1);
  EXPECT_EQ(table.GetCellType(0, 2), VelaCsvRead::kEmpty);
  EXPECT_EQ(table.GetMaxColumns(), 3);
  // 6 = 3 cells in row 0 + 2 in row 1 + 1 empty cell in row 2.
  EXPECT_EQ(table.GetCellCount(), 6);
}

TEST(CsvRead, LineFeedRules) {
  // LF-only files are one row whose cells hold the line feeds.
  VelaCsvRead unix_text = Parse("a,b\nc,d\n");
  ASSERT_EQ(unix_text.GetRowCount(), 1);
  EXPECT_EQ(unix_text.GetString(1, 0), "b\nc");
  EXPECT_EQ(unix_text.GetString(2, 0), "d\n");
  // One LF straight after a comma is skipped.
  VelaCsvRead after_comma = Parse("a,\nb");
  ASSERT_EQ(after_comma.GetRowCount(), 1);
  EXPECT_EQ(after_comma.GetString(1, 0), "b");
}

TEST(CsvRead, OutOfRangeReadsAsEmpty) {
  // Row 0 has two cells and row 1 has one, so column 1 of row 1 lies outside the table as well as
  // the other indexes below.
  VelaCsvRead table = Parse("1,2\r\n3");
  EXPECT_EQ(table.GetCellType(5, 0), VelaCsvRead::kEmpty);
  EXPECT_EQ(table.GetString(1, 1), "");
  EXPECT_EQ(table.GetInt(-1, 0), 0);
  EXPECT_EQ(table.GetInt(0, 9), 0);
  EXPECT_EQ(table.GetColumnCount(9), 0);
  EXPECT_EQ(table.GetColumnCount(-1), 0);
}

TEST(CsvRead, MalformedQuotesFail) {
  // Each input leaves a quote open at the end (the doubled quote in "a"" is an escaped quote, not
  // a close) or has text straight after a closing quote.
  for (const char* text : {"\"open", "a,\"b", "\"abc\"x,1", "\"a\"\"", "x\r\n\"\"y"}) {
    VelaCsvRead table;
    EXPECT_FALSE(table.ParseCsv(text)) << text;
  }
}

// Writes the table through WriteCompiled into a fresh memory stream, then rewinds and reads the
// whole stream into a string of its size.
std::string Compile(const VelaCsvRead& table) {
  ref_ptr<VelaMemStream> stream(new VelaMemStream());
  EXPECT_TRUE(table.WriteCompiled(stream.get()));
  std::string bytes(stream->GetSize(), '\0');
  stream->Seek(0);
  stream->Read(bytes.data(), stream->GetSize());
  return bytes;
}

TEST(CsvRead, CompiledRoundTripAddsOneEmptyRow) {
  VelaCsvRead text = Parse("%line%,%seq%,%text%\r\n1,,こんにちは\r\n↓,\"$fset a, 5\",1.25\r\n");
  std::string bytes = Compile(text);
  // The compiled form starts with the four bytes B, C, S and a NUL; RawTable::Bytes writes the
  // same mark.
  ASSERT_EQ(bytes.substr(0, 4), std::string("BCS\0", 4));

  VelaCsvRead back;
  ref_ptr<VelaMemStream> stream(new VelaMemStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
  ASSERT_TRUE(back.ReadStream(stream.get()));
  // The compiled table comes back with one extra row of zero columns, the same kind of final row
  // that GoodRaw writes by hand; every earlier row must match cell for cell.
  ASSERT_EQ(back.GetRowCount(), text.GetRowCount() + 1);
  EXPECT_EQ(back.GetColumnCount(back.GetRowCount() - 1), 0);
  for (int row = 0; row < text.GetRowCount(); ++row) {
    ASSERT_EQ(back.GetColumnCount(row), text.GetColumnCount(row));
    for (int column = 0; column < text.GetColumnCount(row); ++column) {
      EXPECT_EQ(back.GetCellType(column, row), text.GetCellType(column, row));
      EXPECT_EQ(back.GetString(column, row), text.GetString(column, row));
    }
  }
}

// Builds a compiled table by hand so that each field can be broken.
struct RawTable {
  // Element 0 is never written out; Bytes sets element 1 to the uncompressed body size, and
  // GoodRaw fills elements 2 to 5, which the failure cases name as row count, maximum columns,
  // cell count and string area size.
  std::vector<uint32_t> header{0, 0, 0, 0, 0, 0};  // magic slot unused
  std::vector<uint8_t> tables;
  std::vector<char> strings;
  std::vector<uint8_t> sealed;
  uint32_t body_size_delta = 0;

  // Appends v as four little-endian bytes, so Put(2) adds 02 00 00 00.
  void Put(uint32_t v) {
    for (int s = 0; s < 32; s += 8) tables.push_back(static_cast<uint8_t>(v >> s));
  }
  // A cell is 8 bytes: a type byte, three zero bytes, then the 32-bit value; with two rows of 8
  // bytes ahead, the cells start at offset 16 and the second cell's value at 28.
  void Cell(uint8_t type, uint32_t value) {
    tables.push_back(type);
    tables.insert(tables.end(), 3, 0);
    Put(value);
  }
  std::string Bytes() {
    std::vector<uint8_t> body = tables;
    // Seals the strings only when no sealed bytes were supplied, so a case can seal first and then
    // damage the result.
    if (sealed.empty()) SealStringArea(strings, &sealed);
    body.insert(body.end(), sealed.begin(), sealed.end());
    std::vector<uint8_t> encoded;
    uint32_t encoded_size = 0;
    VelaLZSS coder;
    coder.Encode(body.data(), static_cast<uint32_t>(body.size()), &encoded, &encoded_size);
    std::string out("BCS\0", 4);
    // The size is taken before encoding, so the header holds the uncompressed length;
    // body_size_delta lets a case make it larger than the data.
    header[1] = static_cast<uint32_t>(body.size()) + body_size_delta;
    for (int i = 1; i < 6; ++i)
      for (int s = 0; s < 32; s += 8) out.push_back(static_cast<char>(header[i] >> s));
    out.append(reinterpret_cast<const char*>(encoded.data()), encoded_size);
    return out;
  }
};

// Two rows: (2 cells from 0) and the sentinel; cells: integer 5, string "ok".
RawTable GoodRaw() {
  RawTable raw;
  // Two rows (the sentinel included), at most 2 columns, 2 cells, and a 3-byte string area for
  // "ok" with its final NUL.
  raw.header = {0, 0, 2, 2, 2, 3};
  // Row 0 holds two words, a count of 2 and a first cell of 0; the next two words give the
  // sentinel row 0 cells starting at cell 2.
  raw.Put(2);
  raw.Put(0);
  raw.Put(0);
  raw.Put(2);
  // Cell types as the comment above gives them: 1 holds the integer 5, 3 holds offset 0 into the
  // string area.
  raw.Cell(1, 5);
  raw.Cell(3, 0);
  raw.strings = {'o', 'k', 0};
  return raw;
}

bool ParsesCompiled(RawTable raw) {
  std::string bytes = raw.Bytes();
  VelaCsvRead table;
  return table.ParseCompiled(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(CsvRead, HandBuiltCompiledTableReads) {
  std::string bytes = GoodRaw().Bytes();
  VelaCsvRead table;
  ASSERT_TRUE(table.ParseCompiled(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  EXPECT_EQ(table.GetInt(0, 0), 5);
  EXPECT_EQ(table.GetString(1, 0), "ok");
}

TEST(CsvRead, InvalidCompiledTablesAreRejected) {
  struct Case {
    const char* what;
    void (*breakit)(RawTable&);
  };
  // Each case changes one thing in GoodRaw, for example setting byte 4 (the low byte of row 0's
  // first cell) to 1 so the row's two cells would run past the two that exist.
  const Case cases[] = {
      {"body size beyond the data", [](RawTable& r) { r.body_size_delta = 1000; }},
      {"row count beyond the body", [](RawTable& r) { r.header[2] = 0x40000000; }},
      {"cell count overflowing", [](RawTable& r) { r.header[4] = 0xFFFFFFFF; }},
      {"string area larger than sealed", [](RawTable& r) { r.header[5] = 5000; }},
      {"row longer than max columns", [](RawTable& r) { r.header[3] = 1; }},
      {"row past the cells", [](RawTable& r) { r.tables[4] = 1; }},
      {"row count overflowing first", [](RawTable& r) { r.tables[3] = 0xFF; }},
      {"unknown cell type", [](RawTable& r) { r.tables[16] = 4; }},
      {"string offset outside", [](RawTable& r) { r.tables[24 + 4] = 3; }},
      {"string area without final NUL",
       [](RawTable& r) {
         r.strings = {'o', 'k', 'x'};
       }},
      {"damaged seal",
       [](RawTable& r) {
         SealStringArea(r.strings, &r.sealed);
         r.sealed[r.sealed.size() / 2] ^= 0x55;
       }},
  };
  // Checks the unbroken table first, so each refusal below comes from the one field its case
  // changed.
  ASSERT_TRUE(ParsesCompiled(GoodRaw()));
  for (const Case& c : cases) {
    RawTable raw = GoodRaw();
    c.breakit(raw);
    EXPECT_FALSE(ParsesCompiled(raw)) << c.what;
  }
}

TEST(CsvRead, ShortOrForeignBytesAreNotCompiled) {
  VelaCsvRead table;
  const uint8_t short_input[] = {'B', 'C', 'S', 0, 1, 2, 3};
  // Seven bytes are the mark plus three bytes, too short for the 24-byte header that Bytes writes.
  EXPECT_FALSE(table.ParseCompiled(short_input, sizeof short_input));
  // Not compiled, so it is read as CSV text.
  ASSERT_TRUE(table.ReadBytes("BCX,1"));
  EXPECT_EQ(table.GetString(0, 0), "BCX");
}

}  // namespace
