/*
 * Keeps a staging folder of converted scenario tables that stands in for the game's scenario
 * folder. VelaStartLiveEdit chooses the source folder. Prepare makes a temporary staging folder,
 * converts every table into it and starts watching the sources, and the staging path then replaces
 * the scenario place. Start hooks Frame onto the root job. Each frame gathers the names of changed
 * tables, waits until they have been quiet for kSettleMs, converts them, and asks the engine to
 * reload the script, trying again while the engine answers kLater. The destructor detaches the job
 * and deletes the staging folder.
 */
#include "game/live_edit.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/ascii.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/component/output.h"
#include "framework/jobs/root_job.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"
#include "scenario/engine_job.h"
#include "scenario/live_reload.h"
#include "scenario/scenario.h"

namespace fs = std::filesystem;

namespace {

// The check ignores case; "a.CSV" passes, but ".csv" alone (four characters) does not.
bool IsTable(const std::string& name) {
  const std::string lower = vela_ascii::ToLower(name);
  return lower.size() > 4 && (lower.ends_with(".csv") || lower.ends_with(".bcs"));
}

// Messages are built in UTF-8 and converted to CP932 before ShowError.
void Tell(const std::string& utf8) { ShowError("%s", platform::Utf8ToCp932(utf8).c_str()); }

}  // namespace

VelaLiveEdit::VelaLiveEdit(std::string sources, VelaTableConverter converter)
    : sources_(std::move(sources)), converter_(std::move(converter)) {}

VelaLiveEdit::~VelaLiveEdit() {
  if (job_ && job_->HasParent()) job_->Remove();
  std::error_code ignored;
  if (!staging_.empty()) fs::remove_all(staging_, ignored);
}

bool VelaLiveEdit::Prepare(std::string* place, std::string* error) {
  // mkdtemp replaces the XXXXXX inside the buffer, so pattern then holds the path of the folder it
  // made.
  std::string pattern = (fs::temp_directory_path() / "vela-live-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    *error = "cannot make a folder for the converted tables in " + fs::temp_directory_path().string();
    return false;
  }
  // The folder is recorded before the source check so the destructor deletes it even when Prepare
  // fails later.
  staging_ = pattern;
  if (platform::GetPathKind(sources_) != platform::PathKind::kFolder) {
    *error = sources_ + " is not a folder";
    return false;
  }
  bool converted = true;
  for (const std::string& name : platform::ListFolder(sources_))
    if (IsTable(name)) converted = Convert(name, error) && converted;
  if (!converted || !watch_.Watch(sources_, error)) return false;
  *place = staging_;
  return true;
}

bool VelaLiveEdit::Convert(const std::string& name, std::string* error) {
  const fs::path source = fs::path(sources_) / name;
  const fs::path target = fs::path(staging_) / name;
  std::error_code ignored;
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    // A source that cannot be opened counts as removed: its converted copy is deleted and no error
    // is reported.
    fs::remove(target, ignored);  // gone from the sources
    return true;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only .csv goes through the converter; .bcs tables are copied byte for byte.
  std::string table = bytes;
  std::string problems;
  if (vela_ascii::ToLower(name).ends_with(".csv") && !converter_(bytes, &table, &problems)) {
    *error += (error->empty() ? "" : "\n") + name + ": " + problems;
    return false;
  }
  // Written beside and renamed, so that the engine never reads half a file.
  const fs::path written = target.string() + ".new";
  std::ofstream out(written, std::ios::binary | std::ios::trunc);
  if (!out.write(table.data(), static_cast<std::streamsize>(table.size())).flush()) {
    *error += (error->empty() ? "" : "\n") + name + ": cannot write " + written.string();
    return false;
  }
  out.close();
  fs::rename(written, target, ignored);
  // True only when the rename succeeded.
  return !ignored;
}

void VelaLiveEdit::Start(VelaScenario& engine, IGFrameHost& host) {
  engine_ = &engine;
  IGRootJob* root = host.RootJob();
  if (!root) return;
  // The job's lambda captures this; the destructor detaches the job so Frame is not called after
  // the live edit is gone.
  job_ = ref_ptr<IGJob>(new VelaEngineJob([this] { Frame(); }));
  root->AddChild(job_.get(), 0);
}

void VelaLiveEdit::Frame() {
  for (const std::string& name : watch_.TakeChanges()) {
    if (!IsTable(name)) continue;
    changed_.insert(name);
    // Each new change restarts the settle time, so a file written in several steps is converted
    // once, after its last write.
    changed_at_ = platform::NowMs();
  }
  // For example, with a change at 1000 ms, a frame at 1030 ms still waits and a frame at 1050 ms
  // converts.
  if (!changed_.empty() && platform::NowMs() - changed_at_ >= kSettleMs) {
    std::string error;
    bool converted = true;
    for (const std::string& name : changed_) converted = Convert(name, &error) && converted;
    changed_.clear();
    if (!converted) {
      // pending_ is left as it was, so an earlier successful conversion can still be loaded.
      Tell(error);  // the script as it was plays on
      return;
    }
    pending_ = true;
  }
  if (!pending_ || !engine_) return;
  std::string message;
  const VelaReloadResult result = VelaReloadScript(*engine_, &message);
  if (result == VelaReloadResult::kLater) return;  // a menu: once a page shows
  // Whether the reload succeeded or failed, it is not tried again until the next conversion.
  pending_ = false;
  if (result == VelaReloadResult::kFailed) ShowError("%s", message.c_str());
}

std::unique_ptr<VelaLiveEdit> VelaStartLiveEdit(const VelaAuthorOptions& options, VelaArchiveSettings* places) {
  if (!options.watch) return nullptr;
  std::string sources = options.watch_folder;
  if (sources.empty()) {
    // The game's own scenario folder, when it is a folder.
    sources = places->scenario.empty() ? std::string("scenario") : places->scenario;
    if (platform::GetPathKind(sources) != platform::PathKind::kFolder) {
      Tell("--watch: the game's scenario is " + sources +
           ", not a folder: name the folder of its sources with "
           "--watch=FOLDER");
      return nullptr;
    }
  }
  // The source path is made absolute here, so it no longer depends on the working directory.
  auto live = std::make_unique<VelaLiveEdit>(fs::absolute(sources).string(), options.converter);
  std::string place, error;
  if (!live->Prepare(&place, &error)) {
    Tell("--watch: " + error);
    return nullptr;
  }
  // The scenario place is switched to the staging folder only after Prepare has succeeded.
  places->scenario = place;
  return live;
}
