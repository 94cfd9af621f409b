/*
 * Carries out the pack and list commands of vela-stx. Pack reads the description text, turns it
 * into an info tree through ReadStxDescription and BuildStxInfo, encodes each picture entry's
 * layer file as LZSS-compressed PGX, and writes "info" and the pictures into a VelaArchive2.
 * Output left by a failed write is removed. List opens a file as an archive and then as a
 * VelaStxFile, and prints the rectangle, the optional set rectangle, the bodies with their
 * clothes, and the faces. It composes each face in every clothes of its body, then prints the
 * layers with sizes read from the PGX headers. Names in the tree are CP932 and are converted to
 * UTF-8 only for printing.
 */
#include "tools/stx_tool/stx_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string_view>
#include <vector>

#include "base/string_format.h"
#include "platform/text_codec.h"
#include "presentation/bg_mng.h"
#include "presentation/stx_file.h"
#include "storage/archive.h"
#include "storage/file_stream.h"
#include "storage/mem_stream.h"
#include "storage/pgx_format.h"
#include "tools/stx_tool/stx_description.h"
#include "tools/tool_support/tool_files.h"

namespace fs = std::filesystem;

namespace {

void Fail(const std::string& message) { std::fprintf(stderr, "vela-stx: %s\n", message.c_str()); }

// A null pointer prints as an empty string.
std::string Utf8(const char* program_text) { return platform::Cp932ToUtf8(program_text ? program_text : ""); }

ref_ptr<IGBg> DecodeFile(const std::string& path) {
  std::string error;
  ref_ptr<IGBg> picture = vela_tools::DecodePictureFile(path, &error);
  if (!picture) Fail(error);
  return picture;
}

// The PGX file of a layer's picture, which must have the size of the
// layer's rectangle.
bool LayerPicture(const fs::path& folder, const std::string& name, const StxLayerLine& layer,
                  std::vector<uint8_t>* pgx) {
  // The layer's file is taken relative to the description's folder. The decoded picture's width
  // and height must equal layer.rect.Width() and Height(), or packing stops with both sizes
  // reported.
  std::string path = (folder / layer.file).string();
  ref_ptr<IGBg> picture = DecodeFile(path);
  if (!picture) return false;
  if (picture->GetWidth() != layer.rect.Width() || picture->GetHeight() != layer.rect.Height()) {
    Fail(VelaFormat("layer %s: %s is %d x %d, its rectangle %d x %d", name.c_str(), path.c_str(), picture->GetWidth(),
                    picture->GetHeight(), layer.rect.Width(), layer.rect.Height()));
    return false;
  }
  if (!VelaPgxEncode(picture->GetPixels(), picture->GetWidth(), picture->GetHeight(), picture->GetPitch(),
                     picture->GetFormat(), nullptr, kPgxLzss, pgx)) {
    Fail("cannot encode " + path);
    return false;
  }
  return true;
}

// The "info" entry is added first, then the pictures in the given order. Any failed add makes the
// result false, but Finish still runs so the archive is closed. On failure the partial output file
// is deleted, and a failed delete is ignored.
bool WriteArchive(const std::string& output, IGCDBNode* info,
                  const std::vector<std::pair<std::string, std::vector<uint8_t>>>& pictures) {
  ref_ptr<VelaArchive2> archive(new VelaArchive2());
  if (Failed(archive->Create(platform::Utf8ToCp932(output).c_str()))) {
    Fail("cannot write " + output);
    return false;
  }
  IGBuffer* raw = nullptr;
  info->SaveToBuffer(&raw);
  // A null raw buffer gives a null bytes, which makes written false without calling AddMemory.
  ref_ptr<IGBuffer> bytes = ref_ptr<IGBuffer>::Adopt(raw);
  bool written = bytes && Succeeded(archive->AddMemory("info", bytes->GetPointer(), bytes->GetSize()));
  for (const auto& [entry, pgx] : pictures) {
    written = written && Succeeded(archive->AddMemory(entry, pgx.data(), static_cast<uint32_t>(pgx.size())));
  }
  // Finish comes before the && so it is called even after a failed add.
  written = Succeeded(archive->Finish()) && written;
  if (!written) {
    Fail("cannot write " + output);
    std::error_code ignored;
    fs::remove(output, ignored);
  }
  return written;
}

// ---- listing --------------------------------------------------------------------

std::vector<IGCDBNode*> Children(IGCDBNode* node) {
  // Every child is collected between BeginChildren and EndChildren, so the enumeration handle is
  // closed before any caller works on the nodes. A null node gives an empty list.
  std::vector<IGCDBNode*> children;
  if (!node) return children;
  VelaCDBChildEnum* handle = node->BeginChildren();
  while (IGCDBNode* child = node->NextChild(handle)) children.push_back(child);
  node->EndChildren(handle);
  return children;
}

// Children named by numbers, in number order.
std::map<int32_t, IGCDBNode*> Numbered(IGCDBNode* node) {
  std::map<int32_t, IGCDBNode*> numbered;
  // atoi turns a name that is not a number into 0. emplace keeps the first child of a repeated
  // number.
  for (IGCDBNode* child : Children(node)) numbered.emplace(std::atoi(child->GetName()), child);
  return numbered;
}

// The integer values of a node named by numbers, in number order.
std::map<int32_t, int32_t> Longs(IGCDBNode* node) {
  std::map<int32_t, int32_t> longs;
  if (!node) return longs;
  VelaCDBDataEnum* handle = node->BeginData();
  while (IGCDBData* value = node->NextData(handle)) {
    // Only long values are kept; values of other types are skipped.
    if (auto* number = dynamic_cast<IGCDBDataLong*>(value)) longs.emplace(std::atoi(value->GetName()), number->Get());
  }
  node->EndData(handle);
  return longs;
}

std::vector<std::string> Strings(IGCDBNode* node, const char* name) {
  std::vector<std::string> strings;
  // A missing node, or a value that is not a string array, gives an empty list.
  auto* array = node ? dynamic_cast<IGCDBDataStringArray*>(node->FindData(name)) : nullptr;
  for (int32_t i = 0; array && i < array->GetCount(); ++i) strings.push_back(Utf8(array->GetAt(i)));
  return strings;
}

std::string Join(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

std::string RectText(IGCDBNode* node) {
  auto* array = node ? dynamic_cast<IGCDBDataLongArray*>(node->FindData("rect")) : nullptr;
  // A missing rectangle, or one with fewer than four values, prints as text instead of failing.
  if (!array || array->GetCount() < 4) return "(no rectangle)";
  return VelaFormat("%d %d %d %d", array->GetAt(0), array->GetAt(1), array->GetAt(2), array->GetAt(3));
}

// The size the picture entry says it has, or why it has none.
std::string PictureSize(IGArchive* archive, const char* entry) {
  IGStream* raw = nullptr;
  // Only the PGX header is read, so a damaged body of pixels still shows a size here.
  if (!entry || Failed(archive->OpenEntry(entry, &raw))) return "missing";
  ref_ptr<IGStream> stream = ref_ptr<IGStream>::Adopt(raw);
  VelaPgxHeader header;
  if (!VelaPgxReadHeader(*stream, &header)) return "not a PGX picture";
  return VelaFormat("%u x %u", header.width, header.height);
}

void PrintLayers(IGCDBNode* info, IGArchive* archive) {
  std::vector<IGCDBNode*> layers = Children(info->FindNode("LayerInfo"));
  // Layers are sorted by their raw CP932 names so the listing comes out in a fixed order.
  std::sort(layers.begin(), layers.end(),
            [](IGCDBNode* a, IGCDBNode* b) { return std::string_view(a->GetName()) < b->GetName(); });
  for (IGCDBNode* layer : layers) {
    for (auto [index, entry] : Numbered(layer)) {
      auto* file = dynamic_cast<IGCDBDataString*>(entry->FindData("filename"));
      std::printf("layer %s %d: %s %s (%s)\n", Utf8(layer->GetName()).c_str(), index,
                  file ? Utf8(file->Get()).c_str() : "(no file)", RectText(entry).c_str(),
                  file ? PictureSize(archive, file->Get()).c_str() : "no picture");
    }
  }
}

// Prints the bodies and faces; composes every face in every clothes of its
// body. False when one does not compose.
bool PrintCharacter(VelaStxFile& file) {
  IGCDBNode* stx = file.GetInfo()->FindNode("StxInfo");
  // The clothes names stay in CP932 because Compose is given them as stored in the tree.
  std::map<int32_t, std::vector<std::string>> clothes_of;  // CP932 names
  for (auto [body, node] : Numbered(stx->FindNode("base"))) {
    IGCDBNode* clothes = node->FindNode("cloth");
    if (!clothes) continue;
    VelaCDBDataEnum* values = clothes->BeginData();
    while (IGCDBData* value = clothes->NextData(values)) {
      clothes_of[body].push_back(value->GetName());
      std::printf("body %d, clothes %s: %s\n", body, Utf8(value->GetName()).c_str(),
                  Join(Strings(clothes, value->GetName())).c_str());
    }
    clothes->EndData(values);
  }
  bool all = true;
  // StxInfo/face maps each face number to its body, and the face's parts are the string array at
  // base/<body>/face/<face>. A face shows "(blinks)" when it has more than one part and its first
  // part is kVelaStxBlinkFace. A body with no clothes yields an empty list here, so its faces are
  // printed but never composed.
  for (auto [face, body] : Longs(stx->FindNode("face"))) {
    std::vector<std::string> parts = Strings(stx, VelaFormat("base/%d/face/%d", body, face).c_str());
    bool blinks = parts.size() > 1 && parts[0] == kVelaStxBlinkFace;
    std::printf("face %d, body %d: %s%s\n", face, body, Join(parts).c_str(), blinks ? " (blinks)" : "");
    for (const std::string& cloth : clothes_of[body]) {
      VelaStxCharacter character;
      if (Succeeded(file.Compose(cloth, face, &character, false))) continue;
      std::printf("  does not compose in the clothes %s\n", Utf8(cloth.c_str()).c_str());
      all = false;
    }
  }
  return all;
}

}  // namespace

// The tree is built only when reading found no errors. Only one set of errors is printed: the
// reading errors if there are any, otherwise the building errors. Packing stops at the first
// picture that fails, before anything is written.
bool PackStx(const std::string& description, const std::string& output) {
  std::string text;
  if (!vela_tools::ReadWholeFile(description, &text)) {
    Fail("cannot read " + description);
    return false;
  }
  StxDescriptionResult read = ReadStxDescription(text);
  StxInfoResult built;
  if (read.errors.empty()) built = BuildStxInfo(read.description);
  for (const std::string& error : read.errors.empty() ? built.errors : read.errors) Fail(description + ": " + error);
  if (!read.errors.empty() || !built.errors.empty()) return false;
  // For a bare name such as "desc.txt" the parent path is empty, so the layer files are taken
  // relative to the current directory.
  fs::path folder = fs::path(description).parent_path();
  std::vector<std::pair<std::string, std::vector<uint8_t>>> pictures;
  for (const StxEntry& entry : built.entries) {
    std::vector<uint8_t> pgx;
    // Every entry names a layer of the description, so at() finds it.
    if (!LayerPicture(folder, entry.layer, read.description.layers.at(entry.layer), &pgx)) return false;
    pictures.emplace_back(entry.entry, std::move(pgx));
  }
  return WriteArchive(output, built.info.get(), pictures);
}

bool ListStx(const std::string& path) {
  ref_ptr<IGStream> stream = vela_tools::OpenInputFile(path);
  ref_ptr<VelaArchive2> archive(new VelaArchive2());
  // A file that cannot be opened gets a different message from one that opens but is not a
  // readable archive.
  if (!stream || Failed(archive->Open(stream.get()))) {
    Fail(stream ? path + " is not an archive, is damaged, or was made with another header key" : "cannot open " + path);
    return false;
  }
  ref_ptr<VelaStxFile> file(new VelaStxFile());
  if (Failed(file->OpenArchive(archive.get(), platform::Utf8ToCp932(path)))) {
    Fail(path + " is not a character file: it has no readable \"info\" with \"StxInfo\"");
    return false;
  }
  std::printf("%s: rect %s\n", path.c_str(), RectText(file->GetInfo()->FindNode("StxInfo")).c_str());
  // The node name is literally two percent signs, the same path BuildStxInfo writes the set
  // rectangle to.
  if (IGCDBNode* set = file->GetInfo()->FindNode("LayerInfo/%%set/0"))
    std::printf("set (replaces the rectangle when not empty): %s\n", RectText(set).c_str());
  // The result comes only from the compositions; the layer listing cannot fail.
  bool composed = PrintCharacter(*file);
  PrintLayers(file->GetInfo(), archive.get());
  return composed;
}
