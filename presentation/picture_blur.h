// The soft blur of pictures: a box filter run twice across and twice down,
// close to a Gaussian. The zoom mode's out-of-focus background uses it.
#pragma once

#include <cstdint>

#include "framework/module_api/picture.h"

// Blurs the picture in place: each pass averages every pixel with the
// strength pixels on either side (edges repeated), all four channels.
// Strength 0 or less, or an empty picture, leaves it as it is.
void VelaBlurPicture(IGBg* picture, int32_t strength);
