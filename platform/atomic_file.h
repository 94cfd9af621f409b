// Replacing a file so that a crash never leaves half of it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes the bytes to a temporary file beside the path, flushes it to disk,
// checks that the file holds them all and renames it over the path. False
// (and the old file untouched) on failure.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

// The same for a path that must not exist yet: the finished file is linked
// in under the name only when no file holds it, so an existing file is never
// replaced (false then).
bool WriteNewFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace platform
