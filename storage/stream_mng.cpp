/*
 * Turns logical resource names into streams. A name is normalised and its first component looked
 * up in the folder table; each mapped place is tried in order by resolving again without the
 * table. WalkDisk then probes the name component by component on disk, allowing for differences in
 * ASCII case, until it reaches a file. If the name goes on past that file, the file is opened as
 * an archive, and WalkArchive descends its index and opens nested archives from their entries.
 * Archives opened along the way are cached and the cache is trimmed after each resolution, and
 * every stream handed out carries a reference for the caller.
 */
#include "storage/stream_mng.h"

#include <memory>
#include <utility>

#include "framework/component/guids.h"
#include "framework/component/if_singleton.h"
#include "platform/file_system.h"
#include "platform/folder_listing.h"
#include "platform/text_codec.h"
#include "storage/file_stream.h"
#include "storage/logical_path.h"

namespace {

using DiskKind = platform::PathKind;

DiskKind StatKind(const std::string& path) { return platform::GetPathKind(VelaDiskPath(path)); }

// What the last component of the path (from component_start) is on disk.
// Names written on a system that ignores case often differ from the files in
// case only: when the exact name is missing, a name differing only in the
// case of ASCII letters replaces it in *path.
DiskKind ProbeComponent(std::string* path, size_t component_start) {
  // Nothing was appended for this component, as with an empty name, so the folder itself is not
  // probed and the result is missing.
  if (component_start >= path->size()) return DiskKind::kMissing;
  DiskKind kind = StatKind(*path);
  if (kind != DiskKind::kMissing) return kind;
  // An empty folder part means the component is the first one, so the current directory is
  // searched.
  std::string folder = path->substr(0, component_start);
  std::string found = platform::FindEntryIgnoringCase(folder.empty() ? std::string(".") : VelaDiskPath(folder),
                                                      VelaDiskPath(path->substr(component_start)));
  if (found.empty()) return DiskKind::kMissing;
  // The match comes back from the disk in UTF-8 and is converted back to the program's code page,
  // so the whole path stays in one encoding.
  path->replace(component_start, std::string::npos, platform::Utf8ToCp932(found));
  return StatKind(*path);
}

// The logical folder name as the table keeps it.
std::string LogicalKey(std::string_view logical) {
  // Trailing slashes are dropped so that "pic" and "pic/" share one table entry.
  std::string key = VelaNormalizePath(logical);
  while (!key.empty() && key.back() == '/') key.pop_back();
  return key;
}

// Anything that is not a VelaArchive2 of format 2.1 keeps names as written.
bool UsesUpperCaseNames(const ref_ptr<IGArchive>& archive) {
  ref_ptr<VelaArchive2> ours = archive.DynamicCast<VelaArchive2>();
  return ours && ours->GetFormat() == VelaArchiveFormat::k21;
}

// The added reference belongs to the caller; the local ref_ptr still releases its own, so the
// stream stays alive. With no out, nothing is added.
void HandOut(const ref_ptr<IGStream>& stream, IGStream** out) {
  if (!out) return;
  stream->AddRef();
  *out = stream.get();
}

}  // namespace

VelaResult VelaStreamMng::OpenStream(std::string_view name, IGStream** out) {
  if (!out) return E_FAIL;
  *out = nullptr;
  std::string normalized = VelaNormalizePath(VelaAfterLastBar(name));
  if (!VelaIsContainedName(normalized)) return E_FAIL;
  int32_t code = ResolveAndTrim(std::move(normalized), out, true);
  // Folder codes 1 and 5 lack bit 2, while 2 and 6 have it (6 & 2 == 2), so only files succeed.
  return (code & kVelaResolveFileBit) && *out ? S_OK : E_FAIL;
}

int32_t VelaStreamMng::Query(std::string_view name) {
  std::string normalized = VelaNormalizePath(VelaAfterLastBar(name));
  if (!VelaIsContainedName(normalized)) return kVelaResolveNotFound;
  return ResolveAndTrim(std::move(normalized), nullptr, true);
}

VelaResult VelaStreamMng::SetFolder(std::string_view logical, std::string_view physical) {
  // operator[] creates the entry, so an empty physical path leaves an empty list, which
  // ResolveNormalized treats as unmapped.
  folders_[LogicalKey(logical)].clear();
  return AddFolder(logical, physical);
}

VelaResult VelaStreamMng::OpenArchive(std::string_view name, IGArchive** out) {
  if (!out) return E_FAIL;
  *out = nullptr;
  IGStream* raw = nullptr;
  if (Failed(OpenStream(name, &raw))) return E_FAIL;
  ref_ptr<IGStream> stream = ref_ptr<IGStream>::Adopt(raw);
  ref_ptr<VelaArchive2> archive(new VelaArchive2());
  if (Failed(archive->Open(stream.get()))) return E_FAIL;
  archive->AddRef();
  *out = archive.get();
  return S_OK;
}

VelaResult VelaStreamMng::AddFolder(std::string_view logical, std::string_view physical) {
  std::vector<std::string>& places = folders_[LogicalKey(logical)];
  // An empty place would become "/", the root of the disk: leave it unmapped.
  if (physical.empty()) return S_OK;
  // For example, the place "data/pic" becomes "data/pic/", and the rest "a.pgx" of "pic/a.pgx"
  // then joins to "data/pic/a.pgx".
  places.push_back(VelaNormalizePath(std::string(physical) + "/"));
  return S_OK;
}

int32_t VelaStreamMng::Resolve(std::string_view name, IGStream** out, bool use_folders) {
  return ResolveAndTrim(VelaNormalizePath(VelaAfterLastBar(name)), out, use_folders);
}

std::vector<std::string> VelaStreamMng::GetFolder(std::string_view logical) const {
  auto found = folders_.find(LogicalKey(logical));
  return found == folders_.end() ? std::vector<std::string>() : found->second;
}

int32_t VelaStreamMng::ResolveAndTrim(std::string name, IGStream** out, bool use_folders) {
  if (!archives_) {
    // The cache is created lazily on the first resolution.
    archives_ = ref_ptr<IGIfCash1>(new VelaIfCash());
    archives_->SetLimit(kArchiveCacheSize);
  }
  opened_archive_ = false;
  int32_t code = ResolveNormalized(std::move(name), out, use_folders);
  // An archive is still in use while it is added, so the cache could not
  // count it then; now that the walk has let go of it, keep twenty.
  if (opened_archive_) archives_->Trim();
  return code;
}

int32_t VelaStreamMng::ResolveNormalized(std::string name, IGStream** out, bool use_folders) {
  if (out) *out = nullptr;
  std::string_view rest = name;
  VelaPathComponent first = VelaSplitComponent(&rest);
  if (use_folders && first.folder) {
    auto found = folders_.find(first.name);
    if (found != folders_.end() && !found->second.empty()) {
      for (const std::string& place : found->second) {
        // The table is not used again, so a place whose first component is itself a logical name
        // is not remapped, and mappings cannot loop.
        int32_t code = ResolveNormalized(VelaNormalizePath(place + std::string(rest)), out, false);
        // Only a file stops the search; a place that holds just a folder of that name is passed
        // over.
        if (code & kVelaResolveFileBit) return code;
      }
      // A mapped folder with no hit never falls back to a disk folder of the logical name.
      return kVelaResolveNotFound;
    }
  }
  // An unmapped first component, or a call with use_folders false, walks the name as a literal
  // disk path.
  return WalkDisk(name, out);
}

int32_t VelaStreamMng::WalkDisk(std::string_view rest, IGStream** out) {
  std::string path;
  VelaPathComponent component = VelaSplitComponent(&rest);
  DiskKind kind = DiskKind::kMissing;
  for (;;) {
    size_t component_start = path.size();
    path += component.name;
    kind = ProbeComponent(&path, component_start);
    // The walk stops at a file even when more of the name follows; that file is then treated as an
    // archive.
    if (kind == DiskKind::kFile || !component.folder) break;
    if (rest.empty()) return kVelaResolveDiskFolder;
    path += '/';
    component = VelaSplitComponent(&rest);
  }

  ref_ptr<VelaFileStream> file(new VelaFileStream());
  // A missing last component, a folder reached as the last component, or a file that fails to open
  // all give not found.
  if (kind != DiskKind::kFile || !file->Open(path.c_str(), "rb")) return kVelaResolveNotFound;
  if (!component.folder) {
    HandOut(file, out);
    return kVelaResolveDiskFile;
  }
  // The rest of the name lies inside this file, and its disk path is the cache key.
  ref_ptr<IGArchive> archive = CachedArchive(path, file.get());
  if (!archive) return kVelaResolveNotFound;
  return WalkArchive(std::move(archive), path, rest, out);
}

int32_t VelaStreamMng::WalkArchive(ref_ptr<IGArchive> archive, std::string key, std::string_view rest, IGStream** out) {
  IGCDBNode* raw_index = nullptr;
  if (Failed(archive->GetIndex(&raw_index))) return kVelaResolveNotFound;
  ref_ptr<IGCDBNode> index = ref_ptr<IGCDBNode>::Adopt(raw_index);
  IGCDBNode* node = index.get();
  bool upper = UsesUpperCaseNames(archive);
  std::string entry;
  for (;;) {
    if (rest.empty()) return kVelaResolveArchiveFolder;
    VelaPathComponent component = VelaSplitComponent(&rest);
    // Format 2.1 stores names upper-cased: look them up the same way.
    std::string name = upper ? VelaArchiveUpperName(component.name) : std::string(component.name);
    if (name.empty()) return kVelaResolveNotFound;
    // entry is the path inside the current archive, joined with "/", while key grows with "\" into
    // the cache key of a nested archive, for example "data.arc\SUB\X.ARC" for a format 2.1
    // archive.
    entry += entry.empty() ? name : "/" + name;
    key += "\\" + name;
    // A name without data is a folder node of the index, so the walk descends into it.
    if (!node->FindData(name)) {
      node = node->FindNode(name);
      if (!node) return kVelaResolveNotFound;
      if (rest.empty()) return kVelaResolveArchiveFolder;
      continue;
    }
    IGStream* raw_entry = nullptr;
    if (Failed(archive->OpenEntry(entry, &raw_entry))) return kVelaResolveNotFound;
    ref_ptr<IGStream> stream = ref_ptr<IGStream>::Adopt(raw_entry);
    if (rest.empty()) {
      HandOut(stream, out);
      return kVelaResolveArchiveFile;
    }
    // More of the name: the entry is itself an archive.
    archive = CachedArchive(key, stream.get());
    if (!archive || Failed(archive->GetIndex(&raw_index))) return kVelaResolveNotFound;
    index = ref_ptr<IGCDBNode>::Adopt(raw_index);
    node = index.get();
    upper = UsesUpperCaseNames(archive);
    entry.clear();
  }
}

ref_ptr<IGArchive> VelaStreamMng::CachedArchive(const std::string& key, IGStream* stream) {
  // On a cache hit the stream is not read at all.
  if (ref_ptr<IGArchive> cached = VelaIfCashFind<IGArchive>(archives_.get(), key)) return cached;
  ref_ptr<VelaArchive2> archive(new VelaArchive2());
  if (Failed(archive->Open(stream))) return nullptr;
  archives_->Insert(key, archive.get(), 1, 0);
  // Setting this makes ResolveAndTrim trim the cache once the walk ends.
  opened_archive_ = true;
  return archive;
}

IGStreamMng* VelaGetStreamMng() {
  if (!GetInterfaceMng()) return nullptr;
  return VelaIfSingleton<IGStreamMng>::GetOrCreate(vela_id::kStreamMng, vela_id::kStreamMng);
}

ref_ptr<IGStream> VelaOpenStream(std::string_view name) {
  IGStreamMng* manager = VelaGetStreamMng();
  IGStream* stream = nullptr;
  // Adopt takes over the reference that OpenStream added.
  if (!manager || Failed(manager->OpenStream(name, &stream)) || !stream) return nullptr;
  return ref_ptr<IGStream>::Adopt(stream);
}
