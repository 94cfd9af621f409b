// Resource names and paths in the program's code page: separators, components
// and the check that keeps names taken from game data inside the game.
//
// Both "/" and "\" separate components; the second byte of a Shift-JIS
// double-byte character is never a separator (nor a "|").
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Every "\" becomes "/" and every run of separators one "/", except that a
// path beginning with two separators keeps "//" (a network path).
std::string VelaNormalizePath(std::string_view path);

// One component split off the front of a normalised path.
struct VelaPathComponent {
  std::string_view name;  // without its separator
  bool folder = false;    // it was followed by a separator
};
// Takes the first component off *rest: the text up to and including the first
// separator, or all of it; a leading "//" belongs to the first component.
VelaPathComponent VelaSplitComponent(std::string_view* rest);

// The part of a name after its last "|" (all of it when there is none).
std::string_view VelaAfterLastBar(std::string_view name);

// False for a normalised name that could reach outside the folders it is
// looked up in: one that begins with a separator (an absolute or network
// path) or has a ".." component.
bool VelaIsContainedName(std::string_view normalized);

// The non-empty components of a path, in order.
std::vector<std::string_view> VelaPathComponents(std::string_view path);
