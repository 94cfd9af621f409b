/*
 * Turns a page's background, CG and stand numbers into sprites, using the table CDB and the
 * picture manager. Backgrounds in the zoom mode are replaced by a blurred close-up that is cached
 * under a key built from the background and zoom numbers. Stands come from STX character files,
 * and in the zoom mode the close-up file is tried first. A missing table entry gives null for
 * pictures but an empty character sprite for stands.
 */
#include "performer/plane_loaders.h"

#include <algorithm>

#include "base/sjis.h"
#include "base/string_format.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/component/output.h"
#include "framework/module_api/picture_sprite.h"
#include "presentation/bg_mng.h"
#include "presentation/picture_blur.h"
#include "presentation/stx_sprite.h"
#include "storage/cdb_access.h"
#include "storage/stream_mng.h"

namespace {

constexpr char kNoStxFile[] = "STXファイルがオープンできません(%s)";

// The margin of each side that the close-up leaves out: 3/26 of it.
int32_t CloseUpMargin(int32_t size) { return static_cast<int32_t>(size * 0.2307692 * 0.5); }

// The character file as a character, or null when it does not open.
ref_ptr<VelaStxFile> OpenStx(const std::string& name) {
  // A stream that fails to open, or a file that fails to parse, gives null so that the caller can
  // fall back to another file.
  ref_ptr<IGStream> stream = VelaOpenStream(name);
  if (!stream) return nullptr;
  ref_ptr<VelaStxFile> file(new VelaStxFile());
  if (Failed(file->Open(stream.get(), name))) return nullptr;
  return file;
}

}  // namespace

std::string VelaCloseUpName(std::string_view file) {
  size_t base = 0;
  // Stepping by Shift-JIS character length keeps a second byte that equals '\\' from being taken
  // as a separator. For example, "pic/a.stx" gives base 4 and "pic/l_a.stx"; "a.stx" gives
  // "l_a.stx".
  for (size_t i = 0; i < file.size(); i += vela_sjis::CharLength(file, i)) {
    if (file[i] == '/' || file[i] == '\\') base = i + 1;
  }
  return std::string(file.substr(0, base)) + "l_" + std::string(file.substr(base));
}

std::string VelaCloseUpBlurKey(int32_t bg, int32_t zoom) { return VelaFormat("boke_bg:%d:%d", bg, zoom); }

ref_ptr<IGBg> VelaMakeCloseUpBlur(IGBg* picture) {
  if (!picture || picture->GetWidth() <= 0 || picture->GetHeight() <= 0) return nullptr;
  int32_t w = picture->GetWidth(), h = picture->GetHeight();
  // Worked example for an 800×600 picture: the margins are 92 (800·0.1153846 truncated) and 69, so
  // the middle keeps 616×462 pixels.
  int32_t mx = CloseUpMargin(w), my = CloseUpMargin(h);
  VelaRect middle{mx, my, w - mx, h - my};
  // A picture narrower (or lower) than two pixels still has a half of one.
  VelaSize half{std::max(w / 2, 1), std::max(h / 2, 1)};
  ref_ptr<IGBg> small = VelaCreate<IGBg>(vela_id::kBgClass);
  ref_ptr<IGBg> result = VelaCreate<IGBg>(vela_id::kBgClass);
  if (!small || !result || Failed(small->Create(half.width, half.height, picture->GetFormat())) ||
      Failed(result->Create(w, h, picture->GetFormat())))
    return nullptr;
  // Shrinking the middle to half size, blurring it and stretching it back both enlarges the scene
  // and softens it.
  small->Blt(picture, 0, 0, 255, &middle, &half, nullptr);
  VelaBlurPicture(small.get(), kVelaCloseUpBlur);
  VelaSize whole{w, h};
  result->Blt(small.get(), 0, 0, 255, nullptr, &whole, nullptr);
  return result;
}

ref_ptr<IGSprite> VelaMakePictureSprite(IGBg* picture) {
  ref_ptr<IGSpriteBg> sprite = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  if (sprite) sprite->SetBg(picture);
  return sprite;
}

// ---- the loaders ----------------------------------------------------------------

VelaTablePlaneLoader::VelaTablePlaneLoader(IGCDBNode* table, IGCDBNode* global, IGBgMng* manager)
    : table_(table), global_(global), manager_(manager ? ref_ptr<IGBgMng>(manager) : VelaGetBgMng()) {}

VelaTablePlaneLoader::~VelaTablePlaneLoader() = default;

ref_ptr<IGBg> VelaTablePlaneLoader::LoadPicture(std::string_view name) {
  IGBg* picture = nullptr;
  // A missing manager or a failed load gives null; Adopt takes over the reference that LoadFile
  // handed back.
  if (!manager_ || Failed(manager_->LoadFile(std::string(name).c_str(), &picture, kVelaPagePicturePin))) return nullptr;
  return ref_ptr<IGBg>::Adopt(picture);
}

ref_ptr<IGBg> VelaTablePlaneLoader::BlurredBackground(IGBg* picture, int32_t bg, int32_t zoom) {
  std::string key = VelaCloseUpBlurKey(bg, zoom);
  IGBg* cached = nullptr;
  // A cache hit is found by the key alone, so the picture passed in is not used then.
  if (manager_ && Succeeded(manager_->FindCached(key.c_str(), &cached))) return ref_ptr<IGBg>::Adopt(cached);
  ref_ptr<IGBg> blurred = VelaMakeCloseUpBlur(picture);
  if (blurred && manager_ && manager_->GetCache()) {
    // The cost is computed in 64 bits, then narrowed to 32 bits. Example: 800×600×4 = 1,920,000.
    uint64_t size = uint64_t{static_cast<uint32_t>(blurred->GetWidth())} * blurred->GetHeight() * 4;
    manager_->GetCache()->Insert(key, blurred.get(), static_cast<uint32_t>(size), kVelaPagePicturePin);
  }
  return blurred;
}

ref_ptr<IGSprite> VelaTablePlaneLoader::LoadBackgroundSprite(int32_t bg, int32_t zoom) {
  IGCDBNode* entry = table_ ? table_->FindNode(VelaFormat("bg/%d", bg)) : nullptr;
  if (!entry) return nullptr;
  ref_ptr<IGBg> picture = LoadPicture("pic/" + vela_cdb::ReadString(entry, "filename"));
  // If the blur cannot be made, the sprite gets a null picture.
  if (zoom != 0 && picture) picture = BlurredBackground(picture.get(), bg, zoom);
  return VelaMakePictureSprite(picture.get());
}

ref_ptr<IGSprite> VelaTablePlaneLoader::LoadCGSprite(int32_t cg, bool mark_seen) {
  IGCDBNode* entry = table_ ? table_->FindNode(VelaFormat("cg/%d", cg)) : nullptr;
  if (!entry) return nullptr;
  // Seen even when its file is missing: the page showed it.
  if (mark_seen) vela_cdb::WriteLong(global_.get(), VelaFormat("/cg/%d", cg), 1);
  ref_ptr<IGBg> picture = LoadPicture("pic/" + vela_cdb::ReadString(entry, "filename"));
  return VelaMakePictureSprite(picture.get());
}

ref_ptr<IGSprite> VelaTablePlaneLoader::LoadStandSprite(std::string_view id, std::string_view cloth, int32_t face,
                                                        int32_t zoom) {
  // The sprite is made first so that every failure path returns an empty sprite, never null.
  ref_ptr<VelaStxSprite> sprite(new VelaStxSprite());
  std::string key = "stand/" + std::string(id);
  IGCDBNode* entry = table_ ? table_->FindNode(key) : nullptr;
  if (!entry) return sprite;
  std::string file = "pic/" + vela_cdb::ReadString(entry, "stx");
  // A missing close-up falls back silently to the normal file; only a failure of the normal file
  // is reported.
  ref_ptr<VelaStxFile> stx = zoom != 0 ? OpenStx(VelaCloseUpName(file)) : nullptr;
  if (!stx) stx = OpenStx(file);
  if (!stx) {
    ShowError(kNoStxFile, file.c_str());
    return sprite;
  }
  std::string dress(cloth);
  if (dress == "default" && vela_cdb::FindString(entry, "default_cloth"))
    dress = vela_cdb::ReadString(entry, "default_cloth");
  // The table says which face of the file each face number of the story is.
  int32_t index = vela_cdb::ReadLong(entry, VelaFormat("face_map/%s/%d", dress.c_str(), face), face);
  sprite->SetStx(stx.get());
  sprite->SetFace(dress, index);
  return sprite;
}
