// Fuzz target: Ogg Vorbis files through libvorbisfile and the stream
// callbacks over the module's stream. Damaged pages and packets must end the
// sound or be skipped, never crash or hang, and the frames converted for the
// mix must stay sound (tests/fuzz/sound_fuzz.h). libvorbisfile's count of
// frames comes from the file's granule positions, so it is not held to it.
//
// fuzz-sources: modules/sound/sound_decoder.cpp modules/sound/wav_decoder.cpp modules/sound/ogg_decoder.cpp
// fuzz-sources: modules/sound/sound_feed.cpp modules/sound/sample_ring.cpp
// fuzz-libs: sdl2 vorbisfile
#include "tests/fuzz/sound_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || data[0] != 'O') return 0;
  sound_fuzz::CheckSound(data, size, /*strict_length=*/false);
  return 0;
}
