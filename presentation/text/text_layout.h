// The characters of a text sprite and their layout: runs of text with their
// attributes, lines filled within a width under the line-breaking rules,
// ruby over its base, alignment and justification, overflow, the cursor and
// the reveal timing. It knows the glyphs only through their measures, so it
// runs without pictures.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "framework/component/vela_types.h"
#include "presentation/text/kinsoku.h"
#include "presentation/text/text_attrib.h"

enum VelaCharFlag : int32_t {
  kCharLineBreak = 0x0001,
  kCharRuby = 0x0010,
  kCharRubyFirst = 0x0020,
  kCharRubyLast = 0x0040,
  kCharBaseFirst = 0x0100,
  kCharBase = 0x0200,
  kCharBaseLast = 0x0400,
  kCharNoLineStart = kKinsokuNoLineStart,
  kCharNoLineEnd = kKinsokuNoLineEnd,
};

// A character's glyph as the layout sees it.
struct VelaCharMetrics {
  int32_t advance = 0;
  int32_t glyph_x = 0;  // the glyph picture's top-left from the cell's top-left
  int32_t glyph_y = 0;
  int32_t glyph_width = 0;
  int32_t glyph_height = 0;
  int32_t ascent = 0;   // from the cell's top to the baseline
  int32_t descent = 0;  // from the baseline to the cell's bottom
};

// Where the metrics come from (the glyph maker, or a fake in tests).
class VelaCharMeasure {
 public:
  virtual ~VelaCharMeasure() = default;
  // False when the character cannot be measured (it then takes no room).
  virtual bool Measure(uint16_t code, const VelaTextAttrib& attrib, bool ruby, VelaCharMetrics* out) = 0;
};

struct VelaTextChar {
  int32_t flags = 0;
  uint16_t code = 0;
  ref_ptr<VelaTextAttrib> attrib;
  VelaCharMetrics metrics;
  // Placement, in the sprite's coordinates.
  bool laid_out = false;
  int32_t line = -1;
  VelaPoint cell;          // the top-left of the character's cell
  VelaRect glyph;          // where its glyph picture goes
  int32_t ruby_shift = 0;  // ruby: how far its group starts left of the base's middle
  // Reveal.
  int32_t delay = 0;  // ms from the reveal's start
  int32_t fade = 0;   // ms
  bool done = false;
  bool timed = false;  // delay and fade are set (once, at its first layout)

  bool IsBody() const { return !(flags & kCharRuby); }
};

struct VelaTextLayoutSpec {
  int32_t width = 0;
  int32_t height = 0;
  VelaRect margins;  // left, top, right, bottom insets
  bool justify = false;
  bool auto_width = false;
  bool auto_height = false;
};

struct VelaTextLayoutResult {
  bool overflow = false;     // lines below the available height
  int32_t count = 0;         // characters laid out (body and ruby)
  int32_t count_within = 0;  // of those, the ones in lines within the height
  int32_t line_count = 0;
  VelaSize content;  // the laid-out width and height
  VelaSize size;     // the sprite's size, grown by auto-size
  VelaPoint cursor;  // where the next character would go
};

// How a character shows at a moment of its reveal.
struct VelaRevealState {
  bool visible = false;
  int32_t alpha = 0;
  bool done = false;
};

class VelaTextLayout {
 public:
  explicit VelaTextLayout(VelaCharMeasure* measure, const VelaKinsokuTable& kinsoku = VelaKinsokuTable::Standard());

  // Appends the characters of text (and, when ruby is not empty, the ruby
  // over them as one group) with the attribute.
  void AddRun(std::string_view text, std::string_view ruby, const VelaTextAttrib& attrib);
  void Clear();

  // Places every character. E_FAIL ("テキストスプライトの幅が設定されて
  // いません", reported) when there is no width to fill and it may not grow;
  // nothing is placed then.
  VelaResult Layout(const VelaTextLayoutSpec& spec, VelaTextLayoutResult* result);

  std::deque<VelaTextChar>& Chars() { return chars_; }
  const std::deque<VelaTextChar>& Chars() const { return chars_; }

  // The state of a character elapsed ms after the reveal began.
  static VelaRevealState Reveal(const VelaTextChar& c, int32_t elapsed);

 private:
  struct Line;

  VelaTextChar MakeChar(uint16_t code, int32_t flags, bool ruby);
  void ApplyPitch(VelaTextChar* c) const;
  std::vector<Line> FillLines(int32_t* width, bool auto_width, VelaResult* result);
  void PlaceLine(const Line& line, int32_t top, int32_t width, const VelaTextLayoutSpec& spec, int32_t* height);
  void PlaceRuby(size_t begin, size_t end, int32_t line_top);
  VelaPoint CursorAfter(const std::vector<Line>& lines, int32_t last_top, int32_t next_top, int32_t width,
                        const VelaRect& margins) const;
  void SetRevealTiming();

  VelaCharMeasure* measure_;
  const VelaKinsokuTable& kinsoku_;
  std::deque<VelaTextChar> chars_;
  ref_ptr<VelaTextAttrib> last_attrib_;
};
