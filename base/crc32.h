// CRC-32 (the polynomial of zip and PNG, reflected, 0xEDB88320), for checks
// of whole blocks of a file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vela_bytes {

// The CRC of size bytes; pass the result of a previous call as crc to go on
// over a block given in pieces (0 to start).
uint32_t Crc32(const uint8_t* bytes, size_t size, uint32_t crc = 0);

}  // namespace vela_bytes
