/*
 * Runs one gallery scene as a replay inside the engine's own game. VelaPlayGalleryScene first
 * captures the current game in a KeptGame, then starts a fresh game carrying the player's last
 * names, raises the replay flag and plays the label. KeptGame's destructor puts the old state back
 * and lowers the flag, whether PlayMemory returns or throws.
 */
#include "screens/gallery_replay.h"

#include "scenario/scenario.h"
#include "storage/cdb_access.h"
#include "storage/story_keys.h"

namespace {

using vela_cdb::ReadString;
using vela_cdb::WriteLong;
using vela_cdb::WriteString;

// The engine's game as it was before the replay, put back when it ends.
class KeptGame {
 public:
  // Constructed before NewGame, so it holds the old local tree and pages; the ref_ptr members keep
  // them referenced while the replay's game stands in.
  explicit KeptGame(VelaScenario& engine)
      : engine_(engine),
        local_(engine.GetLocalCDB()),
        page_(engine.GetPage()),
        previous_page_(engine.GetPreviousPage()),
        exit_code_(ReadString(engine.GetSystemCDB(), vela_system_key::kExitCode)) {}
  // Members that were null are not written back, which leaves the replay's own in place.
  ~KeptGame() {
    WriteLong(engine_.GetSystemCDB(), vela_system_key::kMemoryReplay, 0);
    WriteString(engine_.GetSystemCDB(), vela_system_key::kExitCode, exit_code_);
    if (local_) engine_.State().SetLocal(local_);
    if (page_) engine_.SetPage(page_);
    if (previous_page_) engine_.SetPreviousPage(previous_page_);
  }
  KeptGame(const KeptGame&) = delete;
  KeptGame& operator=(const KeptGame&) = delete;

 private:
  VelaScenario& engine_;
  ref_ptr<IGCDBNode> local_;
  ref_ptr<IGCDBNode> page_;
  ref_ptr<IGCDBNode> previous_page_;
  std::string exit_code_;
};

// A new game whose hero carries the name the player last entered, over the
// game's default names.
void StartReplayGame(VelaScenario& engine, const VelaHeroName& defaults) {
  engine.NewGame("");
  IGCDBNode* local = engine.GetLocalCDB();
  IGCDBNode* global = engine.GetGlobalCDB();
  WriteLong(local, vela_local_key::kNamesChanged, 1);
  WriteString(local, vela_local_key::kDefaultFirstName, defaults.first);
  WriteString(local, vela_local_key::kDefaultLastName, defaults.last);
  WriteString(local, vela_local_key::kCurrentFirstName, ReadString(global, vela_global_key::kLastFirstName));
  WriteString(local, vela_local_key::kCurrentLastName, ReadString(global, vela_global_key::kLastLastName));
}

}  // namespace

int VelaPlayGalleryScene(VelaScenario& engine, IGPerformer* performer, std::string_view label,
                         const VelaHeroName& defaults) {
  // Declared first so its destructor runs after PlayMemory on every way out, including an
  // exception.
  KeptGame kept(engine);
  StartReplayGame(engine, defaults);
  // Raised only after the new game is set up, and lowered again by kept's destructor.
  WriteLong(engine.GetSystemCDB(), vela_system_key::kMemoryReplay, 1);
  return engine.PlayMemory(performer, label, false);
}
