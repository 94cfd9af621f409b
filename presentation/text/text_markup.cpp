/*
 * Parses text markup into an ordered list of items: plain text runs, colour changes and ruby
 * groups. MarkupReader walks the string once and collects literal characters in text_. It flushes
 * them into a text item whenever a tag starts or the input ends, so the items keep the order of
 * the text. A backslash escapes the next character. Tags open with an ASCII or fullwidth bracket
 * and close with the matching one. VelaMarkupLiteral produces markup that reads back as the given
 * text.
 */
#include "presentation/text/text_markup.h"

#include "base/ascii.h"
#include "base/text_scanner.h"
#include "framework/component/output.h"

namespace {

constexpr const char kUnclosed[] = "タグの閉じ忘れです";
constexpr const char kBadRuby[] = "ルビ指定が異常です";

class MarkupReader {
 public:
  explicit MarkupReader(std::string_view markup) : scan_(markup) {}

  VelaMarkupParse Read() {
    while (!scan_.AtEnd()) {
      // The escaped character is copied as it is, even "<", a control character or another
      // backslash.
      if (scan_.Match("\\")) {
        if (scan_.AtEnd()) return Fail();
        scan_.TakeChar(&text_);
      } else if (scan_.Match("<")) {
        // Each bracket must close with its own form: "<" with ">", and the fullwidth one with the
        // fullwidth close.
        if (!ReadTag(">")) return Fail();
      } else if (scan_.Match("＜")) {
        if (!ReadTag("＞")) return Fail();
      } else {
        TakeText();
      }
    }
    FlushText();
    return std::move(parse_);
  }

 private:
  // Keeps LF, drops CR and the other control characters.
  void TakeText() {
    const uint16_t code = scan_.Code();
    if (scan_.CharLength() == 1 && (code < 0x20 || code == 0x7F) && code != '\n') {
      scan_.Advance();
      return;
    }
    scan_.TakeChar(&text_);
  }

  void FlushText() {
    if (text_.empty()) return;
    VelaMarkupItem item;
    item.text = std::move(text_);
    parse_.items.push_back(std::move(item));
    text_.clear();
  }

  // Text read before the error is still kept as an item, so the caller gets the partial parse with
  // result E_FAIL.
  VelaMarkupParse Fail() {
    FlushText();
    ShowSystemError("%s", kUnclosed);
    parse_.result = E_FAIL;
    return std::move(parse_);
  }

  bool ReadTag(std::string_view close) {
    std::string content;
    if (!scan_.ReadUntil(close, &content)) return false;
    scan_.Match(close);
    // Flushing before the tag's own item keeps earlier text ahead of it in the list.
    FlushText();
    VelaTextScanner tag(content);
    if (tag.Match("#") || tag.Match("＃"))
      ColorTag(tag.Rest());
    else
      RubyTag(content);
    return true;
  }

  // Six digits (alpha 255) or eight; any other content changes nothing.
  void ColorTag(std::string_view digits) {
    if (digits.size() != 6 && digits.size() != 8) return;
    // Alpha defaults to 255, so six digits give an opaque colour: "FF8000" becomes {255, 128, 0,
    // 255}.
    uint8_t bytes[4] = {0, 0, 0, 0xFF};
    for (size_t i = 0; i < digits.size(); i += 2) {
      int high = vela_ascii::HexValue(digits[i]), low = vela_ascii::HexValue(digits[i + 1]);
      if (high < 0 || low < 0) return;
      // i / 2 maps the digit pairs at 0, 2, 4 and 6 to bytes 0 to 3.
      bytes[i / 2] = static_cast<uint8_t>(high << 4 | low);
    }
    VelaMarkupItem item;
    item.kind = VelaMarkupItem::Kind::kColor;
    item.color = {bytes[0], bytes[1], bytes[2], bytes[3]};
    parse_.items.push_back(std::move(item));
  }

  // Split at the first "=" or "＝".
  void RubyTag(std::string_view content) {
    VelaTextScanner tag(content);
    std::string base;
    while (!tag.AtEnd() && !tag.Match("=") && !tag.Match("＝")) tag.TakeChar(&base);
    // The base is the whole content only when no separator was found. The error is reported and
    // nothing is added, but ReadTag still returns true, so parsing goes on.
    if (base.size() == content.size()) {
      ShowSystemError("%s", kBadRuby);
      return;
    }
    VelaMarkupItem item;
    item.kind = VelaMarkupItem::Kind::kRuby;
    item.text = std::move(base);
    // The ruby is everything after the first separator, including any further "=".
    item.ruby = std::string(tag.Rest());
    parse_.items.push_back(std::move(item));
  }

  VelaTextScanner scan_;
  std::string text_;
  VelaMarkupParse parse_;
};

}  // namespace

VelaMarkupParse VelaParseMarkup(std::string_view markup) { return MarkupReader(markup).Read(); }

std::string VelaMarkupLiteral(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (VelaTextScanner scan(text); !scan.AtEnd();) {
    // Every character gets a backslash, so VelaParseMarkup reads the result back as the same text,
    // brackets and control characters included.
    out += '\\';
    scan.TakeChar(&out);
  }
  return out;
}
