/*
 * Reads a character archive. OpenArchive keeps the archive and loads its "info" entry into a CDB
 * tree. Compose looks up the body for a face and clothing, and loads each layer's picture through
 * the picture manager. It then either merges the first face part into the body or builds one patch
 * per part. Layer rectangles place the pictures relative to each other. Until an open succeeds
 * info_ is null, and Compose and LoadLayer fail.
 */
#include "presentation/stx_file.h"

#include <algorithm>
#include <limits>

#include "base/string_format.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/component/output.h"
#include "presentation/bg_mng.h"
#include "storage/cdb_node.h"

namespace {

// Shown through ShowSystemError when the info tree has no StxInfo node.
constexpr char kBadFile[] = "stxファイルが異常です";
// The layer whose rectangle, when there is one, is the character's. The
// name is literal: two percent signs.
constexpr char kSetLayer[] = "LayerInfo/%%set/0";

ref_ptr<IGCDBNode> NewTree() {
  ref_ptr<IGCDBNode> tree = VelaCreate<IGCDBNode>(vela_id::kCDBNodeClass);
  // Falls back to a direct instance when the factory gives none.
  if (!tree) tree = ref_ptr<IGCDBNode>(new VelaCDBNode());
  return tree;
}

// A rectangle from an array of at least four integers.
bool ReadRect(IGCDBNode* node, std::string_view path, VelaRect* out) {
  // Data of another type, or fewer than four values, fails and leaves out untouched. The values
  // are taken as left, top, right, bottom.
  auto* array = node ? dynamic_cast<IGCDBDataLongArray*>(node->FindData(path)) : nullptr;
  if (!array || array->GetCount() < 4) return false;
  *out = VelaRect{array->GetAt(0), array->GetAt(1), array->GetAt(2), array->GetAt(3)};
  return true;
}

const char* ReadString(IGCDBNode* node, std::string_view path) {
  auto* value = node ? dynamic_cast<IGCDBDataString*>(node->FindData(path)) : nullptr;
  return value ? value->Get() : nullptr;
}

IGCDBDataStringArray* ReadStrings(IGCDBNode* node, std::string_view path) {
  return node ? dynamic_cast<IGCDBDataStringArray*>(node->FindData(path)) : nullptr;
}

// Rectangles come from files: their differences may not fit 32 bits. Such
// a far offset draws nothing, as any offset past the picture does.
int32_t Offset(int32_t a, int32_t b) {
  // The difference is taken in 64 bits and clamped to half the int32 range. For a = 2,000,000,000
  // and b = -2,000,000,000, d is 4e9, which clamps to 1,073,741,823.
  int64_t d = int64_t{a} - b;
  return static_cast<int32_t>(
      std::clamp<int64_t>(d, std::numeric_limits<int32_t>::min() / 2, std::numeric_limits<int32_t>::max() / 2));
}

ref_ptr<IGBg> NewPicture() { return VelaCreate<IGBg>(vela_id::kBgClass); }

}  // namespace

ref_ptr<IGBg> VelaStxMergePart(const VelaStxLayer& body, const VelaStxLayer& part) {
  ref_ptr<IGBg> merged = NewPicture();
  if (!merged || Failed(merged->CopyFrom(body.picture.get()))) return nullptr;
  // The part goes at its offset from the body: part left 120 and body left 100 give x = 20.
  merged->Blt(part.picture.get(), Offset(part.rect.left, body.rect.left), Offset(part.rect.top, body.rect.top), 255,
              nullptr, nullptr, nullptr);
  return merged;
}

ref_ptr<IGBg> VelaStxMakePatch(const VelaStxLayer& body, const VelaStxLayer& part) {
  ref_ptr<IGBg> patch = NewPicture();
  IGBg* source = part.picture.get();
  // The patch has the part's size, with alpha.
  if (!patch || Failed(patch->Create(source->GetWidth(), source->GetHeight(), kPixelAlpha))) return nullptr;
  // The body is drawn beneath at the opposite offset (-20 in the example above), so the patch
  // shows the part over the body behind it.
  patch->Blt(body.picture.get(), Offset(body.rect.left, part.rect.left), Offset(body.rect.top, part.rect.top), 255,
             nullptr, nullptr, nullptr);
  patch->Blt(source, 0, 0, 255, nullptr, nullptr, nullptr);
  return patch;
}

VelaStxFile::VelaStxFile() = default;
VelaStxFile::~VelaStxFile() = default;

void VelaStxFile::SetBgMng(IGBgMng* manager) { bg_mng_ = manager; }

IGBgMng* VelaStxFile::BgMng() {
  // The manager resolves lazily and is cached: the one set, else the global one, else a new
  // instance.
  if (!bg_mng_) bg_mng_ = VelaGetBgMng();
  if (!bg_mng_) bg_mng_ = VelaCreate<IGBgMng>(vela_id::kBgMngClass);
  return bg_mng_.get();
}

VelaResult VelaStxFile::Open(IGStream* stream, std::string_view name) {
  if (!stream) return E_FAIL;
  ref_ptr<IGArchive> archive = VelaCreate<IGArchive>(vela_id::kArchive2Class);
  if (!archive) archive = ref_ptr<IGArchive>(new VelaArchive2());
  if (Failed(archive->Open(stream))) return E_FAIL;
  return OpenArchive(archive.get(), name);
}

VelaResult VelaStxFile::OpenArchive(IGArchive* archive, std::string_view name) {
  // Reset before the null check, so a failed open leaves no earlier archive behind.
  archive_ = nullptr;
  info_ = nullptr;
  rect_ = VelaRect{};
  if (!archive) return E_FAIL;
  archive_ = archive;
  // The name becomes part of each picture's key in LoadLayer.
  name_ = name;
  VelaResult result = ReadInfo();
  if (Failed(result)) {
    // After a failed read, later calls fail on the null info_.
    archive_ = nullptr;
    info_ = nullptr;
  }
  return result;
}

VelaResult VelaStxFile::ReadInfo() {
  IGStream* raw = nullptr;
  if (Failed(archive_->OpenEntry("info", &raw)) || !raw) return E_FAIL;
  // Adopt takes over the reference OpenEntry returned.
  ref_ptr<IGStream> stream = ref_ptr<IGStream>::Adopt(raw);
  ref_ptr<IGCDBNode> info = NewTree();
  // Load returning 0 means the tree could not be read.
  if (!info || info->Load(stream.get()) == 0) return E_FAIL;
  IGCDBNode* stx = info->FindNode("StxInfo");
  if (!stx) {
    ShowSystemError(kBadFile);
    return E_FAIL;
  }
  // A short or missing rectangle leaves the character's empty.
  ReadRect(stx, "rect", &rect_);
  VelaRect set;
  // A non-empty rectangle on the %%set layer overrides the StxInfo one.
  if (ReadRect(info->FindNode(kSetLayer), "rect", &set) && !set.IsEmpty()) rect_ = set;
  // info_ is assigned only after the tree has been checked.
  info_ = info;
  return S_OK;
}

VelaResult VelaStxFile::LoadLayer(std::string_view layer, int32_t entry, VelaStxLayer* out) {
  if (!info_ || !out) return E_FAIL;
  // The node path is LayerInfo/<layer>/<entry>.
  IGCDBNode* node = info_->FindNode(VelaFormat("LayerInfo/%s/%d", std::string(layer).c_str(), entry));
  const char* filename = ReadString(node, "filename");
  VelaRect rect;
  if (!filename || !ReadRect(node, "rect", &rect)) return E_FAIL;
  IGStream* raw = nullptr;
  if (Failed(archive_->OpenEntry(filename, &raw)) || !raw) return E_FAIL;
  ref_ptr<IGStream> stream = ref_ptr<IGStream>::Adopt(raw);
  IGBgMng* manager = BgMng();
  if (!manager) return E_FAIL;
  // The key joins the archive's name and the entry's file name in brackets.
  std::string key = VelaFormat("[%s:%s]", name_.c_str(), filename);
  IGBg* picture = nullptr;
  if (Failed(manager->LoadPreloaded(stream.get(), &picture, key.c_str(), 0)) || !picture) return E_FAIL;
  out->picture = ref_ptr<IGBg>::Adopt(picture);
  out->rect = rect;
  return S_OK;
}

// The body that the face belongs to, dressed in the clothes.
VelaResult VelaStxFile::LoadBody(std::string_view cloth, int32_t face, int32_t* body_index, VelaStxLayer* body) {
  // Reads info_ without a null check; Compose checks it first. StxInfo/face/<face> holds the body
  // index.
  auto* index = dynamic_cast<IGCDBDataLong*>(info_->FindData(VelaFormat("StxInfo/face/%d", face)));
  if (!index) return E_FAIL;
  *body_index = index->Get();
  IGCDBDataStringArray* layers =
      ReadStrings(info_.get(), VelaFormat("StxInfo/base/%d/cloth/%s", *body_index, std::string(cloth).c_str()));
  if (!layers || layers->GetCount() < 1) return E_FAIL;
  return LoadLayer(layers->GetAt(0), *body_index, body);
}

// Element 0 of the face's array is also its name; an empty array names
// nothing and is refused.
VelaResult VelaStxFile::LoadFaceParts(int32_t body_index, int32_t face, std::string* name,
                                      std::vector<VelaStxLayer>* parts) {
  IGCDBDataStringArray* layers = ReadStrings(info_.get(), VelaFormat("StxInfo/base/%d/face/%d", body_index, face));
  if (!layers || layers->GetCount() < 1) return E_FAIL;
  *name = layers->GetAt(0);
  for (int32_t i = 0, n = layers->GetCount(); i < n; ++i) {
    VelaStxLayer part;
    // One failed part fails the call, though parts keeps those already loaded.
    if (Failed(LoadLayer(layers->GetAt(i), face, &part))) return E_FAIL;
    parts->push_back(std::move(part));
  }
  return S_OK;
}

VelaResult VelaStxFile::Compose(std::string_view cloth, int32_t face, VelaStxCharacter* out, bool flatten) {
  if (!info_ || !out) return E_FAIL;
  VelaStxCharacter character;
  // Built locally and moved into out only on full success, so a failure leaves *out unchanged.
  character.rect = rect_;
  int32_t body_index = 0;
  if (Failed(LoadBody(cloth, face, &body_index, &character.body))) return E_FAIL;
  std::vector<VelaStxLayer> parts;
  if (Failed(LoadFaceParts(body_index, face, &character.face_name, &parts))) return E_FAIL;
  // With a single part, or when flattening, the body picture is replaced by the merge and no
  // patches are made.
  if (parts.size() == 1 || flatten) {
    // Flattening keeps the face as it rests: its first part.
    character.body.picture = VelaStxMergePart(character.body, parts.front());
    if (!character.body.picture) return E_FAIL;
  } else {
    for (const VelaStxLayer& part : parts) {
      // Each patch keeps its part's rectangle, since it has the part's size and origin.
      VelaStxLayer patch{VelaStxMakePatch(character.body, part), part.rect};
      if (!patch.picture) return E_FAIL;
      character.parts.push_back(std::move(patch));
    }
  }
  *out = std::move(character);
  return S_OK;
}
