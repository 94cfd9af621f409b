// The characters scene of vela-scene: a game's pages shown on the display
// planes, through the definition tables and the pictures of a game folder
// (the demo's): a background with two blinking characters, one of whom
// changes her face and then her clothes, and an event picture that crosses
// over them and goes again. Each change is a plane's own cross-fade.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "framework/jobs/counter.h"
#include "framework/jobs/job.h"
#include "performer/plane_loaders.h"
#include "performer/planes.h"
#include "storage/cdb.h"

class CharacterScene {
 public:
  // freeze_at: scene times (ms) at which the clock stops until Resume.
  explicit CharacterScene(std::vector<int32_t> freeze_at);
  ~CharacterScene();

  // Maps the game folder's resources (the current folder's config.cfg),
  // loads its tables and puts the planes under root. False, with the reason
  // on stderr, when the game cannot be read.
  bool Start(IGJob* root);
  // Before each frame: the page whose time has come is applied; the clock
  // stops at a freeze time.
  void Frame();
  // Lets a stopped clock go on.
  void Resume();

 private:
  struct Step {
    int32_t at;    // ms of scene time
    int32_t fade;  // the planes' cross-fade, ms
    const char* what;
    ref_ptr<IGCDBNode> page;
  };
  void BuildSteps();
  void Apply(Step& step);
  void PrintBlinks();
  void HoldClock();

  std::vector<int32_t> freeze_at_;
  size_t next_freeze_ = 0;
  std::vector<Step> steps_;
  size_t next_step_ = 0;
  ref_ptr<IGCDBNode> shown_;
  ref_ptr<IGSprite> printed_[2];  // the stands whose blinks were told
  bool frozen_ = false;
  ref_ptr<IGCDBNode> table_;
  ref_ptr<IGCDBNode> global_;
  std::unique_ptr<VelaPlanes> planes_;
  std::unique_ptr<VelaTablePlaneLoader> loaders_;
  VelaTimeCounter clock_;
};
