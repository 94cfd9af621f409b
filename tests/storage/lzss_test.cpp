// The LZSS coder and the whole-buffer helpers.
#include "storage/lzss.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/component/interface_mng.h"
#include "storage/classes.h"
#include "storage/stream_support.h"

namespace {

using stream_test::RandomBytes;
using stream_test::TextLikeBytes;

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Encodes through a dry run and an exactly sized output.
std::vector<uint8_t> EncodeExact(VelaLZSS& coder, const std::vector<uint8_t>& plain) {
  uint32_t measured = 0;
  EXPECT_EQ(coder.MeasureEncoded(plain.data(), static_cast<uint32_t>(plain.size()), &measured), VelaLZSS::kSuccess);
  // The dry run's count sizes the output vector, so the real encode below gets exactly the room it
  // claims to need and no more.
  std::vector<uint8_t> encoded(measured);
  uint32_t written = 0;
  EXPECT_EQ(coder.Encode(plain.data(), static_cast<uint32_t>(plain.size()), encoded.data(), measured, &written),
            VelaLZSS::kSuccess);
  // The dry run and the real encode must agree byte for byte on length; otherwise the vector would
  // hold unwritten bytes or the encode would have run out of room.
  EXPECT_EQ(written, measured);
  return encoded;
}

struct RoundTripCase {
  const char* name;
  std::vector<uint8_t> plain;
};

// Sizes sit on both sides of the ring size 4096 and the block size 10240 named by the cases, and
// the 18-byte run fits one match of the longest length the 18 - length field in the format test
// allows.
std::vector<RoundTripCase> RoundTripCases() {
  std::vector<uint8_t> all_values(256);
  // Each byte value appears once, so this input offers no repeated run for a match to copy.
  for (int i = 0; i < 256; ++i) all_values[i] = static_cast<uint8_t>(i);
  return {
      {"one_byte", {0x42}},
      {"two_bytes", {0, 0}},
      {"one_match_length", std::vector<uint8_t>(18, 'x')},
      {"ring_size", TextLikeBytes(4096)},
      {"ring_size_plus_one", TextLikeBytes(4097)},
      {"block_minus_one", TextLikeBytes(10239)},
      {"block", RandomBytes(10240)},
      {"block_plus_one", TextLikeBytes(10241)},
      {"all_byte_values", all_values},
      {"zeros", std::vector<uint8_t>(100000, 0)},
      {"random", RandomBytes(200000, 3)},
      {"large_text", TextLikeBytes(1 << 20)},
  };
}

class LzssRoundTrip : public testing::TestWithParam<RoundTripCase> {
 protected:
  VelaLZSS coder_;
};

// Each case checks three things: the encoded size stays under MaxEncodedSize, a full decode uses
// every encoded byte, and MeasureDecoded recovers the original size from the encoded bytes alone.
TEST_P(LzssRoundTrip, DecodesToTheSource) {
  const std::vector<uint8_t>& plain = GetParam().plain;
  const auto size = static_cast<uint32_t>(plain.size());
  std::vector<uint8_t> encoded = EncodeExact(coder_, plain);
  EXPECT_LE(encoded.size(), VelaLZSS::MaxEncodedSize(size));

  std::vector<uint8_t> decoded;
  uint32_t consumed = 0;
  // The vector overload of Decode fills decoded itself, up to the requested size.
  ASSERT_EQ(coder_.Decode(encoded.data(), static_cast<uint32_t>(encoded.size()), &decoded, size, &consumed),
            VelaLZSS::kSuccess);
  // consumed equal to the encoded length means the decoder stopped at the last token and left no
  // encoded byte unread.
  EXPECT_EQ(consumed, encoded.size());
  EXPECT_EQ(decoded, plain);

  uint32_t measured = 0;
  EXPECT_EQ(coder_.MeasureDecoded(encoded.data(), static_cast<uint32_t>(encoded.size()), &measured),
            VelaLZSS::kSuccess);
  EXPECT_EQ(measured, size);
}

// The generator names each instance after RoundTripCase::name instead of its index.
INSTANTIATE_TEST_SUITE_P(Inputs, LzssRoundTrip, testing::ValuesIn(RoundTripCases()),
                         [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

// Flag bits are taken from the least significant end: 0x07 sets bits 0 to 2 for the three literals
// and leaves bit 3 clear for the match. The high nibble of 0xFC carries the top four bits of
// 0xFEE.
TEST(Lzss, WritesTheDocumentedFormat) {
  VelaLZSS coder;
  // Three literals (flag bits 1, 1, 1), then a match (bit 0) of length 6 at
  // ring position 4078 = 0xFEE: 0xEE, then 0xF0 | (18 - 6).
  EXPECT_EQ(EncodeExact(coder, Bytes("abcabcabc")), (std::vector<uint8_t>{0x07, 'a', 'b', 'c', 0xEE, 0xFC}));
}

// Flag 0x02 leaves bit 0 clear for the match and sets bit 1 for the literal 'z'. The match bytes
// 00 00 give position 0 and length 18 - 0 = 18, and the ring starts zeroed, so the match yields
// eighteen zeros.
TEST(Lzss, ReadsMatchesFromTheZeroedRing) {
  VelaLZSS coder;
  // One match of 18 bytes at position 0 of the initial ring, then a literal.
  const std::vector<uint8_t> encoded = {0x02, 0x00, 0x00, 'z'};
  std::vector<uint8_t> decoded;
  uint32_t consumed = 0;
  // Exactly 19 bytes are asked for: 18 from the match plus the literal.
  ASSERT_EQ(coder.Decode(encoded.data(), 4, &decoded, 19, &consumed), VelaLZSS::kSuccess);
  std::vector<uint8_t> expected(18, 0);
  expected.push_back('z');
  EXPECT_EQ(decoded, expected);
  EXPECT_EQ(consumed, 4u);
}

// The six bytes are the format test's encoding of "abcabcabc". Asking for 5 bytes stops after the
// first two bytes of the six-byte match.
TEST(Lzss, StopsExactlyAtTheRequestedSizeInsideAMatch) {
  VelaLZSS coder;
  const std::vector<uint8_t> encoded = {0x07, 'a', 'b', 'c', 0xEE, 0xFC};
  std::vector<uint8_t> decoded(5 + 8, 0xCC);  // guard bytes after the five asked for
  uint32_t consumed = 0;
  // The pointer overload writes into caller memory, so decoded[5] shows whether the decoder wrote
  // past the five bytes asked for.
  ASSERT_EQ(coder.Decode(encoded.data(), 6, decoded.data(), 5, &consumed), VelaLZSS::kSuccess);
  EXPECT_EQ(std::string(decoded.begin(), decoded.begin() + 5), "abcab");
  EXPECT_EQ(decoded[5], 0xCC);
  // consumed is still 6: the match token is read whole even though only part of its output is
  // used.
  EXPECT_EQ(consumed, 6u);
}

TEST(Lzss, AllocatingEncoderRefusesWhatItCannotShrink) {
  VelaLZSS coder;
  std::vector<uint8_t> out;
  uint32_t size = 99;
  const uint8_t one = 1;
  // Empty input fails.
  EXPECT_EQ(coder.Encode(&one, 0, &out, &size), VelaLZSS::kFailure);  // empty
  // One byte takes two encoded: twice the source size.
  EXPECT_EQ(coder.Encode(&one, 1, &out, &size), VelaLZSS::kFailure);
  const std::vector<uint8_t> two = {1, 2};
  // Two bytes become a flag byte 0x03 and two literals, three bytes in all. This overload accepts
  // that length and reports it in size.
  ASSERT_EQ(coder.Encode(two.data(), 2, &out, &size), VelaLZSS::kSuccess);
  EXPECT_EQ(out, (std::vector<uint8_t>{0x03, 1, 2}));
  EXPECT_EQ(size, 3u);
}

// One byte less room than the exact size must make Encode fail. out[exact.size() - 1] is the first
// byte outside that room, so its guard value shows whether the encoder wrote past its limit.
TEST(Lzss, EncoderStaysInsideItsOutput) {
  VelaLZSS coder;
  std::vector<uint8_t> plain = RandomBytes(1000);
  std::vector<uint8_t> exact = EncodeExact(coder, plain);
  std::vector<uint8_t> out(exact.size() + 8, 0xCC);
  uint32_t size = 0;
  EXPECT_EQ(coder.Encode(plain.data(), 1000, out.data(), static_cast<uint32_t>(exact.size() - 1), &size),
            VelaLZSS::kFailure);
  EXPECT_EQ(out[exact.size() - 1], 0xCC);
}

// Decoding damaged or cut data: the decoder must stay inside both buffers.
class LzssBounds : public testing::Test {
 protected:
  // Each test starts from a valid 50000-byte encoding of text-like input and then cuts the source
  // short or narrows the output room.
  void SetUp() override {
    plain_ = TextLikeBytes(50000);
    encoded_ = EncodeExact(coder_, plain_);
  }
  VelaLZSS coder_;
  std::vector<uint8_t> plain_;
  std::vector<uint8_t> encoded_;
};

TEST_F(LzssBounds, FailsWhenTheSourceEndsFirst) {
  // Each cut asks for the full plain size from a prefix of the stream. A prefix of 0 or 1 byte,
  // half the stream, or all but the last byte cannot supply it, so every cut must fail.
  for (size_t cut : {size_t{0}, size_t{1}, encoded_.size() / 2, encoded_.size() - 1}) {
    std::vector<uint8_t> part(encoded_.begin(), encoded_.begin() + cut);  // exact size: ASan sees overreads
    std::vector<uint8_t> decoded(plain_.size());
    uint32_t consumed = 0;
    EXPECT_EQ(coder_.Decode(part.data(), static_cast<uint32_t>(cut), decoded.data(),
                            static_cast<uint32_t>(plain_.size()), &consumed),
              VelaLZSS::kFailure)
        << cut;
    // Even on failure, consumed never counts bytes beyond the prefix that was given.
    EXPECT_LE(consumed, cut);
  }
}

// The 17 zero bytes are one flag byte of eight clear bits followed by eight two-byte matches at
// position 0 of length 18. That gives 8 × 18 = 144 decoded bytes, the exact limit tested.
TEST_F(LzssBounds, RefusesSizesTheSourceCannotHold) {
  std::vector<uint8_t> decoded;
  uint32_t consumed = 0;
  const uint8_t tiny[17] = {0};
  // 17 bytes hold at most 144 decoded ones; nothing is allocated for more.
  EXPECT_EQ(coder_.Decode(tiny, 17, &decoded, 0xFFFFFFFFu, &consumed), VelaLZSS::kFailure);
  // The refusal comes before any allocation, so the vector stays empty even though 0xFFFFFFFF
  // bytes were asked for.
  EXPECT_TRUE(decoded.empty());
  EXPECT_EQ(coder_.Decode(tiny, 17, &decoded, 145, &consumed), VelaLZSS::kFailure);
  EXPECT_EQ(coder_.Decode(tiny, 17, &decoded, 144, &consumed), VelaLZSS::kSuccess);
  // A requested size of 0 also fails in this overload.
  EXPECT_EQ(coder_.Decode(tiny, 17, &decoded, 0, &consumed), VelaLZSS::kFailure);
}

// DecodeAll with ten bytes less room than the plain size fails, yet reports the room it filled as
// produced. The guard byte at index capacity must stay untouched.
TEST_F(LzssBounds, DecodeAllStopsAtItsCapacity) {
  const uint32_t capacity = static_cast<uint32_t>(plain_.size()) - 10;
  std::vector<uint8_t> decoded(plain_.size(), 0xCC);
  uint32_t produced = 0;
  EXPECT_EQ(
      coder_.DecodeAll(encoded_.data(), static_cast<uint32_t>(encoded_.size()), decoded.data(), capacity, &produced),
      VelaLZSS::kFailure);
  EXPECT_EQ(produced, capacity);
  EXPECT_EQ(decoded[capacity], 0xCC);
}

// A null output with capacity 0 fails in both DecodeAll and Encode, and DecodeAll reports 0. Only
// MeasureDecoded counts the decoded size without writing anywhere.
TEST_F(LzssBounds, NoOutputMeansNoRoomNotADryRun) {
  uint32_t size = 99;
  EXPECT_EQ(coder_.DecodeAll(encoded_.data(), static_cast<uint32_t>(encoded_.size()), nullptr, 0, &size),
            VelaLZSS::kFailure);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(coder_.Encode(plain_.data(), static_cast<uint32_t>(plain_.size()), nullptr, 0, &size), VelaLZSS::kFailure);
  EXPECT_EQ(coder_.MeasureDecoded(encoded_.data(), static_cast<uint32_t>(encoded_.size()), &size), VelaLZSS::kSuccess);
  EXPECT_EQ(size, plain_.size());
}

// ---- whole buffers --------------------------------------------------------------

class LzssBuffers : public testing::Test {
 protected:
  // Registers the storage classes for the fixture's lifetime. The last test shows that without
  // this scope CompressToBuffer gives no buffer.
  VelaInterfaceMngScope scope_{VelaRegisterStorageClasses};
};

TEST_F(LzssBuffers, CompressedBufferHasTheExactEncodedSizeAndDecodes) {
  for (const std::vector<uint8_t>& plain : {std::vector<uint8_t>{7}, TextLikeBytes(70000), RandomBytes(10241)}) {
    const auto size = static_cast<uint32_t>(plain.size());
    ref_ptr<IGBuffer> packed = CompressToBuffer(plain.data(), size);
    ASSERT_TRUE(packed);
    uint32_t measured = 0;
    VelaLZSS().MeasureEncoded(plain.data(), size, &measured);
    EXPECT_EQ(packed->GetSize(), measured);

    for (uint32_t told : {size, 0u}) {  // 0: measured by a dry run
      ref_ptr<IGBuffer> unpacked = DecompressToBuffer(packed->GetPointer(), packed->GetSize(), told);
      ASSERT_TRUE(unpacked) << told;
      EXPECT_EQ(std::vector<uint8_t>(unpacked->GetPointer(), unpacked->GetPointer() + unpacked->GetSize()), plain);
    }
  }
}

// The quick coding decodes to its source with any decoder of the format:
// the inputs of the round trips, and repeats at distances around the
// window's end, where a match could reach bytes the ring no longer holds.
TEST_F(LzssBuffers, QuickCodingDecodesToTheSource) {
  // Each extra case is a random block of the given length, seeded by that length and repeated five
  // times. Its repeats therefore lie exactly that many bytes back: near the minimum match lengths,
  // and near 4078 and 4096 at the ring's end.
  std::vector<RoundTripCase> cases = RoundTripCases();
  for (uint32_t distance : {1u, 2u, 3u, 17u, 18u, 19u, 4077u, 4078u, 4079u, 4095u, 4096u, 4097u}) {
    std::vector<uint8_t> block = RandomBytes(distance, distance);
    std::vector<uint8_t> repeated;
    for (int i = 0; i < 5; ++i) repeated.insert(repeated.end(), block.begin(), block.end());
    cases.push_back({"repeats", repeated});
  }
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " of " << c.plain.size() << " bytes");
    const auto size = static_cast<uint32_t>(c.plain.size());
    ref_ptr<IGBuffer> packed = CompressToBufferQuick(c.plain.data(), size);
    ASSERT_TRUE(packed);
    // The quick coder obeys the same MaxEncodedSize bound as the full encoder.
    EXPECT_LE(packed->GetSize(), VelaLZSS::MaxEncodedSize(size));
    ref_ptr<IGBuffer> unpacked = DecompressToBuffer(packed->GetPointer(), packed->GetSize(), size);
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(std::vector<uint8_t>(unpacked->GetPointer(), unpacked->GetPointer() + size), c.plain);
  }
  // Repetitive data still shrinks.
  std::vector<uint8_t> text = TextLikeBytes(100000);
  // 100000 text-like bytes must pack below 60000, so the quick coder still finds matches.
  EXPECT_LT(CompressToBufferQuick(text.data(), 100000)->GetSize(), 60000u);
  const uint8_t byte = 0;
  // Empty input gives no buffer.
  EXPECT_FALSE(CompressToBufferQuick(&byte, 0));
}

// The told sizes are one byte short, one byte over, 1, and the largest 32-bit value; each must
// give no buffer.
TEST_F(LzssBuffers, WrongDecodedSizesFailCleanly) {
  std::vector<uint8_t> plain = TextLikeBytes(30000);
  ref_ptr<IGBuffer> packed = CompressToBuffer(plain.data(), 30000);
  ASSERT_TRUE(packed);
  // Too small would overrun the buffer; too large would leave bytes unset.
  for (uint32_t told : {1u, 29999u, 30001u, 0xFFFFFFFFu})
    EXPECT_FALSE(DecompressToBuffer(packed->GetPointer(), packed->GetSize(), told)) << told;
}

// An empty source with told 0 gives an empty buffer rather than none, while the same empty source
// with told 1 fails.
TEST_F(LzssBuffers, EmptyInputs) {
  const uint8_t byte = 0;
  EXPECT_FALSE(CompressToBuffer(&byte, 0));
  ref_ptr<IGBuffer> empty = DecompressToBuffer(&byte, 0, 0);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->GetSize(), 0u);
  EXPECT_FALSE(DecompressToBuffer(&byte, 0, 1));
}

// No VelaInterfaceMngScope is created here, so no storage classes are registered and
// CompressToBuffer returns null.
TEST(LzssBuffersWithoutManager, GiveNoBuffer) {
  const uint8_t bytes[4] = {1, 2, 3, 4};
  EXPECT_FALSE(CompressToBuffer(bytes, 4));
}

}  // namespace
