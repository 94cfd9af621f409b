/*
 * Reads a style string, a run of tags such as "<font color=...>", into a VelaFontStyle, and
 * registers the result as a font set. The scanner walks the text; ReadTag collects a tag's name
 * and attributes, and ApplyTag folds the known tags into the style. A later tag of the same name
 * replaces an earlier one. Text outside tags and unknown tag names are skipped, and a tag that is
 * not closed fails the whole string.
 */
#include "presentation/text/style_string.h"

#include <map>
#include <string>

#include "base/ascii.h"
#include "base/text_scanner.h"

namespace {

using Attributes = std::map<std::string, std::string>;

struct Tag {
  std::string name;
  Attributes attributes;
};

// Reads one value after "=": bare up to a blank or ">", or quoted. False
// when a quote or an escape is left open.
bool ReadValue(VelaTextScanner& scan, std::string* value) {
  const char quote = scan.Peek();
  // Single or double quotes both work, and the closing quote must match the opening one; the
  // quotes themselves are not part of the value.
  const bool quoted = quote == '"' || quote == '\'';
  if (quoted) scan.Advance();
  for (;;) {
    // The end of the text closes a bare value, but not a quoted one.
    if (scan.AtEnd()) return !quoted;
    const char c = scan.Peek();
    if (quoted && c == quote) {
      scan.Advance();
      return true;
    }
    if (!quoted && (scan.IsBlank(c) || c == '>')) return true;
    // A backslash takes the next character literally, even a quote, blank or ">"; a backslash at
    // the very end fails.
    if (c == '\\') {
      scan.Advance();
      if (scan.AtEnd()) return false;
    }
    scan.TakeChar(value);
  }
}

// Reads "<name attr=value ...>" from the "<"; false when it is not closed.
bool ReadTag(VelaTextScanner& scan, Tag* tag) {
  // Skips the "<"; the name runs up to a blank or ">".
  scan.Advance();
  while (!scan.AtEnd() && !scan.IsBlank(scan.Peek()) && scan.Peek() != '>') scan.TakeChar(&tag->name);
  for (;;) {
    scan.SkipBlanks();
    // A tag cut off before its ">" fails, so "<font" alone makes the whole string fail.
    if (scan.AtEnd()) return false;
    if (scan.Match(">")) return true;
    std::string name;
    while (!scan.AtEnd() && !scan.IsBlank(scan.Peek()) && scan.Peek() != '>' && scan.Peek() != '=')
      scan.TakeChar(&name);
    // An attribute without "=" reads as "true". When a name repeats, the last value wins.
    std::string value = "true";
    if (scan.Match("=")) {
      value.clear();
      if (!ReadValue(scan, &value)) return false;
    }
    tag->attributes[name] = value;
  }
}

// "%x": hexadecimal digits, red first; the colour stays when there are none.
void ReadColor(const Attributes& attributes, const char* name, VelaColor* color) {
  auto found = attributes.find(name);
  if (found == attributes.end()) return;
  std::string_view text = found->second;
  size_t at = text.find_first_not_of(" \t");
  if (at == std::string_view::npos) return;
  // Leading blanks and an optional "0x" are skipped. Digits are read up to the first one that is
  // not hexadecimal.
  if (text.substr(at, 2) == "0x" || text.substr(at, 2) == "0X") at += 2;
  uint32_t value = 0;
  size_t digits = 0;
  for (; at < text.size() && vela_ascii::HexValue(text[at]) >= 0; ++at, ++digits)
    value = value << 4 | static_cast<uint32_t>(vela_ascii::HexValue(text[at]));
  if (digits == 0) return;
  *color = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value)};
}

void ReadInt(const Attributes& attributes, const char* name, int32_t* value) {
  auto found = attributes.find(name);
  if (found == attributes.end()) return;
  VelaTextScanner scan(found->second);
  scan.SkipBlanks();
  scan.ReadInt(value);
}

// color and color2 of a group; color2 defaults to color. Sets the group's bit
// and its two-colour bit when they differ.
void ReadColors(const Attributes& attributes, VelaColor fallback, int32_t set_bit, int32_t gradient_bit,
                VelaFontStyle* style, VelaColor* color, VelaColor* color2) {
  *color = fallback;
  // Without color the group takes the fallback. Without color2 it repeats color, so a one-colour
  // group never keeps the two-colour bit left by an earlier tag.
  ReadColor(attributes, "color", color);
  *color2 = *color;
  ReadColor(attributes, "color2", color2);
  // Any tag of the group switches it on, even without attributes.
  style->flags |= set_bit;
  if (*color2 == *color)
    style->flags &= ~gradient_bit;
  else
    style->flags |= gradient_bit;
}

constexpr VelaColor kWhite{0xFF, 0xFF, 0xFF, 0xFF};
constexpr VelaColor kHalfBlack{0x00, 0x00, 0x00, 0x7F};

void ApplyTag(const Tag& tag, VelaFontStyle* style) {
  const Attributes& a = tag.attributes;
  // Each known tag first resets its own fields, so a tag's missing attribute takes its default
  // rather than the value of an earlier tag with that name.
  if (tag.name == "font") {
    ReadColors(a, kWhite, kStyleFill, kStyleFillGradient, style, &style->fill_color, &style->fill_color2);
  } else if (tag.name == "shadow") {
    // With no dx or dy given, the offset is 0.
    style->shadow_dx = style->shadow_dy = 0;
    ReadInt(a, "dx", &style->shadow_dx);
    ReadInt(a, "dy", &style->shadow_dy);
    ReadColors(a, kHalfBlack, kStyleShadow, kStyleShadowGradient, style, &style->shadow_color, &style->shadow_color2);
  } else if (tag.name == "shadow2") {
    style->shadow2_dx = style->shadow2_dy = 0;
    ReadInt(a, "dx", &style->shadow2_dx);
    ReadInt(a, "dy", &style->shadow2_dy);
    ReadColors(a, kHalfBlack, kStyleShadow2, kStyleShadow2Gradient, style, &style->shadow2_color,
               &style->shadow2_color2);
  } else if (tag.name == "edge") {
    // With no size given, the edge size is 0.
    style->edge_size = 0;
    ReadInt(a, "size", &style->edge_size);
    ReadColors(a, kHalfBlack, kStyleEdge, kStyleEdgeGradient, style, &style->edge_color, &style->edge_color2);
  }
}

}  // namespace

VelaResult VelaParseStyleString(std::string_view text, VelaFontStyle* style) {
  // The style starts from a default VelaFontStyle and is copied out only on success, so a failing
  // string leaves *style as it was.
  VelaFontStyle parsed;
  VelaTextScanner scan(text);
  while (!scan.AtEnd()) {
    if (scan.Peek() != '<') {
      // Characters outside tags are skipped one at a time.
      scan.Advance();  // text between tags means nothing
      continue;
    }
    Tag tag;
    if (!ReadTag(scan, &tag)) return E_FAIL;
    ApplyTag(tag, &parsed);
  }
  if (style) *style = parsed;
  return S_OK;
}

VelaResult VelaRegisterStyleString(IGFontMaker* maker, const VelaGUID& id, IGFont* font, std::string_view text) {
  VelaFontStyle style;
  // Without a maker, or with a string that does not parse, nothing is registered.
  if (!maker || Failed(VelaParseStyleString(text, &style))) return E_FAIL;
  return maker->RegisterFontSet(id, font, style);
}
