/*
 * Turns the time since a motion began into scales, offsets and alpha, and turns tick() into voice
 * choices. Settle and wobble share one decay, Settled. Both draw the squash as a sine on x against
 * a cosine on y, scaled by what is left of the amplitude, so the logo swings between wide and
 * tall.
 */
#include "screens/title_motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/string_format.h"
#include "presentation/ease.h"

VelaTitleContent::VelaTitleContent() {
  for (int set = 0; set < 3; ++set)
    for (int voice = 0; voice < 5; ++voice)
      calls[set][voice] = VelaFormat("voice/title_call_%d_%d.ogg", set + 1, voice + 1);
  for (int i = 0; i < 2; ++i) opening[i] = VelaFormat("voice/title_open_%d.ogg", i + 1);
  click_voice = "voice/title_click.ogg";
  for (int i = 0; i < 5; ++i) click_voices[i] = VelaFormat("voice/title_click_%d.ogg", i + 1);
}

VelaTitleCall VelaChooseTitleCall(const VelaTitleContent& content, bool first_start,
                                  const std::function<uint32_t()>& tick) {
  const uint32_t m = tick() % 100;
  const auto& first_set = content.calls[0];
  if (first_start || m < 25) return VelaTitleCall{{first_set[0], first_set[1]}, 0};
  if (m <= 29) return VelaTitleCall{{first_set.begin(), first_set.end()}, -1000};
  // Of the 100 values of m, 40 (30 to 69) pick set 1, 27 pick set 2 and 3 pick set 3; a second
  // call to tick() then picks the voice.
  const int set = m <= 69 ? 0 : m <= 96 ? 1 : 2;
  static constexpr int kVoiceOfK[7] = {0, 0, 1, 1, 2, 3, 4};
  return VelaTitleCall{{content.calls[set][kVoiceOfK[tick() % 7]]}, 0};
}

std::string VelaChooseClickVoice(const VelaTitleContent& content, int32_t clicks,
                                 const std::function<uint32_t()>& tick) {
  if (clicks > 2000) return content.click_voices[tick() % 5];
  if (clicks > 1000) return content.click_voice;
  return "";
}

VelaTitleArrival VelaTitleButtonArrival(int32_t t) {
  if (t < 0) return VelaTitleArrival{3.0, 0};
  VelaTitleArrival arrival;
  // The first term takes the width from 3 to 1 over 160 ms. The second is a wobble of 0.2 that
  // fades over 800 ms; its period is about 640 ms (2π / 0.0098125).
  arrival.scale_x =
      EaseReal(kEaseLinear, 160, t, 3.0, 1.0) + EaseReal(kEaseSineOut, 800, t, 0.2, 0) * std::sin(t * 0.0098125);
  arrival.alpha = static_cast<uint8_t>(Ease(kEaseLinear, kVelaTitleArrivalMs, t, 0, 255));
  return arrival;
}

VelaTitleFocusLook VelaTitleButtonFocus(int32_t u) {
  return VelaTitleFocusLook{EaseReal(kEaseSineOut, kVelaTitleFocusMs, u, 1.0, 1.1), Ease(kEaseSineOut, 240, u, 0, -4)};
}

double VelaTitleLogoDrop(int32_t t) {
  if (t < 0) return -400;
  if (t >= kVelaTitleDropMs) return 0;
  // A quarter cosine gives -400 at 0 ms, about -283 at 70 ms and 0 at 140 ms, so the fall speeds
  // up until it lands.
  return -400 * std::cos(std::numbers::pi / 2 * t / kVelaTitleDropMs);
}

namespace {

// 1 - ((min(t, span) - span) / span)^2: 0 at the start, 1 from span on.
double Settled(int32_t t, int32_t span) {
  const double share = (std::min(t, span) - span) / static_cast<double>(span);
  return 1 - share * share;
}

}  // namespace

VelaTitleSquash VelaTitleLogoSettle(int32_t t) {
  const double a = t * 0.011214286, left = 1 - Settled(std::max(t, 0), kVelaTitleSettleMs);
  // At t 0 the logo is 1.6 tall and 1 wide. The angle turns once in about 560 ms, and by 1000 ms
  // only a quarter of the 0.6 is left.
  return VelaTitleSquash{1 - 0.6 * left * std::sin(a), 1 + 0.6 * left * std::cos(a)};
}

VelaTitleSquash VelaTitleLogoWobble(int32_t t, double amplitude, double* amplitude_now) {
  // Swings once in about 200 ms; w is also reported as the amplitude left, which the next click
  // adds to.
  const double a = t * 0.0314, w = (1 - Settled(std::max(t, 0), kVelaTitleWobbleMs)) * amplitude;
  if (amplitude_now) *amplitude_now = w;
  return VelaTitleSquash{1 - w * std::sin(a), 1 + w * std::cos(a)};
}
