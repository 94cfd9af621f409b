// The entries of the save and load screen: what one listed save file is
// (read and checked once, when the list is built), the rules that decide
// how it is shown (the page the screen opens on, the date, the chapter
// title's style, the order of the rotating saves, the question asked), and
// the button that shows it in a page's list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/component/guids.h"
#include "framework/component/ref_ptr.h"
#include "framework/module_api/picture.h"
#include "scenario/save_data.h"
#include "screen_kit/kit_button.h"
#include "storage/cdb.h"

// The pictures of the screen, under "pic/parts/save/".
struct VelaSavePictures {
  ref_ptr<IGBg> layout;     // save.pgx: the background and the layers
  ref_ptr<IGBg> title_bar;  // ttl_bg.pgx
  ref_ptr<IGBg> title;      // ttl_save.pgx or ttl_load.pgx
  ref_ptr<IGBg> close;      // btn_close.pgx
  ref_ptr<IGBg> pages;      // btn_page.pgx
  ref_ptr<IGBg> entry;      // data.pgx
  ref_ptr<IGBg> empty;      // data_non.pgx
  ref_ptr<IGBg> small_digits;
  ref_ptr<IGBg> large_digits;
  ref_ptr<IGBg> info_frame;
  ref_ptr<IGBg> scroll_bar;
  ref_ptr<IGBg> scroll_knob;
  ref_ptr<IGBg> scroll_up;
  ref_ptr<IGBg> scroll_down;
};

inline constexpr int32_t kVelaSaveSlotsPerPage = 10;
inline constexpr int32_t kVelaSaveSlotPages = 5;
inline constexpr int32_t kVelaSaveLastSlot = kVelaSaveSlotsPerPage * kVelaSaveSlotPages;
// The global value that remembers the slot of the last save.
inline constexpr char kVelaLastSaveKey[] = "/hanamuroi/system/lastsave";

// The slot file of a slot number: "save/data%03d.sav".
std::string VelaSlotFileName(int32_t slot);

// The page the screen opens on for the remembered slot: (slot - 1) div 10,
// the slot held to 0 .. 50 first (an edited value opens a page that exists;
// 0 and below open page 0).
int32_t VelaSaveOpeningPage(int32_t last_save);

// The entry's date: the local time of the last change as month, day, hour
// and minute, "%-2d月%02d日%02d時%02d分" (a one-digit month is followed by a
// space).
std::string VelaSaveDateText(int64_t write_time);

// How a chapter title is written: the font set and how far below the
// rectangle's top, by its length in bytes (up to 16 the message-font set at
// the top, 17 to 22 the 12-pixel set 2 lower, longer the 10-pixel set 6
// lower).
struct VelaChapterStyle {
  VelaGUID font_set;
  int32_t drop = 0;
};
VelaChapterStyle VelaChapterTitleStyle(std::string_view title);

// One file a page lists.
struct VelaSaveEntry {
  std::string path;  // the slot file, or the rotating save's path
  int32_t slot = 0;  // 1 .. 50, 0 for a rotating save (no number shown)
  VelaSaveFileCheck file;
  // Saved into during this opening of the screen: read again and rebuilt.
  bool saved = false;
  // The thumbnail as the entry shows it (the event picture's prepared
  // thumbnail over the saved one), made when the entry is first shown.
  ref_ptr<IGBg> thumbnail;

  bool Exists() const { return file.state != VelaSaveFileState::kMissing; }
  bool Loadable() const { return file.state == VelaSaveFileState::kLoadable; }
  bool Damaged() const { return file.state == VelaSaveFileState::kDamaged; }
  // The chapter title of its description ("" without one).
  std::string ChapterTitle() const;
  // The saved page's message text.
  std::string PageText() const;
  // The file's own name, without its folder.
  std::string FileName() const;
};

// The rotating saves newest first by their last change; saves of the same
// second by name, the later name (the higher digit) first.
void VelaSortNewestFirst(std::vector<VelaSaveFileRecord>* records);

enum class VelaSaveMode { kSave = 0, kLoad = 1 };

// The question asked before acting on a confirmed entry, or null when the
// entry is not acted on at all (loading an empty slot).
const char* VelaSaveQuestion(VelaSaveMode mode, const VelaSaveEntry& entry);

// The texts the screen shows.
inline constexpr char kVelaAskOverwrite[] = "上書きセーブしてもよろしいですか？";
inline constexpr char kVelaAskSave[] = "セーブしてもよろしいですか？";
inline constexpr char kVelaAskLoad[] = "ロードしてもよろしいですか？";
inline constexpr char kVelaAskOverwriteDamaged[] =
    "このセーブデータは壊れています。\n上書きセーブしてもよろしいですか？";
inline constexpr char kVelaAskLoadEarlier[] =
    "ゲームの更新でセーブした位置がなくなったため、\n少し前から始まります。ロードしてもよろしいですか？";
inline constexpr char kVelaDamagedLabel[] = "壊れたデータ";
inline constexpr char kVelaEarlierMark[] = "※更新前";

// The picture an entry shows as its thumbnail: the saved one, with the
// prepared thumbnail of the event picture on screen when it was saved (the
// table's "/cg/<no>/thumbnail" for the description's "page/plane/cg/no")
// drawn over it. Null without a saved thumbnail.
ref_ptr<IGBg> VelaMakeEntryThumbnail(const VelaSaveEntry& entry, IGCDBNode* table);

// Digits side by side, left to right from the sprite's origin: each a cell
// of the digit picture (cell d shows the digit d).
ref_ptr<IGSprite> VelaMakeNumberSprite(IGBg* digits, int32_t number);

// A picture of the thumbnail stretched to width x height (null without one).
ref_ptr<IGBg> VelaFitPicture(IGBg* picture, int32_t width, int32_t height);

// The button of one entry: the entry frame ("data.pgx" with its looks, or
// "data_non.pgx" for an empty slot), the slot number,
// and for a readable file its thumbnail, date and chapter title, for a
// damaged one a label and its file name.
class VelaSaveEntryButton : public VelaKitButton {
 public:
  // The looks of "data.pgx": off, on, focused, on and focused, disabled.
  static VelaPartsCells EntryCells() { return VelaPartsCells{0, 1, 2, 3, 4, 4}; }
  // A damaged file: the disabled look, the focused ones while focused.
  static VelaPartsCells DamagedCells() { return VelaPartsCells{4, 4, 2, 3, 4, 4}; }

  // False when a picture it needs is missing. size: the button's size.
  bool Build(const VelaSavePictures& pictures, const VelaSaveEntry& entry, VelaSize size);
  IGSprite* Number() const { return number_.get(); }
  IGSpriteBg* Thumbnail() const { return thumbnail_.get(); }
  IGSpriteBg* Date() const { return date_.get(); }
  IGSpriteBg* Title() const { return title_.get(); }
  IGSpriteBg* Label() const { return label_.get(); }
  IGSpriteBg* FileNameText() const { return file_name_.get(); }
  IGSpriteBg* Mark() const { return mark_.get(); }

 private:
  void AddReadable(const VelaSavePictures& pictures, const VelaSaveEntry& entry);
  void AddDamaged(const VelaSavePictures& pictures, const VelaSaveEntry& entry);

  ref_ptr<IGSprite> number_;
  ref_ptr<IGSpriteBg> thumbnail_;
  ref_ptr<IGSpriteBg> date_;
  ref_ptr<IGSpriteBg> title_;
  ref_ptr<IGSpriteBg> label_;
  ref_ptr<IGSpriteBg> file_name_;
  ref_ptr<IGSpriteBg> mark_;
};
