#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/folder_listing.h"

namespace platform {

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
  std::string temp = path + ".tmpXXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  const char* data = bytes.data();
  size_t left = bytes.size();
  bool ok = true;
  while (left > 0) {
    ssize_t written = write(fd, data, left);
    if (written <= 0) {
      ok = false;
      break;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  ok = ok && fsync(fd) == 0;
  // mkstemp makes the file private; give it the usual permissions.
  ok = ok && fchmod(fd, 0644) == 0;
  ok = close(fd) == 0 && ok;
  if (ok && std::rename(temp.c_str(), path.c_str()) == 0) {
    ForgetListingOfFileFolder(path);
    return true;
  }
  unlink(temp.c_str());
  return false;
}

}  // namespace platform
