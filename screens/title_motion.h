// The title screen's motion and its voices, as plain functions of time (and
// of the tick count where the voices are drawn by chance), so that the
// sprites only apply them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The voices of the title, content of the game: three sets of five
// title-call voices (one per heroine, in a fixed order), the pair played as
// the title opens, and the voices that answer clicks on the title logo.
struct VelaTitleContent {
  std::string logo = "parts/title/torv.pgx";
  std::string music = "music/BGM01.wav";
  std::array<std::array<std::string, 5>, 3> calls;
  std::array<std::string, 2> opening;
  std::string click_voice;
  std::array<std::string, 5> click_voices;

  // The demo game's names: "voice/title_call_<set>_<voice>.ogg",
  // "voice/title_open_<n>.ogg", "voice/title_click.ogg" and
  // "voice/title_click_<n>.ogg", numbered from 1.
  VelaTitleContent();
};

// The title call played after the logo: the voices, played together, and
// the volume each is set to (0: as they are).
struct VelaTitleCall {
  std::vector<std::string> voices;
  int32_t volume = 0;
};

// m = tick() mod 100, read once. The first start, or m below 25: voices 1
// and 2 of set 1; m from 25 to 29: all of set 1 at -1000; otherwise one voice
// of set 1 (m up to 69), set 2 (up to 96) or set 3, by k = tick() mod 7 read
// again: voice 1 for k 0 and 1, voice 2 for 2 and 3, then voices 3, 4, 5.
VelaTitleCall VelaChooseTitleCall(const VelaTitleContent& content, bool first_start,
                                  const std::function<uint32_t()>& tick);

// The voice that answers the click-th accepted click on the logo: none up to
// 1000, the fixed voice up to 2000, then one of five by tick() mod 5.
std::string VelaChooseClickVoice(const VelaTitleContent& content, int32_t clicks,
                                 const std::function<uint32_t()>& tick);

// A title button flying in, t ms after its start: its scale across (it
// arrives three times wide and settles with a fading wobble) and opacity.
struct VelaTitleArrival {
  double scale_x = 1;
  uint8_t alpha = 255;
};
inline constexpr int32_t kVelaTitleArrivalMs = 800;
VelaTitleArrival VelaTitleButtonArrival(int32_t t);

// A title button's focus motion at u ms of growing (0..400): the uniform
// scale (up to 1.1) and how far its face rises (down to -4).
struct VelaTitleFocusLook {
  double scale = 1;
  int32_t rise = 0;
};
inline constexpr int32_t kVelaTitleFocusMs = 400;
VelaTitleFocusLook VelaTitleButtonFocus(int32_t u);

// The title logo's squash and stretch: the scale on each axis.
struct VelaTitleSquash {
  double scale_x = 1;
  double scale_y = 1;
};
// Dropping in, t ms after the drop began: the offset from its place (it
// falls 400 pixels in 140 ms), and a squash that dies away over 2000 ms.
inline constexpr int32_t kVelaTitleDropMs = 140;
inline constexpr int32_t kVelaTitleSettleMs = 2000;
double VelaTitleLogoDrop(int32_t t);
VelaTitleSquash VelaTitleLogoSettle(int32_t t);
// Wobbling t ms after a click with the amplitude at the click: the squash
// and the amplitude left (0 from 1800 ms on).
inline constexpr int32_t kVelaTitleWobbleMs = 1800;
VelaTitleSquash VelaTitleLogoWobble(int32_t t, double amplitude, double* amplitude_now);
