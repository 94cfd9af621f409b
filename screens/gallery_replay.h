// A scene of the gallery played again: the story run the game makes for
// it (its performer with the toolbar over it), and the play itself.
#pragma once

#include <string>
#include <string_view>

#include "scenario/performer_interface.h"

class VelaScenario;

// What the gallery replays a scene with. The game gives one that makes a
// story run of its own for each replay; without one the gallery's scenes
// are listed but cannot be played.
class IGGalleryReplay {
 public:
  virtual ~IGGalleryReplay() = default;
  // Makes and starts the run (the performer, the toolbar over it), plays
  // the label as a replay (VelaPlayGalleryScene) and returns when the scene
  // has ended, the toolbar removed and the run's last picture still shown.
  virtual void Play(const std::string& label) = 0;
  // Ends the run's display; the screen was kept before.
  virtual void Stop() = 0;
};

// The hero's names: given, family.
struct VelaHeroName {
  std::string first;
  std::string last;
};

// Plays label as a gallery replay with the performer: a new game with no
// label whose hero carries the name the player last entered (the game's
// default names as the ones the texts are written with), the memory
// flag "avg/memory/ismemory" raised (no autosave at its menus) and
// "%memory%" 2 while PlayMemory runs. The state of the game the engine held
// before (its local tree, its page and the page before, the exit code) is
// put back afterwards, also when the quit exception passes: the replay
// leaves behind only the marks of what it showed in the global data.
// Returns PlayMemory's result (0 when the label is not found).
int VelaPlayGalleryScene(VelaScenario& engine, IGPerformer* performer, std::string_view label,
                         const VelaHeroName& defaults);
