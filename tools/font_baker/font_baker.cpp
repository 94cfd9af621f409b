/*
 * Picks the Shift-JIS codes to bake, renders each one with a system font into a font file writer
 * and writes the file, and reads such files back to list them. AddCharacterSet and
 * AddTextCharacters fill one shared std::set of codes, which keeps them sorted and free of
 * duplicates. BakeFontFile then walks that set in order, so glyphs reach the writer in ascending
 * code order. ListFontFile parses a file, prints one line per entry and decodes every glyph to
 * count the ones that fail.
 */
#include "tools/font_baker/font_baker.h"

#include <fstream>
#include <iterator>

#include "base/text_scanner.h"
#include "platform/text_codec.h"
#include "presentation/fonts/font_file.h"
#include "presentation/fonts/system_glyphs.h"

// Codes go into a set, so naming a set twice or overlapping sets adds nothing new. An unknown name
// leaves codes untouched and returns false. jis0208 scans every value from 0x8140 to 0xFCFC and
// keeps the ones IsJisX0208Code accepts.
bool AddCharacterSet(const std::string& name, std::set<uint16_t>* codes) {
  if (name == "ascii") {
    for (uint16_t code = 0x20; code <= 0x7E; ++code) codes->insert(code);
  } else if (name == "kana") {
    for (uint16_t code = 0xA1; code <= 0xDF; ++code) codes->insert(code);
  } else if (name == "jis0208") {
    for (uint32_t code = 0x8140; code <= 0xFCFC; ++code)
      if (platform::IsJisX0208Code(static_cast<uint16_t>(code))) codes->insert(static_cast<uint16_t>(code));
  } else {
    return false;
  }
  return true;
}

// Single-byte control codes (below 0x20, and 0x7F) are skipped. The filter applies only when
// CharLength is 1, so double-byte codes are always kept.
void AddTextCharacters(const std::string& text, std::set<uint16_t>* codes) {
  for (VelaTextScanner scan(text); !scan.AtEnd(); scan.Advance()) {
    const uint16_t code = scan.Code();
    if (scan.CharLength() == 1 && (code < 0x20 || code == 0x7F)) continue;
    codes->insert(code);
  }
}

// An empty file gives true with empty bytes; only a failure to open or a hard read error gives
// false.
bool ReadWholeFile(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool BakeFontFile(const FontBakeOptions& options, const std::set<uint16_t>& codes, const std::string& output,
                  FontBakeReport* report, std::string* error) {
  VelaSystemGlyphs glyphs;
  if (!glyphs.OpenFile(options.font_path, options.face_index, options.size, options.quality)) {
    *error = "cannot open " + options.font_path + " as a scalable font of that size and quality";
    return false;
  }
  VelaFontFileWriter writer;
  VelaGlyphCoverage coverage;
  VelaGlyphMetrics metrics;
  for (uint16_t code : codes) {
    // A space has no glyph of its own in some fonts, but always an advance.
    const bool drawable = code == ' ' || glyphs.HasCode(code);
    // A code is missing when the font lacks it, rendering fails or the writer refuses it. Missing
    // codes are left out rather than failing the bake. report is added to, not reset.
    if (!drawable || !glyphs.Render(code, &coverage, &metrics) || !writer.Add(code, metrics, coverage)) {
      report->missing.push_back(code);
      continue;
    }
    ++report->baked;
  }
  // The file is written even when every code was missing. Only a failed open or write, detected
  // after close, makes the call fail.
  const std::vector<uint8_t> bytes = writer.Bytes();
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    *error = "cannot write " + output;
    return false;
  }
  return true;
}

namespace {

// The character of a code for the terminal.
std::string Printable(uint16_t code) {
  // Rebuilds the Shift-JIS bytes from the code, putting the lead byte first when the code is above
  // 0xFF. A code with no CP932 character prints as ?.
  std::string sjis;
  if (code > 0xFF) sjis.push_back(static_cast<char>(code >> 8));
  sjis.push_back(static_cast<char>(code & 0xFF));
  return platform::Cp932CodeToUnicode(code) == 0 ? "?" : platform::Cp932ToTerminal(sjis);
}

}  // namespace

bool ListFontFile(const std::string& path, std::FILE* out, std::string* error) {
  std::string bytes;
  if (!ReadWholeFile(path, &bytes)) {
    *error = "cannot read " + path;
    return false;
  }
  VelaFontFileData file;
  if (!file.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
    *error = path + " is not a font file, or it is damaged";
    return false;
  }
  std::fprintf(out, "%zu glyphs, cell height %d\n", file.Entries().size(), file.CellHeight());
  std::fprintf(out, "code  char advance height ascent origin_x black_box bytes packed\n");
  VelaGlyphCoverage coverage;
  size_t damaged = 0;
  for (const VelaFontFileIndex& entry : file.Entries()) {
    const VelaGlyphMetrics& m = entry.metrics;
    const bool packed = entry.flags & kFontFileCompressed;
    // Every entry is decoded so the listing is complete. Entries that do not decode are marked and
    // counted, and any such entry makes the call fail after everything has been printed.
    const bool readable = file.Decode(entry, &coverage);
    damaged += readable ? 0 : 1;
    std::fprintf(out, "%04X  %-4s %7d %6d %6d %8d %9d %5u %s%s\n", entry.code, Printable(entry.code).c_str(), m.advance,
                 m.cell_height, m.ascent, m.origin_x, m.black_box_width, entry.length, packed ? "yes" : "no",
                 readable ? "" : "  (damaged data)");
  }
  if (damaged > 0) {
    *error = std::to_string(damaged) + " glyph(s) of " + path + " do not decode";
    return false;
  }
  return true;
}
