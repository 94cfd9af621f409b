/*
 * Opens an Ogg Vorbis stream through libvorbisfile, with callbacks that send reads, seeks and
 * tells to an IGStream, and hands out interleaved float frames. Open stores the stream and calls
 * OpenFile. OpenFile checks the first link's channels and rate against the module limits and
 * records the format and the total length; Open returns a decoder only if that succeeds. Read asks
 * ov_read_float for at most kMaxReadFrames per call and interleaves the per-channel arrays. It
 * stops at end of data or at a link in another format, which only Seek clears, or on an error,
 * which sets the lasting failed flag.
 */
#include "modules/sound/ogg_decoder.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// Calls of ov_read_float that may report a hole in a row before the file
// counts as damaged.
constexpr int kMaxHoles = 64;
// Caps one ov_read_float request, which also keeps the int cast of the request in range.
constexpr uint32_t kMaxReadFrames = 4096;

// Works like fread: returns whole items, not bytes. The byte count is capped to fit the uint32_t
// the stream takes; with size 4 that is at most 1073741823 items per call, and a partial item at
// the end is dropped by the division.
size_t ReadCallback(void* out, size_t size, size_t count, void* source) {
  if (size == 0) return 0;
  size_t bytes = std::min<size_t>(count, std::numeric_limits<uint32_t>::max() / size) * size;
  return static_cast<IGStream*>(source)->Read(out, static_cast<uint32_t>(bytes)) / size;
}

int SeekCallback(void* source, ogg_int64_t offset, int whence) {
  auto* stream = static_cast<IGStream*>(source);
  int64_t size = stream->GetSize();
  int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? stream->Tell() : size;
  // Rejects targets outside 0..size; e.g. size 100 and SEEK_CUR at 30 allow offsets from -30 to
  // 70. The -1 tells libvorbisfile the seek failed.
  if (offset < -base || offset > size - base) return -1;
  stream->Seek(static_cast<uint32_t>(base + offset));
  return 0;
}

long TellCallback(void* source) { return static_cast<IGStream*>(source)->Tell(); }

}  // namespace

std::unique_ptr<VelaOggDecoder> VelaOggDecoder::Open(ref_ptr<IGStream> stream, std::string* error) {
  std::unique_ptr<VelaOggDecoder> decoder(new VelaOggDecoder());
  decoder->stream_ = std::move(stream);
  if (!decoder->stream_ || !decoder->OpenFile(error)) return nullptr;
  return decoder;
}

VelaOggDecoder::~VelaOggDecoder() {
  if (opened_) ov_clear(&file_);
}

bool VelaOggDecoder::OpenFile(std::string* error) {
  stream_->Seek(0);
  // There is no close function, so libvorbisfile never closes the stream; stream_ keeps owning it.
  const ov_callbacks callbacks = {ReadCallback, SeekCallback, nullptr, TellCallback};
  // On failure libvorbisfile clears the file itself.
  if (ov_open_callbacks(stream_.get(), &file_, nullptr, 0, callbacks) != 0) {
    *error = "not an Ogg Vorbis file";
    return false;
  }
  // Set right after a successful open, so the destructor calls ov_clear even when the checks below
  // fail.
  opened_ = true;
  const vorbis_info* info = ov_info(&file_, -1);
  if (!info || info->channels < 1 || static_cast<uint32_t>(info->channels) > kVelaMaxSoundChannels ||
      info->rate < static_cast<long>(kVelaMinSoundRate) || info->rate > static_cast<long>(kVelaMaxSoundRate)) {
    *error = "unsupported channels or rate";
    return false;
  }
  // -1 asks for the total over all links; a negative result is an error code.
  ogg_int64_t total = ov_pcm_total(&file_, -1);
  if (total < 0) {
    *error = "the length cannot be read";
    return false;
  }
  format_.type = VelaSampleType::kF32;
  format_.channels = static_cast<uint32_t>(info->channels);
  format_.rate = static_cast<uint32_t>(info->rate);
  frames_ = static_cast<uint64_t>(total);
  return true;
}

uint32_t VelaOggDecoder::Read(void* out, uint32_t frames) {
  float* to = static_cast<float*>(out);
  uint32_t done = 0;
  int holes = 0;
  while (done < frames && !ended_ && !failed_) {
    float** pcm = nullptr;
    int link = 0;
    int wanted = static_cast<int>(std::min(frames - done, kMaxReadFrames));
    long got = ov_read_float(&file_, &pcm, wanted, &link);
    if (got == 0) {
      ended_ = true;
    } else if (got == OV_HOLE && ++holes < kMaxHoles) {
      continue;  // a gap in the data: decoding goes on after it
    } else if (got < 0 || got > wanted) {
      failed_ = true;
    } else {
      const vorbis_info* info = ov_info(&file_, link);
      if (!info || static_cast<uint32_t>(info->channels) != format_.channels ||
          static_cast<uint32_t>(info->rate) != format_.rate) {
        ended_ = true;  // a chained link in another format
        break;
      }
      for (long i = 0; i < got; ++i)
        for (uint32_t c = 0; c < format_.channels; ++c) *to++ = pcm[c][i];
      done += static_cast<uint32_t>(got);
      holes = 0;
    }
  }
  return done;
}

bool VelaOggDecoder::Seek(uint64_t frame) {
  // Seeking to frames_ (the very end) is allowed. failed_ is not cleared, so a damaged file stays
  // failed after a seek.
  if (frame > frames_ || ov_pcm_seek(&file_, static_cast<ogg_int64_t>(frame)) != 0) return false;
  ended_ = false;
  return true;
}
