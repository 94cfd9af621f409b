// vela-stx: packs character (STX) files for the game from layer pictures
// and a text description of bodies, clothes, faces and layers, and lists
// what an STX file holds. The decoders and the cipher come from the engine
// modules installed next to the tool (or --modules).
#include <getopt.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/component/interface_mng.h"
#include "game/program_classes.h"
#include "platform/library.h"
#include "storage/archive_format.h"
#include "tools/stx_tool/stx_commands.h"
#include "tools/tool_support/tool_files.h"

namespace {

constexpr const char kUsage[] =
    "usage: vela-stx [options] pack DESCRIPTION OUTPUT\n"
    "       vela-stx [options] list FILE...\n"
    "\n"
    "  pack  make the character file OUTPUT from DESCRIPTION and the layer\n"
    "        pictures it names (PNG, PGX, BMP or JPEG, paths relative to the\n"
    "        description); the pictures are stored as PGX\n"
    "  list  print each FILE's rectangle, bodies and clothes, faces and\n"
    "        layers, and check that every face composes in every clothes of\n"
    "        its body\n"
    "\n"
    "The description, one statement a line (# starts a comment):\n"
    "  rect L T R B                the character's rectangle (required)\n"
    "  set L T R B                 a rectangle that replaces it (optional)\n"
    "  layer NAME FILE L T R B     a layer picture and where it lies; its\n"
    "                              size must be the rectangle's\n"
    "  cloth BODY CLOTH LAYER      body BODY in the clothes CLOTH\n"
    "  face FACE BODY NAME PART... face FACE on body BODY, made of the\n"
    "                              layers PART...; NAME eye: the parts are\n"
    "                              eyes open, half closed and closed, and the\n"
    "                              eyes blink\n"
    "\n"
    "options:\n"
    "  --key HEX         the archives' header key, 32 hexadecimal digits\n"
    "                    (default: the built-in key)\n"
    "  --modules DIR     folder holding graph_mmx.so, loader.so and secure.so\n"
    "                    (default: module/ next to this program)\n"
    "  -h, --help        show this text\n"
    "\n"
    "docs/stx-format.md describes the file.\n"
    "Exit status: 0 on success, 1 when a file is missing, damaged or does not\n"
    "compose, 2 for a wrong command line.\n";

// modules defaults to the module folder beside the program. words holds the arguments left after
// the options, with the command first.
struct CommandLine {
  std::string modules = platform::ProgramFolder() + "module";
  std::vector<std::string> words;
  bool help = false;
};

// Prints the message with a pointer to --help and returns 2, the exit status for a wrong command
// line.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "vela-stx: %s (vela-stx --help shows the usage)\n", message.c_str());
  return 2;
}

// Returns an empty string on success or the message for UsageError. --help only sets a flag, so
// the remaining options are still read and checked first. --key takes effect at once: the header
// key is set globally while parsing, before any module loads or archive opens.
std::string Parse(int argc, char** argv, CommandLine* line) {
  enum { kKey = 256, kModules };
  static const option kOptions[] = {{"help", no_argument, nullptr, 'h'},
                                    {"key", required_argument, nullptr, kKey},
                                    {"modules", required_argument, nullptr, kModules},
                                    {nullptr, 0, nullptr, 0}};
  // Keeps getopt silent so that every command-line error comes out through UsageError in one form.
  opterr = 0;
  int choice;
  while ((choice = getopt_long(argc, argv, "h", kOptions, nullptr)) != -1) {
    switch (choice) {
      case 'h':
        line->help = true;
        break;
      case kKey: {
        VelaArchiveKey key;
        if (!VelaParseArchiveKey(optarg, &key)) return "the key must be 32 hexadecimal digits";
        VelaSetArchiveHeaderKey(key);
        break;
      }
      case kModules:
        line->modules = optarg;
        break;
      default:
        // argv[optind - 1] is the word getopt just rejected.
        return std::string("unknown option or missing value: ") + argv[optind - 1];
    }
  }
  for (int i = optind; i < argc; ++i) line->words.push_back(argv[i]);
  return std::string();
}

bool LoadModules(const std::string& folder) {
  std::string error;
  if (vela_tools::LoadToolModules(folder, {"graph_mmx.so", "loader.so", "secure.so"}, &error)) return true;
  std::fprintf(stderr, "vela-stx: %s\n", error.c_str());
  return false;
}

}  // namespace

// The whole command line is checked before the interface manager starts or any module loads, so a
// wrong command line exits with 2 and loads nothing. For example, "vela-stx pack a.txt" leaves two
// words and fails the pack check.
int main(int argc, char** argv) {
  CommandLine line;
  if (std::string error = Parse(argc, argv, &line); !error.empty()) return UsageError(error);
  if (line.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const std::vector<std::string>& w = line.words;
  if (w.empty()) return UsageError("no command");
  if (w[0] == "pack" && w.size() != 3) return UsageError("pack takes a DESCRIPTION and an OUTPUT");
  if (w[0] == "list" && w.size() < 2) return UsageError("list takes one or more files");
  if (w[0] != "pack" && w[0] != "list") return UsageError("unknown command " + w[0]);

  // The scope keeps the interface manager, with the program's classes registered, alive while pack
  // or list runs.
  VelaInterfaceMngScope scope(VelaRegisterProgramClasses);
  // A manager that did not start or a module that did not load gives exit status 1.
  if (!scope.Started() || !LoadModules(line.modules)) return 1;
  if (w[0] == "pack") return PackStx(w[1], w[2]) ? 0 : 1;
  bool all = true;
  // all is on the right of the &&, so every file is still listed after one fails; the exit status
  // is 1 if any of them failed.
  for (size_t i = 1; i < w.size(); ++i) all = ListStx(w[i]) && all;
  return all ? 0 : 1;
}
