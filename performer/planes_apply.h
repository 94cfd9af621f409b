// Bringing the planes from the previous page's pictures to the current
// page's: the event picture, the background, the stands of slots 0 to 2 and
// the overlay, each loaded only when it changed (the overlay every time),
// at once or with the planes' own cross-fades.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/component/ref_ptr.h"
#include "framework/jobs/sprite.h"
#include "framework/module_api/picture.h"
#include "performer/plane_loaders.h"
#include "performer/planes.h"
#include "storage/cdb.h"

// What ApplyPlanes changed (the bits of the performer's scene changes).
enum VelaPlaneChange : int32_t {
  kPlaneChangeCG = 1,
  kPlaneChangeBg = 2,
  kPlaneChangeStands = 4,
  kPlaneChangeOverlay = 16,
};

// The stand slots a page may fill; slots 0 to 2 have planes.
inline constexpr int32_t kVelaStandSlots = 10;
// The screen the planes fill.
inline constexpr int32_t kVelaScreenWidth = 800;
inline constexpr int32_t kVelaScreenHeight = 600;
// The letterbox of the zoom mode: black bands over y 0 .. 75 and 525 .. 600.
inline constexpr int32_t kVelaLetterboxBand = 75;

// An overlay named by its picture: "name[,x[,y[,alpha]]]".
struct VelaOverlayForm {
  std::string name;
  int32_t x = 0;
  int32_t y = 0;
  uint8_t alpha = 255;  // held to 0 .. 255
};
VelaOverlayForm VelaParseOverlay(std::string_view text);

// The 800 x 600 letterbox picture: transparent, with opaque black bands.
ref_ptr<IGBg> VelaMakeLetterbox();
// The overlay sprite of a page's "plane/overlap/name": "#sep" (the
// separator picture over the screen), "#obi" (the letterbox) or a picture in
// the form above, centred at (400 + x, 300 + y) with the alpha (an empty
// picture sprite when the picture does not load). Null for "".
ref_ptr<IGSprite> VelaMakeOverlaySprite(std::string_view name, VelaPlaneLoader& loader);

// Brings the planes from the previous page (null: none) to the page, with
// cross-fades of ms (0: at once). In the zoom mode a page's overlay becomes
// "#obi" (written into the page) and only stand slot 0 counts. Returns the
// VelaPlaneChange bits.
int32_t VelaApplyPlanes(VelaPlanes& planes, VelaPlaneLoader& loader, IGCDBNode* page, IGCDBNode* previous, int32_t ms);
