// The game's application: its start-up, the opening logo, the title loop,
// the plays of the story from a new game or a save to an ending (counted in
// the global data, followed by the staff roll) and back to the title, and
// the system commands the story asks for.
//
// The flow runs in its frame host (the application itself, a fake in the
// tests), opens the screens around the story through its catalogue (where
// the composition root registers them, VelaRegisterScreens), and reaches the
// dialogs, the title and the performer through its services
// (game_services.h), which tests replace by fakes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/app/app.h"
#include "framework/component/ref_ptr.h"
#include "framework/jobs/counter.h"
#include "game/author_options.h"
#include "game/game_identity.h"
#include "game/game_services.h"
#include "presentation/text/startup_fonts.h"
#include "screens/screen_catalogue.h"
#include "storage/stream.h"

class VelaScenario;
class VelaLiveEdit;
struct VelaStartReport;

// The title's results.
enum VelaTitleChoice : int32_t {
  kTitleChoiceNewGame = 1,
  kTitleChoiceLoad = 2,
  kTitleChoiceConfig = 3,
  kTitleChoiceVolume = 4,
  kTitleChoiceGallery = 5,
  kTitleChoiceQuit = 8,
};

// Exit codes of a story run that are not endings.
inline constexpr char kVelaExitDemo[] = "demo";
inline constexpr char kVelaExitMemory[] = "_AbortSubtitle_for_Memory_";

// The sound effects the screens' buttons play, by id (0 select, 1 confirm).
inline constexpr const char* kVelaInterfaceSounds[2] = {"se/se_select01.wav", "se/se_confirm01.wav"};

// Where the run's problems are written, in the game's folder.
inline constexpr char kVelaProblemLogFile[] = "save/log.txt";

// How long the logo stays at least, from the start of Main.
inline constexpr int32_t kVelaOpeningWaitMs = 1600;

class VelaGameApp : public VelaApp {
 public:
  VelaGameApp();
  ~VelaGameApp() override;

  void Main() override;
  // A frame, after which the problems held meanwhile are shown.
  void Step() override;

  // ---- the flow ------------------------------------------------------------------
  // Maps the game's folders, loads the fonts, makes and initialises the
  // engine, registers the screens, shows the logo; the status of the
  // engine's Initialize.
  VelaResult Setup();
  // One play of the story from a new game (null) or a save, until the flow
  // goes back to the title: 0, or E_FAIL when the save cannot be loaded.
  VelaResult PlayStory(IGStream* stream);
  // The ending counters in the global data.
  void AddExitFlag(std::string_view code);
  int32_t CountExitFlags() const;
  // The new-game values of the local CDB.
  void ResetNewGame();
  VelaScenario* GetScenario() const { return engine_.get(); }

  // ---- the seams -----------------------------------------------------------------
  VelaGameServices& Services() { return *services_; }
  void SetServices(std::unique_ptr<VelaGameServices> services);
  // The frame the flow runs in: the application, or the host given (null
  // gives the application back; it must outlive its use).
  IGFrameHost& Host() { return frame_host_ ? *frame_host_ : *this; }
  void SetFrameHost(IGFrameHost* host);
  // The screens around the story; Setup registers the game's, through the
  // registration given (VelaRegisterScreens unless a test gives its own).
  VelaScreenCatalogue& Screens() { return screens_; }
  using ScreenRegistration = std::function<void(VelaScreenCatalogue&, VelaScenario&)>;
  void SetScreenRegistration(ScreenRegistration registration) { screen_registration_ = std::move(registration); }
  // An engine made elsewhere (tests); Setup makes its own otherwise.
  void SetScenario(ref_ptr<VelaScenario> engine);
  // The authors' options: a debug entry instead of the title, live editing.
  void SetAuthorOptions(VelaAuthorOptions options) { author_ = std::move(options); }
  // Who the game is (its folder's config.cfg): the identification its saves
  // carry, the default names, the start label, the routes, the credits.
  void SetIdentity(VelaGameIdentity identity) { identity_ = std::move(identity); }
  const VelaGameIdentity& Identity() const { return identity_; }

  // Registers the system commands with the engine (each run's performer
  // calls it when attached).
  void RegisterSystemRequests(VelaScenario& engine);

  // ---- closing the window ---------------------------------------------------------
  // The question is asked in the game's own yes/no window, which shows the
  // game's text with its fonts on any window system; the message box only
  // when that window cannot be shown. A close while the question is open
  // is not asked again.
  bool ConfirmClose() override;

  // ---- problems the player must see ---------------------------------------------
  // The problems held since the last frame, in the game's own window: one
  // alone as it is, several as one message that points to the log. They
  // wait while the window could not be seen: before the game's fonts are
  // loaded, while a kept picture stands in place of the scene, and while
  // one is shown.
  void PresentProblems();

  // The process's exit status: 0, or 1 when the game could not start.
  int ExitCode() const { return exit_code_; }
  // What the start found missing ("" when nothing).
  const std::string& StartProblem() const { return start_problem_; }

 protected:
  // Checks that the game folder holds what the start needs before the
  // window opens; when it does not, says what is missing and ends. What the
  // game does without is told once: the files that something stands in for
  // in one message, the optional ones in the debugger output. From then on
  // the game holds its problems for its own window and writes them to its
  // log. With the authors' check_files, prints the whole report and ends.
  bool CanStart() override;

 private:
  // Until kVelaOpeningWaitMs of game time after Main began, or a press.
  void WaitOpening(VelaTimeCounter& since_main);
  void RunTitleLoop();
  void OnTitleChoice(int32_t choice);
  // What the run's exit code asks for after Play returned; false when the
  // play ends whatever is pending.
  bool FinishRun(const std::string& code, IGStoryRun* run);
  // The engine's pending load, which is cleared.
  ref_ptr<IGStream> TakePendingLoad();
  // Loads the save into a new game; false (with the notice) when it fails.
  bool LoadIntoNewGame(IGStream* stream);
  void WriteDefaultNames(IGCDBNode* node, const char* first_key, const char* last_key);
  // A cross fade of ms (easing type 4, no rule), waited for.
  void Fade(int32_t ms);
  void StopMusic(int32_t fade_out_ms);
  // The sound effects the screens' buttons play by id.
  void RegisterInterfaceSounds();
  // What the start check found missing that the game does without.
  void TellStartReport(const VelaStartReport& report);
  // What the engine has to tell about the global data (a refused file, a
  // write that failed), each once, before the title.
  void TellGlobalDataNotice();

  std::unique_ptr<VelaGameServices> services_;
  IGFrameHost* frame_host_ = nullptr;
  VelaScreenCatalogue screens_;
  ScreenRegistration screen_registration_;
  ref_ptr<VelaScenario> engine_;
  ref_ptr<IGRequestHandler> system_requests_;
  VelaStartupFonts fonts_;
  int exit_code_ = 0;
  bool asking_close_ = false;
  bool problems_shown_ = false;  // the game's window can show problems (its fonts are loaded)
  bool presenting_ = false;
  std::string start_problem_;
  VelaAuthorOptions author_;
  VelaGameIdentity identity_;
  std::unique_ptr<VelaLiveEdit> live_edit_;
};

// The one game application, from its construction to its destruction.
VelaGameApp* VelaCurrentGameApp();

// What the player is shown of the problems held in one frame: one alone as
// it is; several as "N件の問題が起きました。" and where the log is (log_path,
// UTF-8 as the disk names it; "" when no log could be written).
std::string VelaProblemsMessage(const std::vector<std::string>& held, const std::string& log_path);
