/*
 * Builds one table of kinsoku flags per character code from the character sets below, and looks
 * codes up in it.
 */
#include "presentation/text/kinsoku.h"

#include <string_view>

#include "base/text_scanner.h"

namespace {

constexpr std::string_view kNoLineStart =
    "━─―、。，．・：；？！゛゜ヽヾゝゞ々ー’”）〕］｝〉》」』】°′″℃￠％ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ!%),."
    ":;?]}"
    "｡｣､･ｧｨｩｪｫｬｭｮｯｰﾞﾟ";
constexpr std::string_view kNoLineEnd = "‘“（〔［｛〈《「『【￥＄$([\\{｢\"";
// Characters that may neither begin nor end a line: none.
constexpr std::string_view kNoLineStartOrEnd = "";

}  // namespace

const VelaKinsokuTable& VelaKinsokuTable::Standard() {
  // Built once, on the first call.
  static const VelaKinsokuTable table;
  return table;
}

VelaKinsokuTable::VelaKinsokuTable() {
  const struct {
    std::string_view characters;
    int32_t flags;
  } sets[] = {{kNoLineStart, kKinsokuNoLineStart},
              {kNoLineEnd, kKinsokuNoLineEnd},
              {kNoLineStartOrEnd, kKinsokuNoLineStart | kKinsokuNoLineEnd}};
  // The scanner yields each single- or double-byte character as one code; a code listed in two
  // sets keeps the flags of the later set.
  for (const auto& set : sets)
    for (VelaTextScanner scan(set.characters); !scan.AtEnd(); scan.Advance()) flags_[scan.Code()] = set.flags;
}

int32_t VelaKinsokuTable::Flags(uint16_t code) const {
  auto found = flags_.find(code);
  // Codes in no set have no rule.
  return found == flags_.end() ? 0 : found->second;
}
