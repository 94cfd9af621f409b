// Replacing a file so that a crash never leaves half of it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes the bytes to a temporary file beside the path, flushes it to disk
// and renames it over the path. False (and the old file untouched) on failure.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace platform
