// The work of vela-font-baker: which characters to bake, baking them from a
// font file into a ".ft" file, and listing a ".ft" file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

struct FontBakeOptions {
  std::string font_path;  // a TrueType or OpenType file
  int face_index = 0;     // the face inside a collection
  int32_t size = 0;       // pixels (the cell height)
  int32_t quality = 4;    // supersampling factor
};

struct FontBakeReport {
  size_t baked = 0;
  std::vector<uint16_t> missing;  // codes the font has no glyph for
};

// Adds a named character set: "ascii" (0x20-0x7E), "kana" (the half-width
// katakana 0xA1-0xDF) or "jis0208" (every JIS X 0208 character). False for
// another name.
bool AddCharacterSet(const std::string& name, std::set<uint16_t>* codes);
// Adds every character of a text (Shift-JIS), without control characters.
void AddTextCharacters(const std::string& text, std::set<uint16_t>* codes);

// Bakes the codes into the file at output. False (with a message in *error)
// when the font cannot be opened or the file cannot be written.
bool BakeFontFile(const FontBakeOptions& options, const std::set<uint16_t>& codes, const std::string& output,
                  FontBakeReport* report, std::string* error);

// Prints the glyphs of a ".ft" file, one line each. False when it cannot be
// read or is damaged.
bool ListFontFile(const std::string& path, std::FILE* out, std::string* error);

// The bytes of a file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* bytes);
