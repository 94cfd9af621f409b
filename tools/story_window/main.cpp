// vela-story-window: plays a game folder's story in the game's window, as
// the game will once its title and flow are in place: the game's performer
// with its planes, text window and choice menu, the start-up fonts, the
// scene fades, music and voices. A click or Return lets a page go; menus
// are answered with the mouse or the keys; P switches auto play, Tab skips
// to the next menu, Ctrl skips messages, Space hides the window.
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/app/app.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "game/game_performer.h"
#include "platform/text_codec.h"
#include "presentation/text/startup_fonts.h"
#include "scenario/config.h"
#include "scenario/scenario.h"
#include "storage/cdb_access.h"
#include "storage/stream_mng.h"
#include "storage/stream_setup.h"
#include "tools/tool_support/tool_window.h"

namespace {

constexpr const char kUsage[] =
    "usage: vela-story-window [options] GAME_FOLDER\n"
    "Plays the story of a game folder (build/demo/game, made by demo/build) in\n"
    "the game's window. A click or Return lets a page go; menus take the mouse\n"
    "or the arrow keys and Return; P switches auto play; Tab skips to the next\n"
    "menu; Ctrl held skips messages; Space hides the text window.\n"
    "\n"
    "  --start LABEL  start at LABEL (default: the top of the first file)\n"
    "  --auto         start in auto play\n"
    "  --skip-to-menu start by skipping to the first menu\n"
    "  --skip-unread  skipping (Ctrl, Tab) passes unread pages too (the\n"
    "                 setting avg/message_skip = all)\n"
    "  -h, --help     show this text\n";

struct Settings {
  std::string folder;
  std::string start = "__label_0__";
  bool auto_play = false;
  bool skip_to_menu = false;
  bool skip_unread = false;
};

class StoryWindowApp final : public VelaApp {
 public:
  explicit StoryWindowApp(Settings settings) : settings_(std::move(settings)) {}
  void Main() override;

 private:
  bool LoadStory();
  void Play();

  Settings settings_;
  VelaStartupFonts fonts_;
  ref_ptr<IGCDBNode> system_;
  ref_ptr<VelaScenario> engine_;
};

// Applies the archive places from config.cfg to the stream manager before the fonts and the
// scenario load, so both read through those places. The add-on archives are added right after
// Initialize, whether or not it succeeded. Returns false after a message on stderr when the fonts
// or the story fail, and otherwise the result of NewGame at the start label.
bool StoryWindowApp::LoadStory() {
  VelaArchiveSettings places = VelaReadArchiveSettings("config.cfg");
  VelaApplyArchiveSettings(VelaGetStreamMng(), places);
  if (Failed(VelaLoadStartupFonts(FontMaker(), &fonts_))) {
    std::fprintf(stderr, "vela-story-window: the start-up fonts do not load\n");
    return false;
  }
  // Falls back to a directly built VelaScenario when the class registry gives none.
  engine_ = VelaCreate<VelaScenario>(vela_id::kScenarioClass);
  if (!engine_) engine_ = ref_ptr<VelaScenario>(new VelaScenario());
  system_ = vela_cdb::NewTree();
  VelaStoreSystemDefaults(system_.get(), "vela-story-window");
  VelaStoreFolderValues(system_.get(), places);
  const VelaResult loaded = engine_->Initialize(system_.get(), true);
  VelaAddOnArchives(VelaGetStreamMng(), places.add);
  // A script without rows counts as a failed load even when Initialize succeeded; the engine's
  // load notes are CP932 and are converted for the terminal.
  if (Failed(loaded) || !engine_->Script().HasRows()) {
    std::fprintf(stderr, "vela-story-window: the story does not load\n");
    for (const std::string& note : engine_->LoadNotes())
      std::fprintf(stderr, "  %s\n", platform::Cp932ToTerminal(note).c_str());
    return false;
  }
  // Written into the global config tree before NewGame, so the whole run skips unread pages too.
  if (settings_.skip_unread)
    vela_cdb::WriteString(engine_->GetGlobalCDB()->GetNode("config"), "avg/message_skip", "all");
  return Succeeded(engine_->NewGame(settings_.start));
}

// Starts the game performer, queues the optional requests, then blocks in engine_->Play until the
// story ends.
void StoryWindowApp::Play() {
  ref_ptr<VelaGamePerformer> performer(new VelaGamePerformer(*this, engine_.get()));
  performer->Start();
  // The requests wait for the first page that waits for the player.
  if (settings_.auto_play) engine_->Request("autoplay_begin", "");
  if (settings_.skip_to_menu) engine_->Request("skip_to_menu", "");
  // Scope guard: Stop runs when Play's scope is left, after the result is printed and flushed. It
  // runs before the performer reference is released, because performer is declared first.
  struct Stopped {
    VelaGamePerformer* performer;
    ~Stopped() { performer->Stop(); }
  } stopped{performer.get()};
  const int result = engine_->Play(performer.get());
  std::printf("the story ended (%d)\n", result);
  std::fflush(stdout);
}

// Returns at once when loading fails, so the window shows no story.
void StoryWindowApp::Main() {
  if (!LoadStory()) return;
  // Terminate runs when Main's scope is left, after Play. The Step loop below never returns by
  // itself, so the last page stays shown.
  struct Terminated {
    VelaScenario* engine;
    ~Terminated() { engine->Terminate(); }
  } terminated{engine_.get()};
  Play();
  for (;;) Step();  // the last page stays until the window closes
}

// Returns 0 to run, -1 after --help (main turns this into exit status 0), and 2 for an unknown
// option or for anything but exactly one folder. The long-only options are numbered from 256 so
// they cannot collide with a short option's character such as 'h'.
int Parse(int argc, char** argv, Settings* settings) {
  enum { kStart = 256, kAuto, kSkipToMenu, kSkipUnread };
  static const option kOptions[] = {{"help", no_argument, nullptr, 'h'},
                                    {"start", required_argument, nullptr, kStart},
                                    {"auto", no_argument, nullptr, kAuto},
                                    {"skip-to-menu", no_argument, nullptr, kSkipToMenu},
                                    {"skip-unread", no_argument, nullptr, kSkipUnread},
                                    {nullptr, 0, nullptr, 0}};
  int choice;
  while ((choice = getopt_long(argc, argv, "h", kOptions, nullptr)) != -1) {
    switch (choice) {
      case 'h':
        std::fputs(kUsage, stdout);
        return -1;
      case kStart:
        // The label arrives in UTF-8 from the command line, but labels in the story are program
        // text in CP932.
        settings->start = platform::Utf8ToCp932(optarg);
        break;
      case kAuto:
        settings->auto_play = true;
        break;
      case kSkipToMenu:
        settings->skip_to_menu = true;
        break;
      case kSkipUnread:
        settings->skip_unread = true;
        break;
      default:
        std::fputs(kUsage, stderr);
        return 2;
    }
  }
  // Exactly one word must remain after the options. For example, "vela-story-window --auto" and
  // "vela-story-window a b" both exit with status 2.
  if (argc - optind != 1) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  settings->folder = argv[optind];
  return 0;
}

}  // namespace

// The window is opened for the folder with its config loaded, and the factory builds the app from
// a copy of the parsed settings.
int main(int argc, char** argv) {
  Settings settings;
  if (int code = Parse(argc, argv, &settings)) return code < 0 ? 0 : code;
  return vela_tools::RunToolWindow(
      {.title = "vela-story-window", .class_name = "VELA_STORY_WINDOW", .folder = settings.folder, .load_config = true},
      [&] { return ref_ptr<VelaApp>(new StoryWindowApp(settings)); });
}
