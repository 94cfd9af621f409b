/*
 * Turns one laid-out character into a picture and shows it. VelaRealizeTextGlyph picks the body or
 * ruby font set by the character's kind and, when the attribute overrides colour or face for that
 * kind, makes the glyph from the set's style with the override fill or from a face font; otherwise
 * it takes it from the maker's cache. VelaTextSpriteContainer starts hidden and takes its reveal
 * state through Reveal. On the first frame it is visible it makes the glyph once and adds it as a
 * child sprite, and every frame applies the stored alpha.
 */
#include "presentation/text/text_glyph_sprite.h"

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/component/output.h"

namespace {

// Never returns. The number tells where the set was missing: 0 on the cached path, 1 for body and
// 2 for ruby on the override path, and 3 when there is no face font.
[[noreturn]] void NoFontSet(int which) {
  ShowFatalError("VelaTextSprite::RealizeBg 定義されていないフォントセットです(%d)", which);
}

// The set's style with the attribute's override colours as its fill.
void OverrideFill(const VelaColor& color, const VelaColor& color2, VelaFontStyle* style) {
  style->fill_color = color;
  style->fill_color2 = color2;
  style->flags |= kStyleFill;
  // Equal colours clear the gradient flag so the fill is solid; different colours set it, whatever
  // the set's style had.
  if (color2 == color)
    style->flags &= ~kStyleFillGradient;
  else
    style->flags |= kStyleFillGradient;
}

}  // namespace

VelaResult VelaRealizeTextGlyph(VelaFontMakerMeasure& glyphs, const VelaTextChar& c, IGBg** picture) {
  *picture = nullptr;
  IGFontMaker* maker = glyphs.Maker();
  if (!maker) return E_FAIL;
  const VelaTextAttrib& attrib = *c.attrib;
  const bool ruby = !c.IsBody();
  const VelaGUID& font_set = ruby ? attrib.ruby_font_set : attrib.body_font_set;
  const bool color = (attrib.flags & (ruby ? kAttribRubyColor : kAttribBodyColor)) != 0;
  const bool face = VelaUsesFaceOverride(attrib, ruby);
  if (!color && !face) {
    // The cache is tried first. The set is looked up only after that fails, so a missing set is
    // fatal, while a glyph the set cannot draw just returns E_FAIL.
    if (Succeeded(maker->GetFont(c.code, font_set, picture, nullptr, nullptr))) return S_OK;
    if (Failed(maker->GetFontSet(font_set, nullptr, nullptr))) NoFontSet(0);
    return E_FAIL;
  }
  IGFont* set_font = nullptr;
  VelaFontStyle style;
  if (Failed(maker->GetFontSet(font_set, &set_font, &style))) NoFontSet(ruby ? 2 : 1);
  // held takes over the reference in set_font, so it is released on every return below.
  ref_ptr<IGFont> held = ref_ptr<IGFont>::Adopt(set_font);
  if (color)
    OverrideFill(ruby ? attrib.ruby_color : attrib.body_color, ruby ? attrib.ruby_color2 : attrib.body_color2, &style);
  IGFont* font = set_font;
  // A face override replaces only the font. The set's style, recoloured when there is also a
  // colour override, is still passed to MakeGlyph.
  if (face)
    font = glyphs.FaceFont(ruby ? attrib.ruby_face : attrib.body_face, ruby ? attrib.ruby_size : attrib.body_size);
  if (!font) NoFontSet(3);
  return maker->MakeGlyph(c.code, font, style, picture, nullptr, nullptr);
}

VelaTextSpriteContainer::VelaTextSpriteContainer(std::shared_ptr<VelaFontMakerMeasure> glyphs, const VelaTextChar& c)
    : glyphs_(std::move(glyphs)), char_(c) {
  base_.SetVisible(false);
}

void VelaTextSpriteContainer::Reveal(bool visible, uint8_t alpha) {
  base_.SetVisible(visible);
  alpha_ = alpha;
}

void VelaTextSpriteContainer::OnFrame() {
  // Hidden characters never make a picture. The alpha is applied on every frame, made or not.
  if (base_.IsVisible() && !realized_) Realize();
  base_.SetAlpha(alpha_);
}

void VelaTextSpriteContainer::Realize() {
  realized_ = true;  // once: a glyph that cannot be made is not tried every frame
  IGBg* made = nullptr;
  // On failure the character stays empty: picture_ stays null and the base keeps its size.
  if (Failed(VelaRealizeTextGlyph(*glyphs_, char_, &made))) return;
  ref_ptr<IGBg> glyph = ref_ptr<IGBg>::Adopt(made);
  ref_ptr<IGSpriteBg> sprite = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  if (!sprite) return;
  sprite->SetBg(glyph.get());
  sprite->SetPos(char_.metrics.glyph_x, char_.metrics.glyph_y, 0);
  AddChild(sprite.get(), 0);
  // The base takes the glyph's size, and the picture sits at the glyph's offset inside it.
  base_.SetSize(glyph->GetWidth(), glyph->GetHeight());
  picture_ = std::move(sprite);
}
