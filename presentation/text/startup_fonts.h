// The fonts and font sets every screen draws with, made once at the game's
// start (after the application registered its two default sets):
//
// - four system fonts "ＭＳ ゴシック" of 10, 12, 16 and 18 pixels, and the
//   font files "pic/font/name.ft" (names) and "pic/font/text.ft" (messages);
// - the pictographs: ▼ (0x81A5) as "parts/gaiji/heart12.pgx",
//   "heart16.pgx" and "heart24.pgx" on the 12-pixel font, the 16-pixel font
//   and the default 16-pixel set's font, and the message font; ● (0x819C) as
//   "parts/gaiji/dot.pgx" on the 10-pixel font; the eight face marks
//   0x9880-0x9887 of the message font;
// - ten speaker rows of three sets each, and the seven sets of the screens
//   (their ids are in framework/component/guids.h).
//
// The files are the game's content. One that is missing or damaged is
// reported once, and its sets draw with the system font "ＭＳ Ｐ明朝" of 24
// pixels (messages) or 22 (names) instead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "framework/fonts/font.h"

struct VelaStartupFonts {
  ref_ptr<IGFont> system10;
  ref_ptr<IGFont> system12;
  ref_ptr<IGFont> system16;
  ref_ptr<IGFont> system18;
  ref_ptr<IGFont> name;  // "pic/font/name.ft"
  ref_ptr<IGFont> text;  // "pic/font/text.ft", the message font
};

// The style strings of the speaker rows, in row order.
inline constexpr int kVelaSpeakerRows = 10;
extern const char* const kVelaSpeakerStyles[kVelaSpeakerRows];

// Makes the fonts, puts the pictographs on them and registers the font sets
// with the maker. E_FAIL only without a maker.
VelaResult VelaLoadStartupFonts(IGFontMaker* maker, VelaStartupFonts* fonts);

// The files VelaLoadStartupFonts reads (for the game's start check): the
// two font files, and the pictographs' pictures.
std::vector<std::string> VelaStartupFontFiles();
std::vector<std::string> VelaStartupPictographFiles();
