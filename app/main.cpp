// The process entry: one instance at a time, the interface manager, the
// game's application, and "config.cfg" read before and written after the run.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/app.h"
#include "framework/interface_mng.h"
#include "game/game_app.h"
#include "platform/instance_lock.h"

namespace {

constexpr const char kInstanceName[] = "MIREKOSTA_APP";
constexpr const char kClassName[] = "MIREKOSTA_APP_CLASS";
constexpr const char kConfigFile[] = "config.cfg";

void PrintUsage(const char* program) {
  std::printf(
      "Usage: %s [GAME_FOLDER]\n"
      "Plays the game in GAME_FOLDER (default: the current folder).\n"
      "Names such as config.cfg, save/ and module/ are taken inside that folder.\n"
      "\n"
      "  -h, --help     show this help and exit\n"
      "  -V, --version  show the version and exit\n",
      program);
}

// 0: go on with *folder set; otherwise the exit code.
int ParseArguments(int argc, char** argv, std::string* folder) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      PrintUsage(argv[0]);
      return -1;
    }
    if (arg == "-V" || arg == "--version") {
      std::printf("vela %s\n", VELA_VERSION);
      return -1;
    }
    if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "%s: unknown option '%s'\nTry '%s --help'.\n", argv[0], arg.c_str(), argv[0]);
      return 2;
    }
    if (!folder->empty()) {
      std::fprintf(stderr, "%s: only one game folder may be given\nTry '%s --help'.\n", argv[0], argv[0]);
      return 2;
    }
    *folder = arg;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  if (int code = ParseArguments(argc, argv, &folder)) return code < 0 ? 0 : code;
  if (!folder.empty() && chdir(folder.c_str()) != 0) {
    std::fprintf(stderr, "%s: cannot enter the game folder '%s': %s\n", argv[0], folder.c_str(),
                 std::strerror(errno));
    return 1;
  }

  platform::InstanceLock instance;
  if (!instance.Acquire(kInstanceName)) return 0;  // another copy runs

  VelaInterfaceMngScope manager;
  VelaAppDescription description;
  description.class_name = kClassName;
  description.title = std::string(kGameTitle) + "(Ver.1.00)";
  description.confirm_close = 1;

  ref_ptr<VelaGameApp> app(new VelaGameApp());
  app->SetDescription(&description, nullptr);
  app->LoadConfig(kConfigFile);
  app->Run();
  app->SaveConfig(kConfigFile);

  instance.ReleaseLock();
  app = nullptr;
  return 0;
}
