/*
 * Measures one character for the text layout by asking the glyph maker for its glyph, then turning
 * the glyph's rectangle, padding and metrics into VelaCharMetrics. The glyph comes either from the
 * attribute's font set, or, when VelaUsesFaceOverride holds, from a system font of the override's
 * face and size drawn in that set's style. Face fonts are cached in faces_ by face and size.
 */
#include "presentation/text/glyph_measure.h"

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"

bool VelaUsesFaceOverride(const VelaTextAttrib& attrib, bool ruby) {
  // Ruby and body characters each have their own flag, face and size; a size of 0 or below turns
  // the override off even when the flag is set.
  const int32_t flag = ruby ? kAttribRubyFace : kAttribBodyFace;
  return (attrib.flags & flag) && (ruby ? attrib.ruby_size : attrib.body_size) > 0;
}

IGFont* VelaFontMakerMeasure::FaceFont(const std::string& face, int32_t size) {
  auto key = std::make_pair(face, size);
  // A cached null is returned as it is, so a face that failed once costs only a map lookup
  // afterwards.
  if (auto known = faces_.find(key); known != faces_.end()) return known->second.get();
  ref_ptr<IGFont> font = VelaCreate<IGFont>(vela_id::kFontClass);
  // A font that cannot be created is dropped here, so the cache keeps null for that face and size.
  if (font && Failed(font->Create(size, face.c_str(), kFaceQuality))) font = nullptr;
  faces_[key] = font;  // a failure is not tried again
  return font.get();
}

bool VelaFontMakerMeasure::Measure(uint16_t code, const VelaTextAttrib& attrib, bool ruby, VelaCharMetrics* out) {
  if (!maker_) return false;
  const VelaGUID& font_set = ruby ? attrib.ruby_font_set : attrib.body_font_set;
  VelaFontStyle style;
  IGFont* set_font = nullptr;
  if (Failed(maker_->GetFontSet(font_set, &set_font, &style))) return false;
  // The set's font is held until Measure returns; the set's style is also needed on the override
  // path, where it styles the face font.
  ref_ptr<IGFont> held = ref_ptr<IGFont>::Adopt(set_font);
  VelaGlyphRect rect;
  VelaGlyphMetrics metrics;
  VelaResult made = E_FAIL;
  if (VelaUsesFaceOverride(attrib, ruby)) {
    IGFont* face = FaceFont(ruby ? attrib.ruby_face : attrib.body_face, ruby ? attrib.ruby_size : attrib.body_size);
    // With no face font, made stays E_FAIL and the character is not measured.
    if (face) made = maker_->MakeGlyph(code, face, style, nullptr, &rect, &metrics);
  } else {
    made = maker_->GetFont(code, font_set, nullptr, &rect, &metrics);
  }
  if (Failed(made)) return false;
  // The box size is the sum of the padding's opposite edges that the maker gives for this glyph
  // size and style, not the raw glyph size.
  const VelaRect padding = maker_->GetPadding(rect.width, rect.height, style);
  out->advance = metrics.advance;
  out->glyph_x = -rect.left;
  out->glyph_y = -rect.top;
  out->glyph_width = padding.left + padding.right;
  out->glyph_height = padding.top + padding.bottom;
  out->ascent = metrics.ascent;
  // Descent is the rest of the cell below the ascent: a 24-pixel cell with ascent 20 gives 4.
  out->descent = metrics.cell_height - metrics.ascent;
  return true;
}
