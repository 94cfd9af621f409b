// Font files (".ft"): pre-rendered coverage masks with their metrics.
//
// Little-endian: the magic "GFNT"; the font class identifier in memory
// order; u32 n, the number of index entries; u32 m, the size of the data
// block; n entries of 20 bytes; the data block. An entry is u16 code, the
// five i16 metrics (advance is the mask's width, the cell height its height),
// u32 offset and u16 length of the glyph's data in the block, u16 flags
// (bit 0: coded with the LZSS coder). A glyph's data is width * height bytes
// of coverage, row by row. An entry of code 0 stands for nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/fonts/font.h"

class IGStream;

inline constexpr uint32_t kFontFileHeaderSize = 28;
inline constexpr uint32_t kFontFileEntrySize = 20;
inline constexpr uint16_t kFontFileCompressed = 0x0001;
// No glyph is wider or taller than this; larger sizes mark a damaged file.
inline constexpr int32_t kFontFileMaxSide = 1024;

struct VelaFontFileIndex {
  uint16_t code = 0;
  VelaGlyphMetrics metrics;
  uint32_t offset = 0;
  uint16_t length = 0;
  uint16_t flags = 0;
};

// A font file in memory, its layout checked when it was read.
class VelaFontFileData {
 public:
  // Reads and checks a whole file. On failure nothing is kept.
  bool Read(IGStream* stream);
  bool Parse(const uint8_t* bytes, size_t size);
  void Clear();

  bool Empty() const { return entries_.empty(); }
  const std::vector<VelaFontFileIndex>& Entries() const { return entries_; }
  // The entry of a code, or null.
  const VelaFontFileIndex* Find(uint16_t code) const;
  // The coverage of an entry; false when its data does not decode to exactly
  // width * height bytes.
  bool Decode(const VelaFontFileIndex& entry, VelaGlyphCoverage* out) const;
  // The largest cell height of the file (the font's size).
  int32_t CellHeight() const { return cell_height_; }
  int32_t MaxAdvance() const { return max_advance_; }

 private:
  // Checks the index against the data block; false for a damaged entry.
  bool Index(const uint8_t* index, uint32_t count);

  std::vector<VelaFontFileIndex> entries_;
  std::vector<uint32_t> table_;  // code -> entry number + 1; 0 when absent
  std::vector<uint8_t> data_;
  int32_t cell_height_ = 0;
  int32_t max_advance_ = 0;
};

// Builds a font file.
class VelaFontFileWriter {
 public:
  // Adds a glyph (coded when that is shorter). False when the code is 0 or
  // already added, the coverage does not match the metrics, or the data does
  // not fit the 16-bit length.
  bool Add(uint16_t code, const VelaGlyphMetrics& metrics, const VelaGlyphCoverage& coverage);
  size_t Count() const { return entries_.size(); }
  // The whole file.
  std::vector<uint8_t> Bytes() const;

 private:
  std::vector<VelaFontFileIndex> entries_;
  std::vector<uint8_t> data_;
};
