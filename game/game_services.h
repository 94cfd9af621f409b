// What the game flow reaches beyond the scenario engine: the screens around
// the story, the common dialogs, the scene transition, the music, the input
// and the frame, and the story's performer. The game's application uses the
// real ones (VelaLiveGameServices); the flow's tests put fakes in their place.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "framework/component/ref_ptr.h"
#include "scenario/performer_interface.h"
#include "storage/stream.h"

class VelaScenario;

// How a screen that is reached from the title or the story ended.
enum class VelaScreenOutcome {
  kUnavailable,  // the game has no such screen yet: nothing was shown
  kClosed,       // shown and left
  kLoadChosen,   // the save/load screen chose a save (it is the engine's pending load)
};

enum class VelaSaveLoadMode { kSave, kLoad };

// One run of the story's performer: made and started before the engine's
// Play, stopped after it.
class IGStoryRun {
 public:
  virtual ~IGStoryRun() = default;
  virtual IGPerformer* Performer() = 0;
  // Ends the performer's display (after KeepScreen, before the next fade).
  virtual void Stop() = 0;
  // The stream the performer keeps for the return to the chapter after a
  // gallery replay ends with "_AbortSubtitle_for_Memory_"; null when none.
  virtual ref_ptr<IGStream> ReturnStream() = 0;
};

class VelaGameServices {
 public:
  virtual ~VelaGameServices() = default;

  // ---- the frame, the input and the transition --------------------------------
  // One frame of the application.
  virtual void Step() = 0;
  // A key or button was newly pressed this frame.
  virtual bool AnyPressed() = 0;
  virtual void KeepScreen() = 0;
  // A cross fade of easing type 4 without a rule, for ms, waited for.
  virtual void Fade(int32_t ms) = 0;
  virtual void StopMusic(int32_t fade_out_ms) = 0;
  // The sound effects the screens' buttons play by id.
  virtual void RegisterInterfaceSounds() = 0;

  // ---- the dialogs ------------------------------------------------------------
  virtual bool AskYesNo(const char* message) = 0;
  // The question before the game ends (kVelaAskQuit) in the game's own
  // window: the answer, or nothing when that window cannot be shown.
  virtual std::optional<bool> AskToQuit() = 0;
  // The notice runs the engine's requests each frame while it is shown.
  virtual void ShowNotice(const char* message, int32_t ms, VelaScenario* engine) = 0;

  // ---- the screens ------------------------------------------------------------
  virtual void ShowLogo(VelaScenario& engine) = 0;
  // The title's result (1 new game, 2 load, 3 configuration, 4 volume,
  // 5 gallery, 8 end).
  virtual int32_t RunTitle(int32_t exit_flags_sum) = 0;
  virtual VelaScreenOutcome ShowSaveLoadScreen(VelaSaveLoadMode mode, VelaScenario& engine) = 0;
  // page "" is the first page, "volume" the volume page.
  virtual VelaScreenOutcome ShowConfigScreen(const char* page, VelaScenario& engine) = 0;
  virtual VelaScreenOutcome ShowGallery(VelaScenario& engine) = 0;
  virtual VelaScreenOutcome ShowSystemMenu(VelaScenario& engine) = 0;
  // The credits after an ending; seen: an ending had been reached before.
  virtual void StaffRoll(bool seen) = 0;

  // ---- the story ----------------------------------------------------------------
  // Makes and starts the performer of one run; registrar is what its
  // attach gives the engine (the system requests).
  virtual std::unique_ptr<IGStoryRun> StartStory(VelaScenario& engine,
                                                 std::function<void(VelaScenario&)> registrar) = 0;
};
