// vela-pgx: makes PGX pictures for the game from PNG files and a layout
// file of frames and named layers, and prints what a PGX file holds. The
// decoders come from the engine modules installed next to the tool (or
// --modules).
#include <getopt.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/component/interface_mng.h"
#include "game/program_classes.h"
#include "platform/library.h"
#include "tools/pgx_tool/pgx_commands.h"
#include "tools/tool_support/tool_files.h"

namespace {

constexpr const char kUsage[] =
    "usage: vela-pgx [options] build INPUT OUTPUT\n"
    "       vela-pgx [options] info FILE...\n"
    "\n"
    "  build  make the PGX file OUTPUT from the picture INPUT (PNG, or BMP,\n"
    "         JPEG, PGX); a picture with an alpha channel (or a transparent\n"
    "         colour) keeps its alpha, the others are opaque\n"
    "  info   print the size, pixel format, coding, frames and layers of\n"
    "         each PGX FILE\n"
    "\n"
    "options:\n"
    "  -l, --layout FILE  frames and named layers of the picture (build):\n"
    "                       # comment\n"
    "                       frames N             N frames side by side\n"
    "                       frame_size W H       size of one frame (default:\n"
    "                                            width / N and the height)\n"
    "                       layer NAME L T R B [OPTION]\n"
    "                                            the next entry of layer NAME:\n"
    "                                            left top right bottom (right,\n"
    "                                            bottom exclusive), then any\n"
    "                                            option text (\"true;false\")\n"
    "  --store            keep the pixels uncoded (default: LZSS, whenever\n"
    "                     that is smaller)\n"
    "  --opaque           drop the alpha channel\n"
    "  --modules DIR      folder holding graph_mmx.so and loader.so\n"
    "                     (default: module/ next to this program)\n"
    "  -h, --help         show this text\n"
    "\n"
    "The PGX layout is described in docs/pgx-format.md.\n"
    "Exit status: 0 on success, 1 when a file is missing or damaged, 2 for a\n"
    "wrong command line.\n";

// modules is built from ProgramFolder() and "module", and --modules replaces it.
struct CommandLine {
  PgxBuildOptions options;
  std::string modules = platform::ProgramFolder() + "module";
  std::vector<std::string> words;
  bool help = false;
};

// Prints the message with a pointer to --help and returns exit status 2.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "vela-pgx: %s (vela-pgx --help shows the usage)\n", message.c_str());
  return 2;
}

// Returns an empty string on success, otherwise the message for UsageError. --help only sets a
// flag, so the usage is printed after all the options have been parsed.
std::string Parse(int argc, char** argv, CommandLine* line) {
  enum { kStore = 256, kOpaque, kModules };
  static const option kOptions[] = {{"help", no_argument, nullptr, 'h'},
                                    {"layout", required_argument, nullptr, 'l'},
                                    {"store", no_argument, nullptr, kStore},
                                    {"opaque", no_argument, nullptr, kOpaque},
                                    {"modules", required_argument, nullptr, kModules},
                                    {nullptr, 0, nullptr, 0}};
  // Turns off getopt's own messages; an unknown option comes back through default as the message
  // returned below.
  opterr = 0;
  int choice;
  while ((choice = getopt_long(argc, argv, "hl:", kOptions, nullptr)) != -1) {
    switch (choice) {
      case 'h':
        line->help = true;
        break;
      case 'l':
        line->options.layout = optarg;
        break;
      case kStore:
        line->options.store = true;
        break;
      case kOpaque:
        line->options.opaque = true;
        break;
      case kModules:
        line->modules = optarg;
        break;
      default:
        return std::string("unknown option or missing value: ") + argv[optind - 1];
    }
  }
  // Whatever getopt_long leaves after optind is collected in order: the command and its files.
  for (int i = optind; i < argc; ++i) line->words.push_back(argv[i]);
  return std::string();
}

// Loads graph_mmx.so and loader.so from the folder. A failure prints its message, and main then
// exits with 1.
bool LoadModules(const std::string& folder) {
  std::string error;
  if (vela_tools::LoadToolModules(folder, {"graph_mmx.so", "loader.so"}, &error)) return true;
  std::fprintf(stderr, "vela-pgx: %s\n", error.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  if (std::string error = Parse(argc, argv, &line); !error.empty()) return UsageError(error);
  if (line.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // The command line is checked in full before any engine setup: build needs exactly an INPUT and
  // an OUTPUT, info needs at least one file, and any other command is refused.
  const std::vector<std::string>& w = line.words;
  if (w.empty()) return UsageError("no command");
  if (w[0] == "build" && w.size() != 3) return UsageError("build takes an INPUT and an OUTPUT");
  if (w[0] == "info" && w.size() < 2) return UsageError("info takes one or more files");
  if (w[0] != "build" && w[0] != "info") return UsageError("unknown command " + w[0]);

  // The interface manager scope registers the program's classes and must have started before the
  // modules load. It stays alive until main returns, so it covers build and every info call.
  VelaInterfaceMngScope scope(VelaRegisterProgramClasses);
  if (!scope.Started() || !LoadModules(line.modules)) return 1;
  if (w[0] == "build") return BuildPgx(w[1], w[2], line.options) ? 0 : 1;
  bool all = true;
  // PrintPgxInfo is called before && all, so every file is printed even after one fails. The exit
  // status is 1 if any file failed.
  for (size_t i = 1; i < w.size(); ++i) all = PrintPgxInfo(w[i]) && all;
  return all ? 0 : 1;
}
