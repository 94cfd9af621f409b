// Live editing (vela --watch): the scenario sources, CSV as a spreadsheet
// saves it, are converted into a folder of the game's own that becomes its
// scenario folder; each frame looks for saved changes, converts them and
// loads the script anew, and the page on the screen plays again from its
// row with the story kept (scenario/live_reload.h).
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "framework/component/ref_ptr.h"
#include "framework/jobs/job.h"
#include "game/author_options.h"
#include "platform/folder_watch.h"
#include "storage/stream_setup.h"

class IGFrameHost;
class VelaScenario;

class VelaLiveEdit {
 public:
  // How long the sources stay quiet before changes are taken: an editor
  // may write a file in several steps.
  static constexpr uint32_t kSettleMs = 50;

  VelaLiveEdit(std::string sources, VelaTableConverter converter);
  ~VelaLiveEdit();
  VelaLiveEdit(const VelaLiveEdit&) = delete;
  VelaLiveEdit& operator=(const VelaLiveEdit&) = delete;

  // Converts every table of the sources into a folder of its own, which
  // *place names then, and starts watching the sources; false with *error
  // (UTF-8).
  bool Prepare(std::string* place, std::string* error);
  // From now on each frame of the root job looks at the sources.
  void Start(VelaScenario& engine, IGFrameHost& host);
  // The work of a frame: changes taken, converted and loaded.
  void Frame();

 private:
  // Converts (or, when the source is gone, removes) one table; false with
  // *error.
  bool Convert(const std::string& name, std::string* error);

  std::string sources_;
  std::string staging_;
  VelaTableConverter converter_;
  platform::FolderWatch watch_;
  VelaScenario* engine_ = nullptr;
  ref_ptr<IGJob> job_;
  std::set<std::string> changed_;
  uint32_t changed_at_ = 0;
  bool pending_ = false;  // converted; loaded once the story stands on a page
};

// The live editing the options ask for, with the scenario's place in
// *places changed to its folder; null (the failure told) when the options
// ask for none or it cannot start.
std::unique_ptr<VelaLiveEdit> VelaStartLiveEdit(const VelaAuthorOptions& options, VelaArchiveSettings* places);
