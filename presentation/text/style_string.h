// Style strings: the tag language that describes a font set's look.
//
//   <font color=RRGGBBAA color2=RRGGBBAA>
//   <shadow dx=1 dy=1 color=... color2=...>   (and <shadow2 ...>)
//   <edge size=2 color=... color2=...>
//
// Values are bare, "double" or 'single' quoted; a backslash takes the next
// character literally; an attribute without "=" is "true". Other tags are
// ignored. A tag or a quoted value left open fails the whole string.
#pragma once

#include <string_view>

#include "framework/component/vela_guid.h"
#include "framework/fonts/font.h"

// The style a string describes; E_FAIL (and *style untouched) on a syntax
// error.
VelaResult VelaParseStyleString(std::string_view text, VelaFontStyle* style);
// Parses the string and registers the font set; nothing is registered when it
// fails.
VelaResult VelaRegisterStyleString(IGFontMaker* maker, const VelaGUID& id, IGFont* font, std::string_view text);
