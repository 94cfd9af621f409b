// The reduction used for thumbnails: a picture made smaller (or larger) by
// averaging the source pixels of each output pixel's box.
#pragma once

#include <cstdint>

#include "framework/component/ref_ptr.h"
#include "framework/module_api/picture.h"

// A new picture of width x height in the source's format. Output pixel
// (i, j) is the per-channel average of the source pixels x from
// floor(i * W / width) to floor((i + 1) * W / width) (the same in y), the
// alpha channel averaged only for an alpha picture (else 255). When
// enlarging, a box that would be empty takes its first pixel. Null for a
// missing or empty source or a size no picture can have.
ref_ptr<IGBg> VelaReduceBg(IGBg* source, int32_t width, int32_t height);
