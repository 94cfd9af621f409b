// Profile (INI) files such as "config.cfg": "[section]" headers and
// "key=value" lines. Sections and keys match without regard to case.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform {

// The value, or "" when the file, the section or the key is missing.
std::string ReadProfileString(const std::string& path, const std::string& section, const std::string& key);

// Every "key=value" of a section, in the order of the file; empty when the
// file or the section is missing.
std::vector<std::pair<std::string, std::string>> ReadProfileSection(const std::string& path,
                                                                    const std::string& section);

// Sets one value, keeping the rest of the file; the file is replaced
// atomically (a temporary file renamed over it). False on a write failure,
// and when the file is there but cannot be read whole (it is then left as
// it is, never rewritten from part of it).
bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value);

}  // namespace platform
