// The sprites a page's planes show, made from the definition tables: event
// pictures (marked as seen in the global CDB), backgrounds (in the zoom mode
// a blurred close-up, made once and cached), standing characters (in the
// zoom mode from their close-up "l_" file when there is one) and the
// overlays' pictures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/component/ref_ptr.h"
#include "framework/jobs/sprite.h"
#include "framework/module_api/picture.h"
#include "storage/cdb.h"

class IGBgMng;

// The cache mode of the pictures a page shows.
inline constexpr int32_t kVelaPagePicturePin = 5;
// The strength of the zoom mode background's blur.
inline constexpr int32_t kVelaCloseUpBlur = 7;

// What the planes are filled from (the performer's loaders; tests give
// their own).
class VelaPlaneLoader {
 public:
  virtual ~VelaPlaneLoader() = default;
  // Null when the number has no table entry.
  virtual ref_ptr<IGSprite> LoadBackgroundSprite(int32_t bg, int32_t zoom) = 0;
  // Null when the number has no table entry.
  virtual ref_ptr<IGSprite> LoadCGSprite(int32_t cg, bool mark_seen) = 0;
  // An empty character sprite when the character or its file is missing.
  virtual ref_ptr<IGSprite> LoadStandSprite(std::string_view id, std::string_view cloth, int32_t face,
                                            int32_t zoom) = 0;
  // A picture by its logical name (the overlays'), or null.
  virtual ref_ptr<IGBg> LoadPicture(std::string_view name) = 0;
};

// Loads through another loader, but an event picture is not marked as seen:
// a page shown again is not a page seen.
class VelaReplayPlaneLoader final : public VelaPlaneLoader {
 public:
  explicit VelaReplayPlaneLoader(VelaPlaneLoader& loader) : loader_(loader) {}
  ref_ptr<IGSprite> LoadBackgroundSprite(int32_t bg, int32_t zoom) override {
    return loader_.LoadBackgroundSprite(bg, zoom);
  }
  ref_ptr<IGSprite> LoadCGSprite(int32_t cg, bool) override { return loader_.LoadCGSprite(cg, false); }
  ref_ptr<IGSprite> LoadStandSprite(std::string_view id, std::string_view cloth, int32_t face, int32_t zoom) override {
    return loader_.LoadStandSprite(id, cloth, face, zoom);
  }
  ref_ptr<IGBg> LoadPicture(std::string_view name) override { return loader_.LoadPicture(name); }

 private:
  VelaPlaneLoader& loader_;
};

// The loaders over the engine's table CDB and global CDB, through the
// picture manager (the application's unless one is given).
class VelaTablePlaneLoader final : public VelaPlaneLoader {
 public:
  VelaTablePlaneLoader(IGCDBNode* table, IGCDBNode* global, IGBgMng* manager = nullptr);
  ~VelaTablePlaneLoader() override;

  // "bg/<n>": "pic/" + its "filename" in a picture sprite; in the zoom mode
  // the blurred close-up, kept in the picture cache under its key.
  ref_ptr<IGSprite> LoadBackgroundSprite(int32_t bg, int32_t zoom) override;
  // "cg/<n>": "pic/" + its "filename" in a picture sprite (empty when the
  // file does not load); mark_seen sets the global "/cg/<n>" to 1.
  ref_ptr<IGSprite> LoadCGSprite(int32_t cg, bool mark_seen) override;
  // "stand/<id>": a character sprite of "pic/" + its "stx" (the close-up
  // first in the zoom mode) in the cloth ("default": the character's
  // default cloth) and the face (through the cloth's face map when it has
  // the face). A file that does not open is reported
  // ("STXファイルがオープンできません(%s)").
  ref_ptr<IGSprite> LoadStandSprite(std::string_view id, std::string_view cloth, int32_t face, int32_t zoom) override;
  ref_ptr<IGBg> LoadPicture(std::string_view name) override;

 private:
  ref_ptr<IGBg> BlurredBackground(IGBg* picture, int32_t bg, int32_t zoom);

  ref_ptr<IGCDBNode> table_;
  ref_ptr<IGCDBNode> global_;
  ref_ptr<IGBgMng> manager_;
};

// The close-up file of a character file: "l_" before its base name (after
// the last "/" or "\", Shift-JIS aware), or before the whole name.
std::string VelaCloseUpName(std::string_view file);
// The cache key of a background's blurred close-up: "boke_bg:<bg>:<zoom>".
std::string VelaCloseUpBlurKey(int32_t bg, int32_t zoom);
// The background seen closer and out of focus: the middle without a margin
// of 3/26 of each side, drawn at half size, blurred and drawn back up to the
// whole size. Null when no picture can be made.
ref_ptr<IGBg> VelaMakeCloseUpBlur(IGBg* picture);
// A picture sprite showing the picture (nothing for null).
ref_ptr<IGSprite> VelaMakePictureSprite(IGBg* picture);
