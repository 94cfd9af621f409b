// vela-archive: packs a folder into a game archive, lists an archive and
// extracts one. Archives are enciphered by the secure module, which is loaded
// from the module folder installed next to the tool (or --modules).
#include <getopt.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/component/interface_mng.h"
#include "platform/library.h"
#include "storage/classes.h"
#include "tools/archive_tool/archive_commands.h"

namespace {

constexpr const char kUsage[] =
    "usage: vela-archive [options] pack FOLDER ARCHIVE\n"
    "       vela-archive [options] list ARCHIVE\n"
    "       vela-archive [options] extract ARCHIVE FOLDER\n"
    "\n"
    "  pack     store every file under FOLDER in a new ARCHIVE; sub-folders\n"
    "           become entry paths (\"bg/bg01.pgx\")\n"
    "  list     print the size and path of every entry\n"
    "  extract  write every entry of ARCHIVE under FOLDER\n"
    "\n"
    "options:\n"
    "  --format 2.1|2.0  format to pack (default 2.1: entry names are stored\n"
    "                    upper-cased and found whatever their case; 2.0 keeps\n"
    "                    names as written)\n"
    "  --key HEX         the header key, 32 hexadecimal digits (default: the\n"
    "                    built-in key; a game that sets header_key in the\n"
    "                    [archive] section of config.cfg needs the same here)\n"
    "  --modules DIR     folder holding secure.so (default: module/ next to\n"
    "                    this program)\n"
    "  --help            show this text\n"
    "\n"
    "Exit status: 0 on success, 1 when a file is missing or damaged, 2 for a\n"
    "wrong command line.\n";

// Parse fills this in. modules is ProgramFolder() followed by "module" until --modules replaces
// it.
struct CommandLine {
  ArchiveToolOptions options;
  std::string modules = platform::ProgramFolder() + "module";
  std::vector<std::string> words;  // the command and its operands
  bool help = false;
};

// Returns 2, the status that the usage text gives for a wrong command line.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "vela-archive: %s (vela-archive --help shows the usage)\n", message.c_str());
  return 2;
}

// Returns an empty message on success.
std::string Parse(int argc, char** argv, CommandLine* line) {
  // These codes start at 256 so they cannot clash with 'h', the only short option.
  enum { kFormat = 256, kKey, kModules };
  static const option kOptions[] = {{"help", no_argument, nullptr, 'h'},
                                    {"format", required_argument, nullptr, kFormat},
                                    {"key", required_argument, nullptr, kKey},
                                    {"modules", required_argument, nullptr, kModules},
                                    {nullptr, 0, nullptr, 0}};
  // getopt_long then prints nothing, and an unknown option or a missing value comes back as '?',
  // which reaches the default case.
  opterr = 0;  // errors are reported below, with the usage hint
  int choice;
  while ((choice = getopt_long(argc, argv, "h", kOptions, nullptr)) != -1) {
    switch (choice) {
      case 'h':
        line->help = true;
        break;
      case kFormat: {
        std::string format = optarg;
        if (format != "2.0" && format != "2.1") return "unknown format " + format;
        line->options.format = format == "2.0" ? VelaArchiveFormat::k20 : VelaArchiveFormat::k21;
        break;
      }
      case kKey:
        if (!VelaParseArchiveKey(optarg, &line->options.header_key)) return "the key must be 32 hexadecimal digits";
        break;
      case kModules:
        line->modules = optarg;
        break;
      default:
        return std::string("unknown option or missing value: ") + argv[optind - 1];
    }
  }
  for (int i = optind; i < argc; ++i) line->words.push_back(argv[i]);
  return std::string();
}

// Relies on main's checks: w[0] is one of the three commands and w holds exactly its operands. Any
// word other than pack or list falls through to extract.
bool Run(const CommandLine& line) {
  const std::vector<std::string>& w = line.words;
  if (w[0] == "pack") return PackFolder(w[1], w[2], line.options);
  if (w[0] == "list") return ListArchive(w[1], line.options);
  return ExtractArchive(w[1], w[2], line.options);
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  // Parse errors are checked before --help, so "--help --format 3" exits 2.
  if (std::string error = Parse(argc, argv, &line); !error.empty()) return UsageError(error);
  // Help is checked before the command, so "--help" alone prints the usage and exits 0.
  if (line.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const std::vector<std::string>& w = line.words;
  if (w.empty()) return UsageError("no command");
  // list takes one operand, pack and extract take two, and 0 marks an unknown command. For
  // example, "pack a" has 2 words instead of 3 and is refused.
  size_t operands = w[0] == "list" ? 1 : (w[0] == "pack" || w[0] == "extract") ? 2 : 0;
  if (operands == 0) return UsageError("unknown command " + w[0]);
  if (w.size() != operands + 1) return UsageError("wrong number of operands for " + w[0]);

  // The scope registers the storage classes and stays alive until main returns, so Run executes
  // while the manager is started.
  VelaInterfaceMngScope scope(VelaRegisterStorageClasses);
  std::string module = line.modules + "/secure.so";
  if (!scope.Started() || Failed(GetInterfaceMng()->LoadModule(module.c_str()))) {
    std::fprintf(stderr, "vela-archive: cannot load the secure module %s\n", module.c_str());
    return 1;
  }
  // A failed command has already printed its own error, so only the status 1 is added here.
  return Run(line) ? 0 : 1;
}
