// Fuzz target: WAV files. Every size and count of the header is the input's;
// the decoder must stay inside the file and read exactly the frames it
// announces, and the frames converted for the mix must stay sound
// (tests/fuzz/sound_fuzz.h).
//
// fuzz-sources: modules/sound/sound_decoder.cpp modules/sound/wav_decoder.cpp modules/sound/ogg_decoder.cpp
// fuzz-sources: modules/sound/sound_feed.cpp modules/sound/sample_ring.cpp
// fuzz-libs: sdl2 vorbisfile
#include "tests/fuzz/sound_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Only WAV files: anything else is refused before a decoder is chosen.
  if (size < 4 || data[0] != 'R') return 0;
  sound_fuzz::CheckSound(data, size, /*strict_length=*/true);
  return 0;
}
