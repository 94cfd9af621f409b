/*
 * Splits, normalises and checks paths byte by byte. Whenever vela_sjis::IsLeadByte marks a
 * double-byte character, its second byte is stepped over, so that byte is never taken for a
 * separator or a "|". VelaNormalizePath builds a new string. The other functions return views into
 * their input, so the input must outlive them. VelaIsContainedName checks each piece that
 * VelaPathComponents yields.
 */
#include "storage/logical_path.h"

#include "storage/cdb_data.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Calls visit(index) for every byte that starts a character.
template <class Visit>
void ForEachCharacter(std::string_view text, Visit visit) {
  for (size_t i = 0; i < text.size(); ++i) {
    visit(i);
    // A lead byte in the last position has no trail byte, so it counts as a one-byte character.
    if (vela_sjis::IsLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < text.size()) ++i;
  }
}

}  // namespace

std::string VelaNormalizePath(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  // Only the first two bytes decide this. For example, "\\srv\a" becomes "//srv/a".
  bool network = path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
  for (size_t i = 0; i < path.size(); ++i) {
    char c = path[i];
    // The trail byte is copied unexamined, whatever its value.
    if (vela_sjis::IsLeadByte(static_cast<uint8_t>(c)) && i + 1 < path.size()) {
      out += c;
      out += path[++i];
      continue;
    }
    if (!IsSeparator(c)) {
      out += c;
      continue;
    }
    // This collapses runs of separators: "a//b" gives "a/b". For a network path, one second "/" is
    // allowed while the output is still "/", so "///x" gives "//x".
    if (out.empty() || out.back() != '/' || (network && out.size() == 1)) out += '/';
  }
  return out;
}

VelaPathComponent VelaSplitComponent(std::string_view* rest) {
  std::string_view text = *rest;
  // For "//srv/a", name is "//srv" and *rest becomes "a".
  size_t begin = (text.size() >= 2 && IsSeparator(text[0]) && IsSeparator(text[1])) ? 2 : 0;
  size_t end = text.size();
  for (size_t i = begin; i < text.size(); ++i) {
    if (IsSeparator(text[i])) {
      end = i;
      break;
    }
    if (vela_sjis::IsLeadByte(static_cast<uint8_t>(text[i]))) ++i;
  }
  VelaPathComponent component;
  component.name = text.substr(0, end);
  component.folder = end < text.size();
  *rest = component.folder ? text.substr(end + 1) : std::string_view();
  return component;
}

std::string_view VelaAfterLastBar(std::string_view name) {
  size_t after = 0;
  ForEachCharacter(name, [&](size_t i) {
    // For "a|b|c", after is 4 and the result is "c".
    if (name[i] == '|') after = i + 1;
  });
  return name.substr(after);
}

bool VelaIsContainedName(std::string_view normalized) {
  if (!normalized.empty() && IsSeparator(normalized[0])) return false;
  for (std::string_view component : VelaPathComponents(normalized))
    if (component == "..") return false;
  return true;
}

std::vector<std::string_view> VelaPathComponents(std::string_view path) {
  std::vector<std::string_view> components;
  size_t begin = 0;
  auto flush = [&](size_t end) {
    // Empty pieces are skipped, so "/a//b/" yields {"a","b"}.
    if (end > begin) components.push_back(path.substr(begin, end - begin));
  };
  ForEachCharacter(path, [&](size_t i) {
    if (!IsSeparator(path[i])) return;
    flush(i);
    begin = i + 1;
  });
  flush(path.size());
  return components;
}
