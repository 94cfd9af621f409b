// Ogg Vorbis files through libvorbisfile, read with callbacks over the stream.
// Chained files play up to the first link whose channels or rate differ.
#pragma once

#include <vorbis/vorbisfile.h>

#include <memory>
#include <string>

#include "modules/sound/sound_decoder.h"

class VelaOggDecoder final : public VelaSoundDecoder {
 public:
  static std::unique_ptr<VelaOggDecoder> Open(ref_ptr<IGStream> stream, std::string* error);
  ~VelaOggDecoder() override;

  const VelaSoundFormat& Format() const override { return format_; }
  uint64_t TotalFrames() const override { return frames_; }
  uint32_t Read(void* out, uint32_t frames) override;
  bool Seek(uint64_t frame) override;
  bool Failed() const override { return failed_; }

 private:
  VelaOggDecoder() = default;
  bool OpenFile(std::string* error);

  ref_ptr<IGStream> stream_;
  OggVorbis_File file_{};
  bool opened_ = false;
  VelaSoundFormat format_;
  uint64_t frames_ = 0;
  bool ended_ = false;
  bool failed_ = false;
};
