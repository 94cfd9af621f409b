// vela-story: loads a game folder as the game does and runs its story
// without a window, printing each page, menu and script error.
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/jobs/counter.h"
#include "framework/jobs/root_job.h"
#include "game/program_classes.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/text_codec.h"
#include "scenario/scenario.h"
#include "storage/cdb_access.h"
#include "storage/stream_setup.h"
#include "tools/story_runner/coverage.h"
#include "tools/story_runner/text_performer.h"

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
      "  -a, --auto         play in auto mode: each page goes by itself after its\n"
      "                     wait, on the runner's clock (16 ms a frame); the page's\n"
      "                     mode, wait and frames are printed after it\n"
      "  -k, --skip         hold the message-skip key (skipping unread pages too):\n"
      "                     pages go as far as their mode lets them; modes and\n"
      "                     frames are printed as well.\n"
      "                     In both modes a page that waits for the player gets a\n"
      "                     click after 600 frames (\"clicked\")\n"
      "  -s, --start LABEL  start at LABEL (default: the top of the first file)\n"
      "      --coverage     play the story once for every combination of menu\n"
      "                     choices and print, file by file, the rows (numbered as\n"
      "                     a spreadsheet shows them) and labels no play reached;\n"
      "                     global variables carry over from play to play, as for\n"
      "                     a player who plays again\n"
      "      --max-plays N  stop the coverage after N plays (default 1000), saying so\n"
      "      --max-menus N  cut a play short after N menus (default 100; a menu\n"
      "                     that loops back would have no end)\n"
      "  -h, --help         display this help and exit\n"
      "      --version      output version information and exit\n"
      "\n"
      "When the story cannot be loaded, or holds no row to run, the files that\n"
      "could not be found or read are named with the places searched.\n"
      "\n"
      "Exit status: 0 when the story ran without errors, 1 when loading failed,\n"
      "the story was empty or a script error was reported (with --coverage also\n"
      "when something was not reached or not every combination was played), 2 on\n"
      "a usage error.\n",
      out);
}

// Appends one int per comma-separated item. An empty item fails, so "", "3," and "3,,4" are all
// rejected. An item with trailing non-digits fails too. strtol accepts leading spaces and a sign,
// so " -2" passes. Items parsed before a failure stay in the deque, but the caller then exits with
// 2.
bool ParseChoices(const std::string& text, std::deque<int>* choices) {
  size_t start = 0;
  // The <= keeps checking after a final comma, so the empty item after it is checked and rejected.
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

// The choices are consumed from the front by the performer. start holds the label in the form the
// script uses (see the 's' case).
struct Options {
  std::string folder;
  std::string start = "__label_0__";
  std::deque<int> choices;
  VelaRunnerMode mode = VelaRunnerMode::kClick;
  bool coverage = false;
  int max_plays = 1000;
  int max_menus = 100;
};

// The runner's frames: a clock that moves 16 ms a frame, the frame counter
// on it, and a root job for the running page commands and the engine's job.
class RunnerClock {
 public:
  static constexpr uint32_t kFrameMs = 16;

  // The clock source lambda captures this, so the object must stay at one address while installed.
  // The counter and the root job are registered as singletons, so engine parts that fetch kCounter
  // and kRootJob run on these frames.
  RunnerClock() {
    platform::SetClockSource([this] { return now_; });
    counter_ = VelaCreate<IGCounter>(vela_id::kCounterClass);
    counter_->Reset(0);
    counter_->Advance();
    GetInterfaceMng()->SetSingleton(vela_id::kCounter, counter_.get());
    root_ = VelaCreate<IGRootJob>(vela_id::kRootJobClass);
    GetInterfaceMng()->SetSingleton(vela_id::kRootJob, root_.get());
  }
  // The singletons are unregistered before the root job shuts down. The clock source is removed
  // because its lambda would point at a destroyed object.
  ~RunnerClock() {
    GetInterfaceMng()->SetSingleton(vela_id::kRootJob, nullptr);
    GetInterfaceMng()->SetSingleton(vela_id::kCounter, nullptr);
    if (root_) root_->Shutdown();
    platform::SetClockSource(nullptr);
  }
  // Time moves first, then the counter, then the root job's frame, so jobs run with the new time.
  void Frame() {
    now_ += kFrameMs;
    counter_->Advance();
    if (root_) root_->Frame();
  }
  IGRootJob* Root() const { return root_.get(); }

 private:
  uint32_t now_ = 1000;
  ref_ptr<IGCounter> counter_;
  ref_ptr<IGRootJob> root_;
};

// A play that runs this many rows without an end is taken for a loop.
constexpr long kMaxRowsPerPlay = 1000000;

// Plays every combination of menu choices and prints what no play reached;
// the exit status.
// The plays run on the runner's frame host, whose step shows each frame to
// the play's performer (*shown).
int RunCoverage(VelaScenario& engine, VelaFrameParts& frame, VelaTextPerformer*& shown, const Options& options) {
  struct TooLong {};
  VelaRowsReached reached;
  long rows_this_play = 0;
  engine.Interpreter().SetRowObserver([&](const ScenarioFile& file, int row) {
    reached[file.number].insert(row);
    if (++rows_this_play > kMaxRowsPerPlay) throw TooLong();
  });
  engine.SetSkipInputSource([] {
    VelaSkipInput input;
    input.readable = true;
    return input;
  });
  // A failed NewGame returns an empty record. With no menus met, nothing further is queued from
  // this prefix.
  auto play = [&](const std::vector<int>& answers) {
    VelaPlayRecord record;
    rows_this_play = 0;
    if (Failed(engine.NewGame(options.start))) return record;
    ref_ptr<VelaTextPerformer> performer(
        new VelaTextPerformer(nullptr, std::deque<int>(answers.begin(), answers.end()), VelaRunnerMode::kClick, frame));
    shown = performer.get();
    // Beyond max_menus the hook refuses, which makes RunMenu return 2 and marks the play as cut.
    performer->SetMenuHook([&record, &options](const std::vector<int>& choosable, int chosen) {
      if (static_cast<int>(record.menus.size()) >= options.max_menus) {
        record.cut = true;
        return false;
      }
      record.menus.push_back({choosable, chosen});
      return true;
    });
    try {
      engine.Play(performer.get());
    } catch (const TooLong&) {
      record.cut = true;
    }
    // Cleared before the performer is released at the end of the lambda, so a later frame.step
    // never reaches a freed performer.
    shown = nullptr;
    return record;
  };
  const VelaChoiceSearch search = VelaSearchChoices(options.max_plays, play);
  // Removed because the observer captures locals of this function.
  engine.Interpreter().SetRowObserver({});
  if (search.complete)
    std::printf("--- coverage: %d plays, every combination of menu choices\n", search.plays);
  else
    std::printf(
        "--- coverage: stopped after %d plays (--max-plays): not every combination of menu choices was "
        "played, so rows below may still be reachable\n",
        search.plays);
  if (search.cut > 0)
    std::printf("--- %d play%s cut short: more than %d menus (--max-menus) or %ld rows in one play (a loop?)\n",
                search.cut, search.cut == 1 ? " was" : "s were", options.max_menus, kMaxRowsPerPlay);
  size_t rows = 0, labels = 0;
  for (const VelaCoverageGap& gap : VelaFindCoverageGaps(engine.Script(), reached)) {
    const std::string file = platform::Cp932ToTerminal(gap.file);
    if (!gap.rows.empty())
      std::printf("%s: row%s %s never reached\n", file.c_str(), gap.rows.size() == 1 ? "" : "s",
                  VelaRowRanges(gap.rows).c_str());
    for (const auto& [label, row] : gap.labels)
      std::printf("%s: label %s (row %d) never reached\n", file.c_str(), platform::Cp932ToTerminal(label).c_str(), row);
    rows += gap.rows.size();
    labels += gap.labels.size();
  }
  if (rows == 0 && labels == 0)
    std::printf("--- every row and label was reached\n");
  else
    std::printf("--- %zu row%s and %zu label%s never reached\n", rows, rows == 1 ? "" : "s", labels,
                labels == 1 ? "" : "s");
  // Any gap, any play left unplayed or any cut play makes the status 1.
  return rows == 0 && labels == 0 && search.complete && search.cut == 0 ? 0 : 1;
}

// 0 to run, otherwise the exit status (-1: exit 0 at once).
int ParseArguments(int argc, char** argv, Options* options) {
  // Values from 256 up keep the long-only options clear of every short option letter.
  enum { kVersion = 256, kCoverage, kMaxPlays, kMaxMenus };
  static const option kOptions[] = {{"choose", required_argument, nullptr, 'c'},
                                    {"auto", no_argument, nullptr, 'a'},
                                    {"skip", no_argument, nullptr, 'k'},
                                    {"start", required_argument, nullptr, 's'},
                                    {"help", no_argument, nullptr, 'h'},
                                    {"version", no_argument, nullptr, kVersion},
                                    {"coverage", no_argument, nullptr, kCoverage},
                                    {"max-plays", required_argument, nullptr, kMaxPlays},
                                    {"max-menus", required_argument, nullptr, kMaxMenus},
                                    {nullptr, 0, nullptr, 0}};
  int choice;
  while ((choice = getopt_long(argc, argv, "c:s:akh", kOptions, nullptr)) != -1) {
    switch (choice) {
      case 'c':
        if (!ParseChoices(optarg, &options->choices)) {
          std::fprintf(stderr, "vela-story: --choose needs a comma-separated list of item ids\n");
          return 2;
        }
        break;
      case 'a':
        options->mode = VelaRunnerMode::kAuto;
        break;
      case 'k':
        options->mode = VelaRunnerMode::kSkip;
        break;
      case 's':
        // Converted to CP932, the encoding this program converts script text from when printing,
        // so it can match the script's labels.
        options->start = platform::Utf8ToCp932(optarg);
        break;
      case 'h':
        Usage(stdout);
        return -1;
      case kVersion:
        std::printf("vela-story %s\n", VELA_VERSION);
        return -1;
      case kCoverage:
        options->coverage = true;
        break;
      case kMaxPlays:
      case kMaxMenus: {
        char* end = nullptr;
        const long value = std::strtol(optarg, &end, 10);
        // An empty argument leaves end at '\0' with value 0, so the range check rejects it.
        if (*end != '\0' || value < 1 || value > 1000000) {
          std::fprintf(stderr, "vela-story: --max-plays and --max-menus take a number from 1 to 1000000\n");
          return 2;
        }
        (choice == kMaxPlays ? options->max_plays : options->max_menus) = static_cast<int>(value);
        break;
      }
      default:
        std::fprintf(stderr, "Try 'vela-story --help' for more information.\n");
        return 2;
    }
  }
  // More than one positional argument is a usage error, and so is none.
  if (argc - optind > 1) {
    std::fprintf(stderr, "vela-story: only one game folder may be given\n");
    return 2;
  }
  if (optind == argc) {
    std::fprintf(stderr, "vela-story: missing game folder\nTry 'vela-story --help' for more information.\n");
    return 2;
  }
  options->folder = argv[optind];
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  // A return of -1 (help or version shown) becomes exit status 0.
  if (int status = ParseArguments(argc, argv, &options)) return status < 0 ? 0 : status;

  VelaInterfaceMngScope manager(VelaRegisterProgramClasses);
  int errors = 0;
  // Debug output is dropped. Each message box counts as an error, is printed, and is answered OK
  // so the story goes on.
  platform::SetDebugOutputHook([](std::string_view) {});
  platform::SetMessageBoxHook([&errors](std::string_view, std::string_view text, platform::BoxKind) {
    ++errors;
    std::printf("error %s\n", platform::Cp932ToTerminal(text).c_str());
    return platform::BoxAnswer::kOk;
  });
  // The game's own start-up: its folder, its resource places and modules.
  std::string error;
  if (!platform::ChangeFolder(options.folder, &error)) {
    std::fprintf(stderr, "vela-story: cannot enter '%s': %s\n", options.folder.c_str(), error.c_str());
    return 1;
  }
  // The module folder comes from key "module" of section [system] in config.cfg, and a separator
  // is added if missing. An empty value loads from the current folder.
  std::string modules = platform::ReadProfileString("config.cfg", "system", "module");
  if (!modules.empty() && modules.back() != '/' && modules.back() != '\\') modules += '/';
  GetInterfaceMng()->LoadModules((modules + "secure.dll").c_str());  // archives need the cipher
  VelaArchiveSettings places = VelaReadArchiveSettings("config.cfg");
  VelaApplyArchiveSettings(VelaGetStreamMng(), places);

  // Declared before the engine, so it outlives it: the engine is released first, and the root job
  // is shut down only when main returns.
  RunnerClock clock;
  // The story's frames run on the runner's clock, and the performer counts
  // them. The engine takes the frame before it starts, so that its job of
  // every frame joins the clock's root job.
  VelaTextPerformer* shown = nullptr;
  VelaFrameParts frame;
  frame.root = clock.Root();
  frame.step = [&clock, &shown] {
    clock.Frame();
    if (shown) shown->OnStep();
  };
  ref_ptr<VelaScenario> engine = VelaCreate<VelaScenario>(vela_id::kScenarioClass);
  // Constructed directly when the class registry cannot create the scenario class.
  if (!engine) engine = ref_ptr<VelaScenario>(new VelaScenario());
  engine->SetFrameHost(&frame);
  ref_ptr<IGCDBNode> system = vela_cdb::NewTree();
  VelaStoreFolderValues(system.get(), places);
  int status = 0;
  // The add-on archives are added only after Initialize has returned.
  VelaResult loaded = engine->Initialize(system.get(), true);
  VelaAddOnArchives(VelaGetStreamMng(), places.add);
  // Three outcomes count as failure: a failed load, no files, or files with no rows.
  if (Failed(loaded) || engine->FileCount() == 0 || !engine->Script().HasRows()) {
    // Never a success: say what could not be loaded, and where it was
    // looked for.
    if (Succeeded(loaded) && engine->FileCount() > 0)
      std::printf("--- the story is empty: no scenario file has a row after its header\n");
    else
      std::printf("--- the story could not be loaded\n");
    for (const std::string& note : engine->LoadNotes())
      std::printf("--- %s\n", platform::Cp932ToTerminal(note).c_str());
    status = 1;
  } else if (Failed(engine->NewGame(options.start))) {
    status = 1;
  } else if (options.coverage) {
    status = RunCoverage(*engine, frame, shown, options);
  } else {
    // The message-skip key held, in the skip mode, by a player who lets it
    // skip unread pages too; nothing pressed otherwise.
    const bool skipping = options.mode == VelaRunnerMode::kSkip;
    // Writing "all" to the config's message-skip setting makes the held key skip unread pages as
    // well.
    if (skipping) vela_cdb::WriteString(engine->GetGlobalCDB()->GetNode("config"), "avg/message_skip", "all");
    engine->SetSkipInputSource([skipping] {
      VelaSkipInput input;
      input.readable = true;
      input.message_skip_held = skipping;
      return input;
    });
    ref_ptr<VelaTextPerformer> performer(new VelaTextPerformer(stdout, options.choices, options.mode, frame));
    shown = performer.get();
    engine->Play(performer.get());
    // The exit code is read from the system tree handed to Initialize.
    performer->Print("--- exit " + vela_cdb::ReadString(system.get(), "exit/code"));
    shown = nullptr;
  }
  // The scenario is terminated and detached from the frame host before being released. The message
  // box hook, which captures the local errors counter, is removed before main returns.
  engine->Terminate();
  engine->SetFrameHost(nullptr);
  engine = nullptr;
  platform::SetMessageBoxHook({});
  std::fflush(stdout);
  // A reported script error fails the run even when the status is 0.
  return status != 0 || errors != 0 ? 1 : 0;
}
