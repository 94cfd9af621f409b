/*
 * Draws dialog text into pictures: a text sprite gets its fonts, margins and size, is laid out,
 * and RenderToBg produces the picture. The dialog layout searches for the narrowest width that
 * keeps the line count reached at the maximum width. Where that costs no line, it moves a break to
 * a sentence end. The dialog render function draws whatever that layout returns.
 */
#include "screen_kit/text_picture.h"

#include <string>
#include <string_view>
#include <vector>

#include "base/sjis.h"
#include "framework/component/guids.h"

VelaTextFonts VelaDialogFonts() {
  VelaTextFonts fonts;
  fonts.pitch = 0;
  fonts.line_gap = 10;
  fonts.body_font_set = vela_id::kScreenFontSet;
  fonts.ruby_font_set = vela_id::kScreenSmallFontSet;
  return fonts;
}

ref_ptr<IGBg> VelaRenderText(const char* text, const VelaTextFonts& fonts, int32_t width, int32_t height,
                             int32_t margin) {
  ref_ptr<VelaTextSprite> sprite(new VelaTextSprite());
  sprite->SetFonts(fonts);
  sprite->SetBaseAttrib(sprite->GetAttrib());
  sprite->SetMargins(margin, margin, margin, margin);
  // Each side given as 0 or less follows the text instead of the size passed next.
  sprite->SetAutoSize(width <= 0, height <= 0);
  sprite->SetSize(width, height);
  // Passing the text as a %s argument keeps any percent sign in it from acting as a format
  // directive; a null text draws as empty.
  sprite->SetText("%s", text ? text : "");
  IGBg* picture = nullptr;
  if (Failed(sprite->RenderToBg(&picture))) return nullptr;
  return ref_ptr<IGBg>::Adopt(picture);
}

namespace {

// The places after a sentence's end ("。", "！", "？") inside the text, where
// a line of a question reads best broken.
std::vector<size_t> SentenceEnds(std::string_view text) {
  static constexpr std::string_view kEnds[] = {"。", "！", "？"};
  std::vector<size_t> ends;
  // Steps by each character's length, so an end mark is matched only where a character starts,
  // never inside a two-byte character.
  for (size_t i = 0; i < text.size(); i += vela_sjis::CharLength(text, i)) {
    const std::string_view rest = text.substr(i);
    // A mark at the very end of the text gives no position: only breaks with text after them are
    // collected.
    for (std::string_view end : kEnds)
      if (rest.starts_with(end) && i + end.size() < text.size()) ends.push_back(i + end.size());
  }
  return ends;
}

}  // namespace

ref_ptr<VelaTextSprite> VelaLayOutDialogText(const char* text, const VelaTextFonts& fonts, int32_t max_width,
                                             int32_t margin) {
  // With no room beyond the two margins there is no width to search, so null.
  if (max_width <= 2 * margin) return nullptr;
  ref_ptr<VelaTextSprite> sprite(new VelaTextSprite());
  sprite->SetFonts(fonts);
  sprite->SetAlignment(kAlignCenter);
  sprite->SetBaseAttrib(sprite->GetAttrib());
  sprite->SetMargins(margin, margin, margin, margin);
  sprite->SetAutoSize(false, true);
  // The line count at a width, with height 0 and auto height, laid out at once.
  const auto lines_at = [&sprite](int32_t width) {
    sprite->SetSize(width, 0);
    sprite->UpdateLayout();
    return sprite->GetLineCount();
  };
  // The narrowest width that keeps the given number of lines: the lines
  // come out even, and one line stays one.
  const auto set_text = [&sprite](const std::string& text) {
    sprite->Clear();
    sprite->SetText("%s", text.c_str());
  };
  // Binary search over widths from just past the margins up to max_width for the smallest that
  // still gives at most that many lines; it relies on the count never rising as the width grows.
  // With margin 5 and max_width 300 it searches 11..300, tries 155 first, then halves the range
  // each step.
  const auto narrowest = [&](int32_t lines) {
    int32_t low = 2 * margin + 1, high = max_width;
    while (low < high) {
      const int32_t middle = low + (high - low) / 2;
      if (lines_at(middle) <= lines)
        high = middle;
      else
        low = middle + 1;
    }
    return high;
  };
  const std::string whole = text ? text : "";
  set_text(whole);
  // The line count at the full width is the target every candidate must keep.
  const int32_t lines = lines_at(max_width);
  std::string chosen = whole;
  int32_t width = narrowest(lines);
  // Broken after one of its sentences where that costs no line, a question
  // reads as sentences rather than as halves ("…しま / す。…").
  bool at_sentence = false;
  // Only texts of more than one line are tried; each sentence end is one candidate break.
  for (size_t end : lines > 1 ? SentenceEnds(whole) : std::vector<size_t>{}) {
    const std::string broken = whole.substr(0, end) + "\n" + whole.substr(end);
    set_text(broken);
    // A break that adds a line at max_width is dropped.
    if (lines_at(max_width) != lines) continue;
    const int32_t broken_width = narrowest(lines);
    // The first break that keeps the count is taken even if it is wider than the unbroken text;
    // later ones only if strictly narrower.
    if (at_sentence && broken_width >= width) continue;
    at_sentence = true;
    chosen = broken;
    width = broken_width;
  }
  // Laid out again with the chosen text at the chosen width, so the returned sprite is left at
  // that layout.
  set_text(chosen);
  lines_at(width);
  return sprite;
}

ref_ptr<IGBg> VelaRenderDialogText(const char* text, const VelaTextFonts& fonts, int32_t max_width, int32_t margin) {
  ref_ptr<VelaTextSprite> sprite = VelaLayOutDialogText(text, fonts, max_width, margin);
  IGBg* picture = nullptr;
  // Null when the layout gave no sprite or rendering failed.
  if (!sprite || Failed(sprite->RenderToBg(&picture))) return nullptr;
  return ref_ptr<IGBg>::Adopt(picture);
}
