// The process entry: one instance at a time, the interface manager, the
// game's application, and "config.cfg" read before and written after the run.
#include <getopt.h>

#include <cstdio>
#include <memory>
#include <string>

#include "framework/app/app.h"
#include "framework/component/interface_mng.h"
#include "game/game_app.h"
#include "game/game_identity.h"
#include "game/program_classes.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/input_injection.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "tools/csv_convert/engine_csv.h"
#include "tools/csv_convert/spreadsheet_csv.h"
#include "tools/tool_support/pad_script.h"

namespace {

constexpr const char kClassName[] = "MIREKOSTA_APP_CLASS";
// How long a second start waits for the running copy to show its window.
constexpr int kShowWaitMs = 3000;
// The exit status of a second start whose running copy did not answer.
constexpr int kAlreadyRunningStatus = 3;
constexpr const char kConfigFile[] = "config.cfg";

void PrintUsage(const char* program) {
  std::printf(
      "Usage: %s [OPTION]... [GAME_FOLDER]\n"
      "Plays the game in GAME_FOLDER (default: the current folder).\n"
      "Names such as config.cfg, save/ and module/ are taken inside that folder.\n"
      "\n"
      "For game authors (docs/authoring.md):\n"
      "      --check-files    list every file the start and the screens read that is\n"
      "                       missing, with what it is for, and end without a window\n"
      "                       (status 1 when the game cannot start)\n"
      "      --script-check   check every row of the story and every file the tables\n"
      "                       name on the screen, write the report to debug.txt in\n"
      "                       the game folder, and end after a key press\n"
      "      --debug-link     play rows sent by vela-send instead of the title, until\n"
      "                       Backspace (or Escape while waiting) ends it\n"
      "      --watch[=FOLDER] live editing: watch the scenario sources (UTF-8 or\n"
      "                       Shift-JIS CSV) in FOLDER (default: the game's scenario\n"
      "                       folder); a saved change is loaded and the page on the\n"
      "                       screen played again from its row, the story kept\n"
      "      --pad-script FILE  plug in a virtual gamepad and play FILE on it from\n"
      "                       the first frame, to try the game with a gamepad without\n"
      "                       one (steps: wait MS, tap BUTTON, hold BUTTON MS, down\n"
      "                       BUTTON, up BUTTON, stick X Y, say TEXT; buttons: a b x y\n"
      "                       back start up down left right lb rb)\n"
      "\n"
      "  -h, --help     show this help and exit\n"
      "  -V, --version  show the version and exit\n"
      "\n"
      "One copy of a game runs at a time: a second start brings the running\n"
      "copy's window to the front and ends. Exit status: 0, 1 when the game\n"
      "cannot start, 2 for a wrong command line, 3 when the game runs already\n"
      "and its window could not be brought to the front.\n",
      program);
}

// 0: go on with *folder set; otherwise the exit code (-1: exit 0 at once).
int ParseArguments(int argc, char** argv, std::string* folder, VelaAuthorOptions* author, std::string* pad_script) {
  enum { kScriptCheck = 256, kDebugLink, kWatch, kCheckFiles, kPadScript };
  static const option kOptions[] = {{"help", no_argument, nullptr, 'h'},
                                    {"version", no_argument, nullptr, 'V'},
                                    {"script-check", no_argument, nullptr, kScriptCheck},
                                    {"debug-link", no_argument, nullptr, kDebugLink},
                                    {"watch", optional_argument, nullptr, kWatch},
                                    {"check-files", no_argument, nullptr, kCheckFiles},
                                    {"pad-script", required_argument, nullptr, kPadScript},
                                    {nullptr, 0, nullptr, 0}};
  int choice;
  while ((choice = getopt_long(argc, argv, "hV", kOptions, nullptr)) != -1) {
    switch (choice) {
      case kScriptCheck:
        author->entry = VelaDebugEntry::kScriptCheck;
        break;
      case kDebugLink:
        author->entry = VelaDebugEntry::kDebugLink;
        break;
      case kCheckFiles:
        author->check_files = true;
        break;
      case kWatch:
        author->watch = true;
        author->watch_folder = optarg ? optarg : "";
        break;
      case kPadScript:
        *pad_script = optarg;
        break;
      case 'h':
        PrintUsage(argv[0]);
        return -1;
      case 'V':
        std::printf("vela %s\n", VELA_VERSION);
        return -1;
      default:
        std::fprintf(stderr, "Try '%s --help'.\n", argv[0]);
        return 2;
    }
  }
  if (argc - optind > 1) {
    std::fprintf(stderr, "%s: only one game folder may be given\nTry '%s --help'.\n", argv[0], argv[0]);
    return 2;
  }
  if (optind < argc) *folder = argv[optind];
  return 0;
}

// A table as a spreadsheet saved it, in the engine's form, as vela-csv
// converts it.
bool ConvertTable(std::string_view source, std::string* engine_csv, std::string* message) {
  SpreadsheetTable table;
  CsvProblem problem;
  if (!ReadSpreadsheetCsv(source, SourceEncoding::kGuess, &table, &problem)) {
    *message = problem.message;
    return false;
  }
  const EngineCsv converted = WriteEngineCsv(table);
  for (const CsvProblem& found : converted.problems) {
    if (found.kind != CsvProblem::kError) continue;
    if (!message->empty()) *message += "\n";
    *message += "row " + std::to_string(found.row) + ", column " + ColumnLetters(found.column) + ": " + found.message;
  }
  if (converted.HasErrors()) return false;
  *engine_csv = converted.bytes;
  return true;
}

// The game with a gamepad script played on a virtual gamepad, each frame
// playing the steps that are due (--pad-script).
class PadScriptedGame final : public VelaGameApp {
 public:
  explicit PadScriptedGame(std::string path) : path_(std::move(path)) {}
  ~PadScriptedGame() override {
    if (pad_ >= 0) platform::DetachVirtualGamepad(pad_);
  }
  void Step() override {
    if (!started_) Start();
    if (script_) script_->Play(pad_, static_cast<int32_t>(platform::NowMs() - start_ms_));
    VelaGameApp::Step();
  }

 private:
  void Start() {
    started_ = true;
    start_ms_ = platform::NowMs();
    std::string error;
    script_ = PadScript::Start(path_, &pad_, &error);
    if (!script_) std::fprintf(stderr, "vela: the gamepad script cannot be played: %s\n", error.c_str());
  }

  std::string path_;
  std::unique_ptr<PadScript> script_;
  int pad_ = -1;
  bool started_ = false;
  uint32_t start_ms_ = 0;
};

// Another copy of this game holds the lock: its window comes to the front,
// or, when that copy does not answer, the player is told.
int AnotherCopyRuns(const VelaGameIdentity& identity) {
  if (platform::AskRunningInstanceToShow(identity.identification, kShowWaitMs)) return 0;
  const std::string text =
      "「" + identity.title + "」はすでに起動しています。\n起動中のウインドウを前に出すことができませんでした。";
  platform::ShowMessageBox(identity.title, text, platform::BoxKind::kOk, false);
  return kAlreadyRunningStatus;
}

}  // namespace

int main(int argc, char** argv) {
  platform::InstallQuitSignalHandlers();
  platform::StartupMark("libraries loaded, main entered");
  std::string folder, pad_script;
  VelaAuthorOptions author;
  if (int code = ParseArguments(argc, argv, &folder, &author, &pad_script)) return code < 0 ? 0 : code;
  // The script is named from where the program was started.
  if (!pad_script.empty() && pad_script[0] != '/') pad_script = platform::CurrentFolder() + "/" + pad_script;
  // A wrong script is told at once, before the game starts.
  if (std::string error; !pad_script.empty() && !PadScript::Check(pad_script, &error)) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
    return 2;
  }
  std::string error;
  if (!folder.empty() && !platform::ChangeFolder(folder, &error)) {
    std::fprintf(stderr, "%s: cannot enter the game folder '%s': %s\n", argv[0], folder.c_str(), error.c_str());
    return 1;
  }

  // The check of the files opens no window and may run beside the game.
  const bool only_check = author.check_files;
  platform::InstanceLock instance;
  VelaGameIdentity identity = VelaCurrentGameIdentity();
  if (!only_check && !instance.Acquire(identity.identification)) return AnotherCopyRuns(identity);

  VelaInterfaceMngScope manager(VelaRegisterProgramClasses);
  VelaAppDescription description;
  description.class_name = kClassName;
  description.title = identity.Caption();
  description.confirm_close = 1;

  ref_ptr<VelaGameApp> app(pad_script.empty() ? new VelaGameApp() : new PadScriptedGame(pad_script));
  app->SetDescription(&description, nullptr);
  app->SetIdentity(std::move(identity));
  author.converter = ConvertTable;
  app->SetAuthorOptions(std::move(author));
  app->LoadConfig(kConfigFile);
  app->Run();
  // A game that could not start changed no setting: config.cfg stays as it is.
  const int status = app->ExitCode();
  if (status == 0 && !only_check) app->SaveConfig(kConfigFile);

  instance.ReleaseLock();
  app = nullptr;
  return status;
}
