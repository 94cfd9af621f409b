// The engine's save data: slot saves, the quick save and the rotating
// saves in the save folder; their listing; reading a save's description,
// thumbnail and state; loading a save back into the story; the pending
// load; the screen capture of save points; and the global save data.
//
// Every file is built whole in memory and written through a temporary file
// that is checked and then renamed over the old one, so a save that fails
// leaves the previous file as it was. A save is loaded only once all of it
// was read and checked against the loaded script: a load that fails leaves
// the running story as it was. docs/save-format.md has the file layout.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "framework/module_api/picture.h"
#include "platform/clock.h"
#include "storage/cdb.h"
#include "storage/save_file.h"
#include "storage/stream.h"

class VelaScenario;
class VelaStoryState;
class VelaInterpreter;
struct VelaSequencePlan;

// A save the listing found.
struct VelaSaveFileRecord {
  std::string path;        // the save folder followed by the file name
  int64_t write_time = 0;  // the last change, in seconds since 1970 (UTC)
};

// What the save screen knows of one save file. The file is read once, and
// every byte of it checked (its header and check values, its description);
// the state it holds is decoded and its position planned against the
// script in a second step, from the bytes kept (CheckSaveState).
enum class VelaSaveFileState {
  kMissing,   // no file of that name
  kDamaged,   // there is one, but it is not a save this game can load
  kLoadable,  // a whole save of this game
};

struct VelaSaveFileCheck {
  VelaSaveFileState state = VelaSaveFileState::kMissing;
  std::string kind;  // the header's kind text
  ref_ptr<IGCDBNode> description;
  // The pixels as stored: the screen makes a picture of them only for the
  // entries it shows.
  VelaSaveThumbnail thumbnail;
  int64_t write_time = 0;  // seconds since 1970 (UTC)
  // The state was decoded and its position found in the script.
  bool state_checked = false;
  // Its line is gone from the scenario: it loads at an earlier line.
  bool resumes_earlier = false;
  // The file's bytes, until the state is checked.
  std::string bytes;
};

// LoadGame's result when the save loaded but its position's line was no
// longer in the scenario: the story resumes at the nearest earlier line of
// the same label, and LoadMessage says so.
inline constexpr VelaResult kVelaLoadMovedEarlier = 1;

// The rotating saves' kinds, with their limits' defaults.
inline constexpr char kVelaRotatingHistory[] = "history";
inline constexpr char kVelaRotatingAutosave[] = "autosave";
// The quick save's file (the global flag that one was written, which offers
// quick load, is vela_global_key::kQuickSaved).
inline constexpr char kVelaQuickSaveFile[] = "save/quick.sav";

class VelaSaveData {
 public:
  VelaSaveData(VelaScenario& engine, VelaStoryState& state, VelaInterpreter& interpreter);
  VelaSaveData(const VelaSaveData&) = delete;
  VelaSaveData& operator=(const VelaSaveData&) = delete;

  // Takes the save folder from the system CDB's savestream/path, making it
  // when it is missing; without one, rotating saves and the listing are off.
  void Initialize();
  // Lets go of the capture, the pending load and any listing.
  void Clear();
  // "" when rotating saves are off; else the folder and a "/".
  const std::string& SaveFolder() const { return save_folder_; }

  // ---- saving -------------------------------------------------------------------
  // Writes a save of the last save point (kind "" means "SaveData"). E_FAIL
  // without a save point, or when the file cannot be made or fully written.
  VelaResult SaveGame(IGStream* stream, std::string_view kind);
  // The same into a file, replacing it only once the new one is complete;
  // the file's folder is made when missing.
  VelaResult SaveGameToFile(std::string_view path, std::string_view kind);
  // One save of the kind in the save folder under a name of the local time
  // and a digit, then the oldest ones beyond the kind's limit go to the
  // trash. E_FAIL when no save was written (no save folder, a limit of 0,
  // all ten names of this second taken, a failed write).
  VelaResult SaveRotating(std::string_view kind);

  // ---- loading -------------------------------------------------------------------
  // Replaces the story by the save: S_OK, kVelaLoadMovedEarlier, or E_FAIL
  // (the story as it was) for a file that is not a sound save of this game
  // or whose labels or calling lines are gone from the scenario.
  VelaResult LoadGame(IGStream* stream);
  // What the last LoadGame could not load or where it had to resume, for
  // the player; "" after a load that found its position.
  const std::string& LoadMessage() const { return load_message_; }

  // ---- listing and reading -------------------------------------------------------
  // The kind the listing keeps ("" for all); starts a new listing.
  void SetSaveListFilter(std::string_view kind);
  // The next save of this game in the save folder (in name order), or false
  // at the end.
  bool NextSaveFile(VelaSaveFileRecord* record);
  void EndSaveList();
  // The header (when asked for), the thumbnail (null for a save without
  // one) and the description tree, each with a reference for the caller.
  VelaResult ReadSaveInfo(IGStream* stream, VelaSaveHeader* header, IGBg** thumbnail, IGCDBNode** description);
  VelaResult ReadSaveInfoFromFile(std::string_view path, VelaSaveHeader* header, IGBg** thumbnail,
                                  IGCDBNode** description);
  // The header and the state tree, the tree with a reference for the caller.
  VelaResult ReadSaveTree(IGStream* stream, VelaSaveHeader* header, IGCDBNode** tree);
  VelaResult ReadSaveTreeFromFile(std::string_view path, VelaSaveHeader* header, IGCDBNode** tree);
  // Reads the file once, whole, and checks every byte of it: the header,
  // the check values of the description and thumbnail and of the state
  // block, the description. A symbolic link is not followed, and a FIFO, a
  // device or a folder is never opened: they count as damaged, as do a file
  // that cannot be read and one of another game. The file is closed when
  // this returns; a loadable file's bytes are kept for CheckSaveState.
  VelaSaveFileCheck CheckSaveFile(std::string_view path) const;
  // Decodes the state of a file CheckSaveFile found loadable and plans its
  // position against the script: a state that does not decode, or whose
  // labels or calling lines are gone, makes it damaged; a line that is gone
  // makes it resume earlier. The bytes are let go.
  void CheckSaveState(VelaSaveFileCheck* check) const;
  // The save at path read into memory and checked whole: a stream for
  // SetPendingLoad that no later change to the file can reach, or null
  // when it cannot be loaded.
  ref_ptr<IGStream> ReadLoadableSave(std::string_view path) const;
  // A save point was taken: SaveGame has something to save.
  bool HasSavePoint() const;

  // ---- the pending load ----------------------------------------------------------
  bool HasPendingLoad() const { return static_cast<bool>(pending_load_); }
  // Holds the stream (or nothing) in place of any pending load.
  VelaResult SetPendingLoad(IGStream* stream);
  // The held stream with a reference for the caller; E_FAIL without one.
  VelaResult GetPendingLoad(IGStream** stream);
  VelaResult ClearPendingLoad();

  // ---- the screen capture ---------------------------------------------------------
  // At a save point: copies the screen when the system CDB's
  // savedata/thumbnail is not 0 and a display runs.
  void CaptureScreen();
  // The next save has no thumbnail until the next capture.
  void ClearThumbnail() { capture_ = nullptr; }
  // Replaces the capture (tools and tests without a display).
  void SetCapture(IGBg* capture) { capture_ = capture; }
  IGBg* Capture() const { return capture_.get(); }

  // ---- the global save data --------------------------------------------------------
  // Writes the global CDB to the system CDB's global_savedata/filename
  // (nothing to do without a name). The file it replaces, when it is a good
  // one of this game, becomes the backup (the name and ".bak"); a file that
  // is not is moved aside (as LoadGlobal does), never overwritten.
  VelaResult SaveGlobal();
  // Reads it back. A file that is damaged, cut, unreadable or of another
  // game is moved aside under a new name (the name and ".refused", then
  // ".refused2", ...) and the backup is read in its place. E_FAIL (and the
  // global CDB as it was) when neither gives this game's data.
  VelaResult LoadGlobal();
  // What the last LoadGlobal returned (E_FAIL before the first): the game's
  // start tells a first start, or a refused file, by it.
  VelaResult LastGlobalLoad() const { return last_global_load_; }
  // What the player should be told about the global data, each once: a
  // file that was refused (where it went, whether the backup took its
  // place), then the first write that failed. "" when there is nothing
  // (more) to tell.
  std::string TakeGlobalNotice();

  // The local time that names rotating saves (tests put their own).
  void SetClock(std::function<platform::LocalDateTime()> clock) { clock_ = std::move(clock); }

 private:
  std::string AppName() const;
  VelaResult ReadGlobal();
  VelaResult WriteGlobal(const std::string& path);
  void ReportGlobalSaveFailure(const std::string& path);
  enum class GlobalFile { kMissing, kOurs, kRefused, kNotAFile };
  // Reads a global data file; with kOurs its tree in *tree and its bytes in
  // *bytes (each when asked for).
  GlobalFile ReadGlobalFile(const std::string& path, ref_ptr<IGCDBNode>* tree, std::string* bytes) const;
  // Gives a refused file a new name beside it; that name, or "" when it
  // could not be moved.
  std::string MoveAside(const std::string& path) const;
  // Before a write: a good file becomes the backup, a refused one is moved
  // aside. False when the file must not be replaced.
  bool KeepPreviousGlobal(const std::string& path) const;
  // The bytes of a save of the last save point; empty without one.
  std::vector<uint8_t> BuildFile(std::string_view kind);
  // The state tree's stored form: page, local, history and sequence.
  bool BuildStateForm(std::vector<uint8_t>* form);
  ref_ptr<IGCDBNode> BuildDescription() const;
  VelaSaveThumbnail BuildThumbnail() const;
  // The stored form of a history entry, from the cache when it was stored
  // before.
  const std::vector<uint8_t>* HistoryForm(IGCDBNode* entry);
  bool ReadFile(IGStream* stream, uint32_t parts, VelaSaveContents* contents) const;
  void ApplyLoadedState(IGCDBNode* state, const VelaSequencePlan& plan);
  // The limit of a kind: true with *limit (-1 for "infinite") when the
  // setting parses, else false.
  bool RotatingLimit(std::string_view kind, int64_t* limit) const;
  // One save of the kind; its path (the save folder and its name) in *path.
  VelaResult WriteRotating(std::string_view kind, std::string* path);
  // The oldest saves of the kind beyond the limit go, by the time they were
  // written (the names hold the local time, which can go back), never the
  // one just written.
  void PruneRotating(std::string_view kind, int64_t limit, const std::string& just_written);
  // The save folder's saves of the kind, in name order.
  std::vector<VelaSaveFileRecord> ListSaves(std::string_view kind) const;
  bool ReadRecord(const std::string& name, std::string_view kind, VelaSaveFileRecord* record) const;
  // Fills *check from the bytes of a save file: every check value, the
  // description and the thumbnail.
  void CheckSaveBytes(VelaSaveFileCheck* check) const;

  VelaScenario& engine_;
  VelaStoryState& state_;
  VelaInterpreter& interpreter_;
  std::string save_folder_;
  std::string load_message_;
  VelaResult last_global_load_ = E_FAIL;
  std::string global_notice_;
  std::string save_failure_notice_;
  bool save_failure_told_ = false;
  ref_ptr<IGStream> pending_load_;
  ref_ptr<IGBg> capture_;
  std::function<platform::LocalDateTime()> clock_;
  // The stored forms of the history entries of the last save. An entry never
  // changes once in the history (a joined page replaces it, and the save
  // point holds the entries themselves, not copies), so its form is made
  // once; the entry is held so that its address is not taken by another.
  struct CachedForm {
    ref_ptr<IGCDBNode> entry;
    std::vector<uint8_t> form;
  };
  std::unordered_map<const IGCDBNode*, CachedForm> history_forms_;

  // The listing in progress: the names of the folder, and the next one.
  std::string list_filter_;
  std::vector<std::string> list_names_;
  size_t list_next_ = 0;
  bool listing_ = false;
};
