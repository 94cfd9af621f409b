// Fuzz target: arbitrary bytes read as a font file (".ft"). A file is either
// refused whole or every glyph it indexes lies inside it; a glyph decodes to
// exactly its advance x height bytes or fails alone; what decodes, written
// again, reads back the same; and a font loaded from the bytes answers for
// every code without reading outside them.
//
// fuzz-sources: presentation/fonts/font_file.cpp storage/lzss.cpp
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "presentation/fonts/font_file.h"
#include "presentation/fonts/vela_font.h"
#include "storage/mem_stream.h"

namespace {

void CheckRewrite(const VelaFontFileData& file) {
  VelaFontFileWriter writer;
  std::vector<std::pair<uint16_t, VelaGlyphCoverage>> written;
  VelaGlyphCoverage coverage;
  for (const VelaFontFileIndex& entry : file.Entries()) {
    if (file.Find(entry.code) != &entry || !file.Decode(entry, &coverage)) continue;
    if (writer.Add(entry.code, entry.metrics, coverage)) written.emplace_back(entry.code, coverage);
  }
  const std::vector<uint8_t> bytes = writer.Bytes();
  VelaFontFileData again;
  if (!again.Parse(bytes.data(), bytes.size())) std::abort();
  for (const auto& [code, expected] : written) {
    const VelaFontFileIndex* entry = again.Find(code);
    if (!entry || !again.Decode(*entry, &coverage) || coverage.values != expected.values) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exactly as long as the input, so that an overread leaves the allocation.
  std::vector<uint8_t> bytes(data, data + size);
  VelaFontFileData file;
  if (!file.Parse(bytes.data(), bytes.size())) {
    if (!file.Empty()) std::abort();
    return 0;
  }
  VelaGlyphCoverage coverage;
  for (const VelaFontFileIndex& entry : file.Entries()) {
    if (uint64_t{entry.offset} + entry.length > size) std::abort();
    const bool decoded = file.Decode(entry, &coverage);
    if (decoded && coverage.values.size() != size_t(entry.metrics.advance) * size_t(entry.metrics.cell_height))
      std::abort();
  }
  CheckRewrite(file);
  ref_ptr<VelaFont> font(new VelaFont());
  ref_ptr<VelaMemStream> stream(new VelaMemStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
  if (Failed(font->Load(stream.get()))) std::abort();
  for (const VelaFontFileIndex& entry : file.Entries()) font->GetGlyphMask(entry.code, &coverage, nullptr);
  return 0;
}
