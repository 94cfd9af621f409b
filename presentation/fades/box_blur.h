// The blur of the shading-off fade: each pixel becomes the average of the
// 11 x 11 block around it, the picture's edge rows and columns repeated
// five pixels outwards.
#pragma once

#include "framework/component/ref_ptr.h"
#include "framework/module_api/picture.h"

// A new picture of the source's size and format; null for an empty source.
// Every channel is the block's sum times 541 / 65536 (about 1 / 121).
ref_ptr<IGBg> VelaBoxBlur11(IGBg* source);
