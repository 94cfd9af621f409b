/*
 * Decides, before a window opens, whether the game's folder can start and what it lacks. Places
 * lists the five config.cfg places with their needs, and VelaStartFiles lists the files the start
 * and its screens read. VelaCheckStartFiles checks modules, then places on disk, then the project
 * table, then each file through the stream manager, sorting what is missing by need.
 * VelaMapStartFolders must first have mapped the logical folders onto the same places. The three
 * text functions turn a report into the player's message or the author's listing.
 */
#include "game/start_check.h"

#include <algorithm>

#include "base/ascii.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "game/game_app.h"
#include "platform/file_system.h"
#include "presentation/text/startup_fonts.h"
#include "screen_kit/choice_menu.h"
#include "screen_kit/message_window.h"
#include "screen_kit/select_window.h"
#include "screen_kit/text_window.h"
#include "screen_kit/yes_no_window.h"
#include "screens/title_motion.h"
#include "screens/title_screen.h"
#include "screens/toolbar.h"

namespace {

using Need = VelaFileNeed;

bool HasClass(const VelaGUID& id) {
  VelaInterfaceMngClass* manager = GetInterfaceMng();
  // With no interface manager every class counts as absent, so every module is reported missing.
  return manager && manager->FindFactory(id) != nullptr;
}

bool IsArchive(std::string_view place) {
  // Only the last four characters count, case ignored: "data/PIC.ARC" is an archive, a bare "arc"
  // is not.
  return place.size() >= 4 && vela_ascii::EqualsNoCase(place.substr(place.size() - 4), ".arc");
}

bool AnyArchive(const VelaArchiveSettings& places) {
  for (const std::string* place : {&places.scenario, &places.pic, &places.se, &places.voice, &places.music})
    if (IsArchive(*place)) return true;
  // Any added archive counts even when every named place is a plain folder.
  return !places.add.empty();
}

// A name counts only when the stream manager resolves it to a file.
bool Exists(IGStreamMng* streams, const std::string& name) { return (streams->Query(name) & kVelaResolveFileBit) != 0; }

// A place of config.cfg is on disk: the folder or file itself, or an
// archive on the way to it (a place inside an archive is found when it is
// read).
bool PlaceExists(const std::string& place) {
  std::string path;
  // Checks each prefix of the place in turn. A missing prefix means the place is missing, a file
  // is taken as an archive and ends the walk, and a folder lets the walk go on. For
  // "data/game.arc/pic", "data" is a folder, "data/game.arc" is a file, and the result is true
  // without looking for "pic".
  for (size_t begin = 0; begin < place.size();) {
    size_t slash = place.find_first_of("/\\", begin);
    if (slash == std::string::npos) slash = place.size();
    path += place.substr(begin, slash - begin);
    // A leading slash gives an empty first component, checked as the root; the next prefix then
    // begins with "/".
    const platform::PathKind kind = platform::GetPathKind(path.empty() ? "/" : path);
    if (kind == platform::PathKind::kMissing) return false;
    if (kind == platform::PathKind::kFile) return true;
    path += "/";
    begin = slash + 1;
  }
  // Reached when every component was a folder, or the place had no components at all.
  return true;
}

struct Place {
  const char* folder;  // the logical folder it holds
  // Points into the VelaArchiveSettings given to Places, which must outlive the list.
  const std::string* path;
  // The player-facing name of what the place holds, used in report lines.
  const char* use;
  Need need;
};

std::vector<Place> Places(const VelaArchiveSettings& places) {
  // Scenario and pictures are required; a missing sound effect, voice or music place never stops
  // the start.
  return {{"scenario", &places.scenario, "シナリオ", Need::kRequired},
          {"pic", &places.pic, "画像", Need::kRequired},
          {"se", &places.se, "効果音", Need::kOptional},
          {"voice", &places.voice, "ボイス", Need::kOptional},
          {"music", &places.music, "音楽", Need::kOptional}};
}

// The logical folder a file is read from ("parts" is in the pic place).
std::string FolderOf(const std::string& name) {
  // A name without a slash is its own folder.
  const std::string first = name.substr(0, name.find('/'));
  // "parts/title/x.pgx" belongs to pic, "se/a.ogg" to se.
  return first == "parts" ? "pic" : first;
}

// The report line: the logical name with its use in parentheses.
std::string Line(const VelaNeededFile& file) { return file.name + " (" + file.use + ")"; }

}  // namespace

std::vector<VelaNeededFile> VelaStartFiles() {
  std::vector<VelaNeededFile> files;
  // A default-constructed title content supplies the logo, music and voice names.
  const VelaTitleContent title;
  // The logo and the title.
  files.push_back({title.logo, "ロゴ", Need::kRequired});
  files.push_back({VelaTitleScreen::kPicture, "タイトル画面の背景と配置", Need::kRequired});
  files.push_back({VelaTitleScreen::kButtonPicture, "タイトル画面のボタン", Need::kRequired});
  files.push_back({VelaTitleScreen::kLogoPicture, "タイトルのロゴ", Need::kRequired});
  files.push_back({VelaTitleScreen::kBackdropPicture, "タイトルのロゴの背景", Need::kRequired});
  // The text window and the choice menu.
  files.push_back({kVelaTextWindowPicture, "テキストウインドウ", Need::kRequired});
  files.push_back({kVelaTextFramePicture, "テキストウインドウの配置", Need::kRequired});
  files.push_back({kVelaNamePlatePicture, "名前の枠", Need::kReplaced});
  files.push_back({kVelaWaitCursorPicture, "クリック待ちの印", Need::kReplaced});
  files.push_back({kVelaMenuItemPicture, "選択肢", Need::kRequired});
  files.push_back({kVelaMenuBadgePicture, "選択肢の番号", Need::kReplaced});
  // The common dialogs.
  files.push_back({VelaMessageWindow::kFramePicture, "お知らせのウインドウ", Need::kRequired});
  files.push_back({VelaYesNoWindow::kWindowPicture, "確認のウインドウ", Need::kRequired});
  files.push_back({VelaYesNoWindow::kButtonPicture, "確認のボタン", Need::kRequired});
  files.push_back({VelaSelectWindow::kFramePicture, "選択ウインドウの枠", Need::kRequired});
  files.push_back({VelaSelectWindow::kCursorPicture, "選択ウインドウのカーソル", Need::kRequired});
  // The toolbar: the story is played by keys without it.
  files.push_back({VelaToolbar::kLayoutPicture, "ツールバーの配置", Need::kReplaced});
  files.push_back({VelaToolbar::kBarPicture, "ツールバー", Need::kReplaced});
  files.push_back({VelaToolbar::kButtonPicture, "ツールバーのボタン", Need::kReplaced});
  files.push_back({VelaToolbar::kKnobPicture, "音量のつまみ", Need::kReplaced});
  files.push_back({VelaToolbar::kSliderPicture, "音量のバー", Need::kReplaced});
  files.push_back({VelaToolbar::kTipPicture, "ボタンの説明", Need::kReplaced});
  files.push_back({VelaToolbar::kAutoWindowPicture, "オートモードの窓", Need::kReplaced});
  files.push_back({VelaToolbar::kHistoryWindowPicture, "履歴の窓", Need::kReplaced});
  // The fonts: a system font stands in for a font file.
  const std::vector<std::string> fonts = VelaStartupFontFiles();
  // Only the first two entries are read, as the body and name fonts, so VelaStartupFontFiles must
  // return at least two.
  files.push_back({fonts[0], "本文の文字", Need::kReplaced});
  files.push_back({fonts[1], "名前の文字", Need::kReplaced});
  for (const std::string& pictograph : VelaStartupPictographFiles())
    files.push_back({pictograph, "文中の絵文字", Need::kReplaced});
  // The sounds.
  files.push_back({kVelaInterfaceSounds[0], "ボタンの選択音", Need::kOptional});
  files.push_back({kVelaInterfaceSounds[1], "ボタンの決定音", Need::kOptional});
  files.push_back({title.music, "タイトルの音楽", Need::kOptional});
  // Every voice of every title-call set is listed, each as optional.
  for (const auto& set : title.calls)
    for (const std::string& voice : set) files.push_back({voice, "タイトルコール", Need::kOptional});
  for (const std::string& voice : title.opening) files.push_back({voice, "タイトル画面の声", Need::kOptional});
  files.push_back({title.click_voice, "ロゴを押したときの声", Need::kOptional});
  for (const std::string& voice : title.click_voices) files.push_back({voice, "ロゴを押したときの声", Need::kOptional});
  return files;
}

void VelaMapStartFolders(IGStreamMng* streams, const VelaArchiveSettings& places) {
  // Without a stream manager nothing is mapped.
  if (!streams) return;
  VelaApplyArchiveSettings(streams, places);
  // Without a pic place the game's own folder "pic" holds the pictures, and
  // the parts are in it as well.
  if (places.pic.empty()) streams->SetFolder("parts", "pic/parts/");
  // The pic place is left to VelaApplyArchiveSettings. Each other place is mapped only when
  // config.cfg names it; an empty one is not mapped here.
  for (const Place& place : Places(places))
    if (place.path != &places.pic && !place.path->empty()) streams->SetFolder(place.folder, *place.path);
}

VelaStartReport VelaCheckStartFiles(IGStreamMng* streams, const VelaArchiveSettings& places) {
  VelaStartReport report;
  // The modules first: without the cipher no archive opens, and every file
  // in one would be reported missing as well.
  const struct {
    const VelaGUID& id;
    const char* module;
  } modules[] = {
      {vela_id::kDisplayClass, "display_dib"},
      {vela_id::kBgClass, "graph"},
      {vela_id::kPgxLoaderClass, "loader"},
  };
  // Each missing module adds its own line, and checking goes on.
  for (const auto& needed : modules)
    if (!HasClass(needed.id)) report.cannot_start.push_back(std::string("モジュール ") + needed.module);
  // Returns with only the module lines: without the cipher every archived file would also be
  // listed as missing.
  if (AnyArchive(places) && !HasClass(vela_id::kSecureMng)) {
    report.cannot_start.push_back("モジュール secure (アーカイブの暗号)");
    return report;
  }
  std::vector<std::string> missing_folders;
  for (const Place& place : Places(places)) {
    // An empty place means the game's own folder and is not looked for on disk.
    if (place.path->empty() || PlaceExists(*place.path)) continue;
    // Recorded so that the files of this folder are not listed one by one below.
    missing_folders.push_back(place.folder);
    VelaNeededFile file{*place.path, std::string(place.use) + "のアーカイブかフォルダ", place.need};
    // A missing required place stops the start; an optional one is only listed.
    if (place.need == Need::kRequired)
      report.cannot_start.push_back(Line(file));
    else
      report.optional.push_back(file);
  }
  // Without a stream manager only modules and places are checked.
  if (!streams) return report;
  const bool scenario_missing =
      std::find(missing_folders.begin(), missing_folders.end(), "scenario") != missing_folders.end();
  // Either the text or the binary project table will do, though the line names only the text one.
  // Skipped when the scenario place is itself missing.
  if (!scenario_missing && !Exists(streams, "scenario/_project.csv") && !Exists(streams, "scenario/_project.bcs"))
    report.cannot_start.push_back("scenario/_project.csv (シナリオの一覧)");
  for (const VelaNeededFile& file : VelaStartFiles()) {
    // Skips files under a missing place, including parts files when the pic place is missing,
    // since FolderOf maps them to pic.
    if (std::find(missing_folders.begin(), missing_folders.end(), FolderOf(file.name)) != missing_folders.end())
      continue;  // its place is named
    if (Exists(streams, file.name)) continue;
    // Each need lands in exactly one list: required files as a line, the others as entries that
    // keep their use.
    if (file.need == Need::kRequired) report.cannot_start.push_back(Line(file));
    if (file.need == Need::kReplaced) report.replaced.push_back(file);
    if (file.need == Need::kOptional) report.optional.push_back(file);
  }
  return report;
}

std::vector<std::string> VelaFindStartProblems(IGStreamMng* streams, const VelaArchiveSettings& places) {
  return VelaCheckStartFiles(streams, places).cannot_start;
}

std::string VelaStartProblemMessage(const std::vector<std::string>& problems) {
  std::string message = "ゲームを始められません。次のものが見つかりません:";
  // Each problem goes on its own line indented by two spaces; an empty list leaves only the
  // heading.
  for (const std::string& problem : problems) message += "\n  " + problem;
  return message;
}

std::string VelaReplacedFilesMessage(const VelaStartReport& report) {
  // Only replaced files are named to the player; optional ones are left out.
  if (report.replaced.empty()) return "";
  std::string message = "次のゲームのファイルが見つかりません。\nこれらなしでゲームを続けます:";
  for (const VelaNeededFile& file : report.replaced) message += "\n  " + Line(file);
  return message;
}

std::string VelaStartReportText(const VelaStartReport& report) {
  // The first line alone tells whether any cannot-start lines follow.
  std::string text = report.CanStart() ? "the game can start\n" : "the game cannot start; missing:\n";
  for (const std::string& problem : report.cannot_start) text += "  " + problem + "\n";
  // Each later section gets its heading only when it has entries.
  if (!report.replaced.empty()) text += "missing, the game does without (something stands in, or it is not shown):\n";
  for (const VelaNeededFile& file : report.replaced) text += "  " + Line(file) + "\n";
  if (!report.optional.empty()) text += "missing, optional (skipped):\n";
  for (const VelaNeededFile& file : report.optional) text += "  " + Line(file) + "\n";
  // Added only when nothing at all is missing.
  if (report.CanStart() && report.replaced.empty() && report.optional.empty())
    text += "every file the start and the screens read is there\n";
  return text;
}
