// PGX pictures: 32-bit pixels with alpha, stored plain or coded (each
// byte's difference from the same channel of the pixel to its left, then
// LZSS), and the picture's information tree (frames and named layers) in
// the CDBD form. docs/pgx-format.md describes the layout.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "storage/cdb.h"
#include "storage/stream.h"

inline constexpr uint8_t kVelaPgxMagic[4] = {'P', 'G', 'X', '1'};
inline constexpr uint32_t kVelaPgxHeaderSize = 32;

enum VelaPgxCoding : uint32_t {
  kPgxStored = 0,
  kPgxLzss = 1,  // left differences, LZSS-coded
};

struct VelaPgxHeader {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t format = 0;  // 0 opaque, 1 alpha (VelaPixelFormat)
  uint32_t coding = kPgxStored;
  uint32_t pixel_size = 0;  // bytes of pixel data in the file
  uint32_t info_size = 0;   // bytes of the information tree; 0 for none

  // Bytes of the decoded pixels: width * height * 4.
  uint64_t PixelBytes() const { return uint64_t{width} * height * 4; }
};

// True when bytes (at least 4) start with the PGX magic.
bool VelaPgxHasMagic(const uint8_t* bytes, size_t size);

// Reads and checks the header at the stream's position: the magic, a
// known header size, format and coding, a size that a picture may have
// (VelaPictureSizeAllowed), stored pixels of exactly width * height * 4
// bytes, and pixel data and information that fit in what the stream holds.
// On success the stream is left at the pixel data.
bool VelaPgxReadHeader(IGStream& stream, VelaPgxHeader* header);

// Reads the pixel data that follows the header into pixels, which holds
// header.PixelBytes() bytes (rows top to bottom, no gaps). False for data
// that is cut short or does not decode to exactly that many bytes.
bool VelaPgxReadPixels(IGStream& stream, const VelaPgxHeader& header, uint8_t* pixels);

// Reads the information that follows the pixel data into a new tree: null
// with *ok true when there is none, null with *ok false when it is damaged.
ref_ptr<IGCDBNode> VelaPgxReadInfo(IGStream& stream, const VelaPgxHeader& header, bool* ok);

// The file of a picture: width * height pixels (rows pitch bytes apart), the
// pixel format, the information tree or null, coded or stored (coded only
// when that is smaller).
// False when the picture is too large or the tree cannot be stored.
bool VelaPgxEncode(const uint32_t* pixels, uint32_t width, uint32_t height, uint32_t pitch, uint32_t format,
                   IGCDBNode* info, VelaPgxCoding coding, std::vector<uint8_t>* file);
