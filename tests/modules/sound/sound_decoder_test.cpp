// The decoders on their own: every size and count of a WAV header checked
// against the file, the sample types handed out, and Ogg Vorbis files read
// and sought through the stream.
#include "modules/sound/sound_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "sound_support.h"
#include "storage/mem_stream.h"

namespace {

using sound_test::Bytes;
using sound_test::Pcm16;
using sound_test::WavFile;

// Wraps the bytes in a memory stream. An empty input gives an empty stream and makes no Write
// call. The Seek(0) puts the position back at the first byte, so the decoder reads the header from
// the start.
ref_ptr<IGStream> StreamOf(const Bytes& bytes) {
  ref_ptr<VelaMemStream> stream(new VelaMemStream());
  if (!bytes.empty()) stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  stream->Seek(0);
  return stream;
}

// Returns null when the decoder refuses the file; the reason is left in *error.
std::unique_ptr<VelaSoundDecoder> Decode(const Bytes& bytes, std::string* error) {
  return VelaOpenSoundDecoder(StreamOf(bytes), error);
}

// A file that cannot be opened yields an empty Bytes, which the Ogg cases then see as a refused
// stream.
Bytes ReadTestFile(const std::string& name) {
  std::ifstream in(std::string(VELA_TEST_DATA) + "/sound/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A mono 16-bit file of 100 frames; its fields are edited by the cases.
Bytes Base() { return WavFile({1, 1, 44100, 16}, Pcm16(std::vector<int16_t>(100, 7))); }

// The copy taken by value is patched, so Base() and each other case stay untouched; the value is
// written little-endian at the byte offset.
Bytes With32(Bytes bytes, size_t at, uint32_t value) {
  vela_bytes::WriteLE32(&bytes[at], value);
  return bytes;
}

Bytes With16(Bytes bytes, size_t at, uint16_t value) {
  vela_bytes::WriteLE16(&bytes[at], value);
  return bytes;
}

// Offsets in Base(): RIFF size 4, fmt size 16, fields from 20, data size 40.
constexpr size_t kRiffSize = 4, kFmtSize = 16, kChannels = 22, kRate = 24, kAlign = 32, kBits = 34, kDataSize = 40;

// An extensible fmt chunk (40 bytes) of 16-bit stereo with the given
// sub-format tag, then the data.
Bytes Extensible(uint16_t sub_format, const Bytes& data) {
  // Lays out 40 bytes: the 16-byte base fields, a 2-byte extension size, then 22 extension bytes.
  // The sub-format field starts at byte 24: its first two bytes hold the tag and the following 14
  // bytes are copied from the fixed tail.
  Bytes fmt(40);
  vela_bytes::WriteLE16(&fmt[0], 0xFFFE);
  vela_bytes::WriteLE16(&fmt[2], 2);
  vela_bytes::WriteLE32(&fmt[4], 44100);
  // Byte rate equals the rate times the block size: 44100 × 4, since 2 channels × 2 bytes make 4
  // bytes a frame.
  vela_bytes::WriteLE32(&fmt[8], 44100 * 4);
  vela_bytes::WriteLE16(&fmt[12], 4);
  vela_bytes::WriteLE16(&fmt[14], 16);
  // Extension size 22; 18 base bytes plus 22 give the 40 declared for the chunk.
  vela_bytes::WriteLE16(&fmt[16], 22);
  vela_bytes::WriteLE16(&fmt[18], 16);
  vela_bytes::WriteLE16(&fmt[24], sub_format);
  const uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  std::memcpy(&fmt[26], tail, sizeof tail);
  Bytes out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  vela_bytes::AppendLE32(&out, 40);
  out.insert(out.end(), fmt.begin(), fmt.end());
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  vela_bytes::AppendLE32(&out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  // The RIFF size is filled in last, once the total is known: the file length less the 8 bytes of
  // "RIFF" and the size field. For 400 data bytes that is 468 − 8 = 460.
  vela_bytes::WriteLE32(&out[4], static_cast<uint32_t>(out.size() - 8));
  return out;
}

// A chunk of odd size (with its pad byte) before the fmt chunk.
Bytes WithListChunkFirst() {
  // Keeps the 12-byte RIFF/WAVE header and inserts a LIST chunk of declared size 3 with its pad
  // byte after it. The decoder has to skip 3 + 1 bytes to land on "fmt "; the RIFF size is then
  // rewritten for the 12 added bytes.
  Bytes base = Base();
  Bytes out(base.begin(), base.begin() + 12);
  out.insert(out.end(), {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0});
  out.insert(out.end(), base.begin() + 12, base.end());
  vela_bytes::WriteLE32(&out[4], static_cast<uint32_t>(out.size() - 8));
  return out;
}

TEST(WavDecoder, HeaderSizesAndCountsAreCheckedAgainstTheFile) {
  Bytes base = Base();
  struct Case {
    const char* what;
    Bytes file;
    int64_t frames;  // -1: refused
  };
  // Base() is 244 bytes: 44 of header, then 200 data bytes (100 frames of 2 bytes). A data size of
  // 199 holds 99 whole frames. The "ends inside the data" case sets a RIFF size of 244 − 8 − 20 =
  // 216, so the RIFF ends at offset 224 and leaves 180 data bytes, or 90 frames. "no channels"
  // zeroes the block size as well, so only the channel count can refuse it; "three channels" sets
  // the block size to 6 for the same reason.
  const Case cases[] = {
      {"a plain file", base, 100},
      {"a data size beyond the file plays what is there", With32(base, kDataSize, 100000), 100},
      {"a data size that is not whole frames", With32(base, kDataSize, 199), 99},
      {"a RIFF size beyond the file", With32(base, kRiffSize, 0xFFFFFFFF), 100},
      {"a RIFF size of zero, as streaming writers leave it", With32(base, kRiffSize, 0), 100},
      {"a RIFF size that holds no chunk", With32(base, kRiffSize, 4), -1},
      {"a RIFF size that ends inside the data", With32(base, kRiffSize, static_cast<uint32_t>(base.size()) - 8 - 20),
       90},
      {"a fmt chunk that runs past the end", With32(base, kFmtSize, 0xFFFF0000), -1},
      {"a fmt chunk that is too short", With32(base, kFmtSize, 14), -1},
      {"a block size that does not match", With16(base, kAlign, 3), -1},
      {"no channels", With16(With16(base, kChannels, 0), kAlign, 0), -1},
      {"three channels", With16(With16(base, kChannels, 3), kAlign, 6), -1},
      {"a rate of zero", With32(base, kRate, 0), -1},
      {"a rate beyond the limit", With32(base, kRate, 500000), -1},
      {"12-bit samples", With16(base, kBits, 12), -1},
      {"64-bit float", WavFile({3, 1, 44100, 64}, Bytes(64)), -1},
      {"no data chunk", Bytes(base.begin(), base.begin() + 36), -1},
      {"only the RIFF header", Bytes(base.begin(), base.begin() + 12), -1},
      {"a chunk of odd size before fmt", WithListChunkFirst(), 100},
      {"an extensible PCM format", Extensible(1, Bytes(400)), 100},
      {"an extensible format of another kind", Extensible(0x55, Bytes(400)), -1},
      {"RIFF but not WAVE",
       [&] {
         // Overwrites the 'W' of "WAVE" while the "RIFF" tag stays intact.
         Bytes b = base;
         b[8] = 'A';
         return b;
       }(),
       -1},
      {"not a sound", Bytes{'h', 'e', 'l', 'l', 'o'}, -1},
      {"nothing", Bytes{}, -1},
  };
  for (const Case& c : cases) {
    std::string error;
    std::unique_ptr<VelaSoundDecoder> decoder = Decode(c.file, &error);
    // A refusal must both return null and leave a reason in the error text.
    if (c.frames < 0) {
      EXPECT_FALSE(decoder) << c.what;
      EXPECT_FALSE(error.empty()) << c.what;
      continue;
    }
    ASSERT_TRUE(decoder) << c.what << ": " << error;
    EXPECT_EQ(decoder->TotalFrames(), static_cast<uint64_t>(c.frames)) << c.what;
    // Read asks for 1000 frames, more than any case holds, so it must stop at the frames actually
    // there. The buffer is sized from TotalFrames plus 16 spare bytes.
    std::vector<uint8_t> out(decoder->TotalFrames() * decoder->Format().BytesPerFrame() + 16);
    EXPECT_EQ(decoder->Read(out.data(), 1000), c.frames) << c.what;
    // Data cut short by the file or by the RIFF size counts as a normal end, not a failure.
    EXPECT_FALSE(decoder->Failed()) << c.what;
  }
}

TEST(WavDecoder, SampleTypesAreHandedOutAsStoredOr24BitsWidened) {
  std::string error;
  // Four 8-bit bytes in stereo make 2 frames. The samples come out unsigned, as stored, so 0xFF
  // stays 0xFF.
  Bytes u8 = WavFile({1, 2, 22050, 8}, Bytes{0x80, 0xFF, 0x00, 0x40});
  std::unique_ptr<VelaSoundDecoder> decoder = Decode(u8, &error);
  ASSERT_TRUE(decoder) << error;
  EXPECT_EQ(decoder->Format().type, VelaSampleType::kU8);
  EXPECT_EQ(decoder->Format().channels, 2u);
  EXPECT_EQ(decoder->Format().rate, 22050u);
  uint8_t bytes[4] = {};
  ASSERT_EQ(decoder->Read(bytes, 2), 2u);
  EXPECT_EQ(bytes[1], 0xFF);

  // The two little-endian 24-bit samples are 0x830201 and 0x7FFFFF. They are widened to 32 bits by
  // shifting left 8, which gives 0x83020100 and 0x7FFFFF00 and keeps the sign bit on top.
  Bytes s24 = WavFile({1, 1, 44100, 24}, Bytes{0x01, 0x02, 0x83, 0xFF, 0xFF, 0x7F});
  decoder = Decode(s24, &error);
  ASSERT_TRUE(decoder) << error;
  EXPECT_EQ(decoder->Format().type, VelaSampleType::kS32);
  uint8_t wide[8] = {};
  ASSERT_EQ(decoder->Read(wide, 2), 2u);
  EXPECT_EQ(vela_bytes::ReadLE32(wide), 0x83020100u);
  EXPECT_EQ(vela_bytes::ReadLE32(wide + 4), 0x7FFFFF00u);

  // Eight bytes of mono 32-bit float make 2 frames.
  Bytes f32 = WavFile({3, 1, 8000, 32}, Bytes(8));
  decoder = Decode(f32, &error);
  ASSERT_TRUE(decoder) << error;
  EXPECT_EQ(decoder->Format().type, VelaSampleType::kF32);
  EXPECT_EQ(decoder->TotalFrames(), 2u);
}

TEST(WavDecoder, SeeksWithinTheDataOnly) {
  std::string error;
  std::vector<int16_t> samples = {10, 11, 12, 13};
  std::unique_ptr<VelaSoundDecoder> decoder = Decode(WavFile({1, 1, 44100, 16}, Pcm16(samples)), &error);
  ASSERT_TRUE(decoder);
  // After seeking to frame 2 only frames 2 and 3 remain, so the 4 frames requested yield 2, the
  // first of them holding 12.
  ASSERT_TRUE(decoder->Seek(2));
  int16_t out[4] = {};
  ASSERT_EQ(decoder->Read(out, 4), 2u);
  EXPECT_EQ(out[0], 12);
  // Seeking to exactly the frame count is allowed and leaves nothing to read; one frame past it is
  // refused.
  EXPECT_TRUE(decoder->Seek(4));
  EXPECT_EQ(decoder->Read(out, 4), 0u);
  EXPECT_FALSE(decoder->Seek(5));
}

// A stream whose reads stop at a point, as an archive entry does when one of
// its chunks cannot be deciphered.
class ShortStream final : public VelaMemStream {
 public:
  // A memory stream that serves its bytes only up to offset readable_. Reads that start there or
  // beyond return 0 bytes.
  ShortStream(const Bytes& bytes, uint32_t readable) : readable_(readable) {
    VelaMemStream::Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    VelaMemStream::Seek(0);
  }
  uint32_t Read(void* out, uint32_t count) override {
    uint32_t at = Tell();
    // Clamps the request to the bytes left before readable_, so a read that straddles the limit
    // comes back short.
    return VelaMemStream::Read(out, at >= readable_ ? 0 : std::min(count, readable_ - at));
  }

 private:
  uint32_t readable_;
};

// With 444 readable bytes, 44 are header and 400 are data: 200 mono 16-bit frames out of the 1000
// declared.
TEST(WavDecoder, AStreamThatComesUpShortMarksTheDecoderFailed) {
  Bytes file = WavFile({1, 1, 44100, 16}, Pcm16(std::vector<int16_t>(1000, 3)));
  std::string error;
  std::unique_ptr<VelaSoundDecoder> decoder =
      VelaOpenSoundDecoder(ref_ptr<IGStream>(new ShortStream(file, 444)), &error);
  ASSERT_TRUE(decoder) << error;
  EXPECT_EQ(decoder->TotalFrames(), 1000u);
  std::vector<int16_t> out(1000);
  EXPECT_EQ(decoder->Read(out.data(), 1000), 200u);
  EXPECT_TRUE(decoder->Failed());
  EXPECT_EQ(decoder->Read(out.data(), 1000), 0u);
  // The seek itself succeeds, but the failed state survives it and later reads still return
  // nothing.
  EXPECT_TRUE(decoder->Seek(0));
  EXPECT_EQ(decoder->Read(out.data(), 1000), 0u) << "a damaged file stays failed";
}

TEST(OggDecoder, ReadsAndSeeksAVorbisFile) {
  std::string error;
  std::unique_ptr<VelaSoundDecoder> decoder = Decode(ReadTestFile("tone_stereo_44100.ogg"), &error);
  ASSERT_TRUE(decoder) << error;
  EXPECT_EQ(decoder->Format().type, VelaSampleType::kF32);
  EXPECT_EQ(decoder->Format().channels, 2u);
  EXPECT_EQ(decoder->Format().rate, 44100u);
  ASSERT_EQ(decoder->TotalFrames(), 3u * 44100);

  // Holds two floats per stereo frame, 10000 frames per read.
  std::vector<float> out(2 * 10000);
  uint64_t total = 0;
  double peak = 0;
  // Reads until Read returns 0, summing the frames and tracking the largest absolute sample on
  // either side.
  for (uint32_t got; (got = decoder->Read(out.data(), 10000)) > 0; total += got)
    for (uint32_t i = 0; i < got * 2; ++i) peak = std::max(peak, double{std::fabs(out[i])});
  EXPECT_EQ(total, decoder->TotalFrames());
  // The tone's peak is expected at about half of full scale, within 0.02.
  EXPECT_NEAR(peak, 0.5, 0.02);
  EXPECT_FALSE(decoder->Failed());

  // A seek to 100 frames before the end must be frame-exact: it yields exactly 100 frames.
  ASSERT_TRUE(decoder->Seek(total - 100));
  EXPECT_EQ(decoder->Read(out.data(), 10000), 100u);
  EXPECT_FALSE(decoder->Seek(total + 1));
}

TEST(OggDecoder, DamagedFilesAreRefused) {
  Bytes file = ReadTestFile("tone_mono_22050.ogg");
  ASSERT_GT(file.size(), 200u);
  // The first 200 bytes end inside the Vorbis headers; only_magic is the page tag followed by
  // junk.
  Bytes headers_cut(file.begin(), file.begin() + 200);
  Bytes only_magic = {'O', 'g', 'g', 'S', 1, 2, 3};
  for (const Bytes& damaged : {headers_cut, only_magic}) {
    std::string error;
    EXPECT_FALSE(Decode(damaged, &error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
