// The pictures of the sample scene, drawn in code: a background of 800 x 600
// and two pictures with soft alpha edges.
#pragma once

#include "framework/component/ref_ptr.h"
#include "framework/module_api/picture.h"

// Sky gradient over a ground band, with a grid every 50 pixels (opaque).
ref_ptr<IGBg> MakeBackground(int32_t width, int32_t height);
// A glowing disc that fades out towards its edge.
ref_ptr<IGBg> MakeDisc(int32_t size);
// A translucent card with a solid border and an arrow, to see it turn.
ref_ptr<IGBg> MakeCard(int32_t width, int32_t height);
// A night over the sea: a dark sky with stars and a moon, a band of water
// with the moon's reflection (opaque).
ref_ptr<IGBg> MakeNight(int32_t width, int32_t height);
// A rule for the cross fade: a spiral that turns to the new scene from the
// middle outwards.
ref_ptr<IGBg> MakeSpiralRule(int32_t width, int32_t height);
