// The keys of the story's trees (story_trees.h) that more than one part of
// the program reads or writes: the engine's system CDB (the modes of the
// run, the exit code, where the save data goes), the local CDB of the game
// in play and the global CDB the player keeps across games. The player's
// settings under the global "config" have their own list (VelaSettingCatalogue,
// docs/settings.md).
//
// Every layer names these keys from here, so that a key is spelled once.
#pragma once

namespace vela_system_key {

// ---- the modes of the run ------------------------------------------------------------
// Auto play and skip-to-menu: allowed (1) and running (not 0).
inline constexpr char kAutoPlayEnable[] = "avg/auto_play/enable";
inline constexpr char kAutoPlayState[] = "avg/auto_play/state";
inline constexpr char kSkipToMenuEnable[] = "avg/skip_to_menu/enable";
inline constexpr char kSkipToMenuState[] = "avg/skip_to_menu/state";
// Another character's viewpoint (1) and whose (the text window's look).
inline constexpr char kViewpointFrameType[] = "avg/viewpoint/frametype";
inline constexpr char kViewpointPerson[] = "avg/viewpoint/person";
// A gallery replay runs (no autosave at its menus).
inline constexpr char kMemoryReplay[] = "avg/memory/ismemory";
// The code the last run of the story ended with ("$exit").
inline constexpr char kExitCode[] = "exit/code";

// ---- the save data ------------------------------------------------------------------
inline constexpr char kAppName[] = "app/name";
inline constexpr char kThumbnail[] = "savedata/thumbnail";
inline constexpr char kThumbnailWidth[] = "savedata/thumbnail_size_cx";
inline constexpr char kThumbnailHeight[] = "savedata/thumbnail_size_cy";
inline constexpr char kRotatingFolder[] = "savestream/path";
inline constexpr char kGlobalFile[] = "global_savedata/filename";
// Not 0: the engine starts without reading the global save data.
inline constexpr char kGlobalInit[] = "global_savedata/init";

}  // namespace vela_system_key

namespace vela_local_key {

// The history screen is open (not 0), what it offers (1: the shown entry
// has a voice, a newer entry, an older entry), and its buttons' presses.
inline constexpr char kHistoryActive[] = "/system/history/active";
inline constexpr char kHistoryEnableVoice[] = "/system/history/enable/voice";
inline constexpr char kHistoryEnableNext[] = "/system/history/enable/next";
inline constexpr char kHistoryEnablePrev[] = "/system/history/enable/prev";
inline constexpr char kHistoryInputPrev[] = "/system/history/input/prev";
inline constexpr char kHistoryInputPlay[] = "/system/history/input/play";
inline constexpr char kHistoryInputNext[] = "/system/history/input/next";
inline constexpr char kHistoryInputStop[] = "/system/history/input/stop";
// The chapter the story is in (its "title"), kept with every save.
inline constexpr char kChapter[] = "/system/chaptor";
inline constexpr char kChapterTitle[] = "/system/chaptor/title";
// The line of the last load: no autosave at a menu on that line.
inline constexpr char kLastLoadLine[] = "/autosave/lastload_lineno";
// The protagonist's names: the default ones, the ones in force, and
// whether they differ (1: the texts are rewritten).
inline constexpr char kNamesChanged[] = "namemod/enable";
inline constexpr char kDefaultFirstName[] = "namemod/default/first";
inline constexpr char kDefaultLastName[] = "namemod/default/last";
inline constexpr char kCurrentFirstName[] = "namemod/current/first";
inline constexpr char kCurrentLastName[] = "namemod/current/last";

}  // namespace vela_local_key

namespace vela_global_key {

// The story variable "%memory%": 0, or 1 and 2 while a gallery replay runs.
inline constexpr char kMemory[] = "flags/%memory%";
// 1 once the toolbar's quick save has made a quick save.
inline constexpr char kQuickSaved[] = "/hanamuroi/system/qsaved";
// How often each ending was reached, by route code (the code follows).
inline constexpr char kExitFlags[] = "exitflags/";
// 0 until the logo has been shown once.
inline constexpr char kFirstStart[] = "mirekosta/isfirst";
// The names last decided in the name entry.
inline constexpr char kLastFirstName[] = "namemod/last_enter/first";
inline constexpr char kLastLastName[] = "namemod/last_enter/last";

}  // namespace vela_global_key
