/*
 * Builds the font spec dialogs use and renders a string into a new picture through a text sprite
 * made for that one call.
 */
#include "screens/kit/text_picture.h"

#include "framework/component/guids.h"

VelaTextFontSpec VelaDialogFontSpec() {
  VelaTextFontSpec spec;
  spec.pitch = 0;
  spec.line_gap = 10;
  spec.body_font_set = vela_id::kScreenFontSet;
  spec.ruby_font_set = vela_id::kScreenSmallFontSet;
  return spec;
}

ref_ptr<IGBg> VelaRenderText(const char* text, const VelaTextFontSpec& spec, int32_t width, int32_t height,
                             int32_t margin) {
  ref_ptr<VelaTextSprite> sprite(new VelaTextSprite());
  sprite->SetFontSpec(spec);
  sprite->SetBaseAttrib(sprite->GetAttrib());
  sprite->SetMargins(margin, margin, margin, margin);
  // A width or height of 0 or less lets that side size itself to the text; the margin is added on
  // all four sides.
  sprite->SetAutoSize(width <= 0, height <= 0);
  sprite->SetSize(width, height);
  sprite->SetText("%s", text ? text : "");
  IGBg* picture = nullptr;
  // A failed render gives null, so callers check the picture before drawing it.
  if (Failed(sprite->RenderToBg(&picture))) return nullptr;
  return ref_ptr<IGBg>::Adopt(picture);
}
