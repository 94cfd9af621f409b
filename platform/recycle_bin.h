// The desktop's trash (the freedesktop.org trash standard): files
// moved there can be put back by the player with the file manager.
#pragma once

#include <string>

namespace platform {

// Moves the file into the trash that takes files of its disk: the user's
// home trash ($XDG_DATA_HOME/Trash, ~/.local/share/Trash by default) when the
// file lies on the same disk, else the disk's own ".Trash/<uid>" or
// ".Trash-<uid>" folder at its top. A ".trashinfo" record in the trash's
// "info" folder keeps where the file came from and when it was moved. False
// (and the file where it was) when no trash could take it.
bool MoveToTrash(const std::string& path);

enum class DisposeResult { kTrashed, kDeleted, kFailed };

// Moves the file to the trash, and deletes it only when no trash can take it.
DisposeResult DisposeOfFile(const std::string& path);

}  // namespace platform
