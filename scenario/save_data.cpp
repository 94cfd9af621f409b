/*
 * Writes, lists, checks and reads the story's save files and its global file. A save is built from
 * the story state's snapshot: the page, the stored local form, the history entries and the
 * sequence are composed into one state form, which VelaBuildSaveFile wraps with a description and
 * a thumbnail. A load reads the file and plans its sequence before ApplyLoadedState resets the
 * engine and hands the parts to the state and the interpreter. Rotating saves take time-stamped
 * names in the folder Initialize sets up and are pruned oldest first; the global file keeps a
 * backup and moves refused files aside.
 */
#include "scenario/save_data.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <tuple>
#include <utility>

#include "base/ascii.h"
#include "base/string_format.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/component/output.h"
#include "framework/module_api/display.h"
#include "framework/module_api/draw_target.h"
#include "framework/module_api/secure.h"
#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "platform/recycle_bin.h"
#include "platform/text_codec.h"
#include "scenario/interpreter.h"
#include "scenario/scenario.h"
#include "scenario/story_state.h"
#include "scenario/thumbnail.h"
#include "storage/cdb_access.h"
#include "storage/cdb_format.h"
#include "storage/cdb_node.h"
#include "storage/file_stream.h"
#include "storage/mem_stream.h"
#include "storage/page_keys.h"
#include "storage/seal_stream.h"
#include "storage/story_keys.h"

using namespace vela_cdb;

namespace {

// The thumbnail size used when the system settings give none.
constexpr int32_t kDefaultThumbnailWidth = 128;
constexpr int32_t kDefaultThumbnailHeight = 96;

// The player's messages of a load that failed or moved.
std::string SequenceMessage(const VelaSequencePlan& plan) {
  const char* label = plan.label.c_str();
  switch (plan.fault) {
    case VelaSequenceFault::kLabelMissing:
      return VelaFormat("セーブした位置のラベル「%s」がシナリオにありません", label);
    case VelaSequenceFault::kCallerLineMissing:
      return VelaFormat("呼び出し元の位置（ラベル「%s」の%d行）がシナリオにありません", label, plan.line);
    case VelaSequenceFault::kCallChanged:
      return VelaFormat("呼び出し元の位置（ラベル「%s」の%d行）の呼び出しがシナリオで変わっています", label, plan.line);
    case VelaSequenceFault::kLineMissing:
      return VelaFormat("セーブした位置（ラベル「%s」の%d行）とその前の行がシナリオにありません", label, plan.line);
    case VelaSequenceFault::kNone:
      break;
  }
  // A plan with no fault that did not move gives an empty message, so an empty load_message_ means
  // a plain load.
  if (!plan.Moved()) return "";
  return VelaFormat("セーブした位置（ラベル「%s」の%d行）がシナリオにないため、その前の%d行から始めます", label,
                    plan.line, plan.landed_line);
}

constexpr char kBrokenFileMessage[] = "セーブデータが壊れているか、このゲームのものではありません";

bool HasSaveSuffix(std::string_view name) {
  // At least one character must come before the suffix, so ".sav" alone is not a save name; the
  // suffix is compared ignoring ASCII case.
  return name.size() > 4 && vela_ascii::EqualsNoCase(name.substr(name.size() - 4), ".sav");
}

// The folder part of a disk path ("" for a bare name).
std::string FolderOf(const std::string& disk_path) {
  size_t slash = disk_path.find_last_of('/');
  return slash == std::string::npos ? "" : disk_path.substr(0, slash);
}

bool MakeFolderOf(const std::string& disk_path) {
  std::string folder = FolderOf(disk_path);
  // A bare name needs no folder, so it counts as made.
  return folder.empty() || platform::CreateFolders(folder);
}

ref_ptr<IGStream> OpenForReading(std::string_view path) {
  ref_ptr<VelaFileStream> file(new VelaFileStream());
  if (!file->Open(std::string(path).c_str(), "rb")) return nullptr;
  return file;
}

// Hands the object to an out parameter with one reference added for the caller; a null object
// writes null.
template <class T>
void GiveOut(const ref_ptr<T>& object, T** out) {
  if (!out) return;
  *out = object.get();
  if (*out) (*out)->AddRef();
}

}  // namespace

VelaSaveData::VelaSaveData(VelaScenario& engine, VelaStoryState& state, VelaInterpreter& interpreter)
    : engine_(engine), state_(state), interpreter_(interpreter) {}

void VelaSaveData::Initialize() {
  // Cleared first, so when the folder setup below fails, save_folder_ stays empty and rotating
  // saves and listing refuse to run.
  Clear();
  save_folder_.clear();
  // A run that ended between writing a save and renaming it left the
  // temporary file behind.
  std::string global_folder = FolderOf(VelaDiskPath(ReadString(state_.System(), vela_system_key::kGlobalFile)));
  if (!global_folder.empty()) platform::RemoveStaleTemporaryFiles(global_folder);
  std::string folder = ReadString(state_.System(), vela_system_key::kRotatingFolder);
  while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  if (folder.empty()) return;
  // A first start has no save folder yet: it is made, so that it can save.
  if (!platform::CreateFolders(VelaDiskPath(folder))) return;
  // Trailing separators were stripped above, so exactly one "/" ends save_folder_: "saves//" gives
  // "saves/".
  save_folder_ = folder + "/";
  platform::RemoveStaleTemporaryFiles(VelaDiskPath(folder));
}

void VelaSaveData::Clear() {
  capture_ = nullptr;
  history_forms_.clear();
  pending_load_ = nullptr;
  EndSaveList();
}

std::string VelaSaveData::AppName() const { return ReadString(state_.System(), vela_system_key::kAppName); }

// ---- saving -------------------------------------------------------------------------

VelaResult VelaSaveData::SaveGame(IGStream* stream, std::string_view kind) {
  if (!stream) return E_FAIL;
  // The whole file is built in memory first, so a failed build writes nothing to the stream.
  std::vector<uint8_t> file = BuildFile(kind);
  if (file.empty()) return E_FAIL;
  const auto size = static_cast<uint32_t>(file.size());
  return stream->Write(file.data(), size) == size ? S_OK : E_FAIL;
}

VelaResult VelaSaveData::SaveGameToFile(std::string_view path, std::string_view kind) {
  std::vector<uint8_t> file = BuildFile(kind);
  if (file.empty() || path.empty()) return E_FAIL;
  std::string disk = VelaDiskPath(path);
  std::string_view bytes(reinterpret_cast<const char*>(file.data()), file.size());
  // The && order makes the folder first and skips the write when it cannot be made.
  return MakeFolderOf(disk) && platform::WriteFileAtomically(disk, bytes) ? S_OK : E_FAIL;
}

std::vector<uint8_t> VelaSaveData::BuildFile(std::string_view kind) {
  std::vector<uint8_t> state_form;
  // Without a valid save point there is nothing to save, and the empty vector tells the callers to
  // fail.
  if (!state_.Snapshot().valid || !BuildStateForm(&state_form)) return {};
  ref_ptr<IGCDBNode> description = BuildDescription();
  VelaSaveThumbnail thumbnail = BuildThumbnail();
  std::string app_name = AppName();
  VelaSaveParts parts;
  parts.app_name = app_name;
  // An empty kind is stored as the slot kind.
  parts.kind = kind.empty() ? std::string_view(kVelaSaveKindSlot) : kind;
  parts.description = description.get();
  parts.state_form = state_form.data();
  parts.state_form_size = static_cast<uint32_t>(state_form.size());
  parts.thumbnail = &thumbnail;
  std::vector<uint8_t> file;
  VelaBuildSaveFile(parts, VelaGetSecureMng().get(), &file);
  return file;
}

namespace {

// The stored form of a tree, appended to *forms.
bool AppendForm(IGCDBNode* tree, std::vector<uint8_t>* forms) {
  // Only a VelaCDBNode can be encoded; any other IGCDBNode makes the build fail.
  auto* node = dynamic_cast<VelaCDBNode*>(tree);
  return node && VelaCDBEncode(*node, forms);
}

}  // namespace

// The state tree is composed from the forms of its parts, without copying
// the pages into a tree first. history/0 is the oldest entry kept, so that
// adding them in number order when loading leaves the newest in front.
bool VelaSaveData::BuildStateForm(std::vector<uint8_t>* form) {
  const VelaSnapshot& snapshot = state_.Snapshot();
  std::vector<uint8_t> page, sequence;
  std::vector<VelaCDBFormPart> parts;
  // A snapshot without a page leaves the "page" part out rather than writing it empty.
  if (snapshot.page && !AppendForm(snapshot.page.get(), &page)) return false;
  if (!page.empty()) parts.push_back(VelaCDBFormPart{{"page"}, page.data(), page.size()});
  // The local CDB was kept in its stored form.
  if (snapshot.local)
    parts.push_back(VelaCDBFormPart{{"local"}, snapshot.local->GetPointer(), snapshot.local->GetSize()});
  std::unordered_map<const IGCDBNode*, CachedForm> kept;
  const size_t count = snapshot.history.size();
  // The snapshot's history is newest first, so the index count-1-i reverses it: with three
  // entries, history/0 gets snapshot entry 2, the oldest, and history/2 gets entry 0.
  for (size_t i = 0; i < count; ++i) {
    IGCDBNode* entry = snapshot.history[count - 1 - i].get();
    // An entry shared with the previous save point reuses its cached form, so repeated saves only
    // encode the new pages.
    const std::vector<uint8_t>* entry_form = HistoryForm(entry);
    if (!entry_form) return false;
    parts.push_back(VelaCDBFormPart{{"history", VelaFormat("%zu", i)}, entry_form->data(), entry_form->size()});
  }
  if (snapshot.sequence && !AppendForm(snapshot.sequence.get(), &sequence)) return false;
  if (!sequence.empty()) parts.push_back(VelaCDBFormPart{{"sequence"}, sequence.data(), sequence.size()});
  // Composing comes before the cache is trimmed, because the parts point into the cached forms.
  // The trim extracts each current entry's cache node into kept, and the swap then drops the forms
  // of entries no longer in the snapshot.
  if (!VelaCDBComposeForm(parts, form)) return false;
  // Only the entries of this save point stay in the cache.
  for (const ref_ptr<IGCDBNode>& entry : snapshot.history) kept.insert(history_forms_.extract(entry.get()));
  history_forms_.swap(kept);
  return true;
}

const std::vector<uint8_t>* VelaSaveData::HistoryForm(IGCDBNode* entry) {
  auto found = history_forms_.find(entry);
  if (found != history_forms_.end()) return &found->second.form;
  // The cache entry holds a reference to the node, so its pointer key cannot be freed and reused
  // by another node while it is cached.
  CachedForm cached{ref_ptr<IGCDBNode>(entry), {}};
  if (!AppendForm(entry, &cached.form)) return nullptr;
  return &history_forms_.emplace(entry, std::move(cached)).first->second.form;
}

ref_ptr<IGCDBNode> VelaSaveData::BuildDescription() const {
  ref_ptr<IGCDBNode> description = NewTree();
  // The description carries a copy of the current page and the local chapter node under "chaptor";
  // ReadSaveInfo gives it out without building the state.
  if (IGCDBNode* page = state_.Page()) description->GetNode("page")->CopyFrom(page);
  IGCDBNode* chaptor = description->GetNode("chaptor");
  if (IGCDBNode* current = state_.Local() ? state_.Local()->FindNode(vela_local_key::kChapter) : nullptr)
    chaptor->CopyFrom(current);
  return description;
}

VelaSaveThumbnail VelaSaveData::BuildThumbnail() const {
  IGCDBNode* system = state_.System();
  // capture_ may be null here, when no capture was taken or thumbnails are off.
  return VelaMakeThumbnail(capture_.get(), ReadLong(system, vela_system_key::kThumbnailWidth, kDefaultThumbnailWidth),
                           ReadLong(system, vela_system_key::kThumbnailHeight, kDefaultThumbnailHeight));
}

// ---- rotating saves -------------------------------------------------------------------

VelaResult VelaSaveData::SaveRotating(std::string_view kind) {
  if (save_folder_.empty() || kind.empty()) return E_FAIL;
  int64_t limit = 0;
  // A limit that does not parse keeps the default, which is above 0, and
  // deletes nothing: an older or edited settings file must not cost saves.
  const bool parsed = RotatingLimit(kind, &limit);
  VelaResult result = E_FAIL;
  std::string written;
  // Cases: limit 0 writes nothing and deletes every save of the kind; "infinite" (-1) writes and
  // never prunes; limit 3 writes, then keeps the three newest including the new one; an unparsed
  // limit writes and skips pruning.
  if (!parsed || limit != 0) result = WriteRotating(kind, &written);
  if (parsed && limit >= 0) PruneRotating(kind, limit, written);
  return result;
}

bool VelaSaveData::RotatingLimit(std::string_view kind, int64_t* limit) const {
  // An absent setting reads as empty text, which counts as unparsed.
  std::string text = ReadString(state_.Global(), "config/system/max_save/" + std::string(kind));
  if (text == "infinite") {
    *limit = -1;
    return true;
  }
  uint32_t number = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, number);
  // The whole text must be a decimal number in uint32 range: "5" parses, while "5 " and "-1" do
  // not.
  if (text.empty() || error != std::errc() || stop != end) return false;
  *limit = number;
  return true;
}

VelaResult VelaSaveData::WriteRotating(std::string_view kind, std::string* path) {
  std::vector<uint8_t> file = BuildFile(kind);
  if (file.empty()) return E_FAIL;
  std::string_view bytes(reinterpret_cast<const char*>(file.data()), file.size());
  // When clock_ is set it replaces the system clock, so names can be made for a fixed time.
  const platform::LocalDateTime now = clock_ ? clock_() : platform::NowLocal();
  for (int digit = 0; digit <= 9; ++digit) {
    // The name is "ss", fourteen digits of local time to the second, then one digit from 0 to 9.
    // Up to ten saves can share one second, and the names sort in time order.
    std::string name = VelaFormat("ss%04d%02d%02d%02d%02d%02d%01d.sav", now.year, now.month, now.day, now.hour,
                                  now.minute, now.second, digit);
    std::string disk = VelaDiskPath(save_folder_ + name);
    // A name already present, of any kind, is skipped for the next digit.
    if (platform::GetPathKind(disk) != platform::PathKind::kMissing) continue;
    if (platform::WriteNewFileAtomically(disk, bytes)) {
      *path = save_folder_ + name;
      return S_OK;
    }
    // After a failed write the name is checked again: if something exists there now, another
    // writer took it and the next digit is tried.
    if (platform::GetPathKind(disk) == platform::PathKind::kMissing) return E_FAIL;  // not taken: it failed
  }
  return E_FAIL;  // ten saves in this second already
}

void VelaSaveData::PruneRotating(std::string_view kind, int64_t limit, const std::string& just_written) {
  std::vector<VelaSaveFileRecord> saves = ListSaves(kind);
  // Saves that fit within the limit are all kept.
  if (static_cast<int64_t>(saves.size()) <= limit) return;
  size_t excess = saves.size() - static_cast<size_t>(limit);
  struct Written {
    int64_t ns = 0;
    std::string path;
    // Ordered by write time, then by path for equal times, so the oldest come first in a fixed
    // order.
    bool operator<(const Written& other) const { return std::tie(ns, path) < std::tie(other.ns, other.path); }
  };
  std::vector<Written> by_age;
  for (VelaSaveFileRecord& save : saves) {
    Written written{0, std::move(save.path)};
    // A write time that cannot be read stays 0, which sorts the file as oldest.
    platform::GetWriteTimeNs(VelaDiskPath(written.path), &written.ns);
    by_age.push_back(std::move(written));
  }
  std::sort(by_age.begin(), by_age.end());
  for (size_t i = 0; i < by_age.size() && excess > 0; ++i) {
    // The file just written is never deleted, even when it is among the oldest. With limit 0
    // nothing was written, so no file is spared.
    if (by_age[i].path == just_written) continue;
    platform::DisposeOfFile(VelaDiskPath(by_age[i].path));
    --excess;
  }
}

// ---- listing ------------------------------------------------------------------------

namespace {

// The save files' names in the folder, in the program's code page and in
// name order. Names that have no Shift-JIS form are left out: the program
// could not name them.
std::vector<std::string> SaveNames(const std::string& folder) {
  std::vector<std::string> names;
  if (folder.empty()) return names;
  for (const std::string& disk_name : platform::ListFolder(VelaDiskPath(folder))) {
    std::string name;
    size_t bad = 0;
    // A name is listed only when it converts exactly to the code page, so that the listed name
    // leads back to the same disk file.
    if (HasSaveSuffix(disk_name) && platform::Utf8ToCp932Exact(disk_name, &name, &bad)) names.push_back(name);
  }
  // Sorting by name puts rotating saves in time order, because their names begin with the time.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Only plain files are read: a symbolic link is not followed, and a FIFO or
// a device named "*.sav" is never opened (it would hold the game).
bool VelaSaveData::ReadRecord(const std::string& name, std::string_view kind, VelaSaveFileRecord* record) const {
  std::string path = save_folder_ + name;
  std::string bytes;
  // At most kVelaSaveHeaderSize bytes are asked for, so a listing reads only headers and never
  // whole saves.
  if (platform::ReadRegularFile(VelaDiskPath(path), kVelaSaveHeaderSize, false, &bytes) != platform::FileRead::kRead)
    return false;
  ref_ptr<VelaMemStream> file(new VelaMemStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
  VelaSaveHeader header;
  // A header with another application name is rejected, and so, when a kind is given, is a save of
  // another kind.
  if (!VelaReadSaveHeader(file.get(), AppName(), &header)) return false;
  if (!kind.empty() && header.kind != kind) return false;
  record->path = path;
  record->write_time = 0;
  // A write time that cannot be read leaves 0.
  platform::GetWriteTime(VelaDiskPath(path), &record->write_time);
  return true;
}

std::vector<VelaSaveFileRecord> VelaSaveData::ListSaves(std::string_view kind) const {
  std::vector<VelaSaveFileRecord> saves;
  for (const std::string& name : SaveNames(save_folder_)) {
    VelaSaveFileRecord record;
    if (ReadRecord(name, kind, &record)) saves.push_back(std::move(record));
  }
  return saves;
}

// Ignored without a save folder; otherwise any listing in progress ends, and the next NextSaveFile
// starts over with the new kind.
void VelaSaveData::SetSaveListFilter(std::string_view kind) {
  if (save_folder_.empty()) return;
  EndSaveList();
  list_filter_ = kind;
}

bool VelaSaveData::NextSaveFile(VelaSaveFileRecord* record) {
  if (save_folder_.empty() || !record) return false;
  // The first call after EndSaveList reads the folder's names once. Later calls go on from
  // list_next_, so files added meanwhile are not seen until the listing ends.
  if (!listing_) {
    list_names_ = SaveNames(save_folder_);
    list_next_ = 0;
    listing_ = true;
  }
  // Names whose header does not read, or whose kind differs, are stepped over. Running out of
  // names ends the listing, so the call after that starts afresh.
  while (list_next_ < list_names_.size())
    if (ReadRecord(list_names_[list_next_++], list_filter_, record)) return true;
  EndSaveList();
  return false;
}

void VelaSaveData::EndSaveList() {
  listing_ = false;
  list_names_.clear();
  list_next_ = 0;
}

// ---- reading ------------------------------------------------------------------------

bool VelaSaveData::ReadFile(IGStream* stream, uint32_t parts, VelaSaveContents* contents) const {
  return VelaReadSaveFile(stream, AppName(), parts, VelaGetSecureMng().get(), contents);
}

VelaResult VelaSaveData::ReadSaveInfo(IGStream* stream, VelaSaveHeader* header, IGBg** thumbnail,
                                      IGCDBNode** description) {
  VelaSaveContents contents;
  if (!ReadFile(stream, kVelaSaveReadDescription | kVelaSaveReadThumbnail, &contents)) return E_FAIL;
  ref_ptr<IGBg> picture;
  const VelaSaveThumbnail& pixels = contents.thumbnail;
  // A picture is made only when the caller asks for one and the file holds one (width above 0);
  // otherwise *thumbnail receives null.
  if (thumbnail && pixels.width > 0) {
    picture = VelaCreate<IGBg>(vela_id::kBgClass);
    const auto width = static_cast<int32_t>(pixels.width), height = static_cast<int32_t>(pixels.height);
    // A picture that cannot be made fails the whole call before the header or the description is
    // given out.
    if (!picture || Failed(picture->Create(width, height, kPixelOpaque)) || !picture->GetPixels()) return E_FAIL;
    auto* rows = reinterpret_cast<uint8_t*>(picture->GetPixels());
    // Rows are copied one at a time because the picture's pitch may exceed the stored 4 bytes per
    // pixel: row y starts at pitch*y in the picture and at 4*width*y in the file.
    for (int32_t y = 0; y < height; ++y)
      std::memcpy(rows + int64_t{picture->GetPitch()} * y, pixels.pixels.data() + size_t{4} * width * y, 4 * width);
  }
  if (header) *header = contents.header;
  GiveOut(picture, thumbnail);
  GiveOut(contents.description, description);
  return S_OK;
}

VelaResult VelaSaveData::ReadSaveInfoFromFile(std::string_view path, VelaSaveHeader* header, IGBg** thumbnail,
                                              IGCDBNode** description) {
  ref_ptr<IGStream> file = OpenForReading(path);
  return file ? ReadSaveInfo(file.get(), header, thumbnail, description) : E_FAIL;
}

VelaResult VelaSaveData::ReadSaveTree(IGStream* stream, VelaSaveHeader* header, IGCDBNode** tree) {
  VelaSaveContents contents;
  if (!ReadFile(stream, kVelaSaveReadState, &contents)) return E_FAIL;
  if (header) *header = contents.header;
  GiveOut(contents.state, tree);
  return S_OK;
}

VelaResult VelaSaveData::ReadSaveTreeFromFile(std::string_view path, VelaSaveHeader* header, IGCDBNode** tree) {
  ref_ptr<IGStream> file = OpenForReading(path);
  return file ? ReadSaveTree(file.get(), header, tree) : E_FAIL;
}

// ---- the save screen's checks ---------------------------------------------------------

namespace {

// Far beyond any save (the thumbnail and a long backlog), and within what a
// stream can address.
constexpr uint64_t kLargestSave = uint64_t{1} << 30;

ref_ptr<VelaMemStream> StreamOver(std::string& bytes) {
  return ref_ptr<VelaMemStream>(new VelaMemStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
}

}  // namespace

void VelaSaveData::CheckSaveBytes(VelaSaveFileCheck* check) const {
  check->state = VelaSaveFileState::kDamaged;
  VelaSaveContents contents;
  const uint32_t parts = kVelaSaveReadDescription | kVelaSaveReadThumbnail | kVelaSaveCheckState;
  // A file over kLargestSave is refused before parsing; a damaged file's bytes are dropped, since
  // nothing more is read from them.
  if (check->bytes.size() > kLargestSave || !ReadFile(StreamOver(check->bytes).get(), parts, &contents)) {
    check->bytes.clear();
    return;
  }
  // The bytes stay in the check for CheckSaveState and ReadLoadableSave.
  check->state = VelaSaveFileState::kLoadable;
  check->kind = contents.header.kind;
  check->description = contents.description;
  check->thumbnail = std::move(contents.thumbnail);
}

VelaSaveFileCheck VelaSaveData::CheckSaveFile(std::string_view path) const {
  VelaSaveFileCheck check;
  const std::string disk = VelaDiskPath(path);
  switch (platform::ReadRegularFile(disk, kLargestSave + 1, false, &check.bytes)) {
    // A missing file returns at once, with no write time read.
    case platform::FileRead::kMissing:
      return check;
    case platform::FileRead::kRead:
      CheckSaveBytes(&check);
      break;
    // Any other read outcome, such as not a regular file or unreadable, counts as damaged.
    default:
      check.state = VelaSaveFileState::kDamaged;
      break;
  }
  platform::GetWriteTime(disk, &check.write_time);
  return check;
}

void VelaSaveData::CheckSaveState(VelaSaveFileCheck* check) const {
  // Runs at most once per check, and only on a loadable one. The interpreter plans the saved
  // sequence against the current scenario, as LoadGame does, but nothing is applied.
  if (check->state != VelaSaveFileState::kLoadable || check->state_checked) return;
  check->state_checked = true;
  VelaSaveContents contents;
  VelaSequencePlan plan;
  if (!ReadFile(StreamOver(check->bytes).get(), kVelaSaveReadState, &contents) ||
      Failed(interpreter_.PlanSequence(contents.state->FindNode("sequence"), &plan)))
    check->state = VelaSaveFileState::kDamaged;
  else
    check->resumes_earlier = plan.Moved();
  // Assigning a new string releases the bytes' storage whatever the result.
  check->bytes = std::string();
}

ref_ptr<IGStream> VelaSaveData::ReadLoadableSave(std::string_view path) const {
  VelaSaveFileCheck check = CheckSaveFile(path);
  if (check.state != VelaSaveFileState::kLoadable) return nullptr;
  ref_ptr<VelaMemStream> stream(new VelaMemStream());
  // The bytes are copied into the stream before CheckSaveState, which empties check.bytes.
  stream->Write(check.bytes.data(), static_cast<uint32_t>(check.bytes.size()));
  // Rewound, so the loader reads the file from its start.
  stream->Seek(0);
  CheckSaveState(&check);
  return check.state == VelaSaveFileState::kLoadable ? stream : nullptr;
}

bool VelaSaveData::HasSavePoint() const { return state_.Snapshot().valid; }

// ---- loading ------------------------------------------------------------------------

VelaResult VelaSaveData::LoadGame(IGStream* stream) {
  // Cleared first, so a message from an earlier load never carries over.
  load_message_.clear();
  VelaSaveContents contents;
  if (!ReadFile(stream, kVelaSaveReadState, &contents)) {
    load_message_ = kBrokenFileMessage;
    return E_FAIL;
  }
  // Everything is checked before the story is touched.
  VelaSequencePlan plan;
  // The plan is made before anything changes, so a save whose position cannot be found fails with
  // the running story intact and a message naming the fault.
  if (Failed(interpreter_.PlanSequence(contents.state->FindNode("sequence"), &plan))) {
    load_message_ = SequenceMessage(plan);
    return E_FAIL;
  }
  ApplyLoadedState(contents.state.get(), plan);
  load_message_ = SequenceMessage(plan);
  // A load that had to start earlier succeeds with kVelaLoadMovedEarlier and a message saying
  // where it starts; a plain load returns S_OK with an empty message.
  return plan.Moved() ? kVelaLoadMovedEarlier : S_OK;
}

namespace {

// A child of the loaded tree, taken out of it as a tree of its own (no
// copy: the loaded tree is dropped afterwards); a new tree when missing.
ref_ptr<IGCDBNode> TakeChild(IGCDBNode* parent, std::string_view name) {
  // The ref_ptr holds the child before RemoveChild, so taking it out of the parent leaves it alive
  // for its new owner.
  ref_ptr<IGCDBNode> child(parent ? parent->FindChild(name) : nullptr);
  if (!child) return NewTree();
  parent->RemoveChild(name);
  return child;
}

}  // namespace

void VelaSaveData::ApplyLoadedState(IGCDBNode* state, const VelaSequencePlan& plan) {
  // The engine and the pages are reset before the loaded page, local data, sequence and history go
  // in, so nothing of the running story mixes with the save.
  engine_.NewGame("");
  state_.ResetPages();
  state_.SetPage(TakeChild(state, "page"));
  state_.SetLocal(TakeChild(state, "local"));
  // The saved page's execution line is recorded in the local data as the line last loaded at.
  WriteLong(state_.Local(), vela_local_key::kLastLoadLine, ReadLong(state_.Page(), vela_page_key::kExecLine));
  interpreter_.ApplySequence(plan);
  // Each entry as a restored one: added as it is, never joined to another.
  IGCDBNode* history = state->FindChild("history");
  // Entries are taken in number order 0, 1, 2, and so on until a number is missing. history/0 is
  // the oldest, and each restored entry goes in front of the one before, so the newest ends up in
  // front.
  for (int n = 0; history && history->FindChild(VelaFormat("%d", n)); ++n)
    state_.RestoreHistoryPage(TakeChild(history, VelaFormat("%d", n)));
}

// ---- the pending load ---------------------------------------------------------------

VelaResult VelaSaveData::SetPendingLoad(IGStream* stream) {
  // The stream is held until ClearPendingLoad; GetPendingLoad hands out references without
  // clearing it.
  pending_load_ = stream;
  return S_OK;
}

VelaResult VelaSaveData::GetPendingLoad(IGStream** stream) {
  if (!pending_load_ || !stream) return E_FAIL;
  GiveOut(pending_load_, stream);
  return S_OK;
}

VelaResult VelaSaveData::ClearPendingLoad() {
  pending_load_ = nullptr;
  return S_OK;
}

// ---- the screen capture ------------------------------------------------------------------

void VelaSaveData::CaptureScreen() {
  // A capture that cannot be taken leaves none, never an older page's.
  capture_ = nullptr;
  // When thumbnails are switched off in the system settings, no capture is left.
  if (ReadLong(state_.System(), vela_system_key::kThumbnail) == 0) return;
  ref_ptr<IGDisplay> display = VelaGetSingleton<IGDisplay>(vela_id::kDisplay);
  IGFrameRenderer* renderer = display ? display->GetRenderer() : nullptr;
  // The reference that GetScreenPicture returns is adopted, not added to.
  if (IGBg* picture = renderer ? renderer->GetScreenPicture() : nullptr) capture_ = ref_ptr<IGBg>::Adopt(picture);
}

// ---- the global save data ----------------------------------------------------------------

namespace {

constexpr char kGlobalBackupSuffix[] = ".bak";
constexpr char kGlobalRefusedSuffix[] = ".refused";
// Up to 100 aside names are tried: path.refused, then path.refused2, up to path.refused100.
constexpr int kRefusedNames = 100;

// An empty aside means the refused file stayed where it was, either because it was not moved or
// because nothing was refused.
std::string RefusedNotice(const std::string& aside, bool from_backup) {
  std::string where = aside.empty() ? std::string("読めなかったファイルはそのまま残してあります")
                                    : VelaFormat("読めなかったファイルは %s として残してあります", aside.c_str());
  const char* what = from_backup ? "バックアップから読み込みました" : "初期設定で始めます";
  return VelaFormat("既読と設定のデータが読めなかったため、%s。\n%s", what, where.c_str());
}

}  // namespace

VelaResult VelaSaveData::SaveGlobal() {
  std::string path = ReadString(state_.System(), vela_system_key::kGlobalFile);
  // With no global file named in the system settings there is nothing to save, which counts as
  // success.
  if (path.empty()) return S_OK;
  const VelaResult result = WriteGlobal(path);
  if (Failed(result)) ReportGlobalSaveFailure(path);
  return result;
}

// Every failure goes to the debugger output; the player hears of the first.
void VelaSaveData::ReportGlobalSaveFailure(const std::string& path) {
  if (ref_ptr<IGOutputHandler> output = VelaGetSingleton<IGOutputHandler>(vela_id::kOutputHandler))
    output->Output(VelaFormat("VelaScenario::SaveGlobal 書き込みに失敗しました (%s)", path.c_str()).c_str());
  // Only the first failure of a run sets the player's notice; later failures go to the output
  // only.
  if (save_failure_told_) return;
  save_failure_told_ = true;
  save_failure_notice_ =
      VelaFormat("既読と設定のデータを保存できませんでした（%s）。\nディスクの空きと書き込みの権限を確かめてください",
                 path.c_str());
}

VelaResult VelaSaveData::WriteGlobal(const std::string& path) {
  ref_ptr<VelaSealStream> sealed(new VelaSealStream());
  // The global tree is serialized into the sealing stream before any file is touched, so a failed
  // Save leaves the disk as it was.
  if (!state_.Global() || state_.Global()->Save(sealed.get()) == 0) return E_FAIL;
  if (!MakeFolderOf(VelaDiskPath(path))) return E_FAIL;
  // The previous file is kept, as a backup or moved aside, before the new one replaces it. When a
  // refused file cannot be moved aside the save stops, so the unreadable file is not written over.
  if (!KeepPreviousGlobal(path)) return E_FAIL;
  return sealed->SealToFile(path.c_str()) > 0 ? S_OK : E_FAIL;
}

bool VelaSaveData::KeepPreviousGlobal(const std::string& path) const {
  std::string bytes;
  switch (ReadGlobalFile(path, nullptr, &bytes)) {
    case GlobalFile::kOurs:
      // A backup that cannot be written does not stop the save: the file
      // itself is still replaced whole or not at all.
      platform::WriteFileAtomically(VelaDiskPath(path + kGlobalBackupSuffix), bytes);
      return true;
    case GlobalFile::kRefused:
      return !MoveAside(path).empty();
    case GlobalFile::kMissing:
    case GlobalFile::kNotAFile:  // a folder, say: the write fails by itself
      return true;
  }
  return false;
}

VelaSaveData::GlobalFile VelaSaveData::ReadGlobalFile(const std::string& path, ref_ptr<IGCDBNode>* tree,
                                                      std::string* bytes) const {
  std::string file;
  // The UINT32_MAX limit keeps the bytes within the memory stream's 32-bit size.
  switch (platform::ReadRegularFile(VelaDiskPath(path), UINT32_MAX, true, &file)) {
    case platform::FileRead::kRead:
      break;
    case platform::FileRead::kMissing:
      return GlobalFile::kMissing;
    case platform::FileRead::kNotRegular:
      return GlobalFile::kNotAFile;
    case platform::FileRead::kFailed:
      return GlobalFile::kRefused;  // there, but unreadable
  }
  ref_ptr<VelaMemStream> source(new VelaMemStream(file.data(), static_cast<uint32_t>(file.size())));
  ref_ptr<VelaSealStream> sealed(new VelaSealStream());
  ref_ptr<IGCDBNode> loaded = NewTree();
  // A file that does not unseal, does not load as a tree, or has another application name is
  // refused; only kOurs fills tree and bytes.
  if (!sealed->Unseal(source.get()) || loaded->Load(sealed.get()) == 0) return GlobalFile::kRefused;
  if (ReadString(loaded.get(), vela_system_key::kAppName) != AppName()) return GlobalFile::kRefused;
  if (tree) *tree = loaded;
  if (bytes) *bytes = std::move(file);
  return GlobalFile::kOurs;
}

// Returns the new name, or an empty one when nothing was moved; a name taken since the check makes
// it try the next.
std::string VelaSaveData::MoveAside(const std::string& path) const {
  for (int n = 1; n <= kRefusedNames; ++n) {
    std::string aside = path + kGlobalRefusedSuffix + (n == 1 ? std::string() : VelaFormat("%d", n));
    std::string disk = VelaDiskPath(aside);
    if (platform::GetPathKind(disk) != platform::PathKind::kMissing) continue;
    if (platform::RenameToNewName(VelaDiskPath(path), disk)) return aside;
    if (platform::GetPathKind(disk) == platform::PathKind::kMissing) return "";  // not taken: it failed
  }
  return "";
}

VelaResult VelaSaveData::LoadGlobal() {
  last_global_load_ = ReadGlobal();
  return last_global_load_;
}

std::string VelaSaveData::TakeGlobalNotice() {
  // A load notice comes first, and the save-failure notice waits for a later call; each call
  // clears what it returns.
  if (!global_notice_.empty()) return std::exchange(global_notice_, std::string());
  return std::exchange(save_failure_notice_, std::string());
}

// A file that is there but refused is never left where the next save would
// replace it: it is moved aside and the backup, the file before the last
// write, is read instead. A missing file (a first start, or one lost after
// its backup was made) also falls back on the backup.
VelaResult VelaSaveData::ReadGlobal() {
  global_notice_.clear();
  std::string path = ReadString(state_.System(), vela_system_key::kGlobalFile);
  if (path.empty() || !state_.Global()) return E_FAIL;
  ref_ptr<IGCDBNode> loaded;
  const GlobalFile main = ReadGlobalFile(path, &loaded, nullptr);
  // The application's own readable file is copied in, and the backup is not looked at.
  if (main == GlobalFile::kOurs) return state_.Global()->CopyFrom(loaded.get());
  // Only a refused file is moved aside; for a missing file or a non-file, aside stays empty.
  std::string aside = main == GlobalFile::kRefused ? MoveAside(path) : "";
  const std::string backup = path + kGlobalBackupSuffix;
  const GlobalFile kept = ReadGlobalFile(backup, &loaded, nullptr);
  // A refused backup is moved aside as well, so the next backup write does not replace it.
  if (kept == GlobalFile::kRefused) MoveAside(backup);
  // Cases: main refused with the backup readable gives RefusedNotice for the backup; main refused
  // with no usable backup gives RefusedNotice without it and E_FAIL; main missing with the backup
  // readable gives the missing-file notice; both missing give no notice and E_FAIL.
  if (main != GlobalFile::kMissing) global_notice_ = RefusedNotice(aside, kept == GlobalFile::kOurs);
  if (kept != GlobalFile::kOurs) return E_FAIL;
  if (main == GlobalFile::kMissing)
    global_notice_ = "既読と設定のデータがなかったため、バックアップから読み込みました。";
  return state_.Global()->CopyFrom(loaded.get());
}
