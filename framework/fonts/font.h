// Fonts and the glyph maker: the interfaces the application creates by class
// id at start-up (the classes themselves are in presentation/fonts).
//
// A font turns a character code (a Shift-JIS byte, or lead * 256 + trail)
// into an 8-bit coverage mask and metrics. The glyph maker keeps named font
// sets (a font and a style of fill colours, edge and shadows), colours masks
// into glyph pictures and caches them.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/component/unknown.h"
#include "framework/component/vela_guid.h"
#include "framework/component/vela_types.h"

class IGBg;
class IGStream;  // storage/stream.h

// Five metrics of a glyph, in pixels.
struct VelaGlyphMetrics {
  int16_t advance = 0;          // the pen's move; also the width of the glyph's cell
  int16_t cell_height = 0;      // the font size
  int16_t ascent = 0;           // from the cell's top to the baseline
  int16_t origin_x = 0;         // the left bearing of the black box
  int16_t black_box_width = 0;  // the inked width
  bool operator==(const VelaGlyphMetrics&) const = default;
};

// Where a glyph's cell lies inside its finished picture: the padding on the
// left and at the top, then the cell's width and height.
struct VelaGlyphRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const VelaGlyphRect&) const = default;
};

// A coverage mask: width * height values 0..255, row by row.
struct VelaGlyphCoverage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> values;
};

// Colours are R, G, B, A bytes (A 255 opaque); written RRGGBBAA in text.
struct VelaColor {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 0;
  bool operator==(const VelaColor&) const = default;
};

// The groups of a style: a set bit, and a two-colour bit when color2 differs
// from color (a vertical gradient, color at the top).
enum VelaFontStyleFlag : int32_t {
  kStyleFill = 0x0001,
  kStyleFillGradient = 0x0002,
  kStyleShadow = 0x0010,
  kStyleShadowGradient = 0x0020,
  kStyleShadow2 = 0x0100,
  kStyleShadow2Gradient = 0x0200,
  kStyleEdge = 0x1000,
  kStyleEdgeGradient = 0x2000,
};

// What a style string describes; unset groups are not drawn.
struct VelaFontStyle {
  int32_t flags = 0;
  VelaColor fill_color;
  VelaColor fill_color2;
  int32_t shadow_dx = 0;
  int32_t shadow_dy = 0;
  VelaColor shadow_color;
  VelaColor shadow_color2;
  int32_t shadow2_dx = 0;
  int32_t shadow2_dy = 0;
  VelaColor shadow2_color;
  VelaColor shadow2_color2;
  int32_t edge_size = 0;
  VelaColor edge_color;
  VelaColor edge_color2;
  bool operator==(const VelaFontStyle&) const = default;
};

// The fields of a Windows font description that a system font uses.
struct VelaFontDesc {
  int32_t height = 0;  // cell height in pixels: size * quality
  int32_t weight = 400;
  bool italic = false;
  uint8_t char_set = 128;  // 128: Shift-JIS
  char face_name[32] = {};
};
inline constexpr uint8_t kVelaShiftJisCharSet = 128;

class IGFont : public IUnknown {
 public:
  // A system font of size pixels, drawn at quality times the size and
  // reduced; face null for "ＭＳ ゴシック".
  virtual VelaResult Create(int32_t size, const char* face, int32_t quality) = 0;
  // As Create, from a full description (its height is replaced by size *
  // quality).
  virtual VelaResult CreateIndirect(int32_t size, const VelaFontDesc* desc, int32_t quality) = 0;
  // A font file (".ft"); E_FAIL on a bad magic, identifier or layout, or a
  // short read.
  virtual VelaResult Load(IGStream* stream) = 0;
  // As Load, the file opened through the stream manager.
  virtual VelaResult LoadFile(const char* path) = 0;
  // Frees everything and returns to the defaults.
  virtual void Reset() = 0;
  // The widest character and the font size.
  virtual VelaSize GetCellSize() = 0;
  // Whether the system renderer draws the code: never for a font file.
  virtual bool CanSystemDraw(uint16_t code) = 0;
  virtual bool IsSystemFont() = 0;
  virtual const char* GetFaceName() = 0;
  // Registers a picture in place of a code (null removes it). Without
  // metrics: (width, height, height - 2, 1, width - 2).
  virtual VelaResult SetGaiji(uint16_t code, IGBg* picture, const VelaGlyphMetrics* metrics) = 0;
  // The glyph of a code as a white picture whose alpha is the coverage, or as
  // the coverage itself; any output may be null. E_FAIL when the font has no
  // glyph for it.
  virtual VelaResult GetGlyphPicture(uint16_t code, IGBg** picture, VelaGlyphMetrics* metrics) = 0;
  virtual VelaResult GetGlyphMask(uint16_t code, VelaGlyphCoverage* coverage, VelaGlyphMetrics* metrics) = 0;
};

class IGFontMaker : public IUnknown {
 public:
  // The set gets the next index; an id registered again gets a new index, so
  // that glyphs cached under the old one are not reused.
  virtual VelaResult RegisterFontSet(const VelaGUID& id, IGFont* font, const VelaFontStyle& style) = 0;
  virtual VelaResult RemoveFontSet(const VelaGUID& id) = 0;
  // E_FAIL when the id is not registered; either output may be null.
  virtual VelaResult GetFontSet(const VelaGUID& id, IGFont** font, VelaFontStyle* style) = 0;

  // The glyph cache: drop everything, and its limit in glyphs.
  virtual void ClearCache() = 0;
  virtual void SetCacheLimit(uint32_t glyphs) = 0;
  virtual uint32_t GetCacheLimit() = 0;

  // A finished glyph, not cached. Any output may be null.
  virtual VelaResult MakeGlyph(uint16_t code, IGFont* font, const VelaFontStyle& style, IGBg** picture,
                               VelaGlyphRect* rect, VelaGlyphMetrics* metrics) = 0;
  // A finished glyph of a font set, cached while a picture is asked for.
  virtual VelaResult GetFont(uint16_t code, const VelaGUID& font_set, IGBg** picture, VelaGlyphRect* rect,
                             VelaGlyphMetrics* metrics) = 0;
  // The styling step of MakeGlyph: a new picture of the padded size.
  virtual VelaResult ApplyStyle(const VelaGlyphCoverage& coverage, const VelaFontStyle& style, IGBg** picture,
                                VelaGlyphRect* rect) = 0;
  // The room a style needs around a w x h glyph: (left, top, w + right,
  // h + bottom).
  virtual VelaRect GetPadding(int32_t width, int32_t height, const VelaFontStyle& style) = 0;
};
