// Character (STX) files: an archive holding a character's layer pictures and
// an entry "info", a CDB tree that says which body picture goes with which
// clothes, which face parts go on which body, and where every layer lies.
// docs/stx-format.md describes the keys.
//
// A character is composed for a clothes name and a face index: the body
// dressed in the clothes, and the face's parts. A face of one part (or any
// face, when flattening is asked for) is drawn into a copy of the body; the
// parts of other faces become patches, each a picture of the part over the
// body under it, so that showing one never needs the body redrawn.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "framework/module_api/picture.h"
#include "storage/archive.h"
#include "storage/cdb.h"
#include "storage/stream.h"

class IGBgMng;

// The face name that marks a face whose parts are eyes that blink.
inline constexpr char kVelaStxBlinkFace[] = "eye";

// A layer picture and where it lies in the character's coordinates.
struct VelaStxLayer {
  ref_ptr<IGBg> picture;
  VelaRect rect;
};

// A character composed for one clothes name and face.
struct VelaStxCharacter {
  VelaRect rect;  // the character's rectangle
  VelaStxLayer body;
  std::string face_name;
  // The face's parts as patches; empty when the face was merged into the
  // body (one part, or flattened).
  std::vector<VelaStxLayer> parts;
};

class VelaStxFile final : public VelaTracked<IUnknown> {
 public:
  VelaStxFile();
  ~VelaStxFile() override;

  // Opens the STX archive at the stream's position. name, the file's full
  // logical path, makes the cache keys of its layers ("[name:entry]"), so
  // that two characters' layers of the same entry name never meet. Archive
  // and CDB failures return E_FAIL; a file without "StxInfo" is reported
  // ("stxファイルが異常です") and refused.
  VelaResult Open(IGStream* stream, std::string_view name);
  // The same over an archive that is open already.
  VelaResult OpenArchive(IGArchive* archive, std::string_view name);

  const std::string& GetName() const { return name_; }
  // The character's rectangle: "StxInfo/rect", replaced by the rectangle of
  // the layer "%%set" (that literal name) when that one is not empty.
  const VelaRect& GetRect() const { return rect_; }
  IGCDBNode* GetInfo() const { return info_.get(); }

  // Loads entry of the layer ("LayerInfo/<layer>/<entry>": its "filename"
  // in the archive and its "rect", four integers) through the picture
  // manager, cached. E_FAIL for a missing key, a short rectangle or a
  // picture that does not load.
  VelaResult LoadLayer(std::string_view layer, int32_t entry, VelaStxLayer* out);
  // Composes the character for the clothes and the face; E_FAIL (out
  // untouched) when a key is missing or a layer does not load.
  VelaResult Compose(std::string_view cloth, int32_t face, VelaStxCharacter* out, bool flatten);

  // The picture manager that layers load through: the application's unless
  // set (a new one where the application has none).
  void SetBgMng(IGBgMng* manager);

 private:
  VelaResult ReadInfo();
  VelaResult LoadBody(std::string_view cloth, int32_t face, int32_t* body_index, VelaStxLayer* body);
  VelaResult LoadFaceParts(int32_t body_index, int32_t face, std::string* name, std::vector<VelaStxLayer>* parts);
  IGBgMng* BgMng();

  std::string name_;
  ref_ptr<IGArchive> archive_;
  ref_ptr<IGCDBNode> info_;
  ref_ptr<IGBgMng> bg_mng_;
  VelaRect rect_;
};

// The face merged into a copy of the body: the part drawn at its place.
ref_ptr<IGBg> VelaStxMergePart(const VelaStxLayer& body, const VelaStxLayer& part);
// A patch: a picture of the part's size holding the body under the part,
// then the part over it.
ref_ptr<IGBg> VelaStxMakePatch(const VelaStxLayer& body, const VelaStxLayer& part);
