/*
 * Reads and writes the font file layout. Parse checks the 28-byte header against the magic and the
 * font class id and copies the data block. Index then checks each 20-byte entry against that block
 * and fills a 65536-slot table from code to entry. Find uses this table, and Decode turns one
 * entry into coverage bytes, either copied as they are or through the LZSS coder. The writer
 * collects entries and data in Add order, and Bytes lays out header, index and data in the same
 * order Parse expects.
 */
#include "presentation/fonts/font_file.h"

#include <cstring>

#include "base/byte_order.h"
#include "framework/component/guids.h"
#include "storage/lzss.h"
#include "storage/stream.h"

namespace {

constexpr uint8_t kMagic[4] = {'G', 'F', 'N', 'T'};

// The identifier as it lies in memory (the first three fields little-endian).
void GuidBytes(const VelaGUID& id, uint8_t out[16]) {
  // The same 16-byte layout is used both to write the header and to check it on reading.
  vela_bytes::WriteLE32(out, id.data1);
  vela_bytes::WriteLE16(out + 4, id.data2);
  vela_bytes::WriteLE16(out + 6, id.data3);
  std::memcpy(out + 8, id.data4, 8);
}

// Reinterprets the unsigned bits, so 0xFFFF reads back as -1; this undoes the cast in WriteEntry.
int16_t ReadI16(const uint8_t* at) { return static_cast<int16_t>(vela_bytes::ReadLE16(at)); }

// Field offsets within the 20-byte entry: code at 0, the five metrics at 2 to 11, offset at 12,
// length at 16 and flags at 18.
VelaFontFileIndex ReadEntry(const uint8_t* at) {
  VelaFontFileIndex entry;
  entry.code = vela_bytes::ReadLE16(at);
  entry.metrics.advance = ReadI16(at + 2);
  entry.metrics.cell_height = ReadI16(at + 4);
  entry.metrics.ascent = ReadI16(at + 6);
  entry.metrics.origin_x = ReadI16(at + 8);
  entry.metrics.black_box_width = ReadI16(at + 10);
  entry.offset = vela_bytes::ReadLE32(at + 12);
  entry.length = vela_bytes::ReadLE16(at + 16);
  entry.flags = vela_bytes::ReadLE16(at + 18);
  return entry;
}

void WriteEntry(const VelaFontFileIndex& entry, uint8_t* at) {
  vela_bytes::WriteLE16(at, entry.code);
  vela_bytes::WriteLE16(at + 2, static_cast<uint16_t>(entry.metrics.advance));
  vela_bytes::WriteLE16(at + 4, static_cast<uint16_t>(entry.metrics.cell_height));
  vela_bytes::WriteLE16(at + 6, static_cast<uint16_t>(entry.metrics.ascent));
  vela_bytes::WriteLE16(at + 8, static_cast<uint16_t>(entry.metrics.origin_x));
  vela_bytes::WriteLE16(at + 10, static_cast<uint16_t>(entry.metrics.black_box_width));
  vela_bytes::WriteLE32(at + 12, entry.offset);
  vela_bytes::WriteLE16(at + 16, entry.length);
  vela_bytes::WriteLE16(at + 18, entry.flags);
}

// Zero and negative sizes are refused, as well as those over 1024.
bool SideFits(int32_t side) { return side > 0 && side <= kFontFileMaxSide; }

uint32_t MaskSize(const VelaGlyphMetrics& metrics) {
  // At most 1024 * 1024 = 1048576, which fits in 32 bits.
  return static_cast<uint32_t>(metrics.advance) * static_cast<uint32_t>(metrics.cell_height);
}

}  // namespace

// ---- reading -------------------------------------------------------------------

void VelaFontFileData::Clear() {
  entries_.clear();
  table_.clear();
  data_.clear();
  cell_height_ = 0;
  max_advance_ = 0;
}

bool VelaFontFileData::Read(IGStream* stream) {
  // The previous contents are cleared first, so a failed read leaves the object empty.
  Clear();
  if (!stream) return false;
  uint32_t size = stream->GetSize();
  // Reads from the stream's current position to its end; a position past the end fails.
  uint32_t at = stream->Tell();
  if (at > size) return false;
  std::vector<uint8_t> bytes(size - at);
  if (stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size())) != bytes.size()) return false;
  return Parse(bytes.data(), bytes.size());
}

bool VelaFontFileData::Parse(const uint8_t* bytes, size_t size) {
  Clear();
  if (!bytes || size < kFontFileHeaderSize) return false;
  uint8_t id[16];
  GuidBytes(vela_id::kFontClass, id);
  if (std::memcmp(bytes, kMagic, 4) != 0 || std::memcmp(bytes + 4, id, 16) != 0) return false;
  uint32_t count = vela_bytes::ReadLE32(bytes + 20);
  uint32_t data_size = vela_bytes::ReadLE32(bytes + 24);
  // Summed in 64 bits so a huge count cannot wrap. For example, 2 entries and 100 data bytes need
  // 28 + 40 + 100 = 168 bytes; any bytes after that are ignored.
  uint64_t needed = uint64_t{kFontFileHeaderSize} + uint64_t{kFontFileEntrySize} * count + data_size;
  if (needed > size) return false;
  const uint8_t* data = bytes + kFontFileHeaderSize + uint64_t{kFontFileEntrySize} * count;
  // Copied before indexing, since Index checks each entry's offset and length against
  // data_.size().
  data_.assign(data, data + data_size);
  if (!Index(bytes + kFontFileHeaderSize, count)) {
    // Index may have added entries before reaching a bad one, so everything is dropped.
    Clear();
    return false;
  }
  return true;
}

bool VelaFontFileData::Index(const uint8_t* index, uint32_t count) {
  // One slot per 16-bit code, so Find needs no search and no bounds check.
  table_.assign(0x10000, 0);
  for (uint32_t i = 0; i < count; ++i) {
    VelaFontFileIndex entry = ReadEntry(index + uint64_t{kFontFileEntrySize} * i);
    // Skipped before any check, so a code-0 entry may carry any values.
    if (entry.code == 0) continue;
    const VelaGlyphMetrics& m = entry.metrics;
    if (!SideFits(m.advance) || !SideFits(m.cell_height)) return false;
    if (entry.length == 0 || uint64_t{entry.offset} + entry.length > data_.size()) return false;
    // An uncoded glyph must be exactly width * height bytes, and since length is 16 bits it holds
    // at most 65535 bytes. For a coded glyph only the bounds are checked here.
    if (!(entry.flags & kFontFileCompressed) && entry.length != MaskSize(m)) return false;
    entries_.push_back(entry);
    // Both copies of a repeated code stay in entries_, but Find returns the later one.
    table_[entry.code] = static_cast<uint32_t>(entries_.size());  // a later entry of a code wins
    if (m.cell_height > cell_height_) cell_height_ = m.cell_height;
    if (m.advance > max_advance_) max_advance_ = m.advance;
  }
  return true;
}

const VelaFontFileIndex* VelaFontFileData::Find(uint16_t code) const {
  // An empty table means nothing was parsed; code 0 never has an entry.
  if (table_.empty() || code == 0 || table_[code] == 0) return nullptr;
  return &entries_[table_[code] - 1];
}

// The entry must come from this object's Entries or Find, since only Index has checked its offset
// and length against data_.
bool VelaFontFileData::Decode(const VelaFontFileIndex& entry, VelaGlyphCoverage* out) const {
  const uint32_t size = MaskSize(entry.metrics);
  const uint8_t* source = data_.data() + entry.offset;
  out->width = entry.metrics.advance;
  out->height = entry.metrics.cell_height;
  if (!(entry.flags & kFontFileCompressed)) {
    // Index made sure length equals size for an uncoded entry, so the copy stays inside data_.
    out->values.assign(source, source + size);
    return true;
  }
  out->values.resize(size);
  uint32_t consumed = 0;
  VelaLZSS coder;
  // The output is sized to the mask beforehand; the result is whether the coder reports kSuccess.
  return coder.Decode(source, entry.length, out->values.data(), size, &consumed) == VelaLZSS::kSuccess;
}

// ---- writing -------------------------------------------------------------------

bool VelaFontFileWriter::Add(uint16_t code, const VelaGlyphMetrics& metrics, const VelaGlyphCoverage& coverage) {
  // Code 0 is refused because the reader skips it.
  if (code == 0 || !SideFits(metrics.advance) || !SideFits(metrics.cell_height)) return false;
  if (coverage.width != metrics.advance || coverage.height != metrics.cell_height ||
      coverage.values.size() != MaskSize(metrics))
    return false;
  // A linear search, so adding n glyphs costs about n * n / 2 comparisons.
  for (const VelaFontFileIndex& entry : entries_)
    if (entry.code == code) return false;
  const auto raw_size = static_cast<uint32_t>(coverage.values.size());
  std::vector<uint8_t> coded;
  uint32_t coded_size = 0;
  VelaLZSS coder;
  // The coded form is kept only when coding succeeds, is shorter than the raw mask and fits the
  // 16-bit length.
  bool compress = coder.Encode(coverage.values.data(), raw_size, &coded, &coded_size) == VelaLZSS::kSuccess &&
                  coded_size < raw_size && coded_size <= UINT16_MAX;
  // For example, a 256 x 256 glyph is 65536 raw bytes, so it is added only if it codes to 65535
  // bytes or fewer.
  if (!compress && raw_size > UINT16_MAX) return false;
  VelaFontFileIndex entry;
  entry.code = code;
  entry.metrics = metrics;
  // Offsets are relative to the data block, which Bytes places after the index.
  entry.offset = static_cast<uint32_t>(data_.size());
  entry.length = static_cast<uint16_t>(compress ? coded_size : raw_size);
  entry.flags = compress ? kFontFileCompressed : 0;
  if (compress)
    data_.insert(data_.end(), coded.begin(), coded.begin() + coded_size);
  else
    data_.insert(data_.end(), coverage.values.begin(), coverage.values.end());
  entries_.push_back(entry);
  return true;
}

std::vector<uint8_t> VelaFontFileWriter::Bytes() const {
  // The header and index are sized first and filled in place; the data block is appended after
  // them.
  std::vector<uint8_t> out(kFontFileHeaderSize + kFontFileEntrySize * entries_.size());
  std::memcpy(out.data(), kMagic, 4);
  GuidBytes(vela_id::kFontClass, out.data() + 4);
  vela_bytes::WriteLE32(out.data() + 20, static_cast<uint32_t>(entries_.size()));
  vela_bytes::WriteLE32(out.data() + 24, static_cast<uint32_t>(data_.size()));
  for (size_t i = 0; i < entries_.size(); ++i)
    WriteEntry(entries_[i], out.data() + kFontFileHeaderSize + kFontFileEntrySize * i);
  out.insert(out.end(), data_.begin(), data_.end());
  return out;
}
