// vela-send: sends a block of rows to a game that runs its debug link
// (vela --debug-link): rows of a scenario file to play at once, or the
// place in a file to play the story from.
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/file_system.h"
#include "platform/local_socket.h"
#include "platform/text_codec.h"
#include "scenario/debug_link.h"
#include "tools/csv_convert/engine_csv.h"
#include "tools/csv_convert/spreadsheet_csv.h"

namespace {

constexpr const char kUsage[] =
    "Usage: vela-send [OPTION]... GAME_FOLDER\n"
    "Send rows of the story to the game running in GAME_FOLDER with its debug link\n"
    "(vela --debug-link GAME_FOLDER), which plays them at once.\n"
    "\n"
    "Without an option the block is read from standard input: a block that begins\n"
    "with ###AVG_DEBUG_EXCEL_DATA_BEGIN### goes as it is; anything else is taken as\n"
    "rows of a scenario file (CSV in UTF-8 or Shift-JIS, its header row first) to\n"
    "play as they are (\"exec_this\").\n"
    "\n"
    "  -r, --rows FILE:FIRST-LAST  play rows FIRST to LAST of the CSV file FILE, as a\n"
    "                              spreadsheet numbers them (the header is row 1 and\n"
    "                              is sent with them)\n"
    "  -f, --from FILE:ROW         play the story from row ROW of the scenario file\n"
    "                              FILE (its name in the project, or its path), with\n"
    "                              the music and background of the rows above it\n"
    "  -h, --help                  display this help and exit\n"
    "      --version               output version information and exit\n"
    "\n"
    "The game answers \"ok\" or why it refused the block; the answer is printed.\n"
    "Exit status: 0 when the game took the block, 1 when it refused it or could\n"
    "not be reached, 2 on a usage error.\n";

// Filled by Parse. folder is the single positional argument, and rows and from hold the raw option
// text. Once Parse returns 0, at most one of rows and from is non-empty.
struct Options {
  std::string folder;
  std::string rows;  // FILE:FIRST-LAST
  std::string from;  // FILE:ROW
};

// Replaces *bytes with everything left in the stream. Only a hard stream error (badbit) counts as
// failure, so empty input gives true with an empty string.
bool ReadAll(std::istream& in, std::string* bytes) {
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The table in the engine's form, or false with the problems printed.
bool ToEngineCsv(const std::string& name, const SpreadsheetTable& table, std::string* bytes) {
  // WriteEngineCsv returns warnings and errors together. Every problem is printed with its row,
  // and warnings are marked as such. Only errors stop the send, and in that case *bytes is left
  // untouched.
  const EngineCsv converted = WriteEngineCsv(table);
  for (const CsvProblem& problem : converted.problems)
    std::fprintf(stderr, "vela-send: %s: row %d: %s%s\n", name.c_str(), problem.row,
                 problem.kind == CsvProblem::kWarning ? "warning: " : "", problem.message.c_str());
  if (converted.HasErrors()) return false;
  *bytes = converted.bytes;
  return true;
}

// Parses the CSV bytes with the encoding guessed (the usage allows UTF-8 or Shift-JIS). On failure
// it prints the one problem under name, which is used only in the message.
bool ReadTable(const std::string& name, const std::string& bytes, SpreadsheetTable* table) {
  CsvProblem problem;
  if (ReadSpreadsheetCsv(bytes, SourceEncoding::kGuess, table, &problem)) return true;
  std::fprintf(stderr, "vela-send: %s: %s\n", name.c_str(), problem.message.c_str());
  return false;
}

// Frames the engine rows for the debug link: the begin marker, exec_this, begin, the rows, end and
// the end marker, each line ending in CRLF. No line break is added after the rows, so end follows
// whatever the last row ends with.
std::string ExecThis(const std::string& rows) {
  return std::string(kVelaDebugLinkBegin) + "\r\nexec_this\r\nbegin\r\n" + rows + "end\r\n" + kVelaDebugLinkEnd +
         "\r\n";
}

// "FILE:FIRST-LAST": the header and those rows of the file, as exec_this.
bool RowsBlock(const std::string& spec, std::string* block) {
  // The last colon splits the path from the range, so a path holding colons still works. The dash
  // is searched only after that colon, so dashes in the path are ignored. For example,
  // "a-b.csv:3-5" gives path "a-b.csv", first 3 and last 5.
  const size_t colon = spec.rfind(':');
  const size_t dash = spec.find('-', colon == std::string::npos ? 0 : colon);
  if (colon == std::string::npos || dash == std::string::npos) return false;
  const std::string path = spec.substr(0, colon);
  // atoi gives 0 for text that is not a number, and the range check below rejects 0 because first
  // must be at least 2.
  const int first = std::atoi(spec.substr(colon + 1, dash - colon - 1).c_str());
  const int last = std::atoi(spec.substr(dash + 1).c_str());
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  SpreadsheetTable table;
  if (!in || !ReadAll(in, &bytes)) {
    std::fprintf(stderr, "vela-send: cannot read %s\n", path.c_str());
    return false;
  }
  if (!ReadTable(path, bytes, &table)) return false;
  const int rows = static_cast<int>(table.rows.size());
  // Spreadsheet numbering puts the header, row 1, at index 0, so row N is table.rows[N-1]. For a
  // header plus 10 data rows, rows is 11 and the valid range is 2 to 11. Passing this check also
  // means rows is at least 2, so front() below has a row to return.
  if (first < 2 || last < first || last > rows) {
    std::fprintf(stderr, "vela-send: %s has rows 2 to %d after its header\n", path.c_str(), rows);
    return false;
  }
  SpreadsheetTable chosen;
  chosen.encoding = table.encoding;
  // The header goes first so the converter sees the column names, and chosen keeps the source
  // file's encoding.
  chosen.rows.push_back(table.rows.front());
  // Copies the half-open index range [first-1, last). For example, first 3 and last 5 copies
  // indices 2 to 4, which are rows 3, 4 and 5.
  chosen.rows.insert(chosen.rows.end(), table.rows.begin() + (first - 1), table.rows.begin() + last);
  std::string engine_rows;
  if (!ToEngineCsv(path, chosen, &engine_rows)) return false;
  *block = ExecThis(engine_rows);
  return true;
}

// "FILE:ROW": exec_from with the file's name in the project.
bool FromBlock(const std::string& spec, std::string* block) {
  // Only the stem of FILE is sent, so "scenario/main.csv:40" and "main:40" both send the name main
  // with row 40.
  const size_t colon = spec.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string name = std::filesystem::path(spec.substr(0, colon)).stem().string();
  const std::string row = spec.substr(colon + 1);
  // ROW must be all digits and is sent as text without being parsed, so leading zeros stay as
  // given. The name is converted from UTF-8 to CP932 before it goes into the block.
  if (name.empty() || row.empty() || row.find_first_not_of("0123456789") != std::string::npos) return false;
  *block = std::string(kVelaDebugLinkBegin) + "\r\nexec_from," + platform::Utf8ToCp932(name) + "," + row + "\r\n" +
           kVelaDebugLinkEnd + "\r\n";
  return true;
}

// rfind at position 0 is a prefix test. Input that already starts with the begin marker is sent
// byte for byte. Any other input is parsed as a whole CSV, header included, converted and wrapped
// as exec_this.
bool StandardInputBlock(std::string* block) {
  std::string bytes;
  if (!ReadAll(std::cin, &bytes)) return false;
  if (bytes.rfind(kVelaDebugLinkBegin, 0) == 0) {
    *block = bytes;
    return true;
  }
  SpreadsheetTable table;
  std::string rows;
  if (!ReadTable("standard input", bytes, &table) || !ToEngineCsv("standard input", table, &rows)) return false;
  *block = ExecThis(rows);
  return true;
}

// Returns 0 to go on, -1 after --help or --version (main turns it into exit 0), or 2 on a usage
// error.
int Parse(int argc, char** argv, Options* options) {
  // 256 lies past any single-byte option letter, so getopt_long can return it for the long-only
  // --version without a clash.
  enum { kVersion = 256 };
  static const option kOptions[] = {{"rows", required_argument, nullptr, 'r'},
                                    {"from", required_argument, nullptr, 'f'},
                                    {"help", no_argument, nullptr, 'h'},
                                    {"version", no_argument, nullptr, kVersion},
                                    {nullptr, 0, nullptr, 0}};
  int choice;
  while ((choice = getopt_long(argc, argv, "r:f:h", kOptions, nullptr)) != -1) {
    switch (choice) {
      case 'r':
        options->rows = optarg;
        break;
      case 'f':
        options->from = optarg;
        break;
      case 'h':
        std::fputs(kUsage, stdout);
        return -1;
      case kVersion:
        std::printf("vela-send %s\n", VELA_VERSION);
        return -1;
      default:
        std::fprintf(stderr, "Try 'vela-send --help' for more information.\n");
        return 2;
    }
  }
  // Exactly one positional argument must remain after the options, and giving both --rows and
  // --from is refused.
  if (argc - optind != 1 || (!options->rows.empty() && !options->from.empty())) {
    std::fprintf(stderr, "vela-send: give one game folder, and at most one of --rows and --from\n");
    return 2;
  }
  options->folder = argv[optind];
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  // A non-zero Parse result ends the run here: -1 becomes exit 0 and 2 stays 2.
  if (int code = Parse(argc, argv, &options)) return code < 0 ? 0 : code;
  std::string block;
  bool made = false;
  if (!options.rows.empty()) {
    made = RowsBlock(options.rows, &block);
    // RowsBlock writes block only on success, so block is still empty whenever made is false here.
    if (!made && block.empty()) std::fprintf(stderr, "vela-send: --rows takes FILE:FIRST-LAST\n");
  } else if (!options.from.empty()) {
    made = FromBlock(options.from, &block);
    if (!made) std::fprintf(stderr, "vela-send: --from takes FILE:ROW\n");
  } else {
    made = StandardInputBlock(&block);
  }
  // A failed standard-input block exits with 1, while a failed --rows or --from block exits with
  // 2.
  if (!made) return options.rows.empty() && options.from.empty() ? 1 : 2;
  // The size limit is checked before any folder change or connection, so an oversize block never
  // reaches the socket.
  if (block.size() > kVelaDebugLinkMaxBlock) {
    std::fprintf(stderr, "vela-send: the block is larger than the game takes (%zu bytes)\n", kVelaDebugLinkMaxBlock);
    return 1;
  }
  // The socket's path is short from inside the game's folder.
  std::string error;
  // This must come before ConnectLocal, because the socket path built below is relative to the
  // current folder.
  if (!platform::ChangeFolder(options.folder, &error)) {
    std::fprintf(stderr, "vela-send: cannot enter '%s': %s\n", options.folder.c_str(), error.c_str());
    return 1;
  }
  const std::string path = std::string(kVelaDebugLinkFolder) + "/" + kVelaDebugLinkSocket;
  std::unique_ptr<platform::LocalConnection> game = platform::ConnectLocal(path, &error);
  if (!game) {
    std::fprintf(stderr, "vela-send: no game listens (is it running with --debug-link?): %s\n", error.c_str());
    return 1;
  }
  std::string answer;
  if (!game->WriteAll(block)) {
    std::fprintf(stderr, "vela-send: the game closed the connection\n");
    return 1;
  }
  // The send side is finished before the answer is read, and ReadToEnd is given 4096 as its second
  // argument.
  game->FinishSending();
  game->ReadToEnd(&answer, 4096);
  std::fputs(platform::Cp932ToTerminal(answer).c_str(), stdout);
  // The answer is converted from CP932 for the terminal before it is printed. Only an answer that
  // begins with "ok" gives exit 0; anything else, including an empty answer, gives 1.
  return answer.rfind("ok", 0) == 0 ? 0 : 1;
}
