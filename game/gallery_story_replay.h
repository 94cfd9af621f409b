// The gallery's scene replay in the running game: each replay is a story
// run of the game flow's own kind (the game's performer with the toolbar
// over it, the system requests registered), made through the flow.
#pragma once

#include <memory>
#include <string>

#include "game/game_services.h"
#include "screens/gallery_replay.h"

class VelaScenario;

class VelaGalleryStoryReplay final : public IGGalleryReplay {
 public:
  // hero_defaults: the game's default names, for a replay when no name was
  // ever entered.
  VelaGalleryStoryReplay(VelaScenario& engine, VelaStoryRunMaker make_run, VelaHeroName hero_defaults)
      : engine_(engine), make_run_(std::move(make_run)), hero_defaults_(std::move(hero_defaults)) {}
  ~VelaGalleryStoryReplay() override { Stop(); }

  void Play(const std::string& label) override;
  void Stop() override;

 private:
  VelaScenario& engine_;
  VelaStoryRunMaker make_run_;
  VelaHeroName hero_defaults_;
  std::unique_ptr<IGStoryRun> run_;
};
