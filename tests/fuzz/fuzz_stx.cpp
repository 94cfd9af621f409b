// Fuzz target: character (STX) files. The input is the "info" tree in its
// stored form (CDBD) followed by the bytes of a picture; the target serves
// them from an archive in memory (every entry but "info" is that picture),
// so that mutations reach the tree and the layer records instead of the
// cipher. It opens the character, loads every layer entry the tree names,
// composes every face in every clothes of its body, merged and as patches,
// and shows the character in a character sprite (its size from the file's
// rectangle, every face set on it). Nothing may crash, hang or read past
// what the input holds.
//
// fuzz-sources: presentation/stx_file.cpp presentation/stx_sprite.cpp presentation/bg_mng.cpp
// fuzz-sources: storage/cdb_format.cpp storage/cdb_node.cpp
// fuzz-sources: storage/cdb_data.cpp modules/loader/pgx_loader.cpp modules/loader/loader_support.cpp
// fuzz-sources: storage/pgx_format.cpp storage/lzss.cpp modules/graph/picture.cpp modules/graph/draw.cpp
// fuzz-sources: modules/graph/pixel_plain.cpp
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "game/program_classes.h"
#include "modules/graph/picture.h"
#include "modules/loader/loaders.h"
#include "platform/message_box.h"
#include "presentation/bg_mng.h"
#include "presentation/stx_file.h"
#include "presentation/stx_sprite.h"
#include "storage/cdb_node.h"
#include "storage/mem_stream.h"

namespace {

// Bounds on what one input makes the target walk.
constexpr size_t kMaxInput = 1u << 20;
constexpr int kMaxChildren = 32;

class FuzzEnvironment {
 public:
  FuzzEnvironment() {
    // Damaged files are reported: the reports go nowhere.
    platform::SetMessageBoxHook(
        [](std::string_view, std::string_view, platform::BoxKind) { return platform::BoxAnswer::kOk; });
    platform::SetDebugOutputHook([](std::string_view) {});
    if (!GetInterfaceMng()) scope_ = std::make_unique<VelaInterfaceMngScope>(VelaRegisterProgramClasses);
    IGInterfaceMng* manager = GetInterfaceMng();
    manager->RegisterFactory(vela_id::kBgClass, new VelaFactory<VelaPicture>());
    manager->RegisterFactory(vela_id::kPgxLoaderClass, new VelaFactory<VelaPgxLoader>());
    bg_mng_ = VelaCreate<IGBgMng>(vela_id::kBgMngClass);
  }
  IGBgMng* BgMng() { return bg_mng_.get(); }

 private:
  std::unique_ptr<VelaInterfaceMngScope> scope_;
  ref_ptr<IGBgMng> bg_mng_;
};

// An archive in memory: "info" is the tree's bytes, any other entry the
// picture's.
class MemoryArchive final : public VelaTracked<IGArchive> {
 public:
  MemoryArchive(const uint8_t* info, size_t info_size, const uint8_t* picture, size_t picture_size)
      : info_(info, info + info_size), picture_(picture, picture + picture_size) {}

  VelaResult Open(IGStream*) override { return E_FAIL; }
  VelaResult OpenEntry(std::string_view path, IGStream** out) override {
    std::vector<uint8_t>& bytes = path == "info" ? info_ : picture_;
    *out = new VelaMemStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    (*out)->AddRef();
    return S_OK;
  }
  VelaResult GetIndex(IGCDBNode**) override { return E_FAIL; }
  VelaResult Create(const char*) override { return E_FAIL; }
  VelaResult CreateOnStream(IGStream*) override { return E_FAIL; }
  VelaResult AddMemory(std::string_view, const void*, uint32_t) override { return E_FAIL; }
  VelaResult AddStream(std::string_view, IGStream*, uint32_t) override { return E_FAIL; }
  VelaResult Finish() override { return E_FAIL; }

 private:
  std::vector<uint8_t> info_;
  std::vector<uint8_t> picture_;
};

std::vector<IGCDBNode*> Children(IGCDBNode* node) {
  std::vector<IGCDBNode*> children;
  if (!node) return children;
  VelaCDBChildEnum* handle = node->BeginChildren();
  while (IGCDBNode* child = node->NextChild(handle)) {
    if (children.size() < kMaxChildren) children.push_back(child);
  }
  node->EndChildren(handle);
  return children;
}

std::vector<IGCDBData*> Values(IGCDBNode* node) {
  std::vector<IGCDBData*> values;
  if (!node) return values;
  VelaCDBDataEnum* handle = node->BeginData();
  while (IGCDBData* value = node->NextData(handle)) {
    if (values.size() < kMaxChildren) values.push_back(value);
  }
  node->EndData(handle);
  return values;
}

void CheckLayer(const VelaStxLayer& layer) {
  if (!layer.picture || !VelaPictureSizeAllowed(layer.picture->GetWidth(), layer.picture->GetHeight())) std::abort();
}

void LoadEveryLayer(VelaStxFile& file) {
  for (IGCDBNode* layer : Children(file.GetInfo()->FindNode("LayerInfo"))) {
    for (IGCDBNode* entry : Children(layer)) {
      VelaStxLayer loaded;
      if (Succeeded(file.LoadLayer(layer->GetName(), std::atoi(entry->GetName()), &loaded))) CheckLayer(loaded);
    }
  }
}

void ComposeEveryFace(VelaStxFile& file) {
  IGCDBNode* stx = file.GetInfo()->FindNode("StxInfo");
  for (IGCDBData* face : Values(stx->FindNode("face"))) {
    auto* body = dynamic_cast<IGCDBDataLong*>(face);
    IGCDBNode* clothes = body ? stx->FindNode("base/" + std::to_string(body->Get()) + "/cloth") : nullptr;
    for (IGCDBData* cloth : Values(clothes)) {
      for (bool flatten : {false, true}) {
        VelaStxCharacter character;
        if (Failed(file.Compose(cloth->GetName(), std::atoi(face->GetName()), &character, flatten))) continue;
        CheckLayer(character.body);
        for (const VelaStxLayer& part : character.parts) CheckLayer(part);
        if (flatten && !character.parts.empty()) std::abort();
      }
    }
  }
}

// The character in a sprite: a size that is never negative, and every face
// set on it (a sprite keeps what it showed when a face fails).
void ShowInSprite(VelaStxFile& file) {
  ref_ptr<VelaStxSprite> sprite(new VelaStxSprite());
  sprite->SetRandom([] { return 1u; });
  sprite->SetStx(&file);
  const VelaSize size = sprite->GetSize();
  if (size.width < 0 || size.height < 0) std::abort();
  IGCDBNode* stx = file.GetInfo()->FindNode("StxInfo");
  for (IGCDBData* face : Values(stx->FindNode("face"))) {
    auto* body = dynamic_cast<IGCDBDataLong*>(face);
    IGCDBNode* clothes = body ? stx->FindNode("base/" + std::to_string(body->Get()) + "/cloth") : nullptr;
    for (IGCDBData* cloth : Values(clothes)) {
      if (Failed(sprite->SetFace(cloth->GetName(), std::atoi(face->GetName())))) continue;
      sprite->UpdateParts();
    }
  }
  sprite->SetStx(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzEnvironment environment;
  if (size > kMaxInput || !environment.BgMng()) return 0;
  // The tree's stored form says how long it is: the picture follows it.
  ref_ptr<VelaMemStream> input(new VelaMemStream(const_cast<uint8_t*>(data), static_cast<uint32_t>(size)));
  ref_ptr<IGCDBNode> probe(new VelaCDBNode());
  uint32_t info_size = size ? probe->Load(input.get()) : 0;
  if (info_size > size) std::abort();
  ref_ptr<IGArchive> archive(new MemoryArchive(data, info_size, data + info_size, size - info_size));
  ref_ptr<VelaStxFile> file(new VelaStxFile());
  file->SetBgMng(environment.BgMng());
  environment.BgMng()->ClearCache();
  if (Failed(file->OpenArchive(archive.get(), "fuzz.stx"))) return 0;
  if (!file->GetInfo() || !file->GetInfo()->FindNode("StxInfo")) std::abort();
  LoadEveryLayer(*file);
  ComposeEveryFace(*file);
  ShowInSprite(*file);
  return 0;
}
