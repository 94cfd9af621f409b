/*
 * Reads and edits INI-style profile files held as a list of lines: ReadLines loads the file,
 * SectionHeader and KeyLine classify each line, and the three public functions walk the lines,
 * tracking whether the current section matches. The writer edits the line list in place and writes
 * it back whole, with CRLF endings, through an atomic replace.
 */
#include "platform/profile.h"

#include <cstdint>
#include <sstream>
#include <vector>

#include "base/ascii.h"
#include "platform/atomic_file.h"
#include "platform/file_system.h"

namespace platform {

namespace {

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

bool SameName(const std::string& a, const std::string& b) { return vela_ascii::EqualsNoCase(a, b); }

// 1 GiB; a read that fills this limit exactly is treated as not read whole, since it may have been
// cut short.
constexpr uint64_t kLargestProfile = uint64_t{1} << 30;

// The file's lines; false when it is there but could not be read whole (no
// permission, a read error, not a plain file), which a missing file is not.
bool ReadLines(const std::string& path, std::vector<std::string>* lines) {
  lines->clear();
  std::string bytes;
  const FileRead read = ReadRegularFile(path, kLargestProfile, true, &bytes);
  if (read == FileRead::kMissing) return true;
  if (read != FileRead::kRead || bytes.size() == kLargestProfile) return false;
  std::istringstream in(bytes);
  for (std::string line; std::getline(in, line);) {
    // Strips the CR of CRLF files so keys and values compare without it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines->push_back(line);
  }
  return true;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  // The result is ignored: on failure the list was cleared and left empty, so an unreadable file
  // reads like a missing one.
  ReadLines(path, &lines);
  return lines;
}

// "[name]" gives name; anything else gives false.
bool SectionHeader(const std::string& line, std::string* name) {
  std::string trimmed = Trim(line);
  if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']') return false;
  *name = Trim(trimmed.substr(1, trimmed.size() - 2));
  return true;
}

// "key=value" gives both; comments and other lines give false.
bool KeyLine(const std::string& line, std::string* key, std::string* value) {
  std::string trimmed = Trim(line);
  if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#') return false;
  // The first '=' splits, so "a=b=c" gives key "a" and value "b=c".
  size_t equals = trimmed.find('=');
  if (equals == std::string::npos) return false;
  *key = Trim(trimmed.substr(0, equals));
  *value = Trim(trimmed.substr(equals + 1));
  return true;
}

}  // namespace

std::string ReadProfileString(const std::string& path, const std::string& section, const std::string& key) {
  std::string current, name, value;
  bool inside = false;
  // Keys before any header belong to no section; a section name repeated later in the file is
  // searched again, and the first matching key wins.
  for (const std::string& line : ReadLines(path)) {
    if (SectionHeader(line, &current)) {
      inside = SameName(current, section);
      continue;
    }
    if (inside && KeyLine(line, &name, &value) && SameName(name, key)) return value;
  }
  return std::string();
}

std::vector<std::pair<std::string, std::string>> ReadProfileSection(const std::string& path,
                                                                    const std::string& section) {
  std::vector<std::pair<std::string, std::string>> entries;
  std::string current, name, value;
  bool inside = false;
  for (const std::string& line : ReadLines(path)) {
    if (SectionHeader(line, &current)) {
      inside = SameName(current, section);
      continue;
    }
    if (inside && KeyLine(line, &name, &value)) entries.emplace_back(name, value);
  }
  return entries;
}

bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value) {
  // A file that could not be read whole is left as it is: written from what
  // was read, every other key would be lost.
  std::vector<std::string> lines;
  if (!ReadLines(path, &lines)) return false;
  std::string current, name, old;
  bool inside = false, written = false;
  size_t section_end = std::string::npos;  // where a new key of the section goes
  for (size_t i = 0; i < lines.size() && !written; ++i) {
    if (SectionHeader(lines[i], &current)) {
      inside = SameName(current, section);
      // section_end ends up just past the last non-blank line of the last matching section, so a
      // new key lands before trailing blank lines: with "[A]","x=1","","[B]" it is 2, and the key
      // goes between "x=1" and the blank line.
      if (inside) section_end = i + 1;
      continue;
    }
    if (!inside) continue;
    if (KeyLine(lines[i], &name, &old) && SameName(name, key)) {
      // The key keeps its spelling from the file, while indentation and spaces around '=' are
      // dropped.
      lines[i] = name + "=" + value;
      written = true;
    } else if (!Trim(lines[i]).empty()) {
      section_end = i + 1;
    }
  }
  if (!written) {
    if (section_end == std::string::npos) {
      // A blank line separates a new section from non-blank text before it.
      if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back("");
      lines.push_back("[" + section + "]");
      section_end = lines.size();
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(section_end), key + "=" + value);
  }
  std::ostringstream out;
  for (const std::string& line : lines) out << line << "\r\n";
  return WriteFileAtomically(path, out.str());
}

}  // namespace platform
