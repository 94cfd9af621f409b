// vela-csv: converts CSV tables as spreadsheet programs save them into the
// form the engine reads, and says what the engine would not read as meant.
#include <getopt.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tools/csv_convert/engine_csv.h"
#include "tools/csv_convert/spreadsheet_csv.h"

namespace {

void Usage(std::FILE* out) {
  std::fputs(
      "Usage: vela-csv [OPTION]... FILE...\n"
      "Convert CSV tables (scenario files and definition tables) as spreadsheet\n"
      "programs save them into the form the engine reads.\n"
      "\n"
      "The input may be UTF-8, with or without a byte-order mark, or Shift-JIS, with\n"
      "CRLF, LF or CR at the ends of rows, and cells quoted always or only where\n"
      "needed. The output is Shift-JIS with CRLF at the end of every row, a line\n"
      "break inside a cell as LF alone, and quotes only where the engine needs them.\n"
      "A character that Shift-JIS cannot hold is an error, named by row and column;\n"
      "a text cell that the engine would read as a number (\"001\" shows as \"1\") is a\n"
      "warning. A file with errors is not written.\n"
      "\n"
      "  -o, --output FILE        write the (single) input to FILE\n"
      "  -d, --directory DIR      write each input to DIR under its own name (DIR\n"
      "                           is made when it does not exist)\n"
      "      --from ENCODING      read the inputs as utf-8 or shift-jis (default:\n"
      "                           UTF-8 when the bytes are UTF-8, else Shift-JIS)\n"
      "      --warnings-as-errors fail on warnings too\n"
      "  -h, --help               display this help and exit\n"
      "      --version            output version information and exit\n"
      "\n"
      "Without -o or -d the (single) input is written to standard output.\n"
      "\n"
      "Exit status: 0 when every file converted, 1 when a file could not be read,\n"
      "converted or written, 2 on a usage error.\n",
      out);
}

struct Options {
  std::string output;
  std::string directory;
  SourceEncoding encoding = SourceEncoding::kGuess;
  bool warnings_fail = false;
  std::vector<std::string> inputs;
};

// The file is read in binary mode so that line ends and encoded bytes reach the decoder unchanged.
// Reading to the end sets eof and fail, so only bad() marks a read error.
bool ReadAll(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteAll(const std::string& path, const std::string& bytes) {
  // "-" stands for standard output. The flush makes a write error show up here, while the file can
  // still be reported.
  if (path == "-")
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
  // If the file cannot be opened, the stream is already failed, so the flush result below is
  // false.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

// "common.csv: row 12, column Q (%text%): message"
void Print(const std::string& file, const SpreadsheetTable& table, const CsvProblem& problem) {
  // Builds the place from the parts the problem has. The row appears when it is above 0. The
  // column appears as letters, for example 17 as "Q", followed by its header name.
  std::string place = file;
  if (problem.row > 0) place += ": row " + std::to_string(problem.row);
  if (problem.column > 0) {
    place += ", column " + ColumnLetters(problem.column);
    // An empty table gives an empty header, so no name is appended.
    const auto& header = table.rows.empty() ? std::vector<std::string>() : table.rows.front();
    // The header name is added only for rows below the header, and only when that header cell
    // exists and is not empty.
    if (problem.row > 1 && problem.column <= static_cast<int>(header.size()) && !header[problem.column - 1].empty())
      place += " (" + header[problem.column - 1] + ")";
  }
  std::fprintf(stderr, "vela-csv: %s: %s%s\n", place.c_str(), problem.kind == CsvProblem::kWarning ? "warning: " : "",
               problem.message.c_str());
}

// Reads one input, decodes and splits it, converts it and prints every problem found. Nothing is
// written when there is an error, or when there is a warning and --warnings-as-errors is set. A
// false return is reported but does not stop the other inputs.
bool Convert(const std::string& input, const std::string& output, const Options& options) {
  std::string bytes;
  if (!ReadAll(input, &bytes)) {
    std::fprintf(stderr, "vela-csv: cannot read '%s'\n", input.c_str());
    return false;
  }
  SpreadsheetTable table;
  CsvProblem problem;
  if (!ReadSpreadsheetCsv(bytes, options.encoding, &table, &problem)) {
    Print(input, table, problem);
    return false;
  }
  EngineCsv converted = WriteEngineCsv(table);
  bool warned = false;
  for (const CsvProblem& found : converted.problems) {
    Print(input, table, found);
    warned = warned || found.kind == CsvProblem::kWarning;
  }
  if (converted.HasErrors() || (warned && options.warnings_fail)) {
    std::fprintf(stderr, "vela-csv: '%s' was not converted\n", input.c_str());
    return false;
  }
  if (!WriteAll(output, converted.bytes)) {
    std::fprintf(stderr, "vela-csv: cannot write '%s'\n", output.c_str());
    return false;
  }
  return true;
}

// 0 to run, otherwise the exit status (-1: exit 0 at once).
int ParseArguments(int argc, char** argv, Options* options) {
  // These codes start at 256 so they cannot clash with the characters 'o', 'd' and 'h' that
  // getopt_long returns for the short options.
  enum { kFrom = 256, kWarningsAsErrors, kVersion };
  static const option kOptions[] = {{"output", required_argument, nullptr, 'o'},
                                    {"directory", required_argument, nullptr, 'd'},
                                    {"from", required_argument, nullptr, kFrom},
                                    {"warnings-as-errors", no_argument, nullptr, kWarningsAsErrors},
                                    {"help", no_argument, nullptr, 'h'},
                                    {"version", no_argument, nullptr, kVersion},
                                    {nullptr, 0, nullptr, 0}};
  int choice;
  while ((choice = getopt_long(argc, argv, "o:d:h", kOptions, nullptr)) != -1) {
    switch (choice) {
      case 'o':
        options->output = optarg;
        break;
      case 'd':
        options->directory = optarg;
        break;
      case kFrom: {
        std::string name = optarg;
        // The spellings are matched exactly, so "Utf-8" and "SJIS" are rejected with status 2.
        if (name == "utf-8" || name == "UTF-8" || name == "utf8") {
          options->encoding = SourceEncoding::kUtf8;
        } else if (name == "shift-jis" || name == "Shift-JIS" || name == "sjis" || name == "cp932") {
          options->encoding = SourceEncoding::kShiftJis;
        } else {
          std::fprintf(stderr, "vela-csv: --from takes utf-8 or shift-jis\n");
          return 2;
        }
        break;
      }
      case kWarningsAsErrors:
        options->warnings_fail = true;
        break;
      case 'h':
        Usage(stdout);
        // -1 tells main to exit with status 0 at once, after help or version output.
        return -1;
      case kVersion:
        std::printf("vela-csv %s\n", VELA_VERSION);
        return -1;
      default:
        // getopt_long has already printed its own message here, because opterr is left set.
        std::fprintf(stderr, "Try 'vela-csv --help' for more information.\n");
        return 2;
    }
  }
  // The checks run in this order, so "-o out a b" fails with "several inputs need -d".
  options->inputs.assign(argv + optind, argv + argc);
  if (options->inputs.empty()) {
    std::fprintf(stderr, "vela-csv: missing input file\nTry 'vela-csv --help' for more information.\n");
    return 2;
  }
  if (!options->output.empty() && !options->directory.empty()) {
    std::fprintf(stderr, "vela-csv: -o and -d exclude each other\n");
    return 2;
  }
  if (options->directory.empty() && options->inputs.size() > 1) {
    std::fprintf(stderr, "vela-csv: several inputs need -d DIR\n");
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  // A nonzero status ends the run: a negative one becomes exit 0 and any other is returned as it
  // is.
  if (int status = ParseArguments(argc, argv, &options)) return status < 0 ? 0 : status;
  // The folder is made as an author names it, with the folders above it.
  if (!options.directory.empty() && !platform::CreateFolders(options.directory)) {
    std::fprintf(stderr, "vela-csv: cannot make the folder '%s'\n", options.directory.c_str());
    return 1;
  }
  bool ok = true;
  for (const std::string& input : options.inputs) {
    std::string output = options.output.empty() ? "-" : options.output;
    if (!options.directory.empty())
      output = (std::filesystem::path(options.directory) / std::filesystem::path(input).filename()).string();
    // Convert is called before "&& ok", so every input is still tried after an earlier failure.
    ok = Convert(input, output, options) && ok;
  }
  return ok ? 0 : 1;
}
