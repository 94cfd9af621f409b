/*
 * Wraps POSIX calls for the program's file handling: path kinds, folder listings, recursive folder
 * creation, write times, write checks, bounded reads of regular files, no-replace renames and
 * folder flushes. The functions keep no state of their own. Only RenameToNewName reaches into the
 * folder listing cache, dropping the kept listings of both folders it touched and then flushing
 * the target folder, so a later case-ignoring lookup sees the new name. Failures come back as
 * false, an empty result or a FileRead value, never as errno.
 */
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/folder_listing.h"

namespace platform {

// Any stat failure counts as missing, whether the path is absent, forbidden or a broken link; stat
// follows links, so a link to a folder is a folder, and anything that is not a folder (a FIFO, a
// device) counts as a file.
PathKind GetPathKind(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return PathKind::kMissing;
  return S_ISDIR(info.st_mode) ? PathKind::kFolder : PathKind::kFile;
}

std::vector<std::string> ListFolder(const std::string& path) {
  std::vector<std::string> names;
  // The unique_ptr closes the directory on every return; a folder that cannot be opened gives the
  // same empty list as an empty folder.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path.c_str()), closedir);
  if (!dir) return names;
  while (dirent* entry = readdir(dir.get())) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  return names;
}

bool CreateFolders(const std::string& path) {
  if (path.empty()) return false;
  if (GetPathKind(path) == PathKind::kFolder) return true;
  size_t slash = path.find_last_of('/');
  // The parent first ("a/b/c" needs "a/b"); "/x" and "x" have none to make.
  if (slash != std::string::npos && slash > 0 && !CreateFolders(path.substr(0, slash))) return false;
  if (mkdir(path.c_str(), 0755) == 0) return true;
  // The folder may have been made by someone else between the check and mkdir; EEXIST still counts
  // as success only when a folder, not a file, now stands there.
  return errno == EEXIST && GetPathKind(path) == PathKind::kFolder;
}

bool GetWriteTime(const std::string& path, int64_t* seconds) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  *seconds = static_cast<int64_t>(info.st_mtim.tv_sec);
  return true;
}

bool CanWriteFile(const std::string& path) {
  const PathKind kind = GetPathKind(path);
  if (kind == PathKind::kFolder) return false;
  if (kind == PathKind::kFile) return access(path.c_str(), W_OK) == 0;
  const size_t slash = path.find_last_of('/');
  // The parent in the form access needs: "save.dat" gives ".", "/save.dat" gives "/",
  // "a/b/save.dat" gives "a/b".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return access(folder.c_str(), W_OK) == 0;
}

bool GetWriteTimeNs(const std::string& path, int64_t* nanoseconds) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  *nanoseconds = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return true;
}

bool RemoveFile(const std::string& path) {
  // Checked first so that a folder or a missing path returns false without calling unlink; a link
  // to a file passes the check, and unlink then removes the link itself.
  if (GetPathKind(path) != PathKind::kFile) return false;
  return unlink(path.c_str()) == 0;
}

FileRead ReadRegularFile(const std::string& path, uint64_t max_bytes, bool follow_links, std::string* bytes) {
  // Cleared first, so every outcome other than kRead leaves bytes empty.
  bytes->clear();
  // What is plainly no file is never opened; O_NONBLOCK: what is swapped in
  // meanwhile (a FIFO) must not wait for a writer either, and the type is
  // checked again on what was opened.
  struct stat seen {};
  // A failed stat is not final here: the open below decides between missing and failed.
  if ((follow_links ? stat(path.c_str(), &seen) : lstat(path.c_str(), &seen)) == 0 && !S_ISREG(seen.st_mode))
    return FileRead::kNotRegular;
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (follow_links ? 0 : O_NOFOLLOW);
  int fd = open(path.c_str(), flags);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return FileRead::kMissing;
    // ELOOP is what O_NOFOLLOW gives on a link; both it and ENXIO mean the name leads to something
    // other than a regular file.
    return errno == ELOOP || errno == ENXIO ? FileRead::kNotRegular : FileRead::kFailed;
  }
  struct stat info {};
  const bool stated = fstat(fd, &info) == 0;
  // fstat checks what was actually opened, so a file swapped for a FIFO or folder after the stat
  // above is still refused.
  if (!stated || !S_ISREG(info.st_mode)) {
    close(fd);
    return stated ? FileRead::kNotRegular : FileRead::kFailed;
  }
  // Reads at most the size seen at open: a 10-byte file with max_bytes 4 gives 4 bytes, and growth
  // after the fstat is not read.
  const uint64_t wanted = std::min<uint64_t>(max_bytes, static_cast<uint64_t>(info.st_size));
  bytes->resize(static_cast<size_t>(wanted));
  size_t done = 0;
  while (done < bytes->size()) {
    ssize_t got = read(fd, bytes->data() + done, bytes->size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      close(fd);
      bytes->clear();
      return FileRead::kFailed;
    }
    if (got == 0) break;  // it became shorter meanwhile
    done += static_cast<size_t>(got);
  }
  close(fd);
  // Trims to what actually arrived when the file shrank while being read.
  bytes->resize(done);
  return FileRead::kRead;
}

bool RenameToNewName(const std::string& from, const std::string& to) {
  // With RENAME_NOREPLACE the rename fails with EEXIST if to already exists, and check and rename
  // happen as one step.
  bool moved = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
  // A file system without that call: link() refuses a taken name too.
  if (!moved && (errno == EINVAL || errno == ENOSYS)) {
    moved = link(from.c_str(), to.c_str()) == 0;
    if (moved) unlink(from.c_str());
  }
  if (!moved) return false;
  // Both folders' kept listings are dropped, since one lost a name and the other gained one.
  ForgetListingOfFileFolder(from);
  ForgetListingOfFileFolder(to);
  // Its result is not checked, since the rename has already happened.
  SyncFolderOf(to);
  return true;
}

bool SyncFolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool synced = fsync(fd) == 0;
  // False when either the fsync or the close fails.
  return close(fd) == 0 && synced;
}

std::string CurrentFolder() {
  // getcwd with a null buffer and size 0 allocates as much as the path needs; the unique_ptr frees
  // it with free.
  std::unique_ptr<char, void (*)(void*)> path(getcwd(nullptr, 0), free);
  return path ? std::string(path.get()) : std::string(".");
}

bool ChangeFolder(const std::string& path, std::string* error) {
  if (chdir(path.c_str()) == 0) return true;
  // error may be null, in which case only false tells of the failure.
  if (error) *error = std::strerror(errno);
  return false;
}

}  // namespace platform
