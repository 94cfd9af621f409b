// What a page allows: whether it may be skipped and how far, whether it goes
// on by itself and after how long, whether it ends its message; the time an
// automatic page waits for its text; and what changed on screen since the
// page before.
#pragma once

#include <cstdint>
#include <string_view>

#include "storage/cdb.h"

// The skip cap of a page that may go by at any level.
inline constexpr int32_t kVelaFullSkipCap = 6;
// The cap of an unread page while the player skips read pages only.
inline constexpr int32_t kVelaUnreadSkipCap = 2;
// The wait of a "w" page without its own time.
inline constexpr int32_t kVelaWaitPageMs = 700;

struct VelaPageMode {
  bool skippable = true;
  int32_t skip_cap = kVelaFullSkipCap;
  bool automatic = false;
  int32_t wait_ms = 0;
  bool ends_message = true;
};

// What besides the page flag decides the mode.
struct VelaPageModeContext {
  bool read_before = false;     // "page_setting/page_skip/readflag"
  bool skip_read_only = false;  // "config/avg/message_skip" is "readonly"
  bool auto_play = false;       // "avg/auto_play/state" is not 0
};

// The mode of a page flag ("page_setting/page_skip/pageflag"): a comma-
// separated list whose first word (in any case) names the mode: "page",
// "s"/"stop", "p"/"pause", "w"/"wait", "a"/"auto", or none.
VelaPageMode VelaDerivePageMode(std::string_view pageflag, const VelaPageModeContext& context);
// The page's own flag and read mark, the player's setting and the engine's
// auto play, read from the page, the global "config" tree and the system CDB.
VelaPageMode VelaDerivePageMode(IGCDBNode* page, IGCDBNode* config, IGCDBNode* system);

// The effective skip level (the engine's, capped by the page) and the page
// level (the engine's, or 0 on a page that cannot be skipped).
inline int32_t VelaEffectiveSkipLevel(const VelaPageMode& mode, int32_t engine_level) {
  return engine_level < mode.skip_cap ? engine_level : mode.skip_cap;
}
inline int32_t VelaPageSkipLevel(const VelaPageMode& mode, int32_t engine_level) {
  return mode.skippable ? engine_level : 0;
}

// How long an automatic page shows its text (ms): a base time and a cost per
// character by its class, all scaled by the player's speed step (-5 .. 5,
// "config/avg/autoplay_speed"; higher is slower).
int32_t VelaAutoWaitTime(std::string_view text, int32_t speed);

// The VelaSceneChange bits: what differs between the previous page
// (null: none, the first page of a run) and the page.
enum VelaSceneChange : int32_t {
  kSceneChangeCG = 1,
  kSceneChangeBg = 2,
  kSceneChangeStands = 4,
  kSceneChangeWindow = 8,
  kSceneChangeOverlay = 16,
};
// window_visible: the text window is shown now; history_open: the history
// screen is open (the window's state then does not count).
int32_t VelaFindSceneChange(IGCDBNode* page, IGCDBNode* previous, bool window_visible, bool history_open);
