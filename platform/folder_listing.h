// Names in a folder that differ from a wanted name only in the case of ASCII
// letters. The game data comes from a system whose file names ignore case,
// so a name missing on disk is looked for this way; each folder is listed
// at most once, since a folder of voices may hold ten thousand files, and
// the listing is kept until the program itself writes into that folder.
// Paths are the disk's own (UTF-8) names.
#pragma once

#include <string>

namespace platform {

// The entry of the folder whose name equals name but for the case of ASCII
// letters, the first in byte order when several do; "" when none does.
std::string FindEntryIgnoringCase(const std::string& folder, const std::string& name);

// Drops the kept listing of the folder that holds the file at path. Every
// write of the program into a folder calls this.
void ForgetListingOfFileFolder(const std::string& path);

}  // namespace platform
