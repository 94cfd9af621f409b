// vela-story: loads a game folder as the game does and runs its story
// without a window, printing each page, menu and script error.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "framework/guids.h"
#include "framework/interface_mng.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/text_codec.h"
#include "scenario/cdb_access.h"
#include "scenario/scenario.h"
#include "storage/stream_setup.h"
#include "text_performer.h"

namespace {

void Usage(std::FILE* out) {
  std::fputs(
      "Usage: vela-story [OPTION]... GAME_FOLDER\n"
      "Run the story of a game folder without a window and print every page.\n"
      "\n"
      "The folder holds scenario/ with the definition tables (_project, _variable,\n"
      "...) and the scenario files, as CSV or compiled BCS, or the places that its\n"
      "config.cfg names in the section [archive] (folders or archives, add-on\n"
      "archives), as the game reads them. Pages, menus, extension commands and\n"
      "script errors are printed to standard output.\n"
      "\n"
      "  -c, --choose IDS   answer menus with these item ids, in order (comma-\n"
      "                     separated); afterwards the first shown item is taken\n"
      "  -s, --start LABEL  start at LABEL (default: the top of the first file)\n"
      "  -h, --help         display this help and exit\n"
      "      --version      output version information and exit\n"
      "\n"
      "Exit status: 0 when the story ran without errors, 1 when loading failed or\n"
      "a script error was reported, 2 on a usage error.\n",
      out);
}

bool ParseChoices(const std::string& text, std::deque<int>* choices) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    char* end = nullptr;
    long value = std::strtol(item.c_str(), &end, 10);
    if (item.empty() || *end != '\0') return false;
    choices->push_back(static_cast<int>(value));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

// Lets the story open the backlog with "$request history".
class HistoryRequest final : public VelaTracked<IGRequestHandler> {
 public:
  int HandleRequest(std::string_view, std::string_view, VelaScenario* engine) override {
    engine->ShowHistory();
    return 1;
  }
};

struct Options {
  std::string folder;
  std::string start = "__label_0__";
  std::deque<int> choices;
};

// 0 to run, otherwise the exit status.
int ParseArguments(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    auto take_value = [&](const char* long_name) -> bool {
      std::string prefix = std::string(long_name) + "=";
      if (arg.starts_with(prefix)) {
        value = arg.substr(prefix.size());
        return true;
      }
      if (++i >= argc) return false;
      value = argv[i];
      return true;
    };
    if (arg == "-h" || arg == "--help") {
      Usage(stdout);
      return -1;
    }
    if (arg == "--version") {
      std::printf("vela-story %s\n", VELA_VERSION);
      return -1;
    }
    if (arg == "-c" || arg == "--choose" || arg.starts_with("--choose=")) {
      if (!take_value("--choose") || !ParseChoices(value, &options->choices)) {
        std::fprintf(stderr, "vela-story: --choose needs a comma-separated list of item ids\n");
        return 2;
      }
      continue;
    }
    if (arg == "-s" || arg == "--start" || arg.starts_with("--start=")) {
      if (!take_value("--start")) {
        std::fprintf(stderr, "vela-story: --start needs a label\n");
        return 2;
      }
      options->start = platform::Utf8ToCp932(value);
      continue;
    }
    if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "vela-story: unrecognized option '%s'\nTry 'vela-story --help' for more information.\n",
                   arg.c_str());
      return 2;
    }
    if (!options->folder.empty()) {
      std::fprintf(stderr, "vela-story: only one game folder may be given\n");
      return 2;
    }
    options->folder = arg;
  }
  if (options->folder.empty()) {
    std::fprintf(stderr, "vela-story: missing game folder\nTry 'vela-story --help' for more information.\n");
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (int status = ParseArguments(argc, argv, &options)) return status < 0 ? 0 : status;

  VelaInterfaceMngScope manager;
  int errors = 0;
  platform::SetDebugOutputHook([](std::string_view) {});
  platform::SetMessageBoxHook([&errors](std::string_view, std::string_view text, platform::BoxKind) {
    ++errors;
    std::printf("error %s\n", platform::Cp932ToTerminal(text).c_str());
    return platform::BoxAnswer::kOk;
  });
  // The game's own start-up: its folder, its resource places and modules.
  if (chdir(options.folder.c_str()) != 0) {
    std::fprintf(stderr, "vela-story: cannot enter '%s': %s\n", options.folder.c_str(), std::strerror(errno));
    return 1;
  }
  std::string modules = platform::ReadProfileString("config.cfg", "system", "module");
  if (!modules.empty() && modules.back() != '/' && modules.back() != '\\') modules += '/';
  GetInterfaceMng()->LoadModules((modules + "secure.dll").c_str());  // archives need the cipher
  VelaArchiveSettings places = VelaReadArchiveSettings("config.cfg");
  VelaApplyArchiveSettings(VelaGetStreamMng(), places);

  ref_ptr<VelaScenario> engine = VelaCreate<VelaScenario>(vela_id::kScenarioClass);
  if (!engine) engine = ref_ptr<VelaScenario>(new VelaScenario());
  ref_ptr<IGCDBNode> system = vela_cdb::NewTree();
  VelaStoreFolderValues(system.get(), places);
  int status = 0;
  VelaResult loaded = engine->Initialize(system.get(), true);
  VelaAddOnArchives(VelaGetStreamMng(), places.add);
  if (Failed(loaded) || engine->FileCount() == 0) {
    std::printf("--- the story could not be loaded\n");
    status = 1;
  } else if (Failed(engine->NewGame(options.start))) {
    status = 1;
  } else {
    ref_ptr<HistoryRequest> history(new HistoryRequest());
    engine->RegisterRequestHandler("history", history.get());
    ref_ptr<VelaTextPerformer> performer(new VelaTextPerformer(stdout, options.choices));
    engine->Play(performer.get());
    performer->Print("--- exit " + vela_cdb::ReadString(system.get(), "exit/code"));
  }
  engine->Terminate();
  engine = nullptr;
  platform::SetMessageBoxHook({});
  std::fflush(stdout);
  return status != 0 || errors != 0 ? 1 : 0;
}
