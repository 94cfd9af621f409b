// The three jobs of the archive tool. Paths are the system's (UTF-8); entry
// names inside archives are in the program's code page (CP932). Each job
// reports its own errors on stderr and returns false on failure.
#pragma once

#include <string>

#include "storage/archive_format.h"

struct ArchiveToolOptions {
  VelaArchiveKey header_key = kVelaArchiveDefaultHeaderKey;
  VelaArchiveFormat format = VelaArchiveFormat::k21;
};

// Packs every file under the folder (sub-folders become entry paths joined by
// "/") into a new archive file.
bool PackFolder(const std::string& folder, const std::string& archive, const ArchiveToolOptions& options);

// Prints one line per entry, "<size> <path>", sorted by path.
bool ListArchive(const std::string& archive, const ArchiveToolOptions& options);

// Writes every entry under the folder, refusing entry names that would leave
// it (absolute, "." or ".." components).
bool ExtractArchive(const std::string& archive, const std::string& folder, const ArchiveToolOptions& options);
