// The names of the requests (VelaScenario::Request): the actions the
// toolbar, the key bindings, the system menu and scripts ask for. The
// performer answers the story's own ("win_hide", "autoplay", "history",
// ...), the game's system requests the rest ("system", "save", "load", ...);
// a name nobody handles is passed over with a debug line.
//
// Every part that asks for or answers a request names it from here.
#pragma once

namespace vela_request {

// ---- answered by the game (its system requests) ----------------------------------------
inline constexpr char kSystemMenu[] = "system";
inline constexpr char kSave[] = "save";
inline constexpr char kLoad[] = "load";
inline constexpr char kConfig[] = "config";
inline constexpr char kVolume[] = "volume";
inline constexpr char kReturnToTitle[] = "return";
inline constexpr char kQuickSave[] = "qsave";
inline constexpr char kQuickLoad[] = "qload";
// The quick save's parameter that asks the player first.
inline constexpr char kNeedConfirmation[] = "need_conf";

// ---- answered by the performer ------------------------------------------------------------
inline constexpr char kHideWindow[] = "win_hide";
inline constexpr char kQuit[] = "quit";
inline constexpr char kSkipToMenu[] = "skip_to_menu";
// The toolbar's stop button while skipping: ends skip-to-menu.
inline constexpr char kSkipToMenuEnd[] = "skip_to_menu_end";
inline constexpr char kAutoplay[] = "autoplay";
inline constexpr char kAutoplayBegin[] = "autoplay_begin";
inline constexpr char kAutoplayEnd[] = "autoplay_end";
inline constexpr char kHistory[] = "history";
inline constexpr char kMute[] = "mute";

}  // namespace vela_request
