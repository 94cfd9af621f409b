/*
 * Reads and writes PGX pictures: a 32-byte header (the magic, then seven little-endian words), the
 * pixel data, then the information tree's stored form. The readers follow the file's order:
 * VelaPgxReadHeader, then VelaPgxReadPixels, then VelaPgxReadInfo, each going on from where the
 * one before left the stream. Each checks a size against the bytes left in the stream before it
 * allocates that many. VelaPgxEncode packs the rows without gaps and tries left differences plus
 * LZSS; when that does not shrink the pixels, it stores them as they are.
 */
#include "storage/pgx_format.h"

#include <cstring>

#include "base/byte_order.h"
#include "framework/module_api/picture.h"
#include "storage/cdb_format.h"
#include "storage/cdb_node.h"
#include "storage/lzss.h"

namespace {

// Bytes the stream holds from its position on.
uint64_t Remaining(IGStream& stream) {
  // The position is compared before subtracting, because Seek may have moved it past the end; that
  // case gives 0 rather than a wrapped, huge count.
  uint32_t size = stream.GetSize(), at = stream.Tell();
  return size > at ? size - at : 0;
}

bool ReadExactly(IGStream& stream, void* bytes, uint32_t count) { return stream.Read(bytes, count) == count; }

// Coded rows hold each byte's difference from the same channel of the
// pixel to its left (the first pixel of a row as it is): flat areas and
// gradients become runs that LZSS matches well.
void TakeLeftDifferences(uint8_t* rows, uint32_t width, uint32_t height) {
  size_t row_bytes = size_t{width} * 4;
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = rows + y * row_bytes;
    // Goes from the row's end down to byte 4, so each byte subtracts a left neighbour that still
    // holds its own value; the first pixel (bytes 0 to 3) stays as it is. For example, one
    // channel's bytes 10, 12, 15 become 10, 2, 3.
    for (size_t i = row_bytes; i-- > 4;) row[i] = static_cast<uint8_t>(row[i] - row[i - 4]);
  }
}

void AddLeftDifferences(uint8_t* rows, uint32_t width, uint32_t height) {
  size_t row_bytes = size_t{width} * 4;
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = rows + y * row_bytes;
    // Goes forward, so each byte adds a neighbour that is already restored: 10, 2, 3 give back 10,
    // 12, 15. The uint8_t wrap-around undoes the wrap of the subtraction.
    for (size_t i = 4; i < row_bytes; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - 4]);
  }
}

}  // namespace

bool VelaPgxHasMagic(const uint8_t* bytes, size_t size) {
  return size >= 4 && std::memcmp(bytes, kVelaPgxMagic, 4) == 0;
}

bool VelaPgxReadHeader(IGStream& stream, VelaPgxHeader* header) {
  uint8_t bytes[kVelaPgxHeaderSize];
  if (!ReadExactly(stream, bytes, kVelaPgxHeaderSize) || !VelaPgxHasMagic(bytes, sizeof bytes)) return false;
  // The header-size word must be exactly 32, so a header with any other layout is refused instead
  // of being misread.
  if (vela_bytes::ReadLE32(bytes + 4) != kVelaPgxHeaderSize) return false;
  VelaPgxHeader h;
  h.width = vela_bytes::ReadLE32(bytes + 8);
  h.height = vela_bytes::ReadLE32(bytes + 12);
  h.format = vela_bytes::ReadLE32(bytes + 16);
  h.coding = vela_bytes::ReadLE32(bytes + 20);
  h.pixel_size = vela_bytes::ReadLE32(bytes + 24);
  h.info_size = vela_bytes::ReadLE32(bytes + 28);
  if (h.format > kPixelAlpha || h.coding > kPgxLzss) return false;
  if (!VelaPictureSizeAllowed(h.width, h.height)) return false;
  // For stored pixels, the data size must be exactly width * height * 4, which lets
  // VelaPgxReadPixels read straight into the caller's buffer.
  if (h.coding == kPgxStored && h.pixel_size != h.PixelBytes()) return false;
  // The sum is taken in 64 bits, so two large words cannot wrap round and slip under the check.
  if (uint64_t{h.pixel_size} + h.info_size > Remaining(stream)) return false;
  *header = h;
  return true;
}

bool VelaPgxReadPixels(IGStream& stream, const VelaPgxHeader& header, uint8_t* pixels) {
  uint64_t size = header.PixelBytes();
  // A picture of zero pixels needs no data. It is accepted only when the header also claims no
  // pixel bytes.
  if (size == 0) return header.pixel_size == 0;
  if (header.coding == kPgxStored) return ReadExactly(stream, pixels, static_cast<uint32_t>(size));
  // The coded size is checked against the stream before a buffer of that size is allocated.
  if (header.pixel_size > Remaining(stream)) return false;
  std::vector<uint8_t> coded(header.pixel_size);
  if (!ReadExactly(stream, coded.data(), header.pixel_size)) return false;
  VelaLZSS lzss;
  uint32_t consumed = 0;
  // Fails unless the decoder reports success and used every coded byte, so trailing coded bytes
  // count as damage.
  if (lzss.Decode(coded.data(), header.pixel_size, pixels, static_cast<uint32_t>(size), &consumed) !=
          VelaLZSS::kSuccess ||
      consumed != header.pixel_size)
    return false;
  // The differences are undone only after the whole block has decoded.
  AddLeftDifferences(pixels, header.width, header.height);
  return true;
}

ref_ptr<IGCDBNode> VelaPgxReadInfo(IGStream& stream, const VelaPgxHeader& header, bool* ok) {
  *ok = true;
  if (header.info_size == 0) return nullptr;
  *ok = false;
  if (header.info_size > Remaining(stream)) return nullptr;
  std::vector<uint8_t> form(header.info_size);
  if (!ReadExactly(stream, form.data(), header.info_size)) return nullptr;
  ref_ptr<VelaCDBNode> info(new VelaCDBNode());
  // The stored form must account for exactly info_size bytes; any other decoded length is damage.
  if (VelaCDBDecode(form.data(), form.size(), info.get()) != header.info_size) return nullptr;
  *ok = true;
  return info;
}

bool VelaPgxEncode(const uint32_t* pixels, uint32_t width, uint32_t height, uint32_t pitch, uint32_t format,
                   IGCDBNode* info, VelaPgxCoding coding, std::vector<uint8_t>* file) {
  // A pitch below width * 4 would make the rows overlap, so it is refused.
  if (!VelaPictureSizeAllowed(width, height) || format > kPixelAlpha || pitch < width * 4) return false;
  std::vector<uint8_t> raw(static_cast<size_t>(width) * height * 4);
  // Copies each row into a gapless buffer, dropping any padding between rows.
  for (uint32_t y = 0; y < height; ++y)
    std::memcpy(raw.data() + static_cast<size_t>(y) * width * 4,
                reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * pitch, size_t{width} * 4);

  std::vector<uint8_t> data;
  if (coding == kPgxLzss && !raw.empty()) {
    // The differences are taken on a copy, so raw is still there for the stored fallback below.
    std::vector<uint8_t> differences = raw;
    TakeLeftDifferences(differences.data(), width, height);
    uint32_t encoded = 0;
    if (VelaLZSS().Encode(differences.data(), static_cast<uint32_t>(differences.size()), &data, &encoded) !=
        VelaLZSS::kSuccess)
      return false;
    data.resize(encoded);
  }
  // Pixels that do not shrink are stored as they are.
  if (coding != kPgxLzss || data.empty() || data.size() >= raw.size()) {
    // An empty picture also lands here, because data stays empty; it is written as stored with
    // zero pixel bytes.
    coding = kPgxStored;
    data = std::move(raw);
  }

  std::vector<uint8_t> form;
  if (info) {
    IGBuffer* buffer = nullptr;
    // A zero result or a null buffer from SaveToBuffer counts as a tree that cannot be stored.
    if (info->SaveToBuffer(&buffer) == 0 || !buffer) return false;
    ref_ptr<IGBuffer> held = ref_ptr<IGBuffer>::Adopt(buffer);
    form.assign(held->GetPointer(), held->GetPointer() + held->GetSize());
  }

  uint8_t header[kVelaPgxHeaderSize];
  std::memcpy(header, kVelaPgxMagic, 4);
  // The seven words that follow the magic, at offsets 4 to 28; the first is the header size that
  // VelaPgxReadHeader requires to be 32.
  const uint32_t fields[7] = {kVelaPgxHeaderSize,
                              width,
                              height,
                              format,
                              static_cast<uint32_t>(coding),
                              static_cast<uint32_t>(data.size()),
                              static_cast<uint32_t>(form.size())};
  for (int i = 0; i < 7; ++i) vela_bytes::WriteLE32(header + 4 + i * 4, fields[i]);
  // File order: the header, then the pixel data, then the information, matching the order the
  // readers expect.
  file->assign(header, header + kVelaPgxHeaderSize);
  file->insert(file->end(), data.begin(), data.end());
  file->insert(file->end(), form.begin(), form.end());
  return true;
}
