/*
 * Brings the display planes from one page's pictures to the next page's by comparing the page's
 * picture keys with the previous page's. VelaApplyPlanes first writes the letterbox overlay into
 * any zoom-mode page, then sets the "cg" plane when the event picture number differs. While an
 * event picture shows, the background and stand planes are emptied; otherwise the cg plane is
 * emptied and the background and stands are reloaded only where they differ. The overlay plane is
 * set last on every call. Each step ORs its VelaPlaneChange bit into the result, and a plane
 * missing from the registry is skipped without error.
 */
#include "performer/planes_apply.h"

#include <algorithm>
#include <cstdlib>

#include "base/string_format.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "presentation/sprite_base.h"
#include "storage/cdb_access.h"
#include "storage/page_keys.h"

namespace {

// Overlay names with their own meaning in VelaMakeOverlaySprite; any other name is parsed as a
// picture with a placement.
constexpr char kSeparator[] = "#sep";
constexpr char kLetterbox[] = "#obi";
constexpr char kSeparatorPicture[] = "pic/sys/sep.pgx";

// Readers of the page keys; a cg number of 0 means no event picture and a bg number of 0 means an
// empty background plane.
int32_t ZoomOf(IGCDBNode* page) { return vela_cdb::ReadLong(page, vela_page_key::kZoomMode); }
int32_t CgOf(IGCDBNode* page) { return vela_cdb::ReadLong(page, vela_page_key::kCgNo); }
int32_t BgOf(IGCDBNode* page) { return vela_cdb::ReadLong(page, vela_page_key::kBgNo); }
std::string OverlayOf(IGCDBNode* page) { return vela_cdb::ReadString(page, vela_page_key::kOverlapName); }

// What a page's stand slot shows; in the zoom mode only slot 0 counts.
struct StandSlot {
  bool exists = false;
  std::string name;
  std::string cloth;
  int32_t face = 0;
  bool operator==(const StandSlot&) const = default;
};

// A null page (no previous page) and any slot but 0 in zoom mode both read as an empty slot.
// Example: on a zoom page slot 1 reads empty even when it names a character, so plane st1 is
// cleared.
StandSlot ReadSlot(IGCDBNode* page, int32_t slot, int32_t zoom) {
  if (!page || (zoom != 0 && slot != 0)) return StandSlot{};
  IGCDBNode* node = page->FindNode(VelaFormat(vela_page_key::kStandSlot, slot));
  if (!node) return StandSlot{};
  return StandSlot{true, vela_cdb::ReadString(node, "name"), vela_cdb::ReadString(node, "cloth"),
                   vela_cdb::ReadLong(node, "face")};
}

// Does nothing when the registry has no plane of that name.
void SetPlane(VelaPlanes& planes, std::string_view name, IGSprite* sprite, int32_t ms) {
  if (VelaPlane* plane = planes.FindPlane(name)) plane->SetContent(sprite, ms);
}

// An event picture covers the scene: the background and the stands go.
void CoverScene(VelaPlanes& planes, int32_t ms) {
  SetPlane(planes, "bg", nullptr, ms);
  // All ten slots are tried, but only st0 to st2 exist as planes, so the rest are skipped by
  // SetPlane.
  for (int32_t slot = 0; slot < kVelaStandSlots; ++slot) SetPlane(planes, VelaFormat("st%d", slot), nullptr, ms);
}

int32_t ApplyBackground(VelaPlanes& planes, VelaPlaneLoader& loader, IGCDBNode* page, IGCDBNode* previous, int32_t ms) {
  int32_t bg = BgOf(page), zoom = ZoomOf(page);
  // The background sprite depends on the zoom mode, so a zoom change reloads it. A previous event
  // picture also forces a reload because CoverScene emptied the plane: previous cg 5 with bg 3,
  // then cg 0 with bg 3, counts as changed.
  bool changed = !previous || CgOf(previous) != 0 || BgOf(previous) != bg || ZoomOf(previous) != zoom;
  if (!changed) return 0;
  // A bg number of 0 empties the plane.
  ref_ptr<IGSprite> sprite = bg != 0 ? loader.LoadBackgroundSprite(bg, zoom) : nullptr;
  SetPlane(planes, "bg", sprite.get(), ms);
  return kPlaneChangeBg;
}

// A stand stands on the lower edge of the screen.
ref_ptr<IGSprite> LoadStand(VelaPlaneLoader& loader, const StandSlot& slot, int32_t zoom) {
  ref_ptr<IGSprite> sprite = loader.LoadStandSprite(slot.name, slot.cloth, slot.face, zoom);
  // The stand's bottom edge sits on the screen's: a stand 450 high goes to y 600 - 450 = 150, x 0.
  if (sprite) sprite->SetPos(0, kVelaScreenHeight - sprite->GetSize().height, 0);
  return sprite;
}

int32_t ApplyStands(VelaPlanes& planes, VelaPlaneLoader& loader, IGCDBNode* page, IGCDBNode* previous, int32_t ms) {
  // With no previous page, -1 matches no zoom mode, so every slot is applied, including empty
  // ones, which clears their planes.
  int32_t zoom = ZoomOf(page), previous_zoom = previous ? ZoomOf(previous) : -1;
  // After an event picture the stand planes are empty: every stand the page
  // names comes back, even one the event picture's page named too.
  bool after_cg = previous && CgOf(previous) != 0;
  int32_t flags = 0;
  for (int32_t i = 0; i < kVelaStandSlots; ++i) {
    StandSlot slot = ReadSlot(page, i, zoom);
    // A slot is skipped only when it reads the same and the zoom mode is unchanged; a zoom change
    // reloads every slot since the stand sprite is loaded for the zoom. A change in slots 3 to 9
    // still sets the flag though no plane shows it.
    bool changed = !(slot == ReadSlot(previous, i, previous_zoom)) || (after_cg && !slot.name.empty());
    if (!changed && zoom == previous_zoom) continue;
    flags |= kPlaneChangeStands;
    VelaPlane* plane = planes.FindPlane(VelaFormat("st%d", i));
    if (!plane) continue;
    // An empty name clears the plane.
    ref_ptr<IGSprite> sprite = slot.name.empty() ? nullptr : LoadStand(loader, slot, zoom);
    plane->SetContent(sprite.get(), ms);
  }
  return flags;
}

int32_t ApplyOverlay(VelaPlanes& planes, VelaPlaneLoader& loader, IGCDBNode* page, IGCDBNode* previous, int32_t ms) {
  std::string name = OverlayOf(page);
  // The flag reports only a name differing from the previous page's; the plane itself is set on
  // every call from the name.
  int32_t flags = name != (previous ? OverlayOf(previous) : std::string()) ? kPlaneChangeOverlay : 0;
  if (!name.empty())
    SetPlane(planes, "ov", VelaMakeOverlaySprite(name, loader).get(), ms);
  else if (ZoomOf(page) == 0)
    SetPlane(planes, "ov", nullptr, ms);
  return flags;
}

}  // namespace

// The text before the first comma is the name; up to three following fields fill x, y and alpha in
// that order, and missing ones keep 0, 0 and 255. Example: "a.pgx,10,-20,300" gives x 10, y -20
// and alpha 300 clamped to 255; atoi makes a non-numeric field 0.
VelaOverlayForm VelaParseOverlay(std::string_view text) {
  VelaOverlayForm form;
  size_t comma = text.find(',');
  form.name = text.substr(0, comma);
  int32_t values[3] = {0, 0, 255};
  for (int32_t i = 0; i < 3 && comma != std::string_view::npos; ++i) {
    size_t next = text.find(',', comma + 1);
    // For the last field next is npos, so substr runs to the end; otherwise it takes the
    // characters between the two commas.
    std::string field(text.substr(comma + 1, next == std::string_view::npos ? next : next - comma - 1));
    values[i] = std::atoi(field.c_str());
    comma = next;
  }
  form.x = values[0];
  form.y = values[1];
  form.alpha = static_cast<uint8_t>(std::clamp(values[2], 0, 255));
  return form;
}

ref_ptr<IGBg> VelaMakeLetterbox() {
  ref_ptr<IGBg> picture = VelaCreate<IGBg>(vela_id::kBgClass);
  if (!picture || Failed(picture->Create(kVelaScreenWidth, kVelaScreenHeight, kPixelAlpha))) return nullptr;
  uint32_t* pixels = picture->GetPixels();
  // Pitch is in bytes and each pixel is 32 bits, so dividing by 4 gives the row stride in pixels.
  int32_t stride = picture->GetPitch() / 4;
  for (int32_t y = 0; y < kVelaScreenHeight; ++y) {
    // Only rows outside 75 .. 525 are painted opaque black; the middle rows keep what Create left.
    if (y >= kVelaLetterboxBand && y < kVelaScreenHeight - kVelaLetterboxBand) continue;
    std::fill_n(pixels + int64_t{y} * stride, kVelaScreenWidth, 0xFF000000u);
  }
  return picture;
}

ref_ptr<IGSprite> VelaMakeOverlaySprite(std::string_view name, VelaPlaneLoader& loader) {
  if (name.empty()) return nullptr;
  if (name == kSeparator) {
    ref_ptr<IGBg> picture = loader.LoadPicture(kSeparatorPicture);
    ref_ptr<IGSprite> sprite = VelaMakePictureSprite(picture.get());
    // The separator picture is stretched over the whole 800 x 600 screen.
    if (sprite) sprite->SetSize(kVelaScreenWidth, kVelaScreenHeight);
    return sprite;
  }
  if (name == kLetterbox) return VelaMakePictureSprite(VelaMakeLetterbox().get());
  VelaOverlayForm form = VelaParseOverlay(name);
  ref_ptr<IGBg> picture = loader.LoadPicture("pic/" + form.name);
  ref_ptr<IGSprite> sprite = VelaMakePictureSprite(picture.get());
  if (!sprite) return nullptr;
  // Centred: the anchor in the middle for matrices, the picture's middle at
  // the point for the plain placement.
  sprite->SetAnchorMode(kAnchorCenter | kAnchorMiddle);
  int32_t half_width = picture ? picture->GetWidth() / 2 : 0, half_height = picture ? picture->GetHeight() / 2 : 0;
  // The top-left corner is placed so that the picture's middle lands at (400 + x, 300 + y).
  // Example: a 200 x 100 picture with x 10, y -20 goes to (310, 230). A picture that did not load
  // counts as size 0.
  sprite->SetPos(kVelaScreenWidth / 2 + form.x - half_width, kVelaScreenHeight / 2 + form.y - half_height, 0);
  sprite->SetAlpha(form.alpha);
  return sprite;
}

int32_t VelaApplyPlanes(VelaPlanes& planes, VelaPlaneLoader& loader, IGCDBNode* page, IGCDBNode* previous, int32_t ms) {
  if (!page) return 0;
  // The zoom mode's overlay is the letterbox, whatever the page says.
  for (IGCDBNode* node : {page, previous}) {
    // Writing "#obi" into the previous page as well makes two zoom pages in a row compare equal in
    // ApplyOverlay, so no overlay change is reported between them.
    if (node && ZoomOf(node) != 0) vela_cdb::WriteString(node, vela_page_key::kOverlapName, kLetterbox);
  }
  int32_t flags = 0;
  int32_t cg = CgOf(page);
  if (!previous || CgOf(previous) != cg) {
    // A new cg of 0 loads nothing but still sets the flag; the plane is then emptied in the branch
    // below.
    if (cg != 0) SetPlane(planes, "cg", loader.LoadCGSprite(cg, true).get(), ms);
    flags |= kPlaneChangeCG;
  }
  if (cg != 0) {
    // Runs on every call while an event picture shows; planes that are already empty are left as
    // they are.
    CoverScene(planes, ms);
  } else {
    SetPlane(planes, "cg", nullptr, ms);
    flags |= ApplyBackground(planes, loader, page, previous, ms);
    flags |= ApplyStands(planes, loader, page, previous, ms);
  }
  return flags | ApplyOverlay(planes, loader, page, previous, ms);
}
