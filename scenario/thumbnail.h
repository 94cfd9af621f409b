// The save thumbnail: the screen captured at a save point, reduced by box
// averaging to the size the system CDB asks for.
#pragma once

#include <cstdint>

#include "framework/module_api/picture.h"
#include "storage/save_file.h"

// The thumbnail's size for a capture: width and height as asked, a width
// of 0 meaning the capture's and a height of 0 the capture's height scaled
// as the width was. False (no thumbnail) for an empty capture or a size
// below 0 or beyond kVelaMaxThumbnailSide.
inline constexpr int32_t kVelaMaxThumbnailSide = 4096;
bool VelaThumbnailSize(int32_t capture_width, int32_t capture_height, int32_t* width, int32_t* height);

// Each pixel of the result is the mean of the capture's pixels that its
// area covers (at least one, so that the capture may also be enlarged); a
// capture of the asked size is copied unchanged.
VelaSaveThumbnail VelaReduceBoxAverage(const uint8_t* pixels, int32_t capture_width, int32_t capture_height,
                                       int32_t pitch, int32_t width, int32_t height);

// The thumbnail of a picture at the asked size (see VelaThumbnailSize);
// empty when there is none.
VelaSaveThumbnail VelaMakeThumbnail(IGBg* capture, int32_t width, int32_t height);
