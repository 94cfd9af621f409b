#include "presentation/text/text_layout.h"

#include <algorithm>
#include <vector>

#include "base/text_scanner.h"
#include "framework/component/output.h"

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);
constexpr uint16_t kLineFeed = '\n';

// The codes of a text without CR and the other control characters.
std::vector<uint16_t> CodesOf(std::string_view text) {
  std::vector<uint16_t> codes;
  for (VelaTextScanner scan(text); !scan.AtEnd(); scan.Advance()) {
    const uint16_t code = scan.Code();
    if (scan.CharLength() == 1 && (code < 0x20 || code == 0x7F) && code != kLineFeed) continue;
    codes.push_back(code);
  }
  return codes;
}

// A base character after the first of its ruby group: a line may not be cut
// in front of it.
bool InsideRubyGroup(const VelaTextChar& c) { return (c.flags & kCharBase) && !(c.flags & kCharBaseFirst); }

bool IsLineBreak(const VelaTextChar& c) { return (c.flags & kCharLineBreak) != 0; }

// Puts a character's cell at (x, y) and its glyph picture around it.
void PlaceAt(VelaTextChar* c, int32_t x, int32_t y) {
  const VelaCharMetrics& m = c->metrics;
  c->cell = {x, y};
  c->glyph = {x + m.glyph_x, y + m.glyph_y, x + m.glyph_x + m.glyph_width, y + m.glyph_y + m.glyph_height};
}

}  // namespace

struct VelaTextLayout::Line {
  size_t begin = 0;  // the characters [begin, end)
  size_t end = 0;
  bool spread = false;  // closed because the next character did not fit
  int32_t width = 0;    // the advance of its body characters
};

VelaTextLayout::VelaTextLayout(VelaCharMeasure* measure, const VelaKinsokuTable& kinsoku)
    : measure_(measure), kinsoku_(kinsoku) {}

void VelaTextLayout::Clear() {
  chars_.clear();
  last_attrib_ = nullptr;
}

// ---- adding text ---------------------------------------------------------------

VelaTextChar VelaTextLayout::MakeChar(uint16_t code, int32_t flags, bool ruby) {
  VelaTextChar c;
  c.code = code;
  c.flags = flags;
  c.attrib = last_attrib_;
  // A line break takes the height of a space and no width.
  const uint16_t measured = code == kLineFeed ? uint16_t{' '} : code;
  if (!measure_ || !measure_->Measure(measured, *last_attrib_, ruby, &c.metrics)) c.metrics = {};
  if (code == kLineFeed) c.metrics.advance = c.metrics.glyph_width = c.metrics.glyph_height = 0;
  return c;
}

// A fixed pitch replaces the advance (half of it for single-byte codes) and
// centres the glyph in it, unless a colour override is in force.
void VelaTextLayout::ApplyPitch(VelaTextChar* c) const {
  const VelaTextAttrib& attrib = *c->attrib;
  if (attrib.pitch <= 0 || (attrib.flags & (kAttribBodyColor | kAttribRubyColor)) || IsLineBreak(*c)) return;
  const int32_t advance = c->code > 0xFF ? attrib.pitch : attrib.pitch / 2;
  c->metrics.glyph_x += (advance - c->metrics.advance) / 2;
  c->metrics.advance = advance;
}

void VelaTextLayout::AddRun(std::string_view text, std::string_view ruby, const VelaTextAttrib& attrib) {
  if (!last_attrib_ || !(*last_attrib_ == attrib)) last_attrib_ = ref_ptr<VelaTextAttrib>(new VelaTextAttrib(attrib));
  const std::vector<uint16_t> codes = CodesOf(text);
  const std::vector<uint16_t> ruby_codes = CodesOf(ruby);
  // The base characters of a ruby group (a line break is not one of them).
  size_t first = kNone, last = kNone;
  for (size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] == kLineFeed) continue;
    if (first == kNone) first = i;
    last = i;
  }
  const bool grouped = !ruby_codes.empty() && first != kNone;
  for (size_t i = 0; i < codes.size(); ++i) {
    int32_t flags = 0;
    if (codes[i] == kLineFeed) {
      flags = kCharLineBreak;
    } else if (!grouped) {
      flags = kinsoku_.Flags(codes[i]);
    } else {
      // A group is never broken: its first character may not end a line,
      // its last may not begin one, and those between may do neither.
      flags = kCharBase;
      if (i == first) flags |= kCharBaseFirst | kCharNoLineEnd;
      if (i == last) flags |= kCharBaseLast | kCharNoLineStart;
      if (i != first && i != last) flags |= kCharNoLineStart | kCharNoLineEnd;
    }
    VelaTextChar c = MakeChar(codes[i], flags, false);
    ApplyPitch(&c);
    chars_.push_back(std::move(c));
  }
  if (!grouped) return;
  for (size_t i = 0; i < ruby_codes.size(); ++i) {
    if (ruby_codes[i] == kLineFeed) continue;
    int32_t flags = kCharRuby;
    if (i == 0) flags |= kCharRubyFirst;
    if (i + 1 == ruby_codes.size()) flags |= kCharRubyLast;
    chars_.push_back(MakeChar(ruby_codes[i], flags, true));
  }
}

// ---- layout --------------------------------------------------------------------

// Fills lines from the characters in order. A line closes at a line break,
// or when the next character does not fit: at the last break opportunity,
// else in front of that character. Every line takes at least its first
// character (and a ruby group is never cut), so a character or group wider
// than the line stands alone on it and overflows.
std::vector<VelaTextLayout::Line> VelaTextLayout::FillLines(int32_t* width, bool auto_width, VelaResult* result) {
  std::vector<Line> lines;
  const size_t n = chars_.size();
  size_t begin = 0, last_break = kNone, previous = kNone;
  int32_t pen = 0;
  auto start_line = [&](size_t at) {
    begin = at;
    pen = 0;
    last_break = previous = kNone;
  };
  for (size_t i = 0; i < n;) {
    VelaTextChar& c = chars_[i];
    if (!c.IsBody()) {
      ++i;
      continue;
    }
    c.cell.x = pen;
    if (IsLineBreak(c)) {
      lines.push_back({begin, i + 1, false, pen});
      start_line(++i);
      continue;
    }
    const bool has_previous = previous != kNone;
    if (has_previous && !(c.flags & kCharNoLineStart) && !(chars_[previous].flags & kCharNoLineEnd)) last_break = i;
    if (pen + c.metrics.advance > *width) {
      if (auto_width) {
        *width = pen + c.metrics.advance;
      } else if (*width <= 0) {
        *result = E_FAIL;
        return {};
      } else if (has_previous) {
        const size_t cut = last_break != kNone ? last_break : InsideRubyGroup(c) ? kNone : i;
        if (cut != kNone) {
          lines.push_back({begin, cut, true, chars_[cut].cell.x});
          start_line(cut);
          i = cut;
          continue;
        }
      }
    }
    pen += c.metrics.advance;
    previous = i++;
  }
  if (begin < n) lines.push_back({begin, n, false, pen});
  *result = S_OK;
  return lines;
}

// Centres the ruby characters [begin, end) over the base group before them,
// on a row whose bottom is the line's top.
void VelaTextLayout::PlaceRuby(size_t begin, size_t end, int32_t line_top) {
  size_t base_first = begin;
  while (base_first > 0 && !(chars_[base_first - 1].flags & kCharBaseFirst)) --base_first;
  if (base_first == 0 || !(chars_[base_first - 1].flags & kCharBaseFirst)) return;
  --base_first;
  const VelaTextChar& base_last = chars_[begin - 1];
  const int32_t middle = (chars_[base_first].cell.x + base_last.cell.x + base_last.metrics.advance) / 2;
  int32_t width = 0, descent = 0;
  for (size_t i = begin; i < end; ++i) {
    width += chars_[i].metrics.advance;
    descent = std::max(descent, chars_[i].metrics.descent);
  }
  const int32_t baseline = line_top - descent;
  int32_t x = middle - width / 2;
  for (size_t i = begin; i < end; ++i) {
    VelaTextChar& c = chars_[i];
    PlaceAt(&c, x, baseline - c.metrics.ascent);
    c.ruby_shift = width / 2;
    x += c.metrics.advance;
  }
}

void VelaTextLayout::PlaceLine(const Line& line, int32_t top, int32_t width, const VelaTextLayoutSpec& spec,
                               int32_t* height) {
  int32_t ascent = 0, descent = 0, count = 0;
  for (size_t i = line.begin; i < line.end; ++i) {
    const VelaTextChar& c = chars_[i];
    if (!c.IsBody()) continue;
    ascent = std::max(ascent, c.metrics.ascent);
    descent = std::max(descent, c.metrics.descent);
    if (!IsLineBreak(c)) ++count;
  }
  *height = ascent + descent;
  const int32_t free = width - line.width;
  const bool spread = spec.justify && line.spread && free > 0 && count > 0;
  int32_t shift = 0;
  if (!spread) {
    const int32_t alignment = chars_[line.end - 1].attrib->alignment;
    if (alignment == kAlignCenter) shift = std::max(0, free) / 2;
    if (alignment == kAlignRight) shift = std::max(0, free);
  }
  const int32_t line_top = spec.margins.top + top;
  const int32_t baseline = line_top + ascent;
  int32_t k = 0;  // body characters placed so far
  size_t ruby_begin = kNone;
  for (size_t i = line.begin; i <= line.end; ++i) {
    // A run of ruby ends at the next body character or the line's end.
    const bool ruby_here = i < line.end && !chars_[i].IsBody();
    if (ruby_begin != kNone && !ruby_here) {
      PlaceRuby(ruby_begin, i, line_top);
      ruby_begin = kNone;
    }
    if (i == line.end) break;
    VelaTextChar& c = chars_[i];
    c.laid_out = true;
    if (ruby_here) {
      if (ruby_begin == kNone) ruby_begin = i;
      continue;
    }
    PlaceAt(&c, spec.margins.left + c.cell.x + shift, baseline - c.metrics.ascent);
    if (spread && !IsLineBreak(c)) {
      // Every character moves by the gaps of those before it.
      shift += free / count + (k < free % count ? 1 : 0);
      ++k;
    }
  }
}

// A character is timed once, at its first layout, so that laying the text
// out again (a new size, text added) never moves a reveal under way. Text
// added while the reveal runs follows the last timed character; text added
// after everything was shown starts at 0, without waiting again for the
// characters already shown.
void VelaTextLayout::SetRevealTiming() {
  int32_t elapsed = 0;
  bool running = false;
  for (const VelaTextChar& c : chars_) {
    if (!c.timed || !c.IsBody()) continue;
    running = running || !c.done;
    elapsed = c.delay + c.metrics.advance * c.attrib->speed / 20;
  }
  if (!running) elapsed = 0;
  for (VelaTextChar& c : chars_) {
    if (c.timed || !c.IsBody()) continue;  // ruby: below, from its group
    const VelaTextAttrib& attrib = *c.attrib;
    c.fade = attrib.fade;
    c.done = (attrib.speed == 0 && attrib.fade == 0) || IsLineBreak(c);
    c.delay = elapsed;
    elapsed += c.metrics.advance * attrib.speed / 20;
  }
  // A ruby character starts at the middle of its group's start delays.
  int32_t group_first = 0, group_last = 0;
  for (VelaTextChar& c : chars_) {
    if (c.flags & kCharBaseFirst) group_first = c.delay;
    if (c.flags & kCharBaseLast) group_last = c.delay;
    if (c.timed) continue;
    c.timed = true;
    if (c.IsBody()) continue;
    c.fade = c.attrib->fade;
    c.done = c.attrib->speed == 0 && c.attrib->fade == 0;
    c.delay = (group_first + group_last) / 2;
  }
}

VelaResult VelaTextLayout::Layout(const VelaTextLayoutSpec& spec, VelaTextLayoutResult* result) {
  VelaTextLayoutResult out;
  for (VelaTextChar& c : chars_) {
    c.laid_out = false;
    c.line = -1;
  }
  const VelaRect& m = spec.margins;
  int32_t width = spec.width - m.left - m.right;
  int32_t height = spec.height - m.top - m.bottom;
  VelaResult filled = S_OK;
  std::vector<Line> lines = FillLines(&width, spec.auto_width, &filled);
  if (Failed(filled)) {
    ShowSystemError("%s", "テキストスプライトの幅が設定されていません");
    return E_FAIL;
  }
  int32_t top = 0, last_top = 0;
  for (size_t index = 0; index < lines.size(); ++index) {
    const Line& line = lines[index];
    int32_t line_height = 0;
    PlaceLine(line, top, width, spec, &line_height);
    const int32_t bottom = top + line_height;
    const bool below = bottom > height;
    if (below && spec.auto_height) height = bottom;
    if (below && !spec.auto_height) out.overflow = true;
    int32_t gap = 0;
    for (size_t i = line.begin; i < line.end; ++i) {
      VelaTextChar& c = chars_[i];
      c.line = static_cast<int32_t>(index);
      gap = std::max(gap, c.attrib->line_gap);
      if (IsLineBreak(c)) continue;
      ++out.count;
      if (!below || spec.auto_height) ++out.count_within;
    }
    out.content.width = std::max(out.content.width, line.width);
    out.content.height = bottom;
    last_top = top;
    top = bottom + gap;
  }
  out.line_count = static_cast<int32_t>(lines.size());
  out.cursor = CursorAfter(lines, last_top, top, width, m);
  out.size = {spec.width, spec.height};
  if (spec.auto_width) out.size.width = out.content.width + m.left + m.right;
  if (spec.auto_height) out.size.height = out.content.height + m.top + m.bottom;
  SetRevealTiming();
  if (result) *result = out;
  return S_OK;
}

// After the last character of the last line; at the start of the next line
// after a line break, or when that would pass the right margin.
VelaPoint VelaTextLayout::CursorAfter(const std::vector<Line>& lines, int32_t last_top, int32_t next_top, int32_t width,
                                      const VelaRect& margins) const {
  if (lines.empty()) return {margins.left, margins.top};
  const VelaPoint next_line{margins.left, margins.top + next_top};
  const Line& last = lines.back();
  size_t end = last.end;
  while (end > last.begin && !chars_[end - 1].IsBody()) --end;  // skip the last group's ruby
  if (end == last.begin || IsLineBreak(chars_[end - 1])) return next_line;
  const VelaTextChar& c = chars_[end - 1];
  const int32_t x = c.cell.x + c.metrics.advance;
  if (x - margins.left > width) return next_line;
  return {x, margins.top + last_top};
}

VelaRevealState VelaTextLayout::Reveal(const VelaTextChar& c, int32_t elapsed) {
  if (c.done) return {true, 255, true};
  if (elapsed < c.delay) return {false, 0, false};
  if (elapsed < c.delay + c.fade) return {true, (elapsed - c.delay) * 255 / c.fade, false};
  return {true, 255, true};
}
