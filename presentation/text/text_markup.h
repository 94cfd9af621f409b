// The markup of the text given to a text sprite.
//
//   \c          the character c itself (a "\" at the very end is an error)
//   <...> ＜...＞ a tag: "#RRGGBB" or "#RRGGBBAA" (also "＃") sets the colour
//               override; anything else is a ruby tag "base=ruby" (or "＝")
//   LF          a new line; CR and other control characters are dropped
//
// An unclosed tag or a trailing "\" is reported ("タグの閉じ忘れです") and
// ends the text there; a ruby tag without "=" is reported ("ルビ指定が異常
// です") and dropped. Both are system errors: the program goes on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/fonts/font.h"

struct VelaMarkupItem {
  enum class Kind { kText, kRuby, kColor };
  Kind kind = Kind::kText;
  std::string text;  // the text, or the ruby's base (Shift-JIS, LF kept)
  std::string ruby;  // the ruby's reading
  VelaColor color;   // a colour tag's colour
  bool operator==(const VelaMarkupItem&) const = default;
};

struct VelaMarkupParse {
  std::vector<VelaMarkupItem> items;  // what came before an error stays
  VelaResult result = S_OK;           // E_FAIL after an unclosed tag or "\"
};

VelaMarkupParse VelaParseMarkup(std::string_view markup);

// The text as markup that shows it as it is: every character escaped, so
// that "<", "＜" and "\" in text from outside (a player's name) open no tag.
std::string VelaMarkupLiteral(std::string_view text);
