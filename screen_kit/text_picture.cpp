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

ref_ptr<VelaTextSprite> VelaLayOutDialogText(const char* text, const VelaTextFonts& fonts, int32_t max_width,
                                             int32_t margin) {
  if (max_width <= 2 * margin) return nullptr;
  ref_ptr<VelaTextSprite> sprite(new VelaTextSprite());
  sprite->SetFonts(fonts);
  sprite->SetAlignment(kAlignCenter);
  sprite->SetBaseAttrib(sprite->GetAttrib());
  sprite->SetMargins(margin, margin, margin, margin);
  sprite->SetAutoSize(false, true);
  sprite->SetText("%s", text ? text : "");
  const auto lines_at = [&sprite](int32_t width) {
    sprite->SetSize(width, 0);
    sprite->UpdateLayout();
    return sprite->GetLineCount();
  };
  // The narrowest width that keeps the number of lines of the widest:
  // the lines come out even, and one line stays one.
  const int32_t lines = lines_at(max_width);
  int32_t low = 2 * margin + 1, high = max_width;
  while (low < high) {
    const int32_t middle = low + (high - low) / 2;
    if (lines_at(middle) <= lines)
      high = middle;
    else
      low = middle + 1;
  }
  lines_at(high);
  return sprite;
}

ref_ptr<IGBg> VelaRenderDialogText(const char* text, const VelaTextFonts& fonts, int32_t max_width, int32_t margin) {
  ref_ptr<VelaTextSprite> sprite = VelaLayOutDialogText(text, fonts, max_width, margin);
  IGBg* picture = nullptr;
  if (!sprite || Failed(sprite->RenderToBg(&picture))) return nullptr;
  return ref_ptr<IGBg>::Adopt(picture);
}
