/*
 * Checks the CRC-32 routine against the standard check values, and shows that a text fed in two
 * pieces, with the first piece's result passed as the starting value, gives the whole text's
 * result.
 */
#include "base/crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

uint32_t CrcOf(const std::string& text, uint32_t crc = 0) {
  return vela_bytes::Crc32(reinterpret_cast<const uint8_t*>(text.data()), text.size(), crc);
}

TEST(Crc32Test, KnownValuesAndBlocksInPieces) {
  EXPECT_EQ(CrcOf(""), 0u);
  EXPECT_EQ(CrcOf("123456789"), 0xCBF43926u);
  EXPECT_EQ(CrcOf("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
  const std::string text = "a block given in pieces of every length, long enough for the eight-byte steps";
  // Every split from 0 to the full length is tried, so an empty piece on either side is covered
  // too.
  for (size_t split = 0; split <= text.size(); ++split)
    EXPECT_EQ(CrcOf(text.substr(split), CrcOf(text.substr(0, split))), CrcOf(text)) << split;
}

}  // namespace
