/*
 * Checks a protagonist's family and given names against the Shift-JIS rules and turns the first
 * problem found into a message. VelaJudgeNames sets the order: it does nothing while either field
 * is empty, then cuts each name that is over the byte limit and reports it, and runs the rule
 * checks only when neither name was cut. Those checks take the given name first, then the family
 * name, and stop at the first problem. VelaCheckName tries half-width characters, then refused
 * symbols, then reserved names, and walks the text by vela_sjis::CharLength so that a match can
 * only start on a character boundary.
 */
#include "screens/name_rules.h"

#include <cstdio>

#include "base/sjis.h"

namespace {

constexpr const char* kRefusedSymbols[] = {"＜", "＞", "＠", "＝", "≪", "≫"};

// A name is refused as soon as one character is a single byte long. The loop steps by that same
// length, so the trail byte of a double-byte character is never tested on its own. An empty name
// returns false.
bool HasHalfWidth(std::string_view name) {
  for (size_t i = 0; i < name.size(); i += vela_sjis::CharLength(name, i))
    if (vela_sjis::CharLength(name, i) == 1) return true;
  return false;
}

// Whether part occurs in name starting at a character boundary, so that a
// trail byte and the next lead byte are never taken for a character.
bool ContainsAtBoundary(std::string_view name, std::string_view part) {
  // An empty part would match at every position. Returning false is what makes an empty reserved
  // entry be ignored.
  if (part.empty()) return false;
  // Only starts where the rest of the name can still hold the part are tried. For example, a
  // 6-byte name and a 4-byte part are compared at offsets 0 and 2.
  for (size_t i = 0; i + part.size() <= name.size(); i += vela_sjis::CharLength(name, i))
    if (name.compare(i, part.size(), part) == 0) return true;
  return false;
}

bool HasRefusedSymbol(std::string_view name) {
  for (const char* symbol : kRefusedSymbols)
    if (ContainsAtBoundary(name, symbol)) return true;
  return false;
}

bool HasReserved(std::string_view name, const std::vector<std::string>& reserved) {
  for (const std::string& entry : reserved)
    if (ContainsAtBoundary(name, entry)) return true;
  return false;
}

// The limit is given to the player in characters: each allowed character takes two bytes, so 6 / 2
// = 3 goes into the format's %d.
VelaNameMessage TooLong(const char* format) {
  char text[128];
  std::snprintf(text, sizeof text, format, static_cast<int>(kVelaNameMaxBytes / 2));
  return {"制限文字数を超えています", text};
}

}  // namespace

VelaNameProblem VelaCheckName(std::string_view name, const std::vector<std::string>& reserved) {
  // The order decides which single problem is reported: a name with both a half-width letter and a
  // refused symbol gets the half-width message.
  if (HasHalfWidth(name)) return VelaNameProblem::kHalfWidth;
  if (HasRefusedSymbol(name)) return VelaNameProblem::kSymbol;
  if (HasReserved(name, reserved)) return VelaNameProblem::kReserved;
  return VelaNameProblem::kNone;
}

// kNone gives an empty title and text.
VelaNameMessage VelaNameProblemMessage(VelaNameProblem problem) {
  switch (problem) {
    case VelaNameProblem::kHalfWidth:
      return {"半角文字が含まれています", "名前は全角文字で入力してください"};
    case VelaNameProblem::kSymbol:
      return {"使用できない記号です", "次の記号は名前に使用できません\n  ＜,＞,＠,＝,≪,≫"};
    case VelaNameProblem::kReserved:
      return {"使用できない名前です", "この名前は使用できません"};
    case VelaNameProblem::kNone:
      break;
  }
  return {};
}

// Whole characters are kept until the next one would end past max_bytes. With character lengths 2,
// 2, 1, 2 and a limit of 6, end moves to 2, 4, then 5; the next character would end at 7, so 5
// bytes are kept.
std::string VelaCutName(std::string_view name, size_t max_bytes) {
  size_t end = 0;
  while (end < name.size()) {
    const size_t next = end + vela_sjis::CharLength(name, end);
    if (next > max_bytes) break;
    end = next;
  }
  return std::string(name.substr(0, end));
}

VelaNameVerdict VelaJudgeNames(std::string_view family, std::string_view given, const VelaReservedNames& reserved) {
  VelaNameVerdict verdict;
  verdict.family = family;
  verdict.given = given;
  // The verdict then holds the fields unchanged, with accepted, cut and restore all false and no
  // messages.
  if (!VelaNamesComplete(family, given)) return verdict;  // OK is disabled: nothing happens
  // Both lengths are checked before returning, so one confirmation can report two cut names.
  if (family.size() > kVelaNameMaxBytes) {
    verdict.messages.push_back(TooLong("姓は%d文字以内で入力してください"));
    verdict.family = VelaCutName(family);
    verdict.cut = true;
  }
  if (given.size() > kVelaNameMaxBytes) {
    verdict.messages.push_back(TooLong("名は%d文字以内で入力してください"));
    verdict.given = VelaCutName(given);
    verdict.cut = true;
  }
  // After a cut, the rules wait until the player confirms the shortened names again.
  if (verdict.cut) return verdict;
  // Each name is checked against its own reserved list, given name first. The first problem found
  // sets restore and ends the judgement, so only one rule message is ever added.
  for (auto [name, list] : {std::pair{given, &reserved.given}, std::pair{family, &reserved.family}}) {
    const VelaNameProblem problem = VelaCheckName(name, *list);
    if (problem == VelaNameProblem::kNone) continue;
    verdict.messages.push_back(VelaNameProblemMessage(problem));
    verdict.restore = true;
    return verdict;
  }
  verdict.accepted = true;
  return verdict;
}
