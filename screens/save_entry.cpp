/*
 * Turns a checked save file into what the save and load screen shows. Free functions derive the
 * slot file name, the opening page, the date text, the chapter title's style, the order of the
 * rotating saves and the confirmation question from an entry. Others build the pictures an entry
 * needs: its thumbnail with the event picture drawn over it, a copy stretched to a size, and a row
 * of digit sprites. VelaSaveEntryButton::Build assembles one entry's button from the screen's
 * pictures: the frame and its looks, the slot number, and then either the readable file's
 * thumbnail, date, chapter title and mark, or the damaged file's label and file name. Each child
 * sprite is kept in a member as well as added to the button.
 */
#include "screens/save_entry.h"

#include <algorithm>
#include <cstring>

#include "base/string_format.h"
#include "framework/component/interface_mng.h"
#include "framework/module_api/picture_sprite.h"
#include "platform/clock.h"
#include "presentation/bg_info.h"
#include "presentation/bg_mng.h"
#include "presentation/sprite_base.h"
#include "screen_kit/parts_button.h"
#include "screen_kit/text_picture.h"
#include "storage/cdb_access.h"
#include "storage/page_keys.h"

namespace {

// The byte lengths of a chapter title up to which the larger fonts are used, and how many pixels
// the smaller fonts' text is moved down.
constexpr size_t kMessageFontTitleBytes = 16;
constexpr size_t k12PixelTitleBytes = 22;
constexpr int32_t k12PixelDrop = 2;
constexpr int32_t k10PixelDrop = 6;
// The children of an entry's button, above its frame (priority 0).
constexpr int32_t kThumbnailPriority = 1, kNumberPriority = 2, kTextPriority = 3;

// Only the body font varies; ruby text always uses the small font set.
VelaTextFonts FontsOf(const VelaGUID& set) {
  VelaTextFonts fonts;
  fonts.body_font_set = set;
  fonts.ruby_font_set = vela_id::kScreenSmallFontSet;
  return fonts;
}

// A text drawn into a picture shown by a sprite at rect (moved down by drop).
ref_ptr<IGSpriteBg> TextSprite(const std::string& text, const VelaGUID& set, const VelaRect& rect, int32_t drop = 0) {
  // The picture is rendered drop pixels shorter so that, once moved down by drop, its bottom still
  // meets the rectangle's bottom. A 30-pixel rectangle with drop 6 gives a 24-pixel picture
  // starting 6 pixels lower. The result is null if either the picture or the sprite cannot be
  // made.
  ref_ptr<IGBg> picture = VelaRenderText(text.c_str(), FontsOf(set), rect.Width(), rect.Height() - drop, 0);
  ref_ptr<IGSpriteBg> sprite = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  if (!picture || !sprite) return nullptr;
  sprite->SetBg(picture.get());
  sprite->SetPos(rect.left, rect.top + drop, 0);
  return sprite;
}

// Returns null without a picture, so callers test the result before adding it.
ref_ptr<IGSpriteBg> PictureSprite(IGBg* picture, int32_t x, int32_t y) {
  ref_ptr<IGSpriteBg> sprite = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  if (!sprite || !picture) return nullptr;
  sprite->SetBg(picture);
  sprite->SetPos(x, y, 0);
  return sprite;
}

}  // namespace

// Slot 7 gives "save/data007.sav".
std::string VelaSlotFileName(int32_t slot) { return VelaFormat("save/data%03d.sav", slot); }

int32_t VelaSaveOpeningPage(int32_t last_save) {
  // For example, 23 gives (23 - 1) / 10 = page 2, 10 gives page 0, 60 is held to 50 and gives page
  // 4, and -3 is held to 0 and gives page 0.
  const int32_t slot = std::clamp(last_save, 0, kVelaSaveLastSlot);
  return slot == 0 ? 0 : (slot - 1) / kVelaSaveSlotsPerPage;
}

std::string VelaSaveDateText(int64_t write_time) {
  const platform::LocalDateTime local = platform::LocalTimeOf(write_time);
  // The month left-aligned in two places: "8 月" ("%-02d", whose 0 has no
  // effect beside the -).
  return VelaFormat("%-2d月%02d日%02d時%02d分", local.month, local.day, local.hour, local.minute);
}

VelaChapterStyle VelaChapterTitleStyle(std::string_view title) {
  // A 20-byte title, for example, misses the first limit and fits the second, so it uses the
  // 12-pixel set, 2 pixels lower.
  if (title.size() <= kMessageFontTitleBytes) return VelaChapterStyle{vela_id::kScreenFontSet, 0};
  if (title.size() <= k12PixelTitleBytes) return VelaChapterStyle{vela_id::kScreen12FontSet, k12PixelDrop};
  return VelaChapterStyle{vela_id::kScreenSmallFontSet, k10PixelDrop};
}

std::string VelaSaveEntry::ChapterTitle() const {
  return vela_cdb::ReadString(file.description.get(), "chaptor/title");
}

std::string VelaSaveEntry::PageText() const {
  return vela_cdb::ReadString(file.description.get(), std::string("page/") + vela_page_key::kText);
}

std::string VelaSaveEntry::FileName() const {
  // Either separator ends the folder: "save\data001.sav" gives "data001.sav", and a path with no
  // separator is returned whole.
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void VelaSortNewestFirst(std::vector<VelaSaveFileRecord>* records) {
  // The path breaks ties, so the order is complete. Comparing paths in descending order puts
  // "...2" before "...1" when both were written in the same second.
  std::stable_sort(records->begin(), records->end(), [](const VelaSaveFileRecord& a, const VelaSaveFileRecord& b) {
    if (a.write_time != b.write_time) return a.write_time > b.write_time;
    return a.path > b.path;
  });
}

const char* VelaSaveQuestion(VelaSaveMode mode, const VelaSaveEntry& entry) {
  // In save mode a damaged file gets its own warning before the overwrite and plain-save
  // questions. In load mode only a loadable file gets a question; missing and damaged files both
  // give null.
  if (mode == VelaSaveMode::kSave) {
    if (entry.Damaged()) return kVelaAskOverwriteDamaged;
    return entry.Exists() ? kVelaAskOverwrite : kVelaAskSave;
  }
  if (!entry.Loadable()) return nullptr;
  return entry.file.resumes_earlier ? kVelaAskLoadEarlier : kVelaAskLoad;
}

ref_ptr<IGBg> VelaFitPicture(IGBg* picture, int32_t width, int32_t height) {
  ref_ptr<IGBg> fitted = VelaCreate<IGBg>(vela_id::kBgClass);
  // Null when the source picture is missing or the new picture cannot be created. Otherwise the
  // whole source is drawn fully opaque (255) into the width x height area.
  if (!picture || !fitted || Failed(fitted->Create(width, height, kPixelOpaque))) return nullptr;
  const VelaSize size{width, height};
  fitted->Blt(picture, 0, 0, 255, nullptr, &size, nullptr);
  return fitted;
}

ref_ptr<IGBg> VelaMakeEntryThumbnail(const VelaSaveEntry& entry, IGCDBNode* table) {
  const VelaSaveThumbnail& saved = entry.file.thumbnail;
  // A saved thumbnail of zero width or height means none was saved.
  if (saved.width == 0 || saved.height == 0) return nullptr;
  const auto width = static_cast<int32_t>(saved.width), height = static_cast<int32_t>(saved.height);
  ref_ptr<IGBg> picture = VelaCreate<IGBg>(vela_id::kBgClass);
  // The saved pixels are 4 bytes each, one row after another. They are copied row by row because
  // the picture's pitch can be wider than 4 * width. A 160-pixel row is 640 bytes, placed at pitch
  // * y. The row offset is widened to 64 bits before multiplying.
  if (!picture || Failed(picture->Create(width, height, kPixelOpaque)) || !picture->GetPixels()) return nullptr;
  auto* rows = reinterpret_cast<uint8_t*>(picture->GetPixels());
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(rows + int64_t{picture->GetPitch()} * y, saved.pixels.data() + size_t{4} * width * y, 4 * width);
  IGCDBNode* description = entry.file.description.get();
  const int32_t cg = vela_cdb::ReadLong(description, std::string("page/") + vela_page_key::kCgNo);
  // A cg number of 0 or below means no event picture was on screen, so the capture alone is used.
  if (cg <= 0) return picture;
  const std::string name = vela_cdb::ReadString(table, VelaFormat("cg/%d/thumbnail", cg));
  // The event picture's own thumbnail shows what the capture may have missed
  // (a picture still fading in); it is fitted to the saved one.
  if (ref_ptr<IGBg> prepared = name.empty() ? nullptr : VelaLoadBg(("pic/" + name).c_str())) {
    const VelaSize size{width, height};
    picture->Blt(prepared.get(), 0, 0, 255, nullptr, &size, nullptr);
  }
  return picture;
}

namespace {

// Digits in a row: the sprite holds them (a job that only its parent holds
// leaves the tree).
class NumberSprite final : public VelaSprite {
 public:
  // Each digit is added at priority 0 and also kept in digits_, so this sprite holds a reference
  // to every digit it shows.
  void Add(ref_ptr<IGSpriteBg> digit) {
    AddChild(digit.get(), 0);
    digits_.push_back(std::move(digit));
  }

 private:
  std::vector<ref_ptr<IGSpriteBg>> digits_;
};

}  // namespace

ref_ptr<IGSprite> VelaMakeNumberSprite(IGBg* digits, int32_t number) {
  ref_ptr<NumberSprite> sprite(new NumberSprite());
  // Without a digit picture, an empty sprite is returned rather than null.
  if (!digits) return sprite;
  const VelaBgInfo info(digits);
  std::vector<VelaRect> cells;
  // One rectangle per frame of the digit picture. A digit's value is used directly as its cell
  // index.
  for (int32_t i = 0; i < info.GetFrameCount(); ++i) cells.push_back(info.GetFrameRect(i));
  const std::string text = VelaFormat("%d", number);
  int32_t x = 0;
  // For 23 the text is "23": the "2" is placed at x 0 and the "3" at the width of the "2". x ends
  // as the total width.
  for (char c : text) {
    ref_ptr<IGSpriteBg> digit = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
    if (!digit) break;
    digit->SetBg(digits, cells.data(), static_cast<int32_t>(cells.size()));
    digit->SetCell(c - '0');
    digit->SetPos(x, 0, 0);
    x += digit->GetSize().width;
    sprite->Add(std::move(digit));
  }
  // The height is taken from cell 0, or is 0 when the picture has no frames.
  sprite->SetSize(x, cells.empty() ? 0 : cells[0].Height());
  return sprite;
}

// ---- the entry's button ----------------------------------------------------------------

namespace {

// The looks a frame picture has: the five of an entry, or one for all.
VelaPartsCells CellsOf(IGBg* frame, const VelaPartsCells& looks) {
  // A frame picture with fewer than five frames gets the default cells instead of the five looks.
  return VelaBgInfo(frame).GetFrameCount() >= 5 ? looks : VelaPartsCells{};
}

}  // namespace

bool VelaSaveEntryButton::Build(const VelaSavePictures& pictures, const VelaSaveEntry& entry, VelaSize size) {
  // A file that is there shows the entry frame (a damaged one in its
  // disabled look, but for the focus); an empty slot the empty one.
  IGBg* frame = entry.Exists() || !pictures.empty ? pictures.entry.get() : pictures.empty.get();
  const VelaPartsCells looks = entry.Damaged() ? DamagedCells() : EntryCells();
  // Fails when no frame picture is available or the parts cannot be set up from it.
  if (!frame || !Init(frame, -1, CellsOf(frame, looks))) return false;
  SetType(kUIButtonPush2, false);
  SetSize(size);
  // Layer rectangles always come from the entry picture, even when the frame is the empty-slot
  // one.
  const VelaBgInfo info(pictures.entry.get());
  // Rotating saves have slot 0 and show no number.
  if (entry.slot > 0) {
    number_ = VelaMakeNumberSprite(pictures.small_digits.get(), entry.slot);
    const VelaRect place = info.GetLayerRectOrFrame("%num", 0);
    number_->SetPos(place.left, place.top, 0);
    AddChild(number_.get(), kNumberPriority);
  }
  // A file is at most one of loadable and damaged, so at most one of these adds parts. A missing
  // file gets only its frame and number.
  if (entry.Loadable()) AddReadable(pictures, entry);
  if (entry.Damaged()) AddDamaged(pictures, entry);
  return true;
}

void VelaSaveEntryButton::AddReadable(const VelaSavePictures& pictures, const VelaSaveEntry& entry) {
  const VelaBgInfo info(pictures.entry.get());
  const VelaRect thumb = info.GetLayerRectOrFrame("%thumb", 0);
  // Without a thumbnail the fitted picture is null and no thumbnail sprite is added.
  if (ref_ptr<IGBg> fitted = VelaFitPicture(entry.thumbnail.get(), thumb.Width(), thumb.Height())) {
    thumbnail_ = PictureSprite(fitted.get(), thumb.left, thumb.top);
    if (thumbnail_) AddChild(thumbnail_.get(), kThumbnailPriority);
  }
  const VelaRect date = info.GetLayerRectOrFrame("%info", 0);
  date_ = TextSprite(VelaSaveDateText(entry.file.write_time), vela_id::kScreenFontSet, date);
  if (date_) AddChild(date_.get(), kTextPriority);
  const std::string chapter = entry.ChapterTitle();
  const VelaChapterStyle style = VelaChapterTitleStyle(chapter);
  // An entry with no chapter title gets no title sprite.
  title_ =
      chapter.empty() ? nullptr : TextSprite(chapter, style.font_set, info.GetLayerRectOrFrame("%info", 1), style.drop);
  if (title_) AddChild(title_.get(), kTextPriority);
  if (!entry.file.resumes_earlier) return;
  // The mark follows the number.
  const VelaRect num = info.GetLayerRectOrFrame("%num", 0);
  // The mark starts 8 pixels after the number. For example, a number at left 10 that is 30 pixels
  // wide gives 48; without a number the mark starts at the number's place.
  const int32_t left = num.left + (number_ ? number_->GetSize().width + 8 : 0);
  const VelaRect title_place = info.GetLayerRectOrFrame("%info", 1);
  // The right edge is kept at least one pixel past left, so the rectangle is never empty. The mark
  // is 20 pixels tall.
  const VelaRect place{left, num.top, std::max(left + 1, title_place.right), num.top + 20};
  mark_ = TextSprite(kVelaEarlierMark, vela_id::kScreenSmallFontSet, place);
  if (mark_) AddChild(mark_.get(), kTextPriority);
}

// What cannot be read shows its disabled look with what it is and the name
// of its file where the date and the chapter go, so that the player can find
// the file.
void VelaSaveEntryButton::AddDamaged(const VelaSavePictures& pictures, const VelaSaveEntry& entry) {
  // The label takes the date's place (%info 0) and the file name the chapter title's place (%info
  // 1).
  const VelaBgInfo info(pictures.entry.get());
  label_ = TextSprite(kVelaDamagedLabel, vela_id::kScreenFontSet, info.GetLayerRectOrFrame("%info", 0));
  if (label_) AddChild(label_.get(), kTextPriority);
  file_name_ = TextSprite(entry.FileName(), vela_id::kScreenSmallFontSet, info.GetLayerRectOrFrame("%info", 1));
  if (file_name_) AddChild(file_name_.get(), kTextPriority);
}
