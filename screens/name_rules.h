// The rules a protagonist's name must pass: each of the family and given
// names at most six bytes of Shift-JIS (three full-width characters), full
// width only, none of the six symbols the text markup and the scripts give a
// meaning, and none of the story characters' names anywhere in it.
//
// Pure functions over Shift-JIS text: the name dialog asks them when the
// player confirms, and stores the names only when both pass.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t kVelaNameMaxBytes = 6;

// The names the protagonist may not take (the story's characters), as
// Shift-JIS text; an empty entry is ignored.
struct VelaReservedNames {
  std::vector<std::string> given;
  std::vector<std::string> family;
};

enum class VelaNameProblem {
  kNone,
  kHalfWidth,  // a single-byte character (or a broken double-byte one)
  kSymbol,     // one of "＜", "＞", "＠", "＝", "≪", "≫"
  kReserved,   // contains a reserved name
};

// What the player is told: a title and the text under it.
struct VelaNameMessage {
  std::string title;
  std::string text;
};

// The first problem of a name (the checks in the order above).
VelaNameProblem VelaCheckName(std::string_view name, const std::vector<std::string>& reserved);
VelaNameMessage VelaNameProblemMessage(VelaNameProblem problem);

// The name cut to at most max_bytes, never inside a double-byte character.
std::string VelaCutName(std::string_view name, size_t max_bytes = kVelaNameMaxBytes);

// Whether OK may be pressed: both names are there.
inline bool VelaNamesComplete(std::string_view family, std::string_view given) {
  return !family.empty() && !given.empty();
}

// The outcome of confirming the two fields.
struct VelaNameVerdict {
  // Both names pass every rule: they are the new names and the dialog
  // closes. Otherwise nothing is stored and the dialog stays open.
  bool accepted = false;
  // A name was too long: the fields now show these, cut to the limit, for
  // the player to look at before confirming again.
  bool cut = false;
  std::string family;
  std::string given;
  // A name broke a rule: the fields return to the names the dialog began
  // with.
  bool restore = false;
  // What the player is told, in order.
  std::vector<VelaNameMessage> messages;
};

// Judges the fields: first the lengths (each too long name is cut and told),
// then, when both fit, the given name and then the family name against the
// rules.
VelaNameVerdict VelaJudgeNames(std::string_view family, std::string_view given, const VelaReservedNames& reserved);
