#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/folder_listing.h"

namespace platform {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t written = write(fd, data, left);
    if (written <= 0) return false;
    data += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

// A finished temporary file beside path holding the bytes, on disk; its
// name in *temp. False (and nothing left behind) on any failure.
bool WriteTemporary(const std::string& path, std::string_view bytes, std::string* temp) {
  *temp = path + ".tmpXXXXXX";
  int fd = mkstemp(temp->data());
  if (fd < 0) return false;
  struct stat info {};
  bool ok = WriteAll(fd, bytes) && fsync(fd) == 0 && fstat(fd, &info) == 0 &&
            static_cast<uint64_t>(info.st_size) == bytes.size();
  // mkstemp makes the file private; give it the usual permissions.
  ok = ok && fchmod(fd, 0644) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok) unlink(temp->c_str());
  return ok;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
  std::string temp;
  if (!WriteTemporary(path, bytes, &temp)) return false;
  if (std::rename(temp.c_str(), path.c_str()) == 0) {
    ForgetListingOfFileFolder(path);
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
  if (placed) ForgetListingOfFileFolder(path);
  return placed;
}

}  // namespace platform
