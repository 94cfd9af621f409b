#include "modules/sound/sound_decoder.h"

#include <bit>
#include <cstring>

#include "modules/sound/ogg_decoder.h"
#include "modules/sound/wav_decoder.h"

// Samples are handed to SDL as little-endian, as WAV files store them and as
// libvorbisfile's floats lie in memory on the machines the program runs on.
static_assert(std::endian::native == std::endian::little, "the sound module expects a little-endian machine");

uint32_t VelaSoundFormat::BytesPerFrame() const {
  switch (type) {
    case VelaSampleType::kU8:
      return channels;
    case VelaSampleType::kS16:
      return channels * 2;
    case VelaSampleType::kS32:
    case VelaSampleType::kF32:
      return channels * 4;
  }
  return 0;
}

std::unique_ptr<VelaSoundDecoder> VelaOpenSoundDecoder(ref_ptr<IGStream> stream, std::string* error) {
  uint8_t magic[4] = {};
  if (stream) stream->Seek(0);
  if (!stream || stream->Read(magic, sizeof magic) != sizeof magic) {
    *error = "too short to be a sound";
    return nullptr;
  }
  if (std::memcmp(magic, "RIFF", 4) == 0) return VelaWavDecoder::Open(std::move(stream), error);
  if (std::memcmp(magic, "OggS", 4) == 0) return VelaOggDecoder::Open(std::move(stream), error);
  *error = "neither a WAV nor an Ogg Vorbis file";
  return nullptr;
}
