#include "screen_kit/text_picture.h"

#include "framework/component/guids.h"

VelaTextFonts VelaDialogFonts() {
  VelaTextFonts fonts;
  fonts.pitch = 0;
  fonts.line_gap = 10;
  fonts.body_font_set = vela_id::kScreenFontSet;
  fonts.ruby_font_set = vela_id::kScreenSmallFontSet;
  return fonts;
}

ref_ptr<IGBg> VelaRenderText(const char* text, const VelaTextFonts& fonts, int32_t width, int32_t height,
                             int32_t margin) {
  ref_ptr<VelaTextSprite> sprite(new VelaTextSprite());
  sprite->SetFonts(fonts);
  sprite->SetBaseAttrib(sprite->GetAttrib());
  sprite->SetMargins(margin, margin, margin, margin);
  sprite->SetAutoSize(width <= 0, height <= 0);
  sprite->SetSize(width, height);
  sprite->SetText("%s", text ? text : "");
  IGBg* picture = nullptr;
  if (Failed(sprite->RenderToBg(&picture))) return nullptr;
  return ref_ptr<IGBg>::Adopt(picture);
}
