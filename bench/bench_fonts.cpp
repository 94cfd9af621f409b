// Glyphs: hits of the glyph cache, a miss for a 24-pixel glyph with an edge
// of 2 (the system font drawn at four times the size and reduced, then
// styled and cached), its parts alone, and laying out a 200-character
// message whose glyphs are cached.
#include <benchmark/benchmark.h>

#include <vector>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/fonts/font.h"
#include "framework/module_api/picture.h"
#include "game/program_classes.h"
#include "platform/text_codec.h"
#include "presentation/fonts/glyph_styler.h"
#include "presentation/fonts/system_glyphs.h"
#include "presentation/text/glyph_measure.h"
#include "presentation/text/style_string.h"
#include "presentation/text/text_layout.h"

namespace {

constexpr VelaGUID kSet{"{5A0E5D31-8B0C-4D1E-9C55-2B7D4E0F1A01}"};
constexpr const char kStyle[] = "<font color=F2F8F9FF><edge size=2 color=1D3663FF>";

// The first-level kanji of JIS X 0208, more of them than the cache holds.
std::vector<uint16_t> Kanji() {
  std::vector<uint16_t> codes;
  for (uint32_t code = 0x889F; code < 0x9873; ++code)
    if (platform::IsJisX0208Code(static_cast<uint16_t>(code))) codes.push_back(static_cast<uint16_t>(code));
  return codes;
}

// The manager, the graphics module and a glyph maker with one 24-pixel set.
class Glyphs {
 public:
  Glyphs() : scope_(VelaRegisterProgramClasses) {
    GetInterfaceMng()->LoadModule(VELA_MODULE_DIR "/graph_sse.so");
    maker = VelaCreate<IGFontMaker>(vela_id::kFontMakerClass);
    font = VelaCreate<IGFont>(vela_id::kFontClass);
    font->Create(24, "ＭＳ ゴシック", 4);
    VelaRegisterStyleString(maker.get(), kSet, font.get(), kStyle);
  }
  bool Get(uint16_t code) {
    IGBg* picture = nullptr;
    if (Failed(maker->GetFont(code, kSet, &picture, nullptr, nullptr))) return false;
    picture->Release();
    return true;
  }

 private:
  VelaInterfaceMngScope scope_;

 public:
  ref_ptr<IGFontMaker> maker;
  ref_ptr<IGFont> font;
};

void BM_GlyphCacheHit(benchmark::State& state) {
  Glyphs glyphs;
  std::vector<uint16_t> codes = Kanji();
  codes.resize(200);
  for (uint16_t code : codes) glyphs.Get(code);
  size_t i = 0;
  for (auto _ : state) {
    if (!glyphs.Get(codes[i])) state.SkipWithError("no glyph");
    i = (i + 1) % codes.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GlyphCacheHit);

// Every request is a miss: the codes cycle through more kanji than the cache
// keeps, so each one was dropped before it comes again.
void BM_GlyphCacheMiss24Edge2(benchmark::State& state) {
  Glyphs glyphs;
  const std::vector<uint16_t> codes = Kanji();
  size_t i = 0;
  for (auto _ : state) {
    if (!glyphs.Get(codes[i])) state.SkipWithError("no glyph");
    i = (i + 1) % codes.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GlyphCacheMiss24Edge2)->Unit(benchmark::kMicrosecond);

// The parts of a miss: the supersampled mask alone.
void BM_SystemGlyphMask24(benchmark::State& state) {
  VelaSystemGlyphs system;
  system.OpenFace("ＭＳ ゴシック", 24, 4);
  const std::vector<uint16_t> codes = Kanji();
  VelaGlyphCoverage coverage;
  VelaGlyphMetrics metrics;
  size_t i = 0;
  for (auto _ : state) {
    system.Render(codes[i], &coverage, &metrics);
    i = (i + 1) % codes.size();
  }
}
BENCHMARK(BM_SystemGlyphMask24)->Unit(benchmark::kMicrosecond);

// ... and the styling alone (edge mask and the blends), plain or vector.
void BM_StyleGlyph24Edge2(benchmark::State& state) {
  VelaSetStyleVector(state.range(0) != 0);
  VelaSystemGlyphs system;
  system.OpenFace("ＭＳ ゴシック", 24, 4);
  VelaGlyphCoverage coverage;
  VelaGlyphMetrics metrics;
  system.Render(0x8ABF, &coverage, &metrics);
  VelaFontStyle style;
  VelaParseStyleString(kStyle, &style);
  const VelaSize size = VelaStyledSize(VelaStylePadding(coverage.width, coverage.height, style));
  std::vector<uint32_t> pixels(static_cast<size_t>(size.width) * size.height);
  for (auto _ : state) {
    std::fill(pixels.begin(), pixels.end(), 0);
    VelaDrawStyledGlyph(coverage, style, {pixels.data(), size.width, size.height, size.width});
    benchmark::DoNotOptimize(pixels.data());
  }
  VelaSetStyleVector(true);
}
BENCHMARK(BM_StyleGlyph24Edge2)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Layout of a 200-character message (ten lines of a 480-pixel window) with
// kinsoku and ruby, its glyph metrics from the warm cache.
void BM_Layout200Characters(benchmark::State& state) {
  Glyphs glyphs;
  VelaFontMakerMeasure measure(glyphs.maker.get());
  VelaTextAttrib attrib;
  attrib.body_font_set = attrib.ruby_font_set = kSet;
  const std::string sentence = "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。";  // 34
  for (auto _ : state) {
    VelaTextLayout layout(&measure);
    for (int i = 0; i < 6; ++i) {
      layout.AddRun(sentence, "", attrib);
      layout.AddRun("猫", "ねこ", attrib);
    }
    VelaTextLayoutSpec spec;
    spec.width = 480;
    spec.height = 300;
    VelaTextLayoutResult result;
    layout.Layout(spec, &result);
    benchmark::DoNotOptimize(result.count);
  }
  state.SetItemsProcessed(state.iterations() * 210);
}
BENCHMARK(BM_Layout200Characters)->Unit(benchmark::kMicrosecond);

}  // namespace
