// vela-font-baker: bakes a font file (".ft") for the game from a TrueType or
// OpenType font, at one size, for a set of characters; lists a font file.
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "tools/font_baker/font_baker.h"

namespace {

constexpr const char kUsage[] =
    "usage: vela-font-baker bake --size N [options] FONT OUTPUT.ft\n"
    "       vela-font-baker list FILE.ft\n"
    "\n"
    "  bake   draw the chosen characters with FONT (a .ttf, .otf or .ttc file)\n"
    "         and write them to OUTPUT.ft, the game's font file format\n"
    "  list   print every glyph of FILE.ft: its Shift-JIS code, the\n"
    "         character, its metrics and how its data is stored\n"
    "\n"
    "options of bake:\n"
    "  --size N         the font size in pixels (the cell height); required\n"
    "  --chars SETS     character sets, separated by commas: ascii (0x20-0x7E),\n"
    "                   kana (half-width katakana), jis0208 (every JIS X 0208\n"
    "                   character); default ascii,kana,jis0208 unless --text\n"
    "                   is given\n"
    "  --text FILE      also every character of FILE (Shift-JIS text, such as\n"
    "                   scenario files); may be given more than once\n"
    "  --utf8           the --text files are UTF-8\n"
    "  --index N        the face inside a font collection (default 0)\n"
    "  --quality Q      glyphs are drawn at Q times the size in one bit per\n"
    "                   pixel and reduced, as the game draws system fonts\n"
    "                   (default 4)\n"
    "  --help           show this text\n"
    "\n"
    "Characters the font has no glyph for are left out and counted.\n"
    "Example: vela-font-baker bake --size 24 --text scenario/main.csv \\\n"
    "           /usr/share/fonts/opentype/ipafont-mincho/ipamp.ttf pic/font/text.ft\n"
    "\n"
    "Exit status: 0 on success, 1 when a file cannot be read or written or is\n"
    "damaged, 2 for a wrong command line.\n";

// words holds the positional arguments: the command first, then its files. sets and texts collect
// every --chars and --text in the order given.
struct CommandLine {
  FontBakeOptions options;
  std::vector<std::string> sets;
  std::vector<std::string> texts;
  bool utf8 = false;
  bool help = false;
  std::vector<std::string> words;
};

// Prints the message with a pointer to --help and returns exit status 2.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "vela-font-baker: %s (vela-font-baker --help shows the usage)\n", message.c_str());
  return 2;
}

// Accepts only a whole decimal number from 0 to 100000, so empty text, a trailing character or a
// negative value fails. For example, "24" passes and "24px" fails on the trailing text.
bool ParseNumber(const char* text, int* value) {
  char* end = nullptr;
  long parsed = std::strtol(text, &end, 10);
  if (!*text || *end || parsed < 0 || parsed > 100000) return false;
  *value = static_cast<int>(parsed);
  return true;
}

// Empty pieces are dropped, so "ascii,,kana," gives ascii and kana. The loop runs while start <=
// size so that the piece after the last comma is still seen.
void SplitSets(const std::string& text, std::vector<std::string>* sets) {
  for (size_t start = 0; start <= text.size();) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    if (comma > start) sets->push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
}

// Returns an empty message on success.
std::string Parse(int argc, char** argv, CommandLine* line) {
  enum { kSize = 256, kChars, kText, kUtf8, kIndex, kQuality };
  static const option kOptions[] = {{"help", no_argument, nullptr, 'h'},
                                    {"size", required_argument, nullptr, kSize},
                                    {"chars", required_argument, nullptr, kChars},
                                    {"text", required_argument, nullptr, kText},
                                    {"utf8", no_argument, nullptr, kUtf8},
                                    {"index", required_argument, nullptr, kIndex},
                                    {"quality", required_argument, nullptr, kQuality},
                                    {nullptr, 0, nullptr, 0}};
  // Turns off getopt's own messages; an unknown option comes back through default as the message
  // returned below.
  opterr = 0;
  int choice;
  while ((choice = getopt_long(argc, argv, "h", kOptions, nullptr)) != -1) {
    switch (choice) {
      case 'h':
        line->help = true;
        break;
      case kSize:
        // --size 0 is refused here. Bake checks size again because --size may be left out, which
        // keeps the default 0.
        if (!ParseNumber(optarg, &line->options.size) || line->options.size == 0) return "bad --size";
        break;
      case kChars:
        SplitSets(optarg, &line->sets);
        break;
      case kText:
        line->texts.push_back(optarg);
        break;
      case kUtf8:
        line->utf8 = true;
        break;
      case kIndex:
        if (!ParseNumber(optarg, &line->options.face_index)) return "bad --index";
        break;
      case kQuality:
        if (!ParseNumber(optarg, &line->options.quality) || line->options.quality < 1 || line->options.quality > 16)
          return "--quality must be 1 to 16";
        break;
      default:
        return std::string("unknown option or missing value: ") + argv[optind - 1];
    }
  }
  // Whatever getopt_long leaves after optind is collected in order: the command and its files.
  for (int i = optind; i < argc; ++i) line->words.push_back(argv[i]);
  return std::string();
}

// line.words is expected as bake, FONT and OUTPUT. The default character sets are written into
// line, which is why it is not const.
int Bake(CommandLine& line) {
  if (line.words.size() != 3) return UsageError("bake needs FONT and OUTPUT");
  if (line.options.size <= 0) return UsageError("bake needs --size");
  line.options.font_path = line.words[1];
  std::set<uint16_t> codes;
  // The default sets apply only when neither --chars nor --text is given, so --text alone bakes
  // just the characters of those texts.
  if (line.sets.empty() && line.texts.empty()) line.sets = {"ascii", "kana", "jis0208"};
  for (const std::string& set : line.sets)
    if (!AddCharacterSet(set, &codes)) return UsageError("unknown character set " + set);
  for (const std::string& path : line.texts) {
    std::string text;
    if (!ReadWholeFile(path, &text)) {
      std::fprintf(stderr, "vela-font-baker: cannot read %s\n", path.c_str());
      return 1;
    }
    // With --utf8 the text is converted to CP932 first, because AddTextCharacters reads Shift-JIS.
    AddTextCharacters(line.utf8 ? platform::Utf8ToCp932(text) : text, &codes);
  }
  FontBakeReport report;
  std::string error;
  if (!BakeFontFile(line.options, codes, line.words[2], &report, &error)) {
    std::fprintf(stderr, "vela-font-baker: %s\n", error.c_str());
    return 1;
  }
  std::printf("%zu glyphs written to %s", report.baked, line.words[2].c_str());
  // Missing characters are reported only as a count and do not change the exit status.
  if (!report.missing.empty()) std::printf("; %zu characters the font lacks were left out", report.missing.size());
  std::printf("\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  // Parse errors are checked before --help, so a bad option still fails even when --help is given.
  if (std::string error = Parse(argc, argv, &line); !error.empty()) return UsageError(error);
  if (line.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (line.words.empty()) return UsageError("no command");
  // bake checks its own word count in Bake; list needs exactly one file after the command.
  if (line.words[0] == "bake") return Bake(line);
  if (line.words[0] != "list") return UsageError("unknown command " + line.words[0]);
  if (line.words.size() != 2) return UsageError("list needs one FILE");
  std::string error;
  if (!ListFontFile(line.words[1], stdout, &error)) {
    std::fprintf(stderr, "vela-font-baker: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
