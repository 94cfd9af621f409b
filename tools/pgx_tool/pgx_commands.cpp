/*
 * Builds a PGX file from a decoded picture, or prints what a PGX file holds. BuildPgx decodes the
 * input first, because the layout file is checked against the picture's size. It may then force
 * every pixel opaque before it encodes the pixels and the optional information tree and writes the
 * bytes. PrintPgxInfo reads the PGX header from a stream before it decodes the whole picture, and
 * then reads frames and layers from the decoded picture's information tree through VelaBgInfo.
 * Every failure is reported through Fail, and the command returns false.
 */
#include "tools/pgx_tool/pgx_commands.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "platform/text_codec.h"
#include "presentation/bg_info.h"
#include "presentation/bg_mng.h"
#include "storage/file_stream.h"
#include "storage/pgx_format.h"
#include "tools/pgx_tool/pgx_layout.h"
#include "tools/tool_support/tool_files.h"

namespace {

// Only reports the message. Callers must still return false themselves.
void Fail(const std::string& message) { std::fprintf(stderr, "vela-pgx: %s\n", message.c_str()); }

ref_ptr<IGBg> DecodeFile(const std::string& path) {
  std::string error;
  ref_ptr<IGBg> picture = vela_tools::DecodePictureFile(path, &error);
  // DecodePictureFile fills error on failure, so callers only need to check for null.
  if (!picture) Fail(error);
  return picture;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // trunc keeps a longer earlier file from leaving stale bytes at the end.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open or a failed write both leave the stream in a failed state, so this one check
  // covers both.
  return static_cast<bool>(out);
}

// Drops the alpha channel: every pixel opaque.
void MakeOpaque(IGBg* picture) {
  uint32_t* pixels = picture->GetPixels();
  // The cast widens width before the multiplication, so the pixel count is computed in size_t
  // rather than int.
  size_t count = static_cast<size_t>(picture->GetWidth()) * picture->GetHeight();
  // Sets the top byte of each 32-bit pixel and treats width * height pixels as one run. A null
  // pixel buffer skips the loop.
  for (size_t i = 0; pixels && i < count; ++i) pixels[i] |= 0xFF000000u;
}

// Layer names and options are kept in CP932 in the tree, so they are converted for printing. A
// null option becomes empty.
std::string Utf8(const char* program_text) { return platform::Cp932ToUtf8(program_text ? program_text : ""); }

void PrintLayers(const VelaBgInfo& info) {
  // A picture without an information tree or a LayerInfo node prints no layers.
  IGCDBNode* layers = info.Info() ? info.Info()->FindNode("LayerInfo") : nullptr;
  if (!layers) return;
  std::vector<std::string> names;
  // BeginChildren and EndChildren must be paired around the NextChild calls.
  VelaCDBChildEnum* children = layers->BeginChildren();
  while (IGCDBNode* child = layers->NextChild(children)) names.push_back(child->GetName());
  layers->EndChildren(children);
  // Sorting makes the output independent of the tree's child order. Names compare as their stored
  // CP932 bytes.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    // Entries of a name are indexed 0..n-1, matching the "LayerInfo/NAME/INDEX" nodes that
    // ReadPgxLayout writes.
    for (int32_t i = 0, n = info.GetLayerCount(name); i < n; ++i) {
      VelaRect rect;
      std::printf("layer %s %d:", Utf8(name.c_str()).c_str(), i);
      if (Succeeded(info.GetLayerRect(name, i, &rect)))
        std::printf(" %d %d %d %d", rect.left, rect.top, rect.right, rect.bottom);
      else
        std::printf(" (no rectangle)");
      if (const char* option = info.GetLayerOption(name, i)) std::printf(" %s", Utf8(option).c_str());
      std::printf("\n");
    }
  }
}

}  // namespace

bool BuildPgx(const std::string& input, const std::string& output, const PgxBuildOptions& options) {
  ref_ptr<IGBg> picture = DecodeFile(input);
  if (!picture) return false;
  ref_ptr<IGCDBNode> info;
  if (!options.layout.empty()) {
    std::string text;
    if (!vela_tools::ReadWholeFile(options.layout, &text)) {
      Fail("cannot read " + options.layout);
      return false;
    }
    // Right and bottom edges are checked against this size, so a layout written for a different
    // picture fails here.
    PgxLayoutResult layout = ReadPgxLayout(text, picture->GetWidth(), picture->GetHeight());
    for (const std::string& error : layout.errors) Fail(options.layout + ": " + error);
    // Every layout error is printed before the build gives up.
    if (!layout.errors.empty()) return false;
    info = layout.info;
  }
  int32_t format = picture->GetFormat();
  if (options.opaque) {
    MakeOpaque(picture.get());
    // The opaque option overrides the format the picture decoded with.
    format = kPixelOpaque;
  }
  std::vector<uint8_t> file;
  // info stays null when there is no layout, or when the layout wrote nothing.
  if (!VelaPgxEncode(picture->GetPixels(), picture->GetWidth(), picture->GetHeight(), picture->GetPitch(), format,
                     info.get(), options.store ? kPgxStored : kPgxLzss, &file)) {
    Fail("cannot encode " + input);
    return false;
  }
  if (!WriteBytes(output, file)) {
    Fail("cannot write " + output);
    return false;
  }
  return true;
}

bool PrintPgxInfo(const std::string& path) {
  ref_ptr<IGStream> stream = vela_tools::OpenInputFile(path);
  VelaPgxHeader header;
  // Reading the header first rejects inputs that DecodeFile would still accept as PNG, BMP or
  // JPEG, so they are reported as "not a PGX picture".
  if (!stream || !VelaPgxReadHeader(*stream, &header)) {
    Fail(stream ? path + " is not a PGX picture" : "cannot open " + path);
    return false;
  }
  ref_ptr<IGBg> picture = DecodeFile(path);
  if (!picture) return false;
  // pixel_size is the number of pixel bytes stored in the file, printed beside PixelBytes() from
  // the header's size and format.
  std::printf("%s: %u x %u, %s, %s (%u bytes of pixels for %llu)\n", path.c_str(), header.width, header.height,
              header.format == kPixelAlpha ? "alpha" : "opaque", header.coding == kPgxLzss ? "LZSS" : "stored",
              header.pixel_size, static_cast<unsigned long long>(header.PixelBytes()));
  VelaBgInfo info(picture.get());
  // Frames are shown only when the tree has PgxInfo/num, as ReadPgxLayout writes it. Frame 0's
  // rectangle gives the frame size.
  if (info.Info() && info.Info()->FindData("PgxInfo/num")) {
    VelaRect frame = info.GetFrameRect(0);
    std::printf("frames: %d of %d x %d\n", info.GetFrameCount(), frame.Width(), frame.Height());
  }
  PrintLayers(info);
  return true;
}
