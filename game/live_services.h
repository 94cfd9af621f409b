// The game flow's services in the running program: the application's
// frame, input, transition and sound devices, and the game's screens.
#pragma once

#include "game/game_services.h"

class VelaLiveGameServices final : public VelaGameServices {
 public:
  void Step() override;
  bool AnyPressed() override;
  void KeepScreen() override;
  void Fade(int32_t ms) override;
  void StopMusic(int32_t fade_out_ms) override;
  void RegisterInterfaceSounds() override;

  bool AskYesNo(const char* message) override;
  std::optional<bool> AskToQuit() override;
  void ShowNotice(const char* message, int32_t ms, VelaScenario* engine) override;

  void ShowLogo(VelaScenario& engine) override;
  int32_t RunTitle(int32_t exit_flags_sum) override;
  VelaScreenOutcome ShowSaveLoadScreen(VelaSaveLoadMode mode, VelaScenario& engine) override;
  VelaScreenOutcome ShowConfigScreen(const char* page, VelaScenario& engine) override;
  VelaScreenOutcome ShowGallery(VelaScenario& engine) override;
  VelaScreenOutcome ShowSystemMenu(VelaScenario& engine) override;
  void StaffRoll(bool seen) override;

  std::unique_ptr<IGStoryRun> StartStory(VelaScenario& engine, std::function<void(VelaScenario&)> registrar) override;
};
