#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>

#include "platform/file_system.h"
#include "platform/folder_listing.h"

namespace platform {

namespace {

constexpr char kTemporaryMark[] = ".tmp";
constexpr size_t kTemporaryLetters = 6;
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Taken when the program is loaded: temporary files older than this were
// left by an earlier run.
const int64_t g_process_start_ns = NowNs();

bool WriteAll(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t written = write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

// A new file named path.tmpXXXXXX, open for writing, its name in *temp.
// Made with mode 0666 so that the umask applies, as to any new file.
int CreateTemporary(const std::string& path, std::string* temp) {
  std::random_device source;
  std::uniform_int_distribution<size_t> pick(0, sizeof(kLetters) - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp = path + kTemporaryMark;
    for (size_t i = 0; i < kTemporaryLetters; ++i) *temp += kLetters[pick(source)];
    int fd = open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// A finished temporary file beside path holding the bytes, on disk; its
// name in *temp. False (and nothing left behind) on any failure.
bool WriteTemporary(const std::string& path, std::string_view bytes, std::string* temp) {
  int fd = CreateTemporary(path, temp);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = WriteAll(fd, bytes) && fsync(fd) == 0 && fstat(fd, &info) == 0 &&
            static_cast<uint64_t>(info.st_size) == bytes.size();
  // A replaced file keeps its permissions (a player who made a save
  // private keeps it private).
  struct stat old {};
  if (ok && stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ok = fchmod(fd, old.st_mode & 07777) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok) unlink(temp->c_str());
  return ok;
}

bool IsTemporaryName(const std::string& name) {
  const size_t mark_size = sizeof(kTemporaryMark) - 1;
  if (name.size() <= kTemporaryLetters + mark_size) return false;  // a name before the mark
  if (name.compare(name.size() - kTemporaryLetters - mark_size, mark_size, kTemporaryMark) != 0) return false;
  for (size_t i = name.size() - kTemporaryLetters; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
  std::string temp;
  if (!WriteTemporary(path, bytes, &temp)) return false;
  if (std::rename(temp.c_str(), path.c_str()) == 0) {
    ForgetListingOfFileFolder(path);
    SyncFolderOf(path);
    return true;
  }
  unlink(temp.c_str());
  return false;
}

bool WriteNewFileAtomically(const std::string& path, std::string_view bytes) {
  std::string temp;
  if (!WriteTemporary(path, bytes, &temp)) return false;
  // link() refuses an existing name, where rename() would replace it. A
  // file system without hard links gets the renaming call that refuses
  // the same, and failing that a look before the rename.
  bool placed = link(temp.c_str(), path.c_str()) == 0;
  if (!placed && errno != EEXIST) {
    placed = renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0;
    if (!placed && (errno == EINVAL || errno == ENOSYS) && access(path.c_str(), F_OK) != 0)
      placed = std::rename(temp.c_str(), path.c_str()) == 0;
  }
  unlink(temp.c_str());
  if (placed) {
    ForgetListingOfFileFolder(path);
    SyncFolderOf(path);
  }
  return placed;
}

int RemoveStaleTemporaryFiles(const std::string& folder) {
  int removed = 0;
  for (const std::string& name : ListFolder(folder)) {
    if (!IsTemporaryName(name)) continue;
    const std::string path = folder + "/" + name;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    const int64_t written = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    if (written >= g_process_start_ns) continue;  // perhaps a write of this run
    if (unlink(path.c_str()) == 0) ++removed;
  }
  if (removed > 0) ForgetListingOfFileFolder(folder + "/.");
  return removed;
}

}  // namespace platform
