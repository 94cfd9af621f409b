#include "game/gallery_story_replay.h"

#include "scenario/scenario.h"

void VelaGalleryStoryReplay::Play(const std::string& label) {
  Stop();
  if (make_run_) run_ = make_run_();
  if (!run_) return;  // nothing to perform the scene with (reported by the maker)
  VelaPlayGalleryScene(engine_, run_->Performer(), label, hero_defaults_);
  run_->RemoveToolbar();
}

void VelaGalleryStoryReplay::Stop() {
  if (run_) run_->Stop();
  run_ = nullptr;
}
