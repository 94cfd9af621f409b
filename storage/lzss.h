// The engine's LZSS coder and the helpers that code whole buffers.
//
// The format: a 4,096-byte ring, initially all zeros with the write position
// at 4,078; groups of one flag byte (bits used from the least significant
// upward, 1 = literal byte, 0 = match) and up to eight items; a match of
// length L (3..18) at ring position p is the two bytes p & 0xFF and
// ((p >> 4) & 0xF0) | (18 - L). Every output byte is also written into the
// ring. There is no end marker: the decoder is told how much to produce or
// how much to read.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/component/buffer.h"
#include "framework/component/ref_ptr.h"

class VelaLZSS {
 public:
  static constexpr int kSuccess = 0;
  static constexpr int kFailure = 1;
  static constexpr uint32_t kRingSize = 4096;
  static constexpr uint32_t kMaxMatch = 18;
  static constexpr uint32_t kMinMatch = 3;

  VelaLZSS();
  ~VelaLZSS();
  VelaLZSS(const VelaLZSS&) = delete;
  VelaLZSS& operator=(const VelaLZSS&) = delete;

  // The most bytes an encoding of size bytes can take (all literals).
  static uint64_t MaxEncodedSize(uint32_t size) { return uint64_t{size} + (uint64_t{size} + 7) / 8; }
  // The most bytes encoded_size bytes can decode to: a group of 17 bytes
  // (a flag and eight matches) yields at most 144.
  static uint64_t MaxDecodedSize(uint32_t encoded_size) { return uint64_t{encoded_size} * 144 / 17; }

  // Encodes source_size bytes into destination, which holds capacity bytes.
  // Fails on an empty source or when the encoding does not fit.
  int Encode(const uint8_t* source, uint32_t source_size, uint8_t* destination, uint32_t capacity,
             uint32_t* encoded_size);
  // The size Encode would produce, by a dry run of the encoder.
  int MeasureEncoded(const uint8_t* source, uint32_t source_size, uint32_t* encoded_size);
  // The allocating form: *destination is sized to twice the source size for
  // the run, then cut to the encoding. Fails also when the encoding would
  // reach twice the source size (only a one-byte source does).
  int Encode(const uint8_t* source, uint32_t source_size, std::vector<uint8_t>* destination, uint32_t* encoded_size);

  // Decodes until exactly decoded_size bytes are in destination (which holds
  // that many), reading no more than source_size bytes; *consumed receives the
  // source bytes used. Fails when decoded_size is 0, when it is more than the
  // source could hold (checked before any allocation) or the source ends first.
  int Decode(const uint8_t* source, uint32_t source_size, uint8_t* destination, uint32_t decoded_size,
             uint32_t* consumed);
  // The allocating form: *destination is sized to decoded_size.
  int Decode(const uint8_t* source, uint32_t source_size, std::vector<uint8_t>* destination, uint32_t decoded_size,
             uint32_t* consumed);

  // Decodes every byte of the source into destination (capacity bytes).
  // *decoded_size receives the bytes produced. Fails when the decoding does
  // not fit in capacity.
  int DecodeAll(const uint8_t* source, uint32_t source_size, uint8_t* destination, uint32_t capacity,
                uint32_t* decoded_size);
  // The size DecodeAll would produce, by a dry run of the decoder. Fails only
  // beyond 4 GiB.
  int MeasureDecoded(const uint8_t* source, uint32_t source_size, uint32_t* decoded_size);

 private:
  struct EncoderState;
  struct DecodeRun {
    uint64_t produced = 0;
    uint32_t consumed = 0;
    bool overflow = false;  // more bytes were due than the output holds
  };

  // Without a destination only counts (up to capacity).
  int EncodeUpTo(const uint8_t* source, uint32_t source_size, uint8_t* destination, uint64_t capacity,
                 uint32_t* encoded_size);
  DecodeRun Run(const uint8_t* source, uint32_t source_size, uint8_t* destination, uint64_t capacity,
                bool stop_when_full);

  std::unique_ptr<EncoderState> encoder_;
  uint8_t ring_[kRingSize];
};

// A new buffer (made through the interface manager) holding the encoding of
// the bytes, exactly as long as the encoding. Null for an empty input or when
// no buffer can be made.
ref_ptr<IGBuffer> CompressToBuffer(const uint8_t* bytes, uint32_t size);

// The same, encoded by a quicker search for data written often (the save
// files): candidate matches are taken from hash chains of a few entries
// instead of the binary tree, and only from the bytes given (not from the
// ring's zeros), so the coding is a little larger. Any decoder of the
// format reads it. Null for an empty input or when no buffer can be made.
ref_ptr<IGBuffer> CompressToBufferQuick(const uint8_t* bytes, uint32_t size);

// A new buffer holding the decoding of all encoded_size bytes. A decoded_size
// of 0 is measured first by a dry run; otherwise the data must decode to
// exactly decoded_size bytes. Null when it does not (the data is damaged or
// the size is wrong) or when no buffer can be made.
ref_ptr<IGBuffer> DecompressToBuffer(const uint8_t* encoded, uint32_t encoded_size, uint32_t decoded_size);
