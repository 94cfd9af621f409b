// What the gallery lists: the event pictures, the scenes and the music of
// the definition tables, with what the player has seen of them in any
// play-through (the global data). Built once when the gallery opens and
// again after a replay; the screen (gallery.h) only draws it.
//
// Pictures and scenes carry a category, the first letter of their "type"
// cell ("m", "f" or "b", either case); entries of any other type are not
// listed. Pictures are grouped into rows by the tens of their number, one
// row per decade and category, nine at most: the tenth picture of a decade
// is never listed (authors keep to nine; the script check warns).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/cdb.h"

// The categories the sub-buttons choose, in the order of the buttons.
enum class VelaGalleryCategory : int32_t { kM = 0, kF = 1, kB = 2 };
inline constexpr int32_t kVelaGalleryCategoryCount = 3;
inline constexpr int32_t kVelaGalleryRowPictures = 9;
// The music the gallery plays, and the entry its music room starts on.
inline constexpr char kVelaGalleryMusic[] = "music/BGM12.wav";

// The category a "type" cell names, or none.
std::optional<VelaGalleryCategory> VelaGalleryCategoryOf(std::string_view type);

struct VelaGalleryPicture {
  int32_t number = 0;
  std::string file;       // "pic/" + filename
  std::string thumbnail;  // "pic/" + thumbnail
  bool seen = false;
};

// The pictures of one decade and category, by number.
struct VelaGalleryRow {
  int32_t decade = 0;  // number / 10
  VelaGalleryCategory category = VelaGalleryCategory::kM;
  std::vector<VelaGalleryPicture> pictures;  // at most nine

  uint32_t SeenBits() const;  // bit i: pictures[i] seen
  bool AnySeen() const { return SeenBits() != 0; }
  bool AllSeen() const { return !pictures.empty() && SeenBits() == (1u << pictures.size()) - 1; }
  // What stands for the row: the thumbnail of its first seen picture (the
  // lowest number); "" when none is seen.
  std::string Thumbnail() const;
  // The files of its seen pictures in order: what the viewer shows.
  std::vector<std::string> SeenFiles() const;
};

struct VelaGalleryScene {
  int32_t number = 0;
  std::string label;
  std::string thumbnail;  // "pic/" + the thumbnail of its "cg" picture ("tn" without one)
  VelaGalleryCategory category = VelaGalleryCategory::kM;
  bool seen = false;  // its label has a read mark
};

struct VelaGalleryTrack {
  int32_t number = 0;
  std::string file;  // "music/" + filename
  std::string title;
  int32_t volume = 0;
  int32_t start_pos = 0;
  bool loop = true;
};

class VelaGalleryData {
 public:
  // From the table CDB ("cg", "event", "music") and the global CDB (the
  // marks "/cg/%d" and "labels/%s"); either may be null.
  static VelaGalleryData Build(IGCDBNode* table, IGCDBNode* global);

  const std::vector<VelaGalleryRow>& Rows() const { return rows_; }
  const std::vector<VelaGalleryScene>& Scenes() const { return scenes_; }
  const std::vector<VelaGalleryTrack>& Tracks() const { return tracks_; }

  // The indexes of the rows and scenes of one category, in order.
  std::vector<size_t> RowsOf(VelaGalleryCategory category) const;
  std::vector<size_t> ScenesOf(VelaGalleryCategory category) const;
  // The track the music room starts on: the gallery's own music, else 0.
  size_t PreselectedTrack() const;

  // The share seen, in whole percent (truncated; 0 of an empty list): of
  // every listed picture, of every listed scene. Every track can be played
  // (the story keeps no mark of music heard): 100 with any track.
  int32_t PicturePercent() const;
  int32_t ScenePercent() const;
  int32_t MusicPercent() const;

 private:
  std::vector<VelaGalleryRow> rows_;
  std::vector<VelaGalleryScene> scenes_;
  std::vector<VelaGalleryTrack> tracks_;
};

// seen × 100 ÷ listed, truncated; 0 when nothing is listed.
int32_t VelaGalleryPercent(int64_t seen, int64_t listed);
