/*
 * Turns a scene-fade settings node into a fader plug-in and a running time. VelaChooseSceneFade
 * reads the node's "type" and passes the node to one chooser per type. Each chooser reads its
 * "param/..." strings through Param, which falls back to defaults for absent or non-string data,
 * and then builds the plug-in. The screen-effect setting is applied first: "none" goes straight to
 * an instant cross fade, and other values scale the time through VelaScaleFadeTime.
 */
#include "presentation/fades/scene_fade_choice.h"

#include <cstdlib>
#include <string>

#include "base/sjis.h"
#include "presentation/alpha_map.h"
#include "presentation/ease.h"
#include "presentation/fades/cross_fade.h"
#include "presentation/fades/panel_fade.h"
#include "presentation/fades/rotate_fade.h"
#include "presentation/fades/shading_off_fade.h"

namespace {

// A parameter as text, or its default when the node has none.
std::string Param(IGCDBNode* node, std::string_view name, std::string_view fallback) {
  // A null node and data that is not a string both give the fallback, so every chooser can treat a
  // missing node as one with no parameters.
  IGCDBData* data = node ? node->FindData("param/" + std::string(name)) : nullptr;
  auto* text = dynamic_cast<IGCDBDataString*>(data);
  return text ? std::string(text->Get()) : std::string(fallback);
}

std::string Type(IGCDBNode* node) {
  // An empty type matches no branch of VelaChooseSceneFade, so it yields the default cross fade.
  auto* text = node ? dynamic_cast<IGCDBDataString*>(node->FindData("type")) : nullptr;
  return text ? std::string(text->Get()) : std::string();
}

// Lower-cased so that "Both" and "both" read alike; an empty string gives '\0', which matches no
// case.
char FirstLetter(const std::string& text) { return text.empty() ? '\0' : vela_ascii::ToLower(text[0]); }

// p: the old picture, n: the new one, b: both.
uint32_t WhichOf(const std::string& text, uint32_t old_flag, uint32_t new_flag) {
  // Only the first letter counts, so "new" and "n" both give new_flag; an empty or unknown value
  // sets no flag.
  switch (FirstLetter(text)) {
    case 'p':
      return old_flag;
    case 'n':
      return new_flag;
    case 'b':
      return old_flag | new_flag;
    default:
      return 0;
  }
}

ref_ptr<IGFaderPlugin> Cross(int32_t curve) { return ref_ptr<IGFaderPlugin>(new SfCrossFade(curve)); }

ref_ptr<IGFaderPlugin> ChooseCross(IGCDBNode* node) {
  // atoi reads 0 from text that is not a number, so a bad trans gives curve 0.
  const int32_t curve = std::atoi(Param(node, "trans", "1").c_str());
  const std::string file = Param(node, "file", "");
  if (file.empty()) return Cross(curve);
  // A negative range reverses the rule: "-16" gives range 16 with reverse set.
  int32_t range = std::atoi(Param(node, "range", "32").c_str());
  const bool reverse = range < 0;
  if (reverse) range = -range;
  ref_ptr<IGAlphaMap> rule(new VelaAlphaMap());
  // The file name is looked up under "pic/". A rule that fails to load also drops the node's
  // curve, and the sine ease is used instead.
  if (Failed(rule->LoadFile(("pic/" + file).c_str()))) return Cross(kEaseSineInOut);
  return ref_ptr<IGFaderPlugin>(new SfCrossFade(rule.get(), range, reverse, curve));
}

ref_ptr<IGFaderPlugin> ChooseShadeOff(IGCDBNode* node) {
  int32_t mode = kShadeEaseInOut;
  // The default "normal" starts with 'n', so a node with no type gets ease-in. Only a value
  // starting with a letter other than n or r chooses ease-in-out.
  switch (FirstLetter(Param(node, "type", "normal"))) {
    case 'n':
      mode = kShadeEaseIn;
      break;
    case 'r':
      mode = kShadeEaseOut;
      break;
    default:
      break;
  }
  const bool flush = vela_sjis::EqualsNoCase(Param(node, "flush", "false"), "true");
  return ref_ptr<IGFaderPlugin>(new SfShadingOffFade(mode, flush));
}

ref_ptr<IGFaderPlugin> ChooseRotate(IGCDBNode* node) {
  uint32_t flags = WhichOf(Param(node, "zoom", ""), kRotateOldZooms, kRotateNewZooms) |
                   WhichOf(Param(node, "rotate", ""), kRotateOldTurns, kRotateNewTurns);
  if (FirstLetter(Param(node, "reverce", "")) == 't') flags |= kRotateReverse;
  // Degrees become turns: the default 180 gives 0.5, and "-90" gives -0.25.
  const double turns = std::atof(Param(node, "round", "180").c_str()) / 360;
  return ref_ptr<IGFaderPlugin>(new SfRotateFade(flags, turns));
}

}  // namespace

VelaScreenEffect VelaScreenEffectFrom(std::string_view setting) {
  if (setting == "none") return VelaScreenEffect::kNone;
  if (setting == "high") return VelaScreenEffect::kHigh;
  return VelaScreenEffect::kNormal;
}

int32_t VelaScaleFadeTime(VelaScreenEffect effect, int32_t ms) {
  switch (effect) {
    case VelaScreenEffect::kNone:
      return 0;
    case VelaScreenEffect::kHigh:
      // Integer halving: 1000 ms gives 500, and 1 ms gives 0.
      return ms / 2;
    default:
      return ms;
  }
}

VelaSceneFade VelaChooseSceneFade(IGCDBNode* node, int32_t duration_ms, VelaScreenEffect effect) {
  // The node is not read at all here, and the time is 0 whatever duration_ms says.
  if (effect == VelaScreenEffect::kNone) return VelaSceneFade{Cross(kEaseSineInOut), 0};
  const int32_t time = VelaScaleFadeTime(effect, duration_ms);
  const std::string type = Type(node);
  if (type == "cross") return VelaSceneFade{ChooseCross(node), time};
  if (type == "shadeoff") return VelaSceneFade{ChooseShadeOff(node), time};
  if (type == "rotate") return VelaSceneFade{ChooseRotate(node), time};
  if (type == "panel") {
    // For "panel", param/type holds a number, unlike shadeoff's letter.
    const int32_t pattern = std::atoi(Param(node, "type", "0").c_str());
    return VelaSceneFade{ref_ptr<IGFaderPlugin>(new SfPanelFade(pattern)), time};
  }
  // The 700 ms fallback applies only here. Known types keep a time of 0, for example a duration of
  // 1 with "high".
  return VelaSceneFade{Cross(kEaseSineInOut), time == 0 ? kVelaFallbackFadeMs : time};
}
