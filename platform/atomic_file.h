// Replacing a file so that a crash never leaves half of it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes the bytes to a temporary file beside the path (the path followed by
// ".tmp" and six letters or digits), flushes it to disk, checks that the
// file holds them all and renames it over the path, then flushes the folder
// so that the new name survives a power cut. The file keeps the old file's
// permissions; a new one gets 0666 less the umask. False (and the old file
// untouched) on failure.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

// The same for a path that must not exist yet: the finished file is linked
// in under the name only when no file holds it, so an existing file is never
// replaced (false then).
bool WriteNewFileAtomically(const std::string& path, std::string_view bytes);

// Removes what the writes above left in the folder when the program ended
// between writing a temporary file and renaming it (a crash, a power cut):
// regular files named like their temporary files and last written before
// this process started. The number removed.
int RemoveStaleTemporaryFiles(const std::string& folder);

}  // namespace platform
