/*
 * Keeps a parts sprite's state names in an ordered set. SetState, AddState and RemoveState split a
 * "|" list with ForEachName. It steps by character length from the SJIS helper, so a trail byte
 * equal to '|' does not split. Duplicates collapse in the set.
 */
#include "presentation/sprite_parts.h"

#include <iterator>
#include <string_view>

#include "base/sjis.h"

namespace {

// Calls take(name) for each non-empty name of a "|" list. A "|" that is the
// second byte of a double-byte character does not separate.
template <class Take>
void ForEachName(const char* names, Take take) {
  if (!names) return;
  std::string_view list(names);
  size_t start = 0;
  for (size_t i = 0; i < list.size();) {
    size_t length = vela_sjis::CharLength(list, i);
    if (length == 1 && list[i] == '|') {
      // i > start skips empty names, as in "a||b" or a leading "|".
      if (i > start) take(std::string(list.substr(start, i - start)));
      start = i + 1;
    }
    i += length;
  }
  // The name after the last separator.
  if (list.size() > start) take(std::string(list.substr(start)));
}

}  // namespace

void VelaSpriteParts::SetState(const char* names) {
  // Clears first, so a null list leaves no states.
  states_.clear();
  AddState(names);
}

void VelaSpriteParts::AddState(const char* names) {
  ForEachName(names, [this](std::string name) { states_.insert(std::move(name)); });
}

void VelaSpriteParts::RemoveState(const char* names) {
  ForEachName(names, [this](const std::string& name) { states_.erase(name); });
}

const char* VelaSpriteParts::GetStateName(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= states_.size()) return nullptr;
  // std::next walks the set linearly; the index counts in the set's sorted order.
  return std::next(states_.begin(), index)->c_str();
}

// A null name is never present.
bool VelaSpriteParts::HasState(const char* name) { return name && states_.count(name) > 0; }
