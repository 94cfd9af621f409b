// Watching a folder for files that were written (inotify): live editing
// learns this way that an author saved a scenario file.
#pragma once

#include <string>
#include <vector>

namespace platform {

class FolderWatch {
 public:
  FolderWatch() = default;
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Starts watching the folder (not the folders inside it); false with
  // *error set.
  bool Watch(const std::string& folder, std::string* error);
  // The names of the files written, moved in or removed since the last
  // call, each once, without waiting; empty when none.
  std::vector<std::string> TakeChanges();

 private:
  int fd_ = -1;
};

}  // namespace platform
