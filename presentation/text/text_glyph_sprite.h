// The glyph of one character of a text sprite: the finished picture made by
// the glyph maker (with the attribute's colour and face overrides), and the
// sprite that shows it while the character is revealed.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/component/ref_ptr.h"
#include "framework/module_api/picture.h"
#include "framework/module_api/picture_sprite.h"
#include "presentation/sprite_base.h"
#include "presentation/text/glyph_measure.h"
#include "presentation/text/text_layout.h"

// The glyph picture of a character. Without an override for its kind (body:
// colour 0x01 or face 0x04; ruby: 0x02 or 0x08) it comes from the glyph
// cache of the attribute's font set; with one, it is made from the set's
// font and style with the override colours, or from a system font of the
// override's face and size.
//
// A font set that is not registered, or a face font that cannot be made,
// is a fatal error ("VelaTextSprite::RealizeBg 定義されていないフォントセッ
// トです(0)" to "(3)"). A glyph the font cannot draw is not: the glyph maker
// has already drawn a character missing from a font file with a system
// font, so what still fails leaves the character empty (E_FAIL, *picture
// null).
VelaResult VelaRealizeTextGlyph(VelaFontMakerMeasure& glyphs, const VelaTextChar& c, IGBg** picture);

// The sprite of one character: placed at the character's cell, it shows the
// glyph picture at the glyph's offset with the reveal's alpha. The picture
// is made the first time the sprite is shown.
class VelaTextSpriteContainer final : public VelaSprite {
 public:
  VelaTextSpriteContainer(std::shared_ptr<VelaFontMakerMeasure> glyphs, const VelaTextChar& c);

  // The state of the character's reveal; applied at the next frame.
  void Reveal(bool visible, uint8_t alpha);
  uint8_t RevealAlpha() const { return alpha_; }
  // The picture sprite, once the glyph was made (null before, or when it
  // could not be made).
  IGSpriteBg* Picture() const { return picture_.get(); }

  void OnFrame() override;

 private:
  void Realize();

  std::shared_ptr<VelaFontMakerMeasure> glyphs_;
  VelaTextChar char_;  // the character as added (its code, kind, attribute, metrics)
  uint8_t alpha_ = 0;
  bool realized_ = false;
  ref_ptr<IGSpriteBg> picture_;
};
