#include "platform/file_system.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

PathKind GetPathKind(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return PathKind::kMissing;
  return S_ISDIR(info.st_mode) ? PathKind::kFolder : PathKind::kFile;
}

std::vector<std::string> ListFolder(const std::string& path) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path.c_str()), closedir);
  if (!dir) return names;
  while (dirent* entry = readdir(dir.get())) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  return names;
}

std::string CurrentFolder() {
  std::unique_ptr<char, void (*)(void*)> path(getcwd(nullptr, 0), free);
  return path ? std::string(path.get()) : std::string(".");
}

bool ChangeFolder(const std::string& path, std::string* error) {
  if (chdir(path.c_str()) == 0) return true;
  if (error) *error = std::strerror(errno);
  return false;
}

}  // namespace platform
