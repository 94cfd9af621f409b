// The glyph maker: font sets (a font and a style under an id), the styling of
// glyphs, and the cache of finished glyphs under (code << 16) | set index.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <unordered_map>

#include "framework/component/ref_ptr.h"
#include "framework/fonts/font.h"
#include "framework/module_api/picture.h"
#include "storage/if_cache.h"

// One finished glyph in the cache.
class VelaFontMakerCashData final : public VelaTracked<IUnknown> {
 public:
  ref_ptr<IGBg> picture;
  VelaGlyphRect rect;
  VelaGlyphMetrics metrics;
};

class VelaFontMaker final : public VelaTracked<IGFontMaker> {
 public:
  static constexpr uint32_t kDefaultCacheLimit = 1000;
  // The quality of the system fonts that stand in for glyphs a font file
  // lacks.
  static constexpr int32_t kFallbackQuality = 4;
  // The fallback's size for a font that has none (a font file never loaded).
  static constexpr int32_t kFallbackSize = 16;

  VelaFontMaker();
  ~VelaFontMaker() override;

  VelaResult RegisterFontSet(const VelaGUID& id, IGFont* font, const VelaFontStyle& style) override;
  VelaResult RemoveFontSet(const VelaGUID& id) override;
  VelaResult GetFontSet(const VelaGUID& id, IGFont** font, VelaFontStyle* style) override;
  void ClearCache() override;
  void SetCacheLimit(uint32_t glyphs) override;
  uint32_t GetCacheLimit() override;
  VelaResult MakeGlyph(uint16_t code, IGFont* font, const VelaFontStyle& style, IGBg** picture, VelaGlyphRect* rect,
                       VelaGlyphMetrics* metrics) override;
  VelaResult GetFont(uint16_t code, const VelaGUID& font_set, IGBg** picture, VelaGlyphRect* rect,
                     VelaGlyphMetrics* metrics) override;
  VelaResult ApplyStyle(const VelaGlyphCoverage& coverage, const VelaFontStyle& style, IGBg** picture,
                        VelaGlyphRect* rect) override;
  VelaRect GetPadding(int32_t width, int32_t height, const VelaFontStyle& style) override;

 private:
  struct FontSet {
    uint16_t index = 0;
    VelaFontStyle style;
    ref_ptr<IGFont> font;
  };
  // Whom a glyph missing from a font file is reported for: a font set (by
  // index), or a font used without one (by address).
  struct Reporter {
    const char* operation;
    bool by_set;
    uintptr_t who;
  };

  // The mask of a code. A code a font file lacks is reported once per code
  // and reporter, and drawn with a system font of the same size.
  VelaResult GlyphMask(uint16_t code, IGFont* font, const Reporter& reporter, VelaGlyphCoverage* coverage,
                       VelaGlyphMetrics* metrics);
  IGFont* FallbackFont(int32_t size);
  VelaResult Finish(uint16_t code, IGFont* font, const VelaFontStyle& style, const Reporter& reporter, IGBg** picture,
                    VelaGlyphRect* rect, VelaGlyphMetrics* metrics);

  std::recursive_mutex lock_;
  std::unordered_map<VelaGUID, FontSet, VelaGUIDHash> sets_;
  uint16_t next_index_ = 0;
  ref_ptr<IGIfCash2> cache_;
  uint32_t cache_limit_ = kDefaultCacheLimit;
  std::map<int32_t, ref_ptr<IGFont>> fallback_fonts_;  // by size
  std::set<std::tuple<uint16_t, bool, uintptr_t>> reported_;
};
