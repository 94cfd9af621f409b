/*
 * Turns the table and global trees into the gallery's three lists. Build fills the rows of
 * pictures, then the scenes, then the tracks. Each list comes from the numbered children of one
 * table node ("cg", "event", "music"), taken in ascending number, with seen marks read from the
 * global tree. The result is only read afterwards: the row helpers answer what a row shows, and
 * the category and percent queries scan the stored vectors.
 */
#include "screens/gallery_data.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "base/ascii.h"
#include "base/string_format.h"
#include "storage/cdb_access.h"

namespace {

using vela_cdb::ReadLong;
using vela_cdb::ReadString;

// The children of node whose names are numbers, by number (a table's rows).
std::map<int32_t, IGCDBNode*> NumberedChildren(IGCDBNode* node) {
  // A number must take the whole name: "12a", "" and "+5" are skipped, while "-3" is kept. Two
  // names of one value, such as "7" and "07", share a key, and the one enumerated later replaces
  // the other. The map yields rows in ascending number.
  std::map<int32_t, IGCDBNode*> children;
  if (!node) return children;
  VelaCDBChildEnum* cursor = node->BeginChildren();
  while (IGCDBNode* child = node->NextChild(cursor)) {
    const std::string_view name = child->GetName();
    int32_t number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (error == std::errc() && end == name.data() + name.size()) children[number] = child;
  }
  node->EndChildren(cursor);
  return children;
}

// An empty cell gives "" rather than a bare "pic/".
std::string PicturePath(std::string_view name) { return name.empty() ? std::string() : "pic/" + std::string(name); }

// Example: 37 gives 3, -10 gives -1 and -11 gives -2.
int32_t Decade(int32_t number) {
  // Rows of negative numbers keep their own decades (-1 ... -9 is -1).
  return number >= 0 ? number / 10 : -((-number + 9) / 10);
}

void AddRows(IGCDBNode* table, IGCDBNode* global, std::vector<VelaGalleryRow>* rows) {
  // Keyed by category before decade, so the rows come out as all of kM by decade, then kF, then
  // kB.
  std::map<std::pair<int32_t, int32_t>, VelaGalleryRow> by_place;  // (category, decade)
  for (const auto& [number, node] : NumberedChildren(table ? table->FindNode("cg") : nullptr)) {
    const std::optional<VelaGalleryCategory> category = VelaGalleryCategoryOf(ReadString(node, "type"));
    if (!category) continue;
    // A row is made on first use, and a picture of an unlisted type never creates one.
    VelaGalleryRow& row = by_place[{static_cast<int32_t>(*category), Decade(number)}];
    row.decade = Decade(number);
    row.category = *category;
    // Children arrive in ascending number, so the nine kept are the lowest of the decade and
    // category. Example: numbers 10 to 19, all of type m, list 10 to 18 but not 19.
    if (row.pictures.size() >= kVelaGalleryRowPictures) continue;  // the tenth of a decade
    VelaGalleryPicture picture;
    picture.number = number;
    picture.file = PicturePath(ReadString(node, "filename"));
    picture.thumbnail = PicturePath(ReadString(node, "thumbnail"));
    // A picture counts as seen when the global tree holds a nonzero "/cg/<number>".
    picture.seen = ReadLong(global, VelaFormat("/cg/%d", number)) != 0;
    row.pictures.push_back(std::move(picture));
  }
  // Moving out of the map keeps key order. Example: m 12 and 15 with f 13 give the rows (kM, 1)
  // [12, 15] then (kF, 1) [13].
  for (auto& [place, row] : by_place) rows->push_back(std::move(row));
}

void AddScenes(IGCDBNode* table, IGCDBNode* global, std::vector<VelaGalleryScene>* scenes) {
  for (const auto& [number, node] : NumberedChildren(table ? table->FindNode("event") : nullptr)) {
    const std::optional<VelaGalleryCategory> category = VelaGalleryCategoryOf(ReadString(node, "type"));
    if (!category) continue;
    VelaGalleryScene scene;
    scene.number = number;
    scene.label = ReadString(node, "label");
    scene.category = *category;
    // The scene's "cg" cell names a picture number whose thumbnail is looked up in the table's cg
    // rows; the scene's own "tn" cell is used only when that lookup gives "".
    std::string thumbnail = ReadString(table, VelaFormat("/cg/%d/thumbnail", ReadLong(node, "cg")));
    if (thumbnail.empty()) thumbnail = ReadString(node, "tn");
    scene.thumbnail = PicturePath(thumbnail);
    // Without a label a scene can never count as seen.
    scene.seen = !scene.label.empty() && ReadLong(global, "labels/" + scene.label) != 0;
    scenes->push_back(std::move(scene));
  }
}

void AddTracks(IGCDBNode* table, std::vector<VelaGalleryTrack>* tracks) {
  for (const auto& [number, node] : NumberedChildren(table ? table->FindNode("music") : nullptr)) {
    VelaGalleryTrack track;
    track.number = number;
    // Unlike pictures, the prefix is added even to an empty filename, giving "music/".
    track.file = "music/" + ReadString(node, "filename");
    track.title = ReadString(node, "title");
    track.volume = ReadLong(node, "volume");
    track.start_pos = ReadLong(node, "start_pos");
    // 1 is passed as the third argument, matching the struct's default of looping; a loop cell of
    // 0 turns looping off.
    track.loop = ReadLong(node, "loop", 1) != 0;
    tracks->push_back(std::move(track));
  }
}

}  // namespace

std::optional<VelaGalleryCategory> VelaGalleryCategoryOf(std::string_view type) {
  if (type.empty()) return std::nullopt;
  // Only the first character counts, in either case: "Main" and "m2" give kM, while "x" gives
  // none.
  switch (vela_ascii::ToLower(type.front())) {
    case 'm':
      return VelaGalleryCategory::kM;
    case 'f':
      return VelaGalleryCategory::kF;
    case 'b':
      return VelaGalleryCategory::kB;
    default:
      return std::nullopt;
  }
}

int32_t VelaGalleryPercent(int64_t seen, int64_t listed) {
  if (listed <= 0) return 0;
  // Clamping keeps the result within 0 to 100. Example: 2 seen of 3 gives 200 / 3 = 66.
  return static_cast<int32_t>(std::clamp<int64_t>(seen, 0, listed) * 100 / listed);
}

// ---- a row --------------------------------------------------------------------------

uint32_t VelaGalleryRow::SeenBits() const {
  uint32_t bits = 0;
  for (size_t i = 0; i < pictures.size(); ++i)
    if (pictures[i].seen) bits |= 1u << i;
  return bits;
}

std::string VelaGalleryRow::Thumbnail() const {
  for (const VelaGalleryPicture& picture : pictures)
    if (picture.seen) return picture.thumbnail;
  return std::string();
}

std::vector<std::string> VelaGalleryRow::SeenFiles() const {
  std::vector<std::string> files;
  for (const VelaGalleryPicture& picture : pictures)
    if (picture.seen) files.push_back(picture.file);
  return files;
}

// ---- the lists -------------------------------------------------------------------------

VelaGalleryData VelaGalleryData::Build(IGCDBNode* table, IGCDBNode* global) {
  VelaGalleryData data;
  AddRows(table, global, &data.rows_);
  AddScenes(table, global, &data.scenes_);
  AddTracks(table, &data.tracks_);
  return data;
}

std::vector<size_t> VelaGalleryData::RowsOf(VelaGalleryCategory category) const {
  std::vector<size_t> indexes;
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].category == category) indexes.push_back(i);
  return indexes;
}

std::vector<size_t> VelaGalleryData::ScenesOf(VelaGalleryCategory category) const {
  std::vector<size_t> indexes;
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].category == category) indexes.push_back(i);
  return indexes;
}

size_t VelaGalleryData::PreselectedTrack() const {
  for (size_t i = 0; i < tracks_.size(); ++i)
    if (vela_ascii::EqualsNoCase(tracks_[i].file, kVelaGalleryMusic)) return i;
  return 0;
}

int32_t VelaGalleryData::PicturePercent() const {
  int64_t seen = 0;
  int64_t listed = 0;
  for (const VelaGalleryRow& row : rows_)
    for (const VelaGalleryPicture& picture : row.pictures) {
      // Only listed pictures count, so a dropped tenth of a decade or an unknown type never lowers
      // the share.
      ++listed;
      seen += picture.seen ? 1 : 0;
    }
  return VelaGalleryPercent(seen, listed);
}

int32_t VelaGalleryData::ScenePercent() const {
  const int64_t seen = std::count_if(scenes_.begin(), scenes_.end(), [](const auto& scene) { return scene.seen; });
  return VelaGalleryPercent(seen, static_cast<int64_t>(scenes_.size()));
}

int32_t VelaGalleryData::MusicPercent() const { return tracks_.empty() ? 0 : 100; }
