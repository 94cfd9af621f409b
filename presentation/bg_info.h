// The information a picture carries (from its PGX file): the frames laid
// side by side ("PgxInfo/num", "PgxInfo/width", "PgxInfo/height") and the
// named layers ("LayerInfo/<name>/<i>/rect" and ".../option"), and the
// nine-slice resize that the "%zoom" layer drives.
#pragma once

#include <cstdint>
#include <string_view>

#include "framework/component/ref_ptr.h"
#include "framework/module_api/picture.h"
#include "storage/cdb.h"

class VelaBgInfo {
 public:
  explicit VelaBgInfo(IGBg* picture);

  // "PgxInfo/num", or 1 without information or below 1.
  int32_t GetFrameCount() const;
  // Frame i (held to 0 .. count - 1) of the frames laid side by side; a
  // frame width of 0 shares the picture's width out among the frames.
  // Without information the whole picture.
  VelaRect GetFrameRect(int32_t index) const;
  // How many consecutive entries "0", "1", ... the layer has.
  int32_t GetLayerCount(std::string_view layer) const;
  // S_OK; E_FAIL without information, without the entry, or when its "rect"
  // is not an array of four integers. A negative index reads entry 0. The
  // values are held to -2^24..2^24, so that no sum or difference of them
  // overflows.
  VelaResult GetLayerRect(std::string_view layer, int32_t index, VelaRect* out) const;
  // The entry's "option", or null without the entry or option.
  const char* GetLayerOption(std::string_view layer, int32_t index) const;
  // The entry's rectangle, or frame 0 where the picture does not have it:
  // what the screens fall back to.
  VelaRect GetLayerRectOrFrame(std::string_view layer, int32_t index) const;

  // An integer of the information ("PgxInfo/width"), 0 where it is missing.
  int32_t ReadLong(std::string_view path) const;
  IGCDBNode* Info() const { return info_.get(); }
  const VelaRect& FullRect() const { return full_; }

 private:
  IGCDBNode* FindEntry(std::string_view layer, int32_t index) const;

  ref_ptr<IGCDBNode> info_;
  VelaRect full_;
};

// The "%zoom" option: two words split at ";", each "false" (any case) to
// tile instead of stretching: the edges, then the middle.
struct VelaZoomOption {
  bool stretch_edges = true;
  bool stretch_middle = true;
};
VelaZoomOption VelaParseZoomOption(const char* option);

// A new picture of width x height (in the picture's format) made from
// source (null: the whole picture) by the nine-slice rule of the picture's
// "%zoom" layer: the corners copied, the edges and the middle stretched or
// tiled. Without a "%zoom" layer a plain stretch. Margins are held inside
// both the source and the result. Null when no picture can be made.
ref_ptr<IGBg> MakeZoomedBg(IGBg* picture, const VelaRect* source, int32_t width, int32_t height);
// The nine-slice resize with the slices given: margins holds the widths of
// the left and right and the heights of the top and bottom slices of source
// (null: a plain stretch); option says which slices stretch or tile.
ref_ptr<IGBg> MakeSlicedBg(IGBg* picture, const VelaRect* source, const VelaRect* margins, VelaZoomOption option,
                           int32_t width, int32_t height);
