// Character metrics from the glyph maker, for the text layout: the glyph of
// the attribute's font set, or, with a face override (one that names a size),
// of a system font of that face and size in the font set's style.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "framework/component/ref_ptr.h"
#include "framework/fonts/font.h"
#include "presentation/text/text_layout.h"

class VelaFontMakerMeasure final : public VelaCharMeasure {
 public:
  // The quality of the system fonts made for face overrides.
  static constexpr int32_t kFaceQuality = 4;

  explicit VelaFontMakerMeasure(IGFontMaker* maker) : maker_(maker) {}
  bool Measure(uint16_t code, const VelaTextAttrib& attrib, bool ruby, VelaCharMetrics* out) override;

  // The system font of a face override, made once per face and size; null
  // when it cannot be made.
  IGFont* FaceFont(const std::string& face, int32_t size);
  IGFontMaker* Maker() const { return maker_.get(); }

 private:
  ref_ptr<IGFontMaker> maker_;
  std::map<std::pair<std::string, int32_t>, ref_ptr<IGFont>> faces_;
};

// Whether a character of that kind (body or ruby) takes the attribute's face
// override: its flag is set and it names a size.
bool VelaUsesFaceOverride(const VelaTextAttrib& attrib, bool ruby);
