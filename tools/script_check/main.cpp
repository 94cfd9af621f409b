// vela-check: the game's script check without a window. It loads a game
// folder as the game does, checks every row of every scenario file and
// every file the tables name, prints the report the game writes to
// "debug.txt", then the warnings of spreadsheet exports that the check does
// not report.
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/app/app.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "game/game_identity.h"
#include "game/game_performer.h"
#include "platform/message_box.h"
#include "platform/text_codec.h"
#include "presentation/text/startup_fonts.h"
#include "scenario/config.h"
#include "scenario/scenario.h"
#include "scenario/script_check.h"
#include "storage/cdb_access.h"
#include "storage/mem_stream.h"
#include "storage/stream_mng.h"
#include "storage/stream_setup.h"
#include "tools/script_check/check_warnings.h"
#include "tools/tool_support/tool_window.h"

namespace {

// The exit codes stated here are the ones `Parse`, `CheckApp::Main` and `main` produce.
constexpr const char kUsage[] =
    "Usage: vela-check [OPTION]... GAME_FOLDER\n"
    "Check a game's scripts as the game's script check does, without a window.\n"
    "\n"
    "Every row of every scenario file runs in the interpreter's check mode and\n"
    "every page is checked (its page commands, whether its name and text fit the\n"
    "text window, its pictures and characters against the tables); then every\n"
    "file the tables _bg, _cg, _stand and _music name is looked for. The report\n"
    "is printed as the game writes it to debug.txt: each row with errors as\n"
    "\"■[エラー発生: ROW行目(LINE)]\" (ROW as the spreadsheet numbers it: the\n"
    "header is row 1), its errors as \"[FILE(ROW):LINE] ...\".\n"
    "\n"
    "Then come warnings of what spreadsheet exports get wrong, each with its file,\n"
    "row and column as a spreadsheet shows them: text cells the engine reads as\n"
    "numbers, a comma after a quoted command parameter, a carriage return inside a\n"
    "cell, effect commands the engine does not know, a tenth event picture of a\n"
    "decade (the gallery lists nine), and labels nothing jumps to.\n"
    "\n"
    "The names and texts are measured in the game's text window only when the\n"
    "game has its pictures (pic/parts/frame/textframe.pgx) and fonts\n"
    "(pic/font/text.ft, name.ft).\n"
    "\n"
    "  -r, --report FILE        also write the report to FILE (as debug.txt, in\n"
    "                           Shift-JIS)\n"
    "      --warnings-as-errors fail on warnings too\n"
    "  -h, --help               display this help and exit\n"
    "      --version            output version information and exit\n"
    "\n"
    "Exit status: 0 when nothing was found, 1 when the story did not load, a row\n"
    "has errors or a file is missing (or, with --warnings-as-errors, on a\n"
    "warning), 2 on a usage error.\n";

struct Options {
  std::string folder;
  // Made absolute in `main` before the tool window starts.
  std::string report;
  bool warnings_fail = false;
};

// No screen and no waiting: the check's log is not shown, its frames run
// the application's.
class QuietView final : public IGScriptToolView {
 public:
  // Every method returns at once or with a fixed answer, so the check reads no key and shows
  // nothing.
  void ShowLog(std::string_view, int32_t) override {}
  void HideLog() override {}
  // Running the current frame lets the check advance as it would in the game.
  void Step() override { StepCurrent(); }
  void Wait(int32_t) override {}
  void WaitForKeyPress() override {}
  std::string WindowTitle() override { return ""; }
  void SetWindowTitle(std::string_view) override {}
  void BringToFront(bool) override {}
  bool EndKeyReleased(bool) override { return true; }
  bool BackKeyReleased() override { return false; }
  void StopMusic() override {}
};

// Converts the program's CP932 text for the terminal and drops every CR, so CRLF lines print as
// plain newlines.
std::string ForTerminal(std::string_view cp932) {
  std::string text = platform::Cp932ToTerminal(cp932);
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

class CheckApp final : public VelaApp {
 public:
  CheckApp(Options options, int* status) : options_(std::move(options)), status_(status) {}
  void Main() override;

 private:
  bool Load();
  ref_ptr<VelaPerformer> MakePerformer();
  void PrintWarnings();

  Options options_;
  // Points to `main`'s exit status, which `Main` and `PrintWarnings` set.
  int* status_;
  int load_errors_ = 0;
  VelaStartupFonts fonts_;
  ref_ptr<VelaScenario> engine_;
};

bool CheckApp::Load() {
  // Every message box raised while loading is printed instead of shown, answered with OK and
  // counted. The count makes the exit status fail later.
  platform::SetMessageBoxHook([this](std::string_view title, std::string_view text, platform::BoxKind) {
    ++load_errors_;
    std::printf("error: [%s] %s\n", ForTerminal(title).c_str(), ForTerminal(text).c_str());
    return platform::BoxAnswer::kOk;
  });
  VelaArchiveSettings places = VelaReadArchiveSettings("config.cfg");
  VelaApplyArchiveSettings(VelaGetStreamMng(), places);
  engine_ = VelaCreate<VelaScenario>(vela_id::kScenarioClass);
  // Falls back to constructing the scenario directly when the factory returns nothing.
  if (!engine_) engine_ = ref_ptr<VelaScenario>(new VelaScenario());
  ref_ptr<IGCDBNode> system = vela_cdb::NewTree();
  VelaStoreSystemDefaults(system.get(), "vela-check");
  // A check writes nothing into the game's folder: no global data, no save
  // folder.
  vela_cdb::WriteString(system.get(), "global_savedata/filename", "");
  vela_cdb::WriteString(system.get(), "savestream/path", "");
  VelaStoreFolderValues(system.get(), places);
  const VelaResult loaded = engine_->Initialize(system.get(), true);
  VelaAddOnArchives(VelaGetStreamMng(), places.add);
  // A load counts as good only if it succeeded and found at least one scenario file.
  if (Succeeded(loaded) && engine_->FileCount() > 0) return true;
  std::printf("vela-check: the story could not be loaded\n");
  for (const std::string& note : engine_->LoadNotes()) std::printf("  %s\n", ForTerminal(note).c_str());
  return false;
}

// The game's performer, which knows the game's own commands; with its text
// window when the game has the window's pictures and fonts, without it (the
// pages' texts not measured) when it has not.
ref_ptr<VelaPerformer> CheckApp::MakePerformer() {
  ref_ptr<VelaGamePerformer> performer(new VelaGamePerformer(*this, engine_.get()));
  // Stops at the first missing file and returns a performer that was never started and has no
  // fonts. `Main` still calls `Stop` on it.
  for (const char* name : {"pic/parts/frame/textframe.pgx", "pic/font/text.ft", "pic/font/name.ft"}) {
    if (VelaOpenStream(name)) continue;
    std::fprintf(stderr, "vela-check: %s is missing: names and texts are not measured\n", name);
    return performer;
  }
  VelaLoadStartupFonts(FontMaker(), &fonts_);
  performer->Start();
  return performer;
}

void CheckApp::PrintWarnings() {
  const std::vector<VelaCheckWarning> warnings = VelaFindCheckWarnings(*engine_, VelaCurrentGameIdentity().start_label);
  for (const VelaCheckWarning& warning : warnings) {
    std::string place = warning.file;
    // Builds a place such as "common: row 12, column C (%text%)", leaving out any part that is
    // zero or empty.
    if (warning.row > 0) place += ": row " + std::to_string(warning.row);
    if (warning.column > 0) place += ", column " + VelaColumnLetters(warning.column);
    if (!warning.header.empty()) place += " (" + warning.header + ")";
    std::printf("%s: warning: %s\n", ForTerminal(place).c_str(), ForTerminal(warning.message).c_str());
  }
  std::printf("--- %zu warning%s\n", warnings.size(), warnings.size() == 1 ? "" : "s");
  // Only raises the status, never clears it, so it must run after `Main` has set the status from
  // the counts.
  if (!warnings.empty() && options_.warnings_fail) *status_ = 1;
}

void CheckApp::Main() {
  struct Unhook {
    // Clears the message box hook on every way out of `Main`, including the early return after a
    // failed load.
    ~Unhook() { platform::SetMessageBoxHook({}); }
  } unhook;
  *status_ = 1;
  if (!Load()) return;
  ref_ptr<VelaPerformer> performer = MakePerformer();
  ref_ptr<VelaMemStream> report(new VelaMemStream());
  QuietView view;
  VelaScriptCheck check(*engine_, view);
  check.Run(performer.get(), report.get(), false);
  performer->Stop();
  // The report is collected in memory and then copied out whole, so the same bytes serve both the
  // terminal and the report file.
  std::string text(report->GetSize(), '\0');
  report->Seek(0);
  report->Read(text.data(), static_cast<uint32_t>(text.size()));
  std::fputs(ForTerminal(text).c_str(), stdout);
  std::fputc('\n', stdout);
  if (!options_.report.empty()) {
    // Written in binary with the original bytes, so the file keeps Shift-JIS and its CRs, unlike
    // the terminal copy.
    std::ofstream out(options_.report, std::ios::binary | std::ios::trunc);
    if (!out.write(text.data(), static_cast<std::streamsize>(text.size())).flush())
      std::fprintf(stderr, "vela-check: cannot write %s\n", options_.report.c_str());
  }
  const VelaScriptCheckCounts& counts = check.Counts();
  std::printf("--- %d of %d rows with script errors, %d of %d files missing\n", counts.rows_in_error, counts.rows,
              counts.missing_files, counts.files);
  *status_ = counts.rows_in_error > 0 || counts.missing_files > 0 || load_errors_ > 0 ? 1 : 0;
  PrintWarnings();
  std::fflush(stdout);
  // The engine is shut down and released before `Main` returns.
  engine_->Terminate();
  engine_ = nullptr;
}

int Parse(int argc, char** argv, Options* options) {
  // Long-only option codes start at 256 so they cannot collide with a single-character short
  // option.
  enum { kVersion = 256, kWarningsFail };
  static const option kOptions[] = {{"report", required_argument, nullptr, 'r'},
                                    {"warnings-as-errors", no_argument, nullptr, kWarningsFail},
                                    {"help", no_argument, nullptr, 'h'},
                                    {"version", no_argument, nullptr, kVersion},
                                    {nullptr, 0, nullptr, 0}};
  int choice;
  while ((choice = getopt_long(argc, argv, "r:h", kOptions, nullptr)) != -1) {
    switch (choice) {
      case 'r':
        options->report = optarg;
        break;
      case kWarningsFail:
        options->warnings_fail = true;
        break;
      case 'h':
        std::fputs(kUsage, stdout);
        // A negative result means "exit successfully now"; `main` turns it into 0.
        return -1;
      case kVersion:
        std::printf("vela-check %s\n", VELA_VERSION);
        return -1;
      default:
        // `getopt_long` has already printed its own message about the bad option.
        std::fprintf(stderr, "Try 'vela-check --help' for more information.\n");
        return 2;
    }
  }
  // Exactly one game folder must remain after the options.
  if (argc - optind != 1) {
    std::fprintf(stderr, "vela-check: give one game folder\nTry 'vela-check --help' for more information.\n");
    return 2;
  }
  options->folder = argv[optind];
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (int code = Parse(argc, argv, &options)) return code < 0 ? 0 : code;
  // The check needs the game's objects, not a window on the screen.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // The report file is a path of the caller's folder, the game's are inside it.
  if (!options.report.empty()) options.report = std::filesystem::absolute(options.report).string();
  // Stays 1 unless `CheckApp` runs and sets it.
  int status = 1;
  const int entered = vela_tools::RunToolWindow(
      {.title = "vela-check", .class_name = "VELA_CHECK", .folder = options.folder, .load_config = true},
      [&] { return ref_ptr<VelaApp>(new CheckApp(options, &status)); });
  // A failure of the tool window itself gives 1, whatever the check reported.
  return entered != 0 ? 1 : status;
}
