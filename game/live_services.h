// The game flow's services in the running program: the game's dialogs,
// logo, title and staff roll in the game's frame, and its performer.
#pragma once

#include "framework/app/frame_host.h"
#include "game/game_identity.h"
#include "game/game_services.h"

class VelaLiveGameServices final : public VelaGameServices {
 public:
  // The host and the identity (whose credits the staff roll shows) must
  // outlive the services.
  VelaLiveGameServices(IGFrameHost& host, const VelaGameIdentity& identity) : host_(host), identity_(identity) {}

  bool AskYesNo(const char* message) override;
  std::optional<bool> AskToQuit() override;
  void ShowNotice(const char* message, int32_t ms, VelaScenario* engine) override;
  void ShowProblem(const char* message) override;

  void ShowLogo(IGCDBNode* global) override;
  int32_t RunTitle(int32_t exit_flags_sum, const VelaScreenSet& screens) override;
  void StaffRoll(bool seen) override;

  std::unique_ptr<IGStoryRun> StartStory(VelaScenario& engine, const VelaScreenCatalogue& screens,
                                         std::function<void(VelaScenario&)> registrar) override;

 private:
  IGFrameHost& host_;
  const VelaGameIdentity& identity_;
};
