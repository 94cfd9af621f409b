// Text drawn once into a picture, as the dialogs show their messages and
// labels: a text sprite laid out and rendered (RenderToBg), never revealed.
#pragma once

#include <cstdint>

#include "framework/component/ref_ptr.h"
#include "framework/module_api/picture.h"
#include "presentation/text/text_sprite.h"

// The font sets of the dialogs' text: the screen text set with the small
// set for ruby, pitch 0, a line gap of 10.
VelaTextFonts VelaDialogFonts();

// The text (markup) in a picture of width x height with the margins on every
// side; a width or height of 0 follows the text. Null when nothing can be
// drawn (no glyph maker, an empty size).
ref_ptr<IGBg> VelaRenderText(const char* text, const VelaTextFonts& fonts, int32_t width, int32_t height,
                             int32_t margin);

// The text (markup) of a dialog laid out in centred lines no wider than
// max_width (margins included), its height following the text. A text that
// fits on one line stays on one line; a longer one takes as few lines as at
// max_width, each as wide as the others can let it, broken where the
// line-breaking rules allow: no line left with a word or a closing mark
// alone. The sprite is as wide as its widest line; null without a glyph
// maker or a width.
ref_ptr<VelaTextSprite> VelaLayOutDialogText(const char* text, const VelaTextFonts& fonts, int32_t max_width,
                                             int32_t margin);
// The same text drawn into a picture of the sprite's size.
ref_ptr<IGBg> VelaRenderDialogText(const char* text, const VelaTextFonts& fonts, int32_t max_width, int32_t margin);
