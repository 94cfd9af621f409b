// What the game flow reaches beyond the scenario engine, its frame host and
// its catalogue of screens: the common dialogs, the logo, the title and the
// staff roll, and the story's performer. The game's application uses the
// real ones (VelaLiveGameServices); the flow's tests put fakes in their place.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "framework/component/ref_ptr.h"
#include "scenario/performer_interface.h"
#include "screens/screen_catalogue.h"
#include "storage/stream.h"

class VelaScenario;

// One run of the story's performer: made and started before the engine's
// Play, stopped after it.
class IGStoryRun {
 public:
  virtual ~IGStoryRun() = default;
  virtual IGPerformer* Performer() = 0;
  // Ends the performer's display (after KeepScreen, before the next fade).
  virtual void Stop() = 0;
  // Takes the toolbar away before the performer stops (a gallery replay's
  // end); Stop does it too.
  virtual void RemoveToolbar() {}
  // The stream the performer keeps for the return to the chapter after a
  // gallery replay ends with "_AbortSubtitle_for_Memory_"; null when none.
  virtual ref_ptr<IGStream> ReturnStream() = 0;
};

// Makes the story run of a gallery replay (null when it cannot be made).
using VelaStoryRunMaker = std::function<std::unique_ptr<IGStoryRun>()>;

class VelaGameServices {
 public:
  virtual ~VelaGameServices() = default;

  // ---- the dialogs ------------------------------------------------------------
  virtual bool AskYesNo(const char* message) = 0;
  // The question before the game ends (kVelaAskQuit) in the game's own
  // window: the answer, or nothing when that window cannot be shown.
  virtual std::optional<bool> AskToQuit() = 0;
  // The notice runs the engine's requests each frame while it is shown.
  virtual void ShowNotice(const char* message, int32_t ms, VelaScenario* engine) = 0;
  // A problem the player must see, in the game's own window until they
  // dismiss it (a message box when that window cannot be shown; nothing
  // where no box may be shown: the debugger output said it).
  virtual void ShowProblem(const char* message) = 0;

  // ---- the screens that open and close the game ------------------------------------
  // The logo and the title call; global: the global data ("mirekosta/isfirst").
  virtual void ShowLogo(IGCDBNode* global) = 0;
  // The title's result (1 new game, 2 load, 3 configuration, 4 volume,
  // 5 gallery, 8 end); the buttons of the screens the game does not have
  // are disabled.
  virtual int32_t RunTitle(int32_t exit_flags_sum, const VelaScreenSet& screens) = 0;
  // The credits after an ending; seen: an ending had been reached before.
  virtual void StaffRoll(bool seen) = 0;

  // ---- the story ----------------------------------------------------------------
  // Makes and starts the performer of one run and the toolbar over it; the
  // performer opens the history and the name entry through the screens, and
  // registrar is what its attach gives the engine (the system requests).
  virtual std::unique_ptr<IGStoryRun> StartStory(VelaScenario& engine, const VelaScreenCatalogue& screens,
                                                 std::function<void(VelaScenario&)> registrar) = 0;
};
