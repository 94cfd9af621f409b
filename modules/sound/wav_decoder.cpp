/*
 * Parses a RIFF WAVE header from a stream, then reads sample frames on demand by seeking to the
 * data chunk's byte offset for the current position. Open builds the decoder and runs ReadHeader,
 * which walks the chunks inside a size limit and hands the first fmt chunk to ReadFormat. This
 * fixes the format and the frame count. Read copies whole stored frames, widens 24-bit samples in
 * the output buffer to 32 bits, and sets failed_ for good when the stream returns fewer bytes than
 * asked.
 */
#include "modules/sound/wav_decoder.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"

namespace {

using vela_bytes::ReadLE16;
using vela_bytes::ReadLE32;

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;
constexpr uint32_t kFormatSize = 16;
constexpr uint32_t kExtensibleSize = 40;
// The GUID of an extensible format's sub-format after its first two bytes.
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Seek's result is ignored; a short read is what reports the failure.
bool ReadAt(IGStream* stream, uint32_t at, void* out, uint32_t count) {
  stream->Seek(at);  // memory streams answer 0 whatever the position
  return stream->Read(out, count) == count;
}

bool Is(const uint8_t* bytes, const char* tag) { return std::memcmp(bytes, tag, 4) == 0; }

}  // namespace

std::unique_ptr<VelaWavDecoder> VelaWavDecoder::Open(ref_ptr<IGStream> stream, std::string* error) {
  std::unique_ptr<VelaWavDecoder> decoder(new VelaWavDecoder());
  decoder->stream_ = std::move(stream);
  if (!decoder->stream_ || !decoder->ReadHeader(error)) return nullptr;
  return decoder;
}

bool VelaWavDecoder::ReadHeader(std::string* error) {
  uint32_t size = stream_->GetSize();
  uint8_t riff[12];
  if (size < sizeof riff || !ReadAt(stream_.get(), 0, riff, sizeof riff) || !Is(riff, "RIFF") ||
      !Is(riff + 8, "WAVE")) {
    *error = "not a RIFF WAVE file";
    return false;
  }
  // The RIFF size bounds the chunks when it lies inside the file.
  uint64_t limit = size;
  uint32_t riff_size = ReadLE32(riff + 4);
  // The RIFF size can only narrow the limit: a value under 4, or one reaching past the file,
  // leaves the file size. In a 1000-byte file, a riff_size of 500 limits the chunks to the first
  // 508 bytes.
  if (riff_size >= 4 && uint64_t{riff_size} + 8 <= size) limit = uint64_t{riff_size} + 8;

  bool have_format = false, have_data = false;
  uint64_t data_bytes = 0;
  // A chunk header needs 8 bytes; the walk stops when fewer remain or a header cannot be read.
  for (uint64_t at = sizeof riff; at + 8 <= limit;) {
    uint8_t header[8];
    if (!ReadAt(stream_.get(), static_cast<uint32_t>(at), header, sizeof header)) break;
    uint32_t chunk_size = ReadLE32(header + 4);
    uint64_t body = at + 8;
    uint64_t left = limit - body;
    // Only the first fmt chunk and the first data chunk count; later ones are stepped over.
    if (Is(header, "fmt ") && !have_format) {
      // The fmt chunk has to fit whole, while an oversized data chunk is only clipped.
      if (chunk_size > left) {
        *error = "the fmt chunk runs past the end of the file";
        return false;
      }
      if (!ReadFormat(static_cast<uint32_t>(body), chunk_size, error)) return false;
      have_format = true;
    } else if (Is(header, "data") && !have_data) {
      data_start_ = static_cast<uint32_t>(body);
      // A data chunk claiming more than the limit allows is clipped to what remains.
      data_bytes = std::min<uint64_t>(chunk_size, left);
      have_data = true;
    }
    // Odd sizes carry one pad byte: a chunk of 5 bytes at offset 12 puts the next header at 12 + 8
    // + 5 + 1 = 26. The 64-bit sum keeps a huge chunk_size from wrapping.
    at = body + chunk_size + (chunk_size & 1);  // chunks are word aligned
  }
  if (!have_format || !have_data) {
    *error = have_format ? "no data chunk" : "no fmt chunk";
    return false;
  }
  // ReadFormat has made stored_bytes_per_frame_ at least 1, since channels are at least 1 and bits
  // at least 8. A partial frame at the end is dropped: 1003 bytes of 16-bit stereo give 250
  // frames.
  frames_ = data_bytes / stored_bytes_per_frame_;
  return true;
}

bool VelaWavDecoder::ReadFormat(uint32_t at, uint32_t size, std::string* error) {
  // The buffer is zeroed, so the bytes past a 16-byte chunk read as 0.
  uint8_t bytes[kExtensibleSize] = {};
  // At most 40 bytes are read; anything more in a longer fmt chunk is ignored.
  if (size < kFormatSize || !ReadAt(stream_.get(), at, bytes, std::min(size, kExtensibleSize))) {
    *error = "the fmt chunk is too short";
    return false;
  }
  uint16_t tag = ReadLE16(bytes);
  uint32_t channels = ReadLE16(bytes + 2);
  uint32_t rate = ReadLE32(bytes + 4);
  uint32_t align = ReadLE16(bytes + 12);
  uint32_t bits = ReadLE16(bytes + 14);
  if (tag == kTagExtensible) {
    // The extensible form needs the full 40 bytes, an extension size of at least 22, and the
    // matching GUID tail; the sub-format's first two bytes at offset 24 then stand in for the tag.
    if (size < kExtensibleSize || ReadLE16(bytes + 16) < kExtensibleSize - 18 ||
        std::memcmp(bytes + 26, kSubFormatTail, sizeof kSubFormatTail) != 0) {
      *error = "an unknown extensible format";
      return false;
    }
    tag = ReadLE16(bytes + 24);
  }
  if (tag == kTagPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) {
    // 24-bit and 32-bit PCM both become kS32; 24-bit samples are widened as they are read.
    format_.type = bits == 8 ? VelaSampleType::kU8 : bits == 16 ? VelaSampleType::kS16 : VelaSampleType::kS32;
  } else if (tag == kTagFloat && bits == 32) {
    format_.type = VelaSampleType::kF32;
  } else {
    *error = "an unsupported sample format";
    return false;
  }
  if (channels < 1 || channels > kVelaMaxSoundChannels || rate < kVelaMinSoundRate || rate > kVelaMaxSoundRate) {
    *error = "unsupported channels or rate";
    return false;
  }
  // The block size must equal the packed frame, for example 6 bytes for 24-bit stereo; it becomes
  // the stride used in the data.
  if (align != channels * (bits / 8)) {
    *error = "the block size does not match the sample format";
    return false;
  }
  format_.channels = channels;
  format_.rate = rate;
  stored_bytes_per_frame_ = align;
  return true;
}

uint32_t VelaWavDecoder::Read(void* out, uint32_t frames) {
  // The count is clipped to the frames left; position_ never passes frames_, because Seek refuses
  // anything beyond it.
  uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(frames, frames_ - position_));
  if (count == 0 || failed_) return 0;
  // data_start_ + frames_ * stored_bytes_per_frame_ lies inside the file.
  uint32_t at = data_start_ + static_cast<uint32_t>(position_ * stored_bytes_per_frame_);
  uint32_t wanted = count * stored_bytes_per_frame_;
  stream_->Seek(at);
  uint32_t got = stream_->Read(out, wanted);
  uint32_t got_frames = got / stored_bytes_per_frame_;
  // Once failed_ is set, every later Read returns 0.
  if (got_frames < count) failed_ = true;  // the stream came up short
  // The sizes differ only when stored samples are narrower than the format's. The out buffer has
  // to hold the format's frame size for every requested frame, because widening grows the data in
  // place.
  if (stored_bytes_per_frame_ != format_.BytesPerFrame())
    Widen24(static_cast<uint8_t*>(out), got_frames * format_.channels);
  position_ += got_frames;
  return got_frames;
}

void VelaWavDecoder::Widen24(uint8_t* bytes, uint32_t samples) {
  // From the end, so that no sample is overwritten before it is read.
  for (uint32_t i = samples; i-- > 0;) {
    const uint8_t* from = bytes + size_t{i} * 3;
    // The three bytes fill the top of a 32-bit value with a zero low byte, which keeps the sign:
    // the bytes 0x01 0x02 0x83 become 0x83020100.
    uint32_t value = uint32_t{from[0]} << 8 | uint32_t{from[1]} << 16 | uint32_t{from[2]} << 24;
    vela_bytes::WriteLE32(bytes + size_t{i} * 4, value);
  }
}

bool VelaWavDecoder::Seek(uint64_t frame) {
  // Seeking to frames_ itself is allowed; Read then returns 0.
  if (frame > frames_) return false;
  position_ = frame;
  return true;
}
