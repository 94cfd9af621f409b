#include "platform/recycle_bin.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>

#include "platform/file_system.h"
#include "platform/folder_listing.h"

namespace platform {

namespace {

struct TrashPlace {
  std::string folder;  // holding "files" and "info"
  std::string top;     // the disk's top folder; "" for the home trash
};

std::optional<dev_t> DeviceOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return info.st_dev;
}

std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file's absolute path with its folder's links resolved (the file itself
// may be a link: that link goes to the trash, not what it points at).
std::optional<std::string> AbsolutePath(const std::string& path) {
  std::unique_ptr<char, void (*)(void*)> folder(realpath(ParentOf(path).c_str(), nullptr), free);
  if (!folder) return std::nullopt;
  std::string absolute = folder.get();
  if (absolute != "/") absolute += '/';
  return absolute + NameOf(path);
}

std::string HomeTrash() {
  const char* data = getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return std::string(data) + "/Trash";
  const char* home = getenv("HOME");
  if (!home || home[0] != '/') return "";
  return std::string(home) + "/.local/share/Trash";
}

// The highest folder above path on the same disk (its mount point).
std::string TopFolder(const std::string& absolute_folder) {
  std::optional<dev_t> device = DeviceOf(absolute_folder);
  std::string top = absolute_folder;
  while (top != "/") {
    std::string parent = ParentOf(top);
    if (DeviceOf(parent) != device) break;
    top = parent;
  }
  return top;
}

bool MakePrivateFolder(const std::string& path) {
  if (GetPathKind(path) == PathKind::kFolder) return true;
  if (!CreateFolders(ParentOf(path))) return false;
  return mkdir(path.c_str(), 0700) == 0 || (errno == EEXIST && GetPathKind(path) == PathKind::kFolder);
}

bool PrepareTrash(const std::string& folder) {
  return MakePrivateFolder(folder + "/files") && MakePrivateFolder(folder + "/info");
}

// The shared ".Trash" of a disk counts only as an administrator made it:
// a real folder (no link) with the sticky bit.
bool IsSharedTrash(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX);
}

std::optional<TrashPlace> ChooseTrash(const std::string& absolute) {
  std::string folder = ParentOf(absolute);
  std::optional<dev_t> device = DeviceOf(folder);
  std::string home = HomeTrash();
  if (!home.empty() && PrepareTrash(home) && DeviceOf(home) == device) return TrashPlace{home, ""};
  std::string top = TopFolder(folder);
  std::string base = top == "/" ? "" : top;
  std::string uid = std::to_string(getuid());
  if (IsSharedTrash(base + "/.Trash") && PrepareTrash(base + "/.Trash/" + uid))
    return TrashPlace{base + "/.Trash/" + uid, top};
  if (PrepareTrash(base + "/.Trash-" + uid)) return TrashPlace{base + "/.Trash-" + uid, top};
  return std::nullopt;
}

// Percent-escapes everything but the unreserved characters and "/", as the
// "Path" key of a trash record wants.
std::string EscapePath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (unsigned char c : path) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                 c == '.' || c == '~' || c == '/';
    if (plain) {
      escaped += static_cast<char>(c);
    } else {
      escaped += '%';
      escaped += kHex[c >> 4];
      escaped += kHex[c & 0xF];
    }
  }
  return escaped;
}

std::string DeletionDate() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &parts);
  return text;
}

// "name", "name.2", "name.3", ...: the n-th name tried for the file.
std::string CandidateName(const std::string& name, int n) {
  if (n == 1) return name;
  size_t dot = name.find_last_of('.');
  std::string suffix = "." + std::to_string(n);
  if (dot == std::string::npos || dot == 0) return name + suffix;
  return name.substr(0, dot) + suffix + name.substr(dot);
}

// Creates the record under a name no other record holds yet (O_EXCL
// reserves the name); the name chosen in *name.
bool WriteRecord(const TrashPlace& trash, const std::string& absolute, std::string* name) {
  std::string original = absolute;
  if (!trash.top.empty() && trash.top != "/") original = absolute.substr(trash.top.size() + 1);
  std::string record = "[Trash Info]\nPath=" + EscapePath(original) + "\nDeletionDate=" + DeletionDate() + "\n";
  for (int n = 1; n <= 1000; ++n) {
    std::string candidate = CandidateName(NameOf(absolute), n);
    std::string info_path = trash.folder + "/info/" + candidate + ".trashinfo";
    int fd = open(info_path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    // The record reaches the disk before the file moves, so that a file in
    // the trash is never found without where it came from.
    bool ok = write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size()) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok) SyncFolderOf(info_path);
    // A name whose file is still in the trash (its record lost) is taken.
    if (ok && GetPathKind(trash.folder + "/files/" + candidate) == PathKind::kMissing) {
      *name = candidate;
      return true;
    }
    unlink(info_path.c_str());
    if (!ok) return false;
  }
  return false;
}

}  // namespace

bool MoveToTrash(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  std::optional<std::string> absolute = AbsolutePath(path);
  if (!absolute) return false;
  std::optional<TrashPlace> trash = ChooseTrash(*absolute);
  std::string name;
  if (!trash || !WriteRecord(*trash, *absolute, &name)) return false;
  const std::string trashed = trash->folder + "/files/" + name;
  if (std::rename(absolute->c_str(), trashed.c_str()) != 0) {
    unlink((trash->folder + "/info/" + name + ".trashinfo").c_str());
    return false;
  }
  ForgetListingOfFileFolder(*absolute);
  SyncFolderOf(trashed);
  SyncFolderOf(*absolute);
  return true;
}

DisposeResult DisposeOfFile(const std::string& path) {
  if (MoveToTrash(path)) return DisposeResult::kTrashed;
  if (RemoveFile(path)) {
    ForgetListingOfFileFolder(path);
    SyncFolderOf(path);
    return DisposeResult::kDeleted;
  }
  return DisposeResult::kFailed;
}

}  // namespace platform
