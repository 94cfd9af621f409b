/*
 * Builds eight 256-entry CRC tables at compile time, then lets Crc32 take eight input bytes per
 * loop step through them and finish any remainder one byte at a time with the first table. The
 * running value is inverted on entry and on exit, so a result can be passed back in to continue
 * over the next piece.
 */
#include "base/crc32.h"

#include <array>

namespace vela_bytes {

namespace {

// Eight tables: the data is taken eight bytes a step ("slicing by 8").
using Tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr Tables MakeTables() {
  Tables tables{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t crc = i;
    // Eight shift steps per byte: tables[0][i] is the CRC contribution of the single byte i.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (crc & 1 ? 0xEDB88320u : 0);
    tables[0][i] = crc;
  }
  // Table t is table t-1 pushed through one more zero byte, so it gives the contribution of a byte
  // followed by t more bytes in the block.
  for (uint32_t i = 0; i < 256; ++i)
    for (size_t t = 1; t < 8; ++t) tables[t][i] = (tables[t - 1][i] >> 8) ^ tables[0][tables[t - 1][i] & 0xFF];
  return tables;
}

constexpr Tables kTables = MakeTables();

}  // namespace

uint32_t Crc32(const uint8_t* bytes, size_t size, uint32_t crc) {
  // This undoes the final inversion of an earlier call; a crc of 0 starts from all ones.
  crc = ~crc;
  while (size >= 8) {
    uint32_t low =
        crc ^ (uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24);
    // The first four bytes are mixed with crc; the last four lie past its 32 bits and go straight
    // to tables 3 to 0.
    crc = kTables[7][low & 0xFF] ^ kTables[6][(low >> 8) & 0xFF] ^ kTables[5][(low >> 16) & 0xFF] ^
          kTables[4][low >> 24] ^ kTables[3][bytes[4]] ^ kTables[2][bytes[5]] ^ kTables[1][bytes[6]] ^
          kTables[0][bytes[7]];
    bytes += 8;
    size -= 8;
  }
  while (size-- > 0) crc = (crc >> 8) ^ kTables[0][(crc ^ *bytes++) & 0xFF];
  return ~crc;
}

}  // namespace vela_bytes
