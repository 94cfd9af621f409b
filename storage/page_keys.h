// The keys of a page node: the engine's description of one page, formed
// from a page row of the script and the page before it, which the performer
// shows, the page commands change, the text window and the history read and
// the save data keeps. And the keys of a menu node, the description a
// choice menu is built from and answers in.
//
// Every layer that reads or writes a page names its keys from here, so that
// a key is spelled once.
#pragma once

namespace vela_page_key {

// ---- the message ---------------------------------------------------------------
inline constexpr char kText[] = "text/text";
inline constexpr char kName[] = "text/name";
inline constexpr char kTrueName[] = "text/true_name";
inline constexpr char kVoice[] = "text/voice";
inline constexpr char kComment[] = "text/comment";

// ---- the pictures on the planes ------------------------------------------------------
inline constexpr char kBgNo[] = "plane/bg/no";
inline constexpr char kCg[] = "plane/cg";
inline constexpr char kCgNo[] = "plane/cg/no";
inline constexpr char kStand[] = "plane/stand";
// A stand slot's node (the slot number, 0 to 9), with its "name", "cloth",
// "face", ... under it.
inline constexpr char kStandSlot[] = "plane/stand/%d";
inline constexpr char kOverlap[] = "plane/overlap";
inline constexpr char kOverlapName[] = "plane/overlap/name";
inline constexpr char kZoomMode[] = "plane/zoom/mode";
inline constexpr char kZoomTime[] = "plane/zoom/time";

// ---- the music -------------------------------------------------------------------
inline constexpr char kMusicNo[] = "music/no";
inline constexpr char kMusicVolume[] = "music/volume";
inline constexpr char kMusicFrom[] = "music/from";

// ---- the page's settings (the page flag and the effect column's commands) ----------------
inline constexpr char kPageFlag[] = "page_setting/page_skip/pageflag";
inline constexpr char kReadFlag[] = "page_setting/page_skip/readflag";
inline constexpr char kWindowHide[] = "page_setting/window/hide";
inline constexpr char kSceneFade[] = "page_setting/scene_fade";
inline constexpr char kSceneFadeType[] = "page_setting/scene_fade/type";
inline constexpr char kSceneFadeTime[] = "page_setting/scene_fade/time";
inline constexpr char kSceneFadeNonWait[] = "page_setting/scene_fade/nonwait";
inline constexpr char kSceneFadeDynamic[] = "page_setting/scene_fade/dynamic";
inline constexpr char kSceneFadeReload[] = "page_setting/scene_fade/reload";
// The fade's own parameters, by name (the name follows).
inline constexpr char kSceneFadeParam[] = "page_setting/scene_fade/param/";
inline constexpr char kTextEffectName[] = "page_setting/text_effect/name";
inline constexpr char kTextEffectTime[] = "page_setting/text_effect/time";
inline constexpr char kTextSpeedTime[] = "page_setting/text_speed/time";
inline constexpr char kMusicFadeIn[] = "page_setting/music_fade/fadein_time";
inline constexpr char kMusicFadeOut[] = "page_setting/music_fade/fadeout_time";
inline constexpr char kMusicVolumeChange[] = "page_setting/music_fade/volchange_time";
inline constexpr char kVoiceVolume[] = "page_setting/voice_setting/volume";

// ---- the commands of the row ---------------------------------------------------------
// The effect column's command lines, and the continual effects running.
inline constexpr char kEffectLine[] = "effect/line";
inline constexpr char kEffectContinual[] = "effect/continual";
// The continual effects to start again when the page is shown (a load).
inline constexpr char kEffectInitial[] = "effect/initial";
// A command row's command and its parameters (a string array).
inline constexpr char kSequenceCommand[] = "sequence/command";
inline constexpr char kSequenceParam[] = "sequence/param";
// "$stand" clothes, by character id (the id follows).
inline constexpr char kClothInfo[] = "cloth_info/";
// Where the page stands in the script.
inline constexpr char kExecLine[] = "exec_ptr/lineno";

}  // namespace vela_page_key

namespace vela_menu_key {

inline constexpr char kTitle[] = "menu_info/title";
inline constexpr char kParam[] = "menu_info/param";
// The item ids in the order shown (a long array).
inline constexpr char kOrder[] = "menu_info/order";
// An item's node by its id, with "text", "jump", "jumpflag" and "show".
inline constexpr char kItem[] = "menu_item/%d";
// What the menu answers: the id chosen.
inline constexpr char kChosen[] = "result/id";

}  // namespace vela_menu_key
