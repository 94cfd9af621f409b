/*
 * Builds the row specifications of the settings screen's three pages and gives each page its fixed
 * pixel layout. Rows come from small helpers. Choice takes its default from the option whose label
 * ends in the mark. Slider takes its default from the integer catalogue entry with the same key.
 * Plain makes rows that carry only a kind and a label. GameRows, SoundRows and KeyRows assemble
 * each page in display order. VelaConfigRowsOf and VelaConfigLayoutOf pick among them by page, and
 * VelaReadSpeakers supplies the speaker list that SoundRows turns into per-speaker volume sliders.
 */
#include "screens/config_pages.h"

#include <algorithm>
#include <string_view>

#include "scenario/config.h"
#include "scenario/key_bindings.h"

namespace {

// Compared and appended as UTF-8 bytes, so its size() is a byte count, not one character.
constexpr std::string_view kDefaultMark = "★";

// ---- the layouts ----------------------------------------------------------------------

// The game page: fifteen rows of 32 pixels; the choices start at 360 and
// reach 620.
constexpr VelaConfigLayout kGameLayout{
    {60, 10}, {600, 480}, 20, 32, 0, {340, 32}, 18, {260, 32}, 0, {0, 0}, {240, 0},
};
// The sound page: rows of 30 pixels; a slider at 220 with its sample
// button 280 to the right.
constexpr VelaConfigLayout kSoundLayout{
    {100, 100}, {600, 240}, 20, 30, 0, {200, 32}, 11, {200, 32}, 0, {0, 0}, {280, 0},
};
// The keys page: an action's label, its key and its gamepad button.
constexpr VelaConfigLayout kKeysLayout{
    {60, 40}, {600, 416}, 20, 32, 0, {220, 32}, 12, {200, 32}, 23, {160, 32}, {0, 0},
};

// ---- building rows ----------------------------------------------------------------------

// Options given as "label = value" pairs; the label ending in "★" is the
// default (the mark stays in the label, as the list shows it).
VelaConfigRowSpec Choice(const char* label, const char* key, std::vector<VelaConfigOption> options,
                         const char* sample = "") {
  VelaConfigRowSpec row;
  row.kind = VelaConfigRowKind::kChoice;
  row.label = label;
  row.key = key;
  // Every option whose label ends in the mark sets default_text, so if several do, the last wins.
  // If none does, default_text stays empty and VelaConfigChoice::SetDefault writes nothing. For
  // example, {"通常★", "normal"} gives default_text "normal".
  for (const VelaConfigOption& option : options) {
    const std::string_view text = option.label;
    if (text.size() >= kDefaultMark.size() && text.substr(text.size() - kDefaultMark.size()) == kDefaultMark)
      row.default_text = option.value;
  }
  // Moved only after the loop, which reads the options by reference.
  row.options = std::move(options);
  row.sample = sample;
  return row;
}

// A slider's default is the setting's own (docs/settings.md), or 0 for a key
// without one (a speaker's volume).
VelaConfigRowSpec Slider(std::string label, std::string key, int32_t minimum, int32_t maximum,
                         std::string sample = "") {
  VelaConfigRowSpec row;
  row.kind = VelaConfigRowKind::kSlider;
  row.label = std::move(label);
  row.key = std::move(key);
  row.minimum = minimum;
  row.maximum = maximum;
  row.step = 1;
  // The whole catalogue is scanned and a later matching integer entry overrides an earlier one. A
  // key that matches no integer setting keeps default_value 0.
  for (const VelaSettingSpec& setting : VelaSettingCatalogue())
    if (setting.is_integer && row.key == setting.key) row.default_value = setting.default_integer;
  row.sample = std::move(sample);
  return row;
}

// Used for the keys page's heading, status and action rows, whose key stays empty.
VelaConfigRowSpec Plain(VelaConfigRowKind kind, std::string label = "") {
  VelaConfigRowSpec row;
  row.kind = kind;
  row.label = std::move(label);
  return row;
}

// The six actions offered for a mouse button. The one whose value equals default_value gets the
// mark, which Choice then reads back as the default. ButtonActions("autoplay") labels "オートプレイ★",
// so the row's default_text becomes "autoplay". A value matching no action leaves the row without
// a default.
std::vector<VelaConfigOption> ButtonActions(const char* default_value) {
  std::vector<VelaConfigOption> options = {
      {"メッセージスキップ", "message_skip"}, {"システムメニュー", "system_menu"}, {"ウインドウ消去", "window_hide"},
      {"次の選択肢へ飛ばす", "skip_to_menu"}, {"オートプレイ", "autoplay"},        {"ミュート切り替え", "mute_switch"},
  };
  for (VelaConfigOption& option : options)
    if (option.value == default_value) option.label += kDefaultMark;
  return options;
}

std::vector<VelaConfigRowSpec> GameRows() {
  return {
      Choice("ディスプレーモード", "screen/screen",
             {{"ウインドウモード★", "window"},
              {"フルスクリーンモード(16bit)", "full16"},
              {"フルスクリーンモード(32bit)", "full32"}}),
      // Once chosen, a sample text shows at the speed.
      Choice("文字速度", "screen/text_speed", {{"高速", "high"}, {"通常★", "normal"}}, kVelaSampleText),
      Choice("画面演出", "screen/screen_effect", {{"高速", "high"}, {"通常★", "normal"}}),
      Choice("テキストウィンドウ濃度", "screen/textwindow_alpha", {{"濃い", "1"}, {"通常★", "0"}, {"薄い", "-1"}}),
      Choice("マウスカーソル自動移動", "screen/mouse_move", {{"有り", "enable"}, {"無し★", "disable"}}),
      Choice("マウスカーソル自動消去", "screen/mouse_hide",
             {{"２秒", "2sec"}, {"５秒★", "5sec"}, {"１０秒", "10sec"}, {"無し", "disable"}}),
      Choice("メッセージスキップ", "avg/message_skip", {{"既読メッセージのみ★", "readonly"}, {"すべて", "all"}}),
      Choice("履歴表示時、画面表示も変更する", "history/screen_replay", {{"有効★", "enable"}, {"無効", "disable"}}),
      Choice("履歴表示時、音声を自動再生する", "history/voice_auto_replay", {{"有効★", "enable"}, {"無効", "disable"}}),
      Slider("オートプレイでの改ページウェイト", "avg/autoplay_speed", -5, 5),
      Choice("ＣＰＵ使用率", "system/cpu_share",
             {{"低い", "-2"}, {"低め", "-1"}, {"通常★", "0"}, {"高め", "1"}, {"高い", "2"}, {"制御無し", "max"}}),
      Choice("セーブデータ履歴最大数", "system/max_save/history",
             {{"無制限", "infinite"},
              {"５００", "500"},
              {"２００", "200"},
              {"１００★", "100"},
              {"５０", "50"},
              {"無し", "0"}}),
      Choice(
          "オートセーブ履歴最大数", "system/max_save/autosave",
          {{"無制限", "infinite"}, {"１００", "100"}, {"３０", "30"}, {"２０★", "20"}, {"１０", "10"}, {"無し", "0"}}),
      Choice("マウス右ボタンカスタマイズ", "key_config/right_button", ButtonActions("system_menu")),
      Choice("マウス中ボタンカスタマイズ", "key_config/middle_button", ButtonActions("autoplay")),
  };
}

// The master volume first, which the toolbar's slider also sets; then the
// music, the effects and the voices, each speaker's voices, and the music
// while a voice plays.
std::vector<VelaConfigRowSpec> SoundRows(const std::vector<VelaSpeaker>& speakers) {
  // The four fixed sliders run from -10 to 0. Only the effects and voices sliders carry a sample
  // name, so only they get a sample button.
  std::vector<VelaConfigRowSpec> rows = {
      Slider("マスターボリューム", "volume/master", -10, 0),
      Slider("音楽ボリューム", "volume/bgm", -10, 0),
      Slider("効果音ボリューム", "volume/se", -10, 0, kVelaSampleEffect),
      Slider("音声ボリューム", "volume/voice", -10, 0, kVelaSampleVoice),
  };
  // Speakers past the cap are dropped in table order: with ten speakers, only the first eight get
  // rows.
  const size_t shown = std::min(speakers.size(), kVelaMaxSpeakerRows);
  // Each speaker's key is "volume/name/" plus its name. The sample is the speaker's id only when
  // it has a voice file; otherwise it is empty and the slider builds no sample button.
  for (size_t i = 0; i < shown; ++i)
    rows.push_back(Slider(speakers[i].name, "volume/name/" + speakers[i].name, -10, 0,
                          speakers[i].voice.empty() ? "" : speakers[i].id));
  // Comes after all speaker rows, so its place depends on how many speakers there are.
  rows.push_back(Choice("音声再生時の音楽音量", "avg/music_over_voice",
                        {{"大幅に下げる", "down_more"}, {"少し下げる", "down"}, {"下げない★", "disable"}}));
  return rows;
}

// A heading row, then one kKeys row per bindable action holding that action's index, then a status
// row. N actions therefore give N + 2 rows, with the status line always last.
std::vector<VelaConfigRowSpec> KeyRows() {
  std::vector<VelaConfigRowSpec> rows = {Plain(VelaConfigRowKind::kHeading)};
  const std::vector<VelaBindableAction>& actions = VelaBindableActions();
  for (size_t i = 0; i < actions.size(); ++i) {
    VelaConfigRowSpec row = Plain(VelaConfigRowKind::kKeys, actions[i].label);
    row.action = i;
    rows.push_back(row);
  }
  rows.push_back(Plain(VelaConfigRowKind::kStatus));
  return rows;
}

}  // namespace

// Any page other than kSound or kKeys, including an out-of-range value, gets the game layout. The
// references are to namespace-scope constants, so they stay valid.
const VelaConfigLayout& VelaConfigLayoutOf(VelaConfigPage page) {
  switch (page) {
    case VelaConfigPage::kSound:
      return kSoundLayout;
    case VelaConfigPage::kKeys:
      return kKeysLayout;
    default:
      return kGameLayout;
  }
}

// Empty when tables is null or has no "speaker" node. The names array drives the loop, and ids and
// voices are read at the same index. An entry with an empty name is skipped, and an empty id falls
// back to the name.
std::vector<VelaSpeaker> VelaReadSpeakers(IGCDBNode* tables) {
  std::vector<VelaSpeaker> speakers;
  IGCDBNode* node = tables ? tables->FindNode("speaker") : nullptr;
  if (!node) return speakers;
  IGCDBDataStringArray* names = node->GetStringArray("names");
  IGCDBDataStringArray* ids = node->GetStringArray("ids");
  IGCDBDataStringArray* voices = node->GetStringArray("voices");
  for (int32_t i = 0; i < names->GetCount(); ++i) {
    std::string name = names->GetAt(i);
    if (name.empty()) continue;
    std::string id = ids->GetAt(i);
    speakers.push_back(VelaSpeaker{name, id.empty() ? name : id, voices->GetAt(i)});
  }
  return speakers;
}

// As with the layouts, any page other than kSound or kKeys yields the game rows.
std::vector<VelaConfigRowSpec> VelaConfigRowsOf(VelaConfigPage page, const std::vector<VelaSpeaker>& speakers) {
  switch (page) {
    case VelaConfigPage::kSound:
      return SoundRows(speakers);
    case VelaConfigPage::kKeys:
      return KeyRows();
    default:
      return GameRows();
  }
}
