// Drawing pictures onto pictures: copied, stretched (bilinear), tiled or
// placed through a projective map, each with an opacity and a clip. The
// rows are blended by the module's pixel kernels.
#pragma once

#include <cstdint>

#include "framework/component/vela_types.h"
#include "framework/module_api/picture.h"

// Pixels drawn into.
struct VelaSurface {
  uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;  // pixels from one row to the next
  bool alpha = false;  // straight-alpha "over" instead of an opaque result
};

// Pixels drawn from.
struct VelaSource {
  const uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
  bool alpha = false;
};

VelaSurface VelaSurfaceOf(IGBg* picture);
VelaSource VelaSourceOf(IGBg* picture);

VelaRect VelaIntersect(const VelaRect& a, const VelaRect& b);

// Blends count pixels of a source row onto a destination row.
void VelaBlendRow(const VelaSurface& surface, uint32_t* destination, const uint32_t* source, int32_t count,
                  uint32_t opacity, bool source_alpha);

// Draws the part of source at part (cut to the source) into to, stretched
// when the sizes differ, inside clip.
void VelaDrawScaled(const VelaSurface& surface, const VelaRect& clip, const VelaSource& source, const VelaRect& part,
                    const VelaRect& to, uint8_t opacity);

// Repeats the part of source (at its own size) across clip, with one copy's
// top-left corner at (x, y).
void VelaDrawTiled(const VelaSurface& surface, const VelaRect& clip, const VelaSource& source, const VelaRect& part,
                   int32_t x, int32_t y, uint8_t opacity);

// A projective map from an area of width x height (the sprite's own
// pixels) to the surface: [u, v, 1] times the 3 x 3 matrix, divided by the
// third component. Built from a sprite's 4 x 4 matrix and centre.
struct VelaQuadMap {
  double forward[9];
  double inverse[9];
  double width;
  double height;
};
// False when the map is degenerate (the area collapses to a line).
bool VelaMakeQuadMap(const float matrix[16], const float center[3], int32_t width, int32_t height, VelaQuadMap* map);

// Draws the part of source through the map: the area's point (u, v) shows
// the part's point (u * part width / area width, ...), inside clip and the
// given bounds (the area's corners on the surface).
void VelaDrawMapped(const VelaSurface& surface, const VelaRect& clip, const VelaSource& source, const VelaRect& part,
                    const VelaQuadMap& map, const VelaRect& bounds, uint8_t opacity);
