// A font: an installed system font drawn with supersampling, or a font file
// (".ft"); either may have single codes replaced by pictures (pictographs).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "framework/component/ref_ptr.h"
#include "framework/fonts/font.h"
#include "framework/module_api/picture.h"
#include "presentation/fonts/font_file.h"
#include "presentation/fonts/system_glyphs.h"

// The face of a font made without one.
inline constexpr const char kVelaDefaultFace[] = "ＭＳ ゴシック";

class VelaFont final : public VelaTracked<IGFont> {
 public:
  VelaFont();
  ~VelaFont() override;

  VelaResult Create(int32_t size, const char* face, int32_t quality) override;
  VelaResult CreateIndirect(int32_t size, const VelaFontDesc* desc, int32_t quality) override;
  VelaResult Load(IGStream* stream) override;
  VelaResult LoadFile(const char* path) override;
  void Reset() override;
  VelaSize GetCellSize() override;
  bool CanSystemDraw(uint16_t code) override;
  bool IsSystemFont() override { return system_ != nullptr; }
  const char* GetFaceName() override { return desc_.face_name; }
  VelaResult SetGaiji(uint16_t code, IGBg* picture, const VelaGlyphMetrics* metrics) override;
  VelaResult GetGlyphPicture(uint16_t code, IGBg** picture, VelaGlyphMetrics* metrics) override;
  VelaResult GetGlyphMask(uint16_t code, VelaGlyphCoverage* coverage, VelaGlyphMetrics* metrics) override;

  // The description a font starts from: "ＭＳ ゴシック", Shift-JIS.
  static VelaFontDesc DefaultDesc();

 private:
  struct Gaiji {
    ref_ptr<IGBg> picture;
    VelaGlyphMetrics metrics;
  };

  VelaResult GaijiMask(const Gaiji& gaiji, VelaGlyphCoverage* coverage) const;

  VelaFontDesc desc_;
  int32_t size_ = 0;
  int32_t quality_ = 1;
  std::unique_ptr<VelaSystemGlyphs> system_;
  VelaFontFileData file_;
  std::map<uint16_t, Gaiji> gaiji_;
};

// A picture of a coverage mask: white, with the coverage as its alpha. Null
// when the graphics module supplies no pictures.
ref_ptr<IGBg> VelaCoveragePicture(const VelaGlyphCoverage& coverage);
