// The CSV converter for authors (vela-csv): tables as spreadsheet programs
// save them, read and written in the engine's form, with the checks that the
// engine's reading calls for; and the real exports of LibreOffice Calc kept in
// the test data.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scenario/csv_read.h"
#include "support/run_command.h"
#include "support/temp_folder.h"
#include "tools/csv_convert/engine_csv.h"
#include "tools/csv_convert/spreadsheet_csv.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Sources are UTF-8 but narrow literals are CP932: UTF-8 text is written u8.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

Rows Read(const std::string& bytes, SourceEncoding encoding = SourceEncoding::kGuess) {
  SpreadsheetTable table;
  CsvProblem problem;
  EXPECT_TRUE(ReadSpreadsheetCsv(bytes, encoding, &table, &problem)) << problem.message;
  return table.rows;
}

SpreadsheetTable Table(Rows rows) {
  SpreadsheetTable table;
  table.rows = std::move(rows);
  return table;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SpreadsheetCsv, ReadsEveryFormThatSpreadsheetsWrite) {
  struct Case {
    const char* what;
    std::string bytes;
    Rows rows;
  };
  const Case cases[] = {
      {"CRLF", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"LF without a last line end", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"CR", "a\rb\r", {{"a"}, {"b"}}},
      {"byte-order mark", "\xEF\xBB\xBF" + U8(u8"a,表\r\n"), {{"a", U8(u8"表")}}},
      {"every cell quoted", "\"a\",\"b\"\n", {{"a", "b"}}},
      {"comma, quotes and line breaks in cells",
       "\"x,y\",\"say \"\"hi\"\"\",\"l1\r\nl2\",\"l3\nl4\",\"l5\rl6\"\n",
       {{"x,y", "say \"hi\"", "l1\nl2", "l3\nl4", "l5\nl6"}}},
      {"empty cells and an empty row", ",,\n\nz\n", {{"", "", ""}, {""}, {"z"}}},
      {"a quote inside an unquoted cell", "5\" disk\n", {{"5\" disk"}}},
      {"Shift-JIS", "\x95\x5c,\x8e\xa6\r\n", {{U8(u8"表"), U8(u8"示")}}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.bytes), c.rows) << c.what;
}

TEST(SpreadsheetCsv, TellsTheEncodingAndObeysAGivenOne) {
  SpreadsheetTable table;
  CsvProblem problem;
  ASSERT_TRUE(ReadSpreadsheetCsv("\x95\x5c\n", SourceEncoding::kGuess, &table, &problem));
  EXPECT_EQ(table.encoding, SourceEncoding::kShiftJis);
  ASSERT_TRUE(ReadSpreadsheetCsv(U8(u8"表\n"), SourceEncoding::kGuess, &table, &problem));
  EXPECT_EQ(table.encoding, SourceEncoding::kUtf8);
  // C3 A9 is "é" in UTF-8 and two half-width katakana in Shift-JIS.
  ASSERT_TRUE(ReadSpreadsheetCsv("\xC3\xA9\n", SourceEncoding::kShiftJis, &table, &problem));
  EXPECT_EQ(table.rows, (Rows{{U8(u8"ﾃｩ")}}));
  ASSERT_TRUE(ReadSpreadsheetCsv("\xC3\xA9\n", SourceEncoding::kGuess, &table, &problem));
  EXPECT_EQ(table.rows, (Rows{{"\xC3\xA9"}}));
}

TEST(SpreadsheetCsv, RefusesWhatIsNotATableAndSaysWhere) {
  struct Case {
    std::string bytes;
    SourceEncoding encoding;
    int row, column;
    std::string message_part;
  };
  const Case cases[] = {
      {"a,b\nc,\"open\n", SourceEncoding::kGuess, 2, 2, "not closed"},
      {"a,\"b\"c\n", SourceEncoding::kGuess, 1, 2, "closing quote"},
      {std::string("a,b\0c\n", 6), SourceEncoding::kGuess, 1, 2, "NUL"},
      {"\xFF\xFE"
       "a\0",
       SourceEncoding::kGuess, 0, 0, "UTF-16"},
      {"ok\n\x95\x5c\n", SourceEncoding::kUtf8, 0, 0, "line 2: the byte 0x95 is not UTF-8"},
      {"ok\n\x81\n", SourceEncoding::kGuess, 0, 0, "line 2: the byte 0x81 is neither UTF-8 nor Shift-JIS"},
  };
  for (const Case& c : cases) {
    SpreadsheetTable table;
    CsvProblem problem;
    EXPECT_FALSE(ReadSpreadsheetCsv(c.bytes, c.encoding, &table, &problem)) << c.message_part;
    EXPECT_EQ(problem.kind, CsvProblem::kError);
    EXPECT_EQ(problem.row, c.row) << c.message_part;
    EXPECT_EQ(problem.column, c.column) << c.message_part;
    EXPECT_NE(problem.message.find(c.message_part), std::string::npos) << problem.message;
  }
}

TEST(SpreadsheetCsv, NamesColumnsAsSpreadsheetsDo) {
  EXPECT_EQ(ColumnLetters(1), "A");
  EXPECT_EQ(ColumnLetters(26), "Z");
  EXPECT_EQ(ColumnLetters(27), "AA");
  EXPECT_EQ(ColumnLetters(53), "BA");
}

TEST(EngineCsv, WritesShiftJisWithCrlfRowsAndQuotesOnlyWhereNeeded) {
  EngineCsv out = WriteEngineCsv(Table({{"%line%", "%seq%", "%text%"},
                                        {"1", "$fset a, 1", U8(u8"「こんにちは」")},
                                        {U8(u8"↓"), "", U8(u8"一行目\n二行目")},
                                        {"2", "", U8(u8"彼は\"表\"と言った")}}));
  ASSERT_TRUE(out.problems.empty());
  EXPECT_EQ(out.bytes,
            "%line%,%seq%,%text%\r\n"
            "1,\"$fset a, 1\",「こんにちは」\r\n"
            "↓,,\"一行目\n二行目\"\r\n"
            "2,,\"彼は\"\"表\"\"と言った\"\r\n");
  // The engine reads back exactly the cells that were written.
  VelaCsvRead reader;
  ASSERT_TRUE(reader.ParseCsv(out.bytes.c_str()));
  EXPECT_EQ(reader.GetString(1, 1), "$fset a, 1");
  EXPECT_EQ(reader.GetString(2, 2), "一行目\n二行目");
  EXPECT_EQ(reader.GetString(2, 3), "彼は\"表\"と言った");
  EXPECT_EQ(reader.GetCellType(0, 1), VelaCsvRead::kInteger);
}

TEST(EngineCsv, NamesEveryCellWithACharacterShiftJisCannotHold) {
  EngineCsv out = WriteEngineCsv(
      Table({{"%line%", "%text%"}, {"1", U8(u8"大好き♡")}, {"2", U8(u8"〜波ダッシュは書ける")}, {"3", "caf\xC3\xA9"}}));
  EXPECT_TRUE(out.HasErrors());
  EXPECT_TRUE(out.bytes.empty());
  ASSERT_EQ(out.problems.size(), 2u);
  EXPECT_EQ(out.problems[0].row, 2);
  EXPECT_EQ(out.problems[0].column, 2);
  EXPECT_NE(out.problems[0].message.find("U+2661"), std::string::npos) << out.problems[0].message;
  EXPECT_EQ(out.problems[1].row, 4);
  EXPECT_NE(out.problems[1].message.find("U+00E9"), std::string::npos) << out.problems[1].message;
}

TEST(EngineCsv, WarnsOfTextCellsTheEngineWouldShowAsNumbers) {
  struct Case {
    Rows header;
    std::string cell;
    size_t column;
    bool warned;
  };
  const Rows scenario = {{"%line%", "%seq%", "%name%", "%text%"}};
  const Rows define = {{"%name%", "%replace%"}};
  const Case cases[] = {
      {scenario, "001", 3, true},     // shows as "1"
      {scenario, "1.0", 3, true},     // shows as "1.000000"
      {scenario, "+5", 3, true},      // shows as "5"
      {scenario, "007", 2, true},     // a speaker's name is text too
      {scenario, "12", 3, false},     // shows as written
      {scenario, "\\001", 3, false},  // escaped, it stays text
      {scenario, U8(u8"００１"), 3, false},
      {scenario, "007", 0, false},  // a line number is meant as a number
      {define, "007", 0, false},    // the name of a text macro, not text
      {define, "007", 1, true},     // its replacement goes into the text
  };
  for (const Case& c : cases) {
    Rows rows = c.header;
    rows.emplace_back(rows[0].size(), "1");
    rows[1][c.column] = c.cell;
    EngineCsv out = WriteEngineCsv(Table(rows));
    EXPECT_FALSE(out.HasErrors());
    EXPECT_FALSE(out.bytes.empty());
    ASSERT_EQ(out.problems.size(), c.warned ? 1u : 0u) << c.cell << " in column " << c.column;
    if (!c.warned) continue;
    EXPECT_EQ(out.problems[0].kind, CsvProblem::kWarning);
    EXPECT_EQ(out.problems[0].row, 2);
    EXPECT_EQ(out.problems[0].column, static_cast<int>(c.column) + 1);
  }
}

// The sheet tests/data/csv_convert/sheet.fods saved by LibreOffice Calc as CSV
// in UTF-8, in UTF-8 with every text cell quoted, and in Shift-JIS (see
// export.sh there): every export converts to the same engine file.
TEST(EngineCsv, ConvertsRealLibreOfficeExportsAlike) {
  const std::string folder = std::string(VELA_TEST_DATA) + "/csv_convert/";
  const std::string expected = ReadFile(folder + "engine.csv");
  ASSERT_FALSE(expected.empty());
  for (const char* name : {"export_utf8.csv", "export_utf8_quoted.csv", "export_sjis.csv"}) {
    SpreadsheetTable table;
    CsvProblem problem;
    ASSERT_TRUE(ReadSpreadsheetCsv(ReadFile(folder + name), SourceEncoding::kGuess, &table, &problem))
        << name << ": " << problem.message;
    EngineCsv out = WriteEngineCsv(table);
    EXPECT_FALSE(out.HasErrors()) << name;
    EXPECT_EQ(out.bytes, expected) << name;
  }
}

#ifdef VELA_CSV_TOOL

vela_test::CommandRun RunTool(const std::string& arguments) { return vela_test::RunProgram(VELA_CSV_TOOL, arguments); }

// The tool as an author runs it: a file with an error is named by row,
// column and header and is not written; the others are, into a folder made
// for them.
TEST(CsvTool, WritesWhatConvertsAndNamesWhatDoesNot) {
  vela_test::TempFolder folder;
  std::ofstream(folder.File("good.csv")) << U8(u8"%line%,%text%\n1,\"a,b\"\n");
  std::ofstream(folder.File("bad.csv")) << U8(u8"%line%,%text%\n1,大好き♡\n");
  std::ofstream(folder.File("number.csv")) << U8(u8"%line%,%text%\n1,001\n");
  // -d makes the folder, and the folders above it, when they do not exist.
  const std::string out = "-d '" + folder.File("out/scenario") + "' ";
  auto path = [&](const char* name) { return "'" + folder.File(name) + "' "; };

  vela_test::CommandRun run = RunTool(out + path("good.csv") + path("bad.csv") + path("number.csv"));
  EXPECT_EQ(run.status, 1);
  // (A heart has no CP932 form, so it stays out of the macro's text.)
  const std::string heart = U8(u8"bad.csv: row 2, column B (%text%): \"♡\" (U+2661) cannot be written in Shift-JIS");
  EXPECT_NE(run.output.find(heart), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("number.csv: row 2, column B (%text%): warning: \"001\""), std::string::npos) << run.output;
  EXPECT_EQ(ReadFile(folder.File("out/scenario/good.csv")), "%line%,%text%\r\n1,\"a,b\"\r\n");
  EXPECT_TRUE(std::filesystem::exists(folder.File("out/scenario/number.csv")));
  EXPECT_FALSE(std::filesystem::exists(folder.File("out/scenario/bad.csv")));

  std::filesystem::remove(folder.File("out/scenario/number.csv"));
  EXPECT_EQ(RunTool("--warnings-as-errors " + out + path("number.csv")).status, 1);
  EXPECT_FALSE(std::filesystem::exists(folder.File("out/scenario/number.csv")));

  EXPECT_EQ(RunTool(path("good.csv") + path("number.csv")).status, 2);  // two inputs need -d
  EXPECT_EQ(RunTool("--from latin1 " + path("good.csv")).status, 2);
  EXPECT_EQ(RunTool("").status, 2);
  // A file where the folder would be: nothing can be written.
  std::ofstream(folder.File("taken")) << "x";
  EXPECT_EQ(RunTool("-d '" + folder.File("taken") + "' " + path("good.csv")).status, 1);
}

#endif  // VELA_CSV_TOOL

}  // namespace
