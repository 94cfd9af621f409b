// vela-dialogs: the common dialogs and the title of a game folder in the
// game's window. Without --title it shows a notice, asks three yes/no
// questions (to be answered by the keys, the pointer and a gamepad) and
// opens a selection window; with --title it shows the logo with its title
// call and runs the title screen until "end the game" is chosen. What the
// player answers is printed as it happens.
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "base/string_format.h"
#include "framework/app/app.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/module_api/sound.h"
#include "platform/input_injection.h"
#include "platform/keys.h"
#include "presentation/bg_mng.h"
#include "presentation/text/startup_fonts.h"
#include "scenario/config.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/select_window.h"
#include "screens/title_screen.h"
#include "storage/cdb_access.h"
#include "storage/stream_mng.h"
#include "storage/stream_setup.h"
#include "tools/tool_support/pad_script.h"
#include "tools/tool_support/tool_window.h"

namespace {

constexpr const char kUsage[] =
    "usage: vela-dialogs [options] GAME\n"
    "The common dialogs of the game folder GAME (build/demo/game, made by\n"
    "demo/build) in the game's window: a notice, three yes/no questions and a\n"
    "selection window. The arrow keys move the focus, Return chooses, Escape\n"
    "and the right button cancel; a gamepad does the same with its d-pad, A\n"
    "and B.\n"
    "\n"
    "  --title            the logo with its title call, then the title screen,\n"
    "                     until its last button ends the game\n"
    "  --endings N        (with --title) the sum of the endings reached: the\n"
    "                     gallery button waits for one (default 0)\n"
    "  --pad-script FILE  plug in a virtual gamepad and play FILE on it (see\n"
    "                     vela-widgets --help for its steps)\n"
    "  -h, --help         show this text\n";

// Filled by Parse. endings is used only with --title, where it becomes the title's exit_flags_sum.
// An empty pad_script means no virtual gamepad is plugged in.
struct Settings {
  std::string game;
  bool title = false;
  int endings = 0;
  std::string pad_script;
};

// Main sets everything up in Prepare, then runs either the dialog sequence or the title loop. Step
// is overridden so that the pad script is played ahead of the engine's own frame work.
class DialogApp final : public VelaApp {
 public:
  explicit DialogApp(Settings settings) : settings_(std::move(settings)) {}
  void Main() override;

 private:
  bool Prepare();
  bool StartPad();
  // Every frame plays the gamepad's script first.
  void Step() override;
  void ShowDialogs();
  void ShowTitle();
  int32_t RunSelection();

  Settings settings_;
  VelaStartupFonts fonts_;
  std::unique_ptr<PadScript> script_;
  // Stays -1 until PadScript::Start fills in the gamepad's index. Main detaches a gamepad only
  // when this is 0 or more.
  int pad_ = -1;
  // Step plays the script only when both script_ and clock_ exist, so frames before Prepare
  // emplaces the clock play nothing.
  std::optional<VelaTimeCounter> clock_;  // made once the frame counter exists
};

// Without --pad-script this succeeds with nothing plugged in. A failure to start prints its
// message, and Prepare then fails.
bool DialogApp::StartPad() {
  if (settings_.pad_script.empty()) return true;
  std::string error;
  script_ = PadScript::Start(settings_.pad_script, &pad_, &error);
  if (!script_) {
    std::fprintf(stderr, "vela-dialogs: %s\n", error.c_str());
    return false;
  }
  std::printf("gamepad plugged in\n");
  return true;
}

// The script's time is read from clock_, which is made at the end of Prepare. The script's input
// is played before VelaApp::Step runs the frame.
void DialogApp::Step() {
  if (script_ && clock_) script_->Play(pad_, clock_->Get());
  VelaApp::Step();
}

// The game's resources, fonts, interface sounds and cancel bindings, as the
// game sets them up.
bool DialogApp::Prepare() {
  // Without a place for pic the tool stops here; the other places may be empty.
  VelaArchiveSettings places = VelaReadArchiveSettings("config.cfg");
  if (places.pic.empty()) {
    std::fprintf(stderr, "vela-dialogs: no config.cfg with the place of pic in %s\n", settings_.game.c_str());
    return false;
  }
  // The archive places are applied first. After that, se, voice and music are each mapped to a
  // folder only when config.cfg gives a place for them.
  VelaApplyArchiveSettings(VelaGetStreamMng(), places);
  // The sounds' places, which the game's engine maps when it starts.
  for (auto [folder, place] :
       {std::pair{"se", &places.se}, std::pair{"voice", &places.voice}, std::pair{"music", &places.music}})
    if (!place->empty()) VelaGetStreamMng()->SetFolder(folder, *place);
  ref_ptr<IGFontMaker> maker = VelaGetSingleton<IGFontMaker>(vela_id::kFontMaker1);
  // A missing font maker or a failed font load fails Prepare. The sound and input singletons below
  // are optional and are skipped when absent.
  if (!maker || Failed(VelaLoadStartupFonts(maker.get(), &fonts_))) return false;
  if (ref_ptr<IGSeMng> effects = VelaGetSingleton<IGSeMng>(vela_id::kSeMng)) {
    effects->Register(kVelaSelectSoundId, "se/se_select01.wav", kVelaSoundKeep);
    effects->Register(kVelaConfirmSoundId, "se/se_confirm01.wav", kVelaSoundKeep);
  }
  // Escape, the right mouse button and pad B are all bound to the cancel action, so keys, pointer
  // and gamepad can each cancel.
  if (ref_ptr<IGInput> input = VelaGetSingleton<IGInput>(vela_id::kInput))
    for (uint32_t key : {uint32_t{platform::VK_ESCAPE}, uint32_t{platform::VK_RBUTTON}, uint32_t{platform::kPadB}})
      input->AddKey(kActionCancel, key);
  // The clock is made only after the engine pieces are set up, and before StartPad, so a scripted
  // frame always has a time to read.
  clock_.emplace();
  return StartPad();
}

int32_t DialogApp::RunSelection() {
  // The item ids are not contiguous (0 to 3, 5 and 99). Item 2 is added but disabled, and item 0
  // has the focus when the window opens. The result is the chosen id, or -1 on cancel.
  ref_ptr<VelaSelectWindow> menu(new VelaSelectWindow());
  for (auto [id, label] : {std::pair{0, "タイトルへ戻る"}, std::pair{1, "ゲーム設定"}, std::pair{2, "音響設定"},
                           std::pair{3, "ウィンドウ消去"}, std::pair{5, "ゲーム終了"}, std::pair{99, "閉じる"}})
    menu->AddItem(id, label);
  menu->SetItemEnabled(2, false);
  menu->Preselect(0);
  menu->Build();
  menu->SetPos(300, 140, 0);
  // The menu is added under the root with 1000 as its second argument, against 0 for the backdrop
  // in ShowDialogs.
  RootJob()->AddChild(menu.get(), 1000);
  // Effects are waited on through the app's own Step, so frames, and with them the pad script,
  // keep running during the open and close effects.
  const auto step = [this] { Step(); };
  menu->SetEffect("open");
  menu->WaitForEffect(step);
  while (menu->IsRunning()) Step();
  // The result is read while the window still runs its close path, before the close effect and
  // Remove.
  const int32_t id = menu->IsCancelled() ? -1 : menu->GetChosenId();
  menu->SetEffect("close");
  menu->WaitForEffect(step);
  menu->Remove();
  return id;
}

void DialogApp::ShowDialogs() {
  // The title picture goes behind the dialogs only when both the sprite and the picture exist;
  // otherwise the dialogs show without it.
  ref_ptr<IGSpriteBg> backdrop = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  if (ref_ptr<IGBg> picture = VelaLoadBg(VelaTitleScreen::kPicture); picture && backdrop) {
    backdrop->SetBg(picture.get());
    RootJob()->AddChild(backdrop.get(), 0);
  }
  std::printf("notice\n");
  // stdout is flushed after each event line so that a reader of a pipe sees each step as it
  // happens.
  std::fflush(stdout);
  ShowNotice(*this, "ダイアログの見本です。\n質問に三度答えてください。", 2500);
  for (int round = 1; round <= 3; ++round) {
    std::printf("question %d\n", round);
    std::fflush(stdout);
    const bool yes = AskYesNo(*this, VelaFormat("%d回目：セーブします。よろしいですか？", round).c_str());
    std::printf("answer %d: %s\n", round, yes ? "yes" : "no");
    std::fflush(stdout);
  }
  std::printf("selection\n");
  std::fflush(stdout);
  const int32_t id = RunSelection();
  std::printf(id < 0 ? "selection cancelled\n" : "selection: item %d\n", id);
  ShowNotice(*this, "おわり", 1500);
  std::printf("done\n");
  std::fflush(stdout);
}

void DialogApp::ShowTitle() {
  VelaTitleSettings title;
  // The endings sum becomes exit_flags_sum. The usage says the gallery button waits for at least
  // one ending.
  title.exit_flags_sum = settings_.endings;
  title.screens.Add(VelaScreenId::kGallery);
  // A new tree is made here and passed to the logo.
  ref_ptr<IGCDBNode> global = vela_cdb::NewTree();
  VelaShowLogo(*this, global.get(), title);
  std::printf("logo\n");
  std::fflush(stdout);
  WaitMs(1600);
  // The title runs again after every result except kTitleQuit, and each other result is first
  // shown in a notice.
  for (;;) {
    std::printf("title\n");
    std::fflush(stdout);
    const int32_t result = VelaRunTitle(*this, title);
    std::printf("title result %d\n", result);
    std::fflush(stdout);
    if (result == kTitleQuit) return;
    ShowNotice(*this, VelaFormat("タイトルの結果：%d", result).c_str(), 1500);
  }
}

// If Prepare fails, an error is printed and nothing is shown. After the title or dialog sequence
// ends, a plugged-in virtual gamepad is detached.
void DialogApp::Main() {
  if (!Prepare()) {
    std::fprintf(stderr, "vela-dialogs: the engine modules, the fonts or the game's places are missing\n");
    return;
  }
  if (settings_.title)
    ShowTitle();
  else
    ShowDialogs();
  if (pad_ >= 0) platform::DetachVirtualGamepad(pad_);
}

// 0: go on; otherwise the exit code (-1: exit 0 at once).
int Parse(int argc, char** argv, Settings* settings) {
  // The long-only options take values from 256 up, past any short option letter.
  enum { kTitle = 256, kEndings, kPadScript };
  static const option kOptions[] = {{"help", no_argument, nullptr, 'h'},
                                    {"title", no_argument, nullptr, kTitle},
                                    {"endings", required_argument, nullptr, kEndings},
                                    {"pad-script", required_argument, nullptr, kPadScript},
                                    {nullptr, 0, nullptr, 0}};
  int choice;
  while ((choice = getopt_long(argc, argv, "h", kOptions, nullptr)) != -1) {
    switch (choice) {
      case 'h':
        std::fputs(kUsage, stdout);
        return -1;
      case kTitle:
        settings->title = true;
        break;
      case kEndings:
        // atoi is not checked here, so text that is not a number gives 0, which is also the
        // default.
        settings->endings = std::atoi(optarg);
        break;
      case kPadScript:
        settings->pad_script = optarg;
        break;
      default:
        std::fprintf(stderr, "Try 'vela-dialogs --help'.\n");
        return 2;
    }
  }
  // Exactly one game folder must remain after the options.
  if (optind + 1 != argc) {
    std::fprintf(stderr, "vela-dialogs: give one game folder\nTry 'vela-dialogs --help'.\n");
    return 2;
  }
  settings->game = argv[optind];
  return 0;
}

}  // namespace

// A -1 from Parse becomes exit 0. Otherwise RunToolWindow opens the window on the game folder, and
// the factory builds the app from a copy of settings.
int main(int argc, char** argv) {
  Settings settings;
  if (int code = Parse(argc, argv, &settings)) return code < 0 ? 0 : code;
  return vela_tools::RunToolWindow({.title = "vela-dialogs", .class_name = "VELA_DIALOGS", .folder = settings.game},
                                   [&] { return ref_ptr<VelaApp>(new DialogApp(settings)); });
}
