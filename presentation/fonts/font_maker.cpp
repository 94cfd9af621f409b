/*
 * Makes styled glyph pictures, with every public glyph call holding a recursive lock. Font sets
 * are registered under an id and each gets a running index. GetFont keys its cache by code and
 * that index, and on a miss it builds the glyph through Finish. Finish gets the mask from
 * GlyphMask, which falls back to a system font of the same size, and styles it with ApplyStyle.
 * MakeGlyph takes the same path for a font with no set and no cache. Results go back through
 * out-parameters with Hand, which adds a reference for the caller.
 */
#include "presentation/fonts/font_maker.h"

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/component/output.h"
#include "presentation/fonts/glyph_styler.h"
#include "presentation/fonts/vela_font.h"

namespace {

template <class T>
void Hand(T* object, T** out) {
  // A null out-parameter is skipped; a null object is written out as null without AddRef.
  if (!out) return;
  *out = object;
  if (object) object->AddRef();
}

// For example, code 0x41 with set index 2 gives 0x00410002.
uint32_t CacheKey(uint16_t code, uint16_t index) { return uint32_t{code} << 16 | index; }

// The glyph cache's entries are never handed out (GetFont copies what they
// hold), so every entry may be dropped: the default monitor's test of the
// reference count would only cost two atomic operations per entry and trim.
class GlyphCacheMonitor final : public VelaPlainCounted<IGIfCashMonitor> {
 public:
  bool CanDrop(IUnknown*, uint32_t, int32_t) override { return true; }
  void OnAdd(IUnknown*, uint32_t, int32_t) override {}
  void OnDrop(IUnknown*, uint32_t, int32_t) override {}
};

}  // namespace

VelaFontMaker::VelaFontMaker() {
  // If the cache cannot be made, cache_ stays null; ClearCache, SetCacheLimit and the insert in
  // GetFont then leave it alone.
  cache_ = VelaCreate<IGIfCash2>(vela_id::kIfCash2);
  if (!cache_) {
    ShowSystemError("VelaFontMaker::VelaFontMaker　インターフェイスキャッシュの構築失敗");
    return;
  }
  cache_->SetMonitor(ref_ptr<IGIfCashMonitor>(new GlyphCacheMonitor()).get());
  cache_->SetLimit(kDefaultCacheLimit);  // every glyph counts 1
}

VelaFontMaker::~VelaFontMaker() = default;

VelaResult VelaFontMaker::RegisterFontSet(const VelaGUID& id, IGFont* font, const VelaFontStyle& style) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // Registering an id again replaces its set and gives it a new index, so glyphs cached under the
  // old index are no longer found.
  FontSet& set = sets_[id];
  set.index = next_index_++;
  set.style = style;
  set.font = font;
  return S_OK;
}

VelaResult VelaFontMaker::RemoveFontSet(const VelaGUID& id) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // Returns E_FAIL for an unknown id; glyphs cached for the set stay in the cache until it drops
  // them.
  return sets_.erase(id) ? S_OK : E_FAIL;
}

VelaResult VelaFontMaker::GetFontSet(const VelaGUID& id, IGFont** font, VelaFontStyle* style) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // Cleared first so the caller sees null on failure.
  if (font) *font = nullptr;
  auto found = sets_.find(id);
  if (found == sets_.end()) return E_FAIL;
  Hand(found->second.font.get(), font);
  if (style) *style = found->second.style;
  return S_OK;
}

void VelaFontMaker::ClearCache() {
  if (cache_) cache_->Clear();
}

void VelaFontMaker::SetCacheLimit(uint32_t glyphs) {
  // Stored even with no cache, so GetCacheLimit reports what was asked for.
  cache_limit_ = glyphs;
  if (cache_) cache_->SetLimit(glyphs);
}

uint32_t VelaFontMaker::GetCacheLimit() { return cache_limit_; }

VelaRect VelaFontMaker::GetPadding(int32_t width, int32_t height, const VelaFontStyle& style) {
  return VelaStylePadding(width, height, style);
}

VelaResult VelaFontMaker::ApplyStyle(const VelaGlyphCoverage& coverage, const VelaFontStyle& style, IGBg** picture,
                                     VelaGlyphRect* rect) {
  if (picture) *picture = nullptr;
  // The coverage must hold exactly width * height bytes; for example, 10 x 12 needs 120 values.
  if (coverage.width < 0 || coverage.height < 0 ||
      coverage.values.size() != static_cast<size_t>(coverage.width) * static_cast<size_t>(coverage.height))
    return E_FAIL;
  const VelaSize size = VelaStyledSize(VelaStylePadding(coverage.width, coverage.height, style));
  ref_ptr<IGBg> made = VelaCreate<IGBg>(vela_id::kBgClass);
  if (!made || Failed(made->Create(size.width, size.height, kPixelAlpha))) return E_FAIL;
  // The pitch is in bytes; divided by 4 it gives the number of 32-bit pixels per row.
  VelaPixelView view{made->GetPixels(), made->GetWidth(), made->GetHeight(), made->GetPitch() / 4};
  VelaGlyphRect placed = VelaDrawStyledGlyph(coverage, style, view);
  if (rect) *rect = placed;
  // The caller gets its own reference, and made's reference is released on return.
  Hand(made.get(), picture);
  return S_OK;
}

IGFont* VelaFontMaker::FallbackFont(int32_t size) {
  auto known = fallback_fonts_.find(size);
  // A stored null is returned too, so a size whose font failed once is not tried again.
  if (known != fallback_fonts_.end()) return known->second.get();
  ref_ptr<IGFont> font(new VelaFont());
  if (Failed(font->Create(size, nullptr, kFallbackQuality))) font = nullptr;
  // Only reached from GlyphMask, under the lock that MakeGlyph and GetFont hold.
  fallback_fonts_[size] = font;  // a failure is not tried again
  return font.get();
}

VelaResult VelaFontMaker::GlyphMask(uint16_t code, IGFont* font, const Reporter& reporter, VelaGlyphCoverage* coverage,
                                    VelaGlyphMetrics* metrics) {
  VelaResult result = font->GetGlyphMask(code, coverage, metrics);
  // A system font has nothing to fall back to, so its failure is returned as is.
  if (Succeeded(result) || font->IsSystemFont()) return result;
  // The set keeps each (code, by_set, who) triple, so each reporter gets one message per missing
  // code.
  if (reported_.emplace(code, reporter.by_set, reporter.who).second)
    ShowSystemError("%s フォントにない文字です(%04X)。システムフォントで表示します", reporter.operation, code);
  const int32_t size = font->GetCellSize().height;
  // A font with no cell height uses kFallbackSize.
  IGFont* fallback = FallbackFont(size > 0 ? size : kFallbackSize);
  return fallback ? fallback->GetGlyphMask(code, coverage, metrics) : E_FAIL;
}

VelaResult VelaFontMaker::Finish(uint16_t code, IGFont* font, const VelaFontStyle& style, const Reporter& reporter,
                                 IGBg** picture, VelaGlyphRect* rect, VelaGlyphMetrics* metrics) {
  VelaGlyphCoverage coverage;
  VelaGlyphMetrics own_metrics;
  // GlyphMask always writes metrics, so a scratch copy is used when the caller passes none.
  VelaResult result = GlyphMask(code, font, reporter, &coverage, metrics ? metrics : &own_metrics);
  if (Failed(result)) return result;
  if (picture) return ApplyStyle(coverage, style, picture, rect);
  // Only the placement is asked for: no need to draw.
  const VelaRect padding = VelaStylePadding(coverage.width, coverage.height, style);
  // The mask lies inside the padding: its position is the padding's left and top, and its size is
  // the mask's own.
  if (rect) *rect = {padding.left, padding.top, coverage.width, coverage.height};
  return S_OK;
}

VelaResult VelaFontMaker::MakeGlyph(uint16_t code, IGFont* font, const VelaFontStyle& style, IGBg** picture,
                                    VelaGlyphRect* rect, VelaGlyphMetrics* metrics) {
  if (picture) *picture = nullptr;
  if (!font) return E_FAIL;
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // A font without a set is reported by its address, and its glyphs are not cached.
  Reporter reporter{"VelaFontMaker::MakeGlyph", false, reinterpret_cast<uintptr_t>(font)};
  return Finish(code, font, style, reporter, picture, rect, metrics);
}

VelaResult VelaFontMaker::GetFont(uint16_t code, const VelaGUID& font_set, IGBg** picture, VelaGlyphRect* rect,
                                  VelaGlyphMetrics* metrics) {
  if (picture) *picture = nullptr;
  std::lock_guard<std::recursive_mutex> hold(lock_);
  auto found = sets_.find(font_set);
  // A set registered with a null font counts as absent.
  if (found == sets_.end() || !found->second.font) return E_FAIL;
  const FontSet& set = found->second;
  const uint32_t key = CacheKey(code, set.index);
  if (ref_ptr<VelaFontMakerCashData> cached = VelaIfCashFind<VelaFontMakerCashData>(cache_.get(), key)) {
    // A cache hit hands out the cached picture itself with an added reference, so all callers
    // share one picture.
    Hand(cached->picture.get(), picture);
    if (rect) *rect = cached->rect;
    if (metrics) *metrics = cached->metrics;
    return S_OK;
  }
  // Made whole even when only the metrics are asked for: a text sprite asks
  // for the metrics when it lays the text out, then for the picture.
  ref_ptr<VelaFontMakerCashData> made(new VelaFontMakerCashData());
  Reporter reporter{"VelaFontMaker::GetFont", true, set.index};
  IGBg* made_picture = nullptr;
  VelaResult result = Finish(code, set.font.get(), set.style, reporter, &made_picture, &made->rect, &made->metrics);
  if (Failed(result)) return result;
  // made_picture carries the reference that ApplyStyle added through Hand.
  made->picture = ref_ptr<IGBg>::Adopt(made_picture);
  // If insertion fails, the built glyph is dropped and the caller gets E_FAIL with a null picture.
  // With no cache at all, the glyph is handed out but not kept, so the next call builds it again.
  if (cache_ && Failed(cache_->Insert(key, made.get(), 1, 0))) {
    ShowSystemError("VelaFontMaker::GetFont キャッシュ登録エラー");
    return E_FAIL;
  }
  Hand(made->picture.get(), picture);
  if (rect) *rect = made->rect;
  if (metrics) *metrics = made->metrics;
  return S_OK;
}
