// Windows bitmaps: the core (12-byte) and info (40 to 124-byte) headers;
// 1, 4 and 8 bits through a palette, 16 and 32 bits through bit masks
// (5-5-5 and 8-8-8 by default), 24 bits; uncompressed rows, bottom-up or
// top-down. A 32-bit bitmap whose header gives an alpha mask keeps its
// alpha; every other one is opaque. Compressed (RLE) bitmaps are refused.
#include <algorithm>
#include <bit>
#include <vector>

#include "base/byte_order.h"
#include "modules/loader/loaders.h"

namespace {

// The file header that comes first; it holds the pixel offset at byte 10, and the info header's
// size follows at byte 14.
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kMaxHeaderSize = 124;
constexpr uint32_t kRgb = 0;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;

bool KnownHeaderSize(uint32_t size) {
  // CanLoad uses the same test, so a stream it accepts can still fail Load's later checks.
  return size == kCoreHeaderSize || size == 40 || size == 52 || size == 56 || size == 108 || size == kMaxHeaderSize;
}

// One channel of a bit mask, widened to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;

  // shift is the mask's lowest set bit and max the field's top value; 0x7C00 gives shift 10 and
  // max 31.
  explicit Channel(uint32_t m = 0) : mask(m) {
    if (!mask) return;
    shift = std::countr_zero(mask);
    max = mask >> shift;
  }
  uint32_t Get(uint32_t value) const {
    if (!mask) return 0;
    // Scales the field to 0..255, rounding to the nearest: with max 31, field 16 gives (4080 + 15)
    // / 31 = 132. The 64-bit product allows a 32-bit field.
    return static_cast<uint32_t>((uint64_t{(value & mask) >> shift} * 255 + max / 2) / max);
  }
};

struct BmpLayout {
  uint32_t pixel_offset = 0;
  int32_t width = 0;
  int32_t height = 0;  // negative: rows top-down
  uint32_t bits = 0;
  uint32_t compression = kRgb;
  uint32_t colors = 0;
  uint32_t palette_offset = 0;
  // Bytes per palette entry; the core header's palette uses 3.
  uint32_t palette_entry = 4;
  Channel red, green, blue, alpha;
};

// Reads and checks the headers; the masks, palette place and row layout.
bool ReadLayout(const std::vector<uint8_t>& head, BmpLayout* out) {
  using vela_bytes::ReadLE16;
  using vela_bytes::ReadLE32;
  // head must hold the file header and the 4-byte size of the info header.
  if (head.size() < kFileHeaderSize + 4 || head[0] != 'B' || head[1] != 'M') return false;
  BmpLayout l;
  l.pixel_offset = ReadLE32(&head[10]);
  uint32_t header = ReadLE32(&head[14]);
  // head must also hold the whole info header.
  if (!KnownHeaderSize(header) || head.size() < kFileHeaderSize + header) return false;
  const uint8_t* h = &head[kFileHeaderSize];
  if (header == kCoreHeaderSize) {
    // The core header stores its fields in 16 bits.
    l.width = ReadLE16(h + 4);
    l.height = ReadLE16(h + 6);
    l.bits = ReadLE16(h + 10);
    l.palette_entry = 3;
  } else {
    l.width = static_cast<int32_t>(ReadLE32(h + 4));
    l.height = static_cast<int32_t>(ReadLE32(h + 8));
    l.bits = ReadLE16(h + 14);
    l.compression = ReadLE32(h + 16);
    l.colors = ReadLE32(h + 32);
  }
  l.palette_offset = kFileHeaderSize + header;
  // INT32_MIN is refused because its negation does not fit in int32_t.
  if (l.width <= 0 || l.height == 0 || l.height == INT32_MIN) return false;
  bool masks = l.compression == kBitFields || l.compression == kAlphaBitFields;
  // Only uncompressed and bit-mask files are read.
  if (l.compression != kRgb && !masks) return false;
  if (masks && l.bits != 16 && l.bits != 32) return false;
  if (l.bits == 16 || l.bits == 32) {
    uint32_t defaults[4] = {l.bits == 16 ? 0x7C00u : 0xFF0000u, l.bits == 16 ? 0x3E0u : 0xFF00u,
                            l.bits == 16 ? 0x1Fu : 0xFFu, 0};
    if (masks) {
      // Masks follow a 40-byte header, or are part of a longer one.
      uint32_t at = kFileHeaderSize + 40;
      // Alpha bit fields, or a header of 56 bytes or more, give four masks at byte 54; otherwise
      // there are three.
      uint32_t count = l.compression == kAlphaBitFields || header >= 56 ? 4 : 3;
      if (head.size() < at + count * 4) return false;
      for (uint32_t i = 0; i < count; ++i) defaults[i] = ReadLE32(&head[at + i * 4]);
      // After a bare 40-byte header the masks come before the palette, so the palette starts after
      // them.
      if (header == 40) l.palette_offset += count * 4;
    } else if (header >= 56) {
      // An uncompressed file with a header of 56 bytes or more still takes its alpha mask from the
      // header.
      defaults[3] = ReadLE32(&head[kFileHeaderSize + 52]);
    }
    l.red = Channel(defaults[0]);
    l.green = Channel(defaults[1]);
    l.blue = Channel(defaults[2]);
    // Alpha is read only at 32 bits, so a 16-bit bitmap stays opaque.
    if (l.bits == 32) l.alpha = Channel(defaults[3]);
  } else if (l.bits == 1 || l.bits == 4 || l.bits == 8) {
    uint32_t most = 1u << l.bits;
    // A colour count of 0, or one above 2^bits, means the full 2^bits.
    if (l.colors == 0 || l.colors > most) l.colors = most;
  } else if (l.bits != 24) {
    return false;
  }
  *out = l;
  return true;
}

uint32_t ReadPixel(const BmpLayout& l, const uint8_t* row, int32_t x, const std::vector<uint32_t>& palette) {
  switch (l.bits) {
    case 1:
    case 4:
    case 8: {
      uint32_t per_byte = 8 / l.bits;
      uint32_t byte = row[x / per_byte];
      // Sub-byte pixels are taken from the high bits first: at 4 bits, x = 3 reads byte 1 with
      // shift 8 - 4 * 2 = 0, the low nibble.
      uint32_t shift = 8 - l.bits * (x % per_byte + 1);
      uint32_t index = (byte >> shift) & ((1u << l.bits) - 1);
      // An index past the palette reads as opaque black.
      return index < palette.size() ? palette[index] : 0xFF000000u;
    }
    case 24:
      // 24-bit samples are stored in B, G, R order.
      return 0xFF000000u | uint32_t{row[x * 3 + 2]} << 16 | uint32_t{row[x * 3 + 1]} << 8 | row[x * 3];
    default: {
      uint32_t value = l.bits == 16 ? vela_bytes::ReadLE16(row + x * 2) : vela_bytes::ReadLE32(row + x * 4);
      uint32_t a = l.alpha.mask ? l.alpha.Get(value) : 255;
      return a << 24 | l.red.Get(value) << 16 | l.green.Get(value) << 8 | l.blue.Get(value);
    }
  }
}

}  // namespace

VelaResult VelaBmpLoader::CanLoad(IGStream* stream) {
  uint8_t head[kFileHeaderSize + 4];
  if (!vela_loader::PeekBytes(stream, head, sizeof head)) return E_FAIL;
  return head[0] == 'B' && head[1] == 'M' && KnownHeaderSize(vela_bytes::ReadLE32(head + 14)) ? S_OK : E_FAIL;
}

VelaResult VelaBmpLoader::Load(IGStream* stream, IGBg** out, int32_t) {
  if (!out) return E_FAIL;
  *out = nullptr;
  if (!stream) return E_FAIL;
  uint64_t size = vela_loader::BytesLeft(stream);
  // Enough for the file header, the largest info header and 16 bytes more, or the whole stream if
  // it is shorter.
  std::vector<uint8_t> head(std::min<uint64_t>(size, kFileHeaderSize + kMaxHeaderSize + 16));
  if (stream->Read(head.data(), static_cast<uint32_t>(head.size())) != head.size()) return E_FAIL;
  BmpLayout l;
  if (!ReadLayout(head, &l)) return E_FAIL;
  uint32_t width = static_cast<uint32_t>(l.width);
  // Top-down files give a negative height, negated in 64 bits.
  uint32_t height = static_cast<uint32_t>(l.height < 0 ? -int64_t{l.height} : l.height);
  if (!VelaPictureSizeAllowed(width, height)) return E_FAIL;
  // Every row must be in the file before anything is made.
  uint64_t stride = (uint64_t{width} * l.bits + 31) / 32 * 4;
  // The pixel data may not start before the palette place.
  if (l.pixel_offset < l.palette_offset || uint64_t{l.pixel_offset} + stride * height > size) return E_FAIL;
  std::vector<uint8_t> file(size);
  std::copy(head.begin(), head.end(), file.begin());
  uint32_t rest = static_cast<uint32_t>(size - head.size());
  if (stream->Read(file.data() + head.size(), rest) != rest) return E_FAIL;

  std::vector<uint32_t> palette;
  for (uint32_t i = 0; i < l.colors; ++i) {
    uint64_t at = uint64_t{l.palette_offset} + uint64_t{i} * l.palette_entry;
    // Entries are read only while they end before the pixel data; indices past a shortened palette
    // read as black.
    if (at + 3 > l.pixel_offset) break;
    palette.push_back(0xFF000000u | uint32_t{file[at + 2]} << 16 | uint32_t{file[at + 1]} << 8 | file[at]);
  }
  // Only a 32-bit bitmap with an alpha mask keeps alpha.
  bool has_alpha = l.bits == 32 && l.alpha.mask != 0;
  ref_ptr<IGBg> picture = vela_loader::NewPicture(width, height, has_alpha ? kPixelAlpha : kPixelOpaque);
  if (!picture) return E_FAIL;
  uint32_t* pixels = picture->GetPixels();
  for (uint32_t y = 0; y < height; ++y) {
    // Bottom-up files store the picture's last row first.
    uint32_t file_row = l.height < 0 ? y : height - 1 - y;
    const uint8_t* row = file.data() + l.pixel_offset + stride * file_row;
    uint32_t* to = pixels + static_cast<size_t>(y) * width;
    for (uint32_t x = 0; x < width; ++x) to[x] = ReadPixel(l, row, static_cast<int32_t>(x), palette);
  }
  return vela_loader::HandOut(picture, out);
}
