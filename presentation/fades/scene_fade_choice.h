// Choosing a scene fade from a page's settings: the plug-in and its time
// from the node "page_setting/scene_fade" (type, param/...), and the
// player's "config/screen/screen_effect" setting, which scales every fade.
#pragma once

#include <cstdint>
#include <string_view>

#include "framework/component/ref_ptr.h"
#include "framework/module_api/display.h"
#include "storage/cdb.h"

// "config/screen/screen_effect": "none" makes every fade instant, "high"
// halves its time, any other value ("normal") keeps it.
enum class VelaScreenEffect { kNormal, kHigh, kNone };
VelaScreenEffect VelaScreenEffectFrom(std::string_view setting);
int32_t VelaScaleFadeTime(VelaScreenEffect effect, int32_t ms);

struct VelaSceneFade {
  ref_ptr<IGFaderPlugin> plugin;
  int32_t duration_ms = 0;
};

// The time of an unknown fade type that names none.
inline constexpr int32_t kVelaFallbackFadeMs = 700;

// The fade for a scene change of duration_ms, by the node's "type":
//   "cross": param/file (a rule picture "pic/" + file; none for a plain
//     fade), param/trans (the easing type, default 1), param/range (the
//     soft edge, default 32; negative: the rule reversed). A rule that
//     cannot be loaded gives a plain fade of easing type 4;
//   "shadeoff": param/type (n... mode 0, r... mode 1, else 2; default
//     "normal"), param/flush ("true" in any case);
//   "rotate": param/zoom and param/rotate (p, n or b), param/reverce (t),
//     param/round (degrees, default 180);
//   "panel": param/type, the order pattern (default 0);
//   any other type: a cross fade of easing type 4 (700 ms for a time of 0).
// With the effect "none" every fade is an instant cross fade; with "high"
// the time is halved. A null node reads as an empty one.
VelaSceneFade VelaChooseSceneFade(IGCDBNode* scene_fade, int32_t duration_ms, VelaScreenEffect effect);
