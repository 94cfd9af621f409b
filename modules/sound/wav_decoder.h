// WAV files: PCM of 8, 16, 24 or 32 bits and 32-bit float, also in the
// extensible form. Every size in the header is checked against the file: the
// chunks must lie inside it, and a data chunk that claims more than the file
// holds is cut to the whole frames that are there.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "modules/sound/sound_decoder.h"

class VelaWavDecoder final : public VelaSoundDecoder {
 public:
  // Reads the header; null with *error set when it is not a playable WAV.
  static std::unique_ptr<VelaWavDecoder> Open(ref_ptr<IGStream> stream, std::string* error);

  const VelaSoundFormat& Format() const override { return format_; }
  uint64_t TotalFrames() const override { return frames_; }
  uint32_t Read(void* out, uint32_t frames) override;
  bool Seek(uint64_t frame) override;
  bool Failed() const override { return failed_; }

 private:
  VelaWavDecoder() = default;
  bool ReadHeader(std::string* error);
  bool ReadFormat(uint32_t at, uint32_t size, std::string* error);
  // Widens 24-bit samples, read in place, to 32 bits.
  static void Widen24(uint8_t* bytes, uint32_t samples);

  ref_ptr<IGStream> stream_;
  VelaSoundFormat format_;
  uint32_t stored_bytes_per_frame_ = 0;  // 3 per sample for 24-bit files
  uint32_t data_start_ = 0;
  uint64_t frames_ = 0;
  uint64_t position_ = 0;
  bool failed_ = false;
};
