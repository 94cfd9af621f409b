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
