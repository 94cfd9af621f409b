// What the sound fuzz targets ask of any input: the decoder opens it or says
// why not; it hands out a format the module plays; reading gives whole
// chunks and, for WAV, exactly the length it announced; seeking stays within
// the sound; and the mix frames made of it, once through and looping, stay
// finite, within full scale and no longer than the sound.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "modules/sound/sound_decoder.h"
#include "modules/sound/sound_feed.h"
#include "storage/mem_stream.h"

namespace sound_fuzz {

constexpr uint32_t kChunk = 4096;

inline void Require(bool condition) {
  if (!condition) std::abort();
}

inline std::unique_ptr<VelaSoundDecoder> Open(const uint8_t* data, size_t size) {
  std::string error;
  ref_ptr<IGStream> stream(new VelaMemStream(const_cast<uint8_t*>(data), static_cast<uint32_t>(size)));
  std::unique_ptr<VelaSoundDecoder> decoder = VelaOpenSoundDecoder(stream, &error);
  Require(decoder || !error.empty());
  return decoder;
}

// Frames read from the start to the end.
inline uint64_t ReadAll(VelaSoundDecoder* decoder) {
  std::vector<uint8_t> out(size_t{kChunk} * decoder->Format().BytesPerFrame());
  uint64_t total = 0;
  for (uint32_t got; (got = decoder->Read(out.data(), kChunk)) > 0; total += got) Require(got <= kChunk);
  return total;
}

inline void CheckFrames(const std::vector<float>& frames, uint32_t count) {
  for (uint32_t i = 0; i < count * 2; ++i) Require(std::isfinite(frames[i]) && std::fabs(frames[i]) <= 1.0f);
}

// Produces the sound in the mix format, up to limit frames; returns the
// frames made, and in *failed whether the decoder found damage on the way.
inline uint64_t Convert(std::unique_ptr<VelaSoundDecoder> decoder, uint32_t start_ms, bool loop, uint64_t limit,
                        bool* failed) {
  VelaSoundFeed feed;
  std::string error;
  if (!feed.Init(std::move(decoder), &error) || !feed.Rewind(start_ms, loop)) return 0;
  std::vector<float> out(size_t{kChunk} * 2);
  uint64_t made = 0;
  while (made < limit && !feed.Done()) {
    uint32_t got = feed.Produce(out.data(), kChunk);
    Require(got <= kChunk && (got == kChunk || feed.Done()));
    CheckFrames(out, got);
    made += got;
  }
  *failed = feed.Failed();
  return made;
}

// strict_length: the decoder must read exactly the length it announced.
inline void CheckSound(const uint8_t* data, size_t size, bool strict_length) {
  std::unique_ptr<VelaSoundDecoder> decoder = Open(data, size);
  if (!decoder) return;
  const VelaSoundFormat format = decoder->Format();
  Require(format.channels >= 1 && format.channels <= kVelaMaxSoundChannels);
  Require(format.rate >= kVelaMinSoundRate && format.rate <= kVelaMaxSoundRate);
  uint64_t total = decoder->TotalFrames();
  uint64_t read = ReadAll(decoder.get());
  if (strict_length) Require(read == total || decoder->Failed());
  if (decoder->Seek(total / 2) && strict_length) Require(ReadAll(decoder.get()) == total - total / 2);
  if (strict_length) Require(!decoder->Seek(total + 1));

  // The mix frames of a sound read once are no more than its length at the
  // mix rate; a loop goes on as long as asked, or ends when there is nothing
  // to loop.
  bool failed = false;
  uint64_t most = (read * 44100 + format.rate - 1) / format.rate + 1;
  Require(Convert(Open(data, size), 0, false, most + kChunk, &failed) <= most);
  uint64_t looped = Convert(Open(data, size), 10, true, 4 * kChunk, &failed);
  Require(looped >= 4 * kChunk || read == 0 || failed);
}

}  // namespace sound_fuzz
