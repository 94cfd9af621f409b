/*
 * Looks up the name grid's cells and command labels in fixed tables: VelaKanaAt walks a row of
 * Shift-JIS text character by character to the asked column, and VelaKanaCommandLabel indexes the
 * labels by the command's number.
 */
#include "screens/kana_grid.h"

#include "base/sjis.h"

namespace {

// Ten full-width characters a row; "　" is an empty cell.
constexpr const char* kPages[kVelaKanaPageCount][kVelaKanaRows] = {
    {"あいうえおかきくけこ", "さしすせそたちつてと", "なにぬねのはひふへほ", "まみむめもやゆよわん",
     "らりるれろをゃゅょっ", "がぎぐげござじずぜぞ", "だぢづでどばびぶべぼ", "ぱぴぷぺぽぁぃぅぇぉ"},
    {"アイウエオカキクケコ", "サシスセソタチツテト", "ナニヌネノハヒフヘホ", "マミムメモヤユヨワン",
     "ラリルレローャュョッ", "ガギグゲゴザジズゼゾ", "ダヂヅデドバビブベボ", "パピプペポァィゥェォ"},
    {"ＡＢＣＤＥＦＧＨＩＪ", "ＫＬＭＮＯＰＱＲＳＴ", "ＵＶＷＸＹＺ０１２３", "ａｂｃｄｅｆｇｈｉｊ",
     "ｋｌｍｎｏｐｑｒｓｔ", "ｕｖｗｘｙｚ４５６７", "８９ー・々　　　　　", "　　　　　　　　　　"},
};

constexpr const char* kCommandLabels[kVelaKanaCommandCount] = {"ひらがな", "カタカナ", "英数", "一字消す", "決定"};

}  // namespace

std::string VelaKanaAt(VelaKanaPage page, int32_t row, int32_t column) {
  const int32_t p = static_cast<int32_t>(page);
  if (p < 0 || p >= kVelaKanaPageCount || row < 0 || row >= kVelaKanaRows || column < 0 || column >= kVelaKanaColumns)
    return "";
  const std::string_view line = kPages[p][row];
  size_t at = 0;
  // Steps over column characters, each as long as vela_sjis::CharLength says, so column 3 lands on
  // the fourth character of the row.
  for (int32_t i = 0; i < column && at < line.size(); ++i) at += vela_sjis::CharLength(line, at);
  // A row shorter than the column gives an empty cell rather than reading past its end.
  if (at >= line.size()) return "";
  const std::string cell(line.substr(at, vela_sjis::CharLength(line, at)));
  // The full-width space marks an empty cell, so it reads as "", like any cell out of range.
  return cell == "　" ? "" : cell;
}

const char* VelaKanaCommandLabel(VelaKanaCommand command) {
  const int32_t i = static_cast<int32_t>(command);
  return i >= 0 && i < kVelaKanaCommandCount ? kCommandLabels[i] : "";
}
