// Decoders of sound files: WAV and Ogg Vorbis, read from an IGStream, and
// sounds kept decoded in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/component/ref_ptr.h"
#include "storage/stream.h"

// Sample types a decoder hands out (each maps onto an SDL audio format).
enum class VelaSampleType { kU8, kS16, kS32, kF32 };

struct VelaSoundFormat {
  VelaSampleType type = VelaSampleType::kS16;
  uint32_t channels = 0;
  uint32_t rate = 0;

  uint32_t BytesPerFrame() const;
};

// The limits of what is played: mono or stereo, 1 kHz to 384 kHz.
inline constexpr uint32_t kVelaMinSoundRate = 1000;
inline constexpr uint32_t kVelaMaxSoundRate = 384000;
inline constexpr uint32_t kVelaMaxSoundChannels = 2;

class VelaSoundDecoder {
 public:
  virtual ~VelaSoundDecoder() = default;
  virtual const VelaSoundFormat& Format() const = 0;
  // The length in frames.
  virtual uint64_t TotalFrames() const = 0;
  // Decodes up to `frames` interleaved frames into out; fewer (0) at the end,
  // or when the file turns out damaged (then Failed()).
  virtual uint32_t Read(void* out, uint32_t frames) = 0;
  // Moves to the frame (at most TotalFrames); false when it cannot.
  virtual bool Seek(uint64_t frame) = 0;
  virtual bool Failed() const = 0;
};

// The decoder for the stream's content, chosen by its first bytes; null with
// *error saying why when it is not a sound this module plays.
std::unique_ptr<VelaSoundDecoder> VelaOpenSoundDecoder(ref_ptr<IGStream> stream, std::string* error);
