/*
 * Pulls frames from a decoder and hands them out as float frames in the mix format. When the
 * decoder's format already matches the mix, frames are read straight from it; otherwise they are
 * pushed through an SDL audio stream in chunks and taken back out converted. Rewind resets every
 * counter and has to follow Init before any Produce or Fill. Produce is the core loop, and Fill
 * runs it into a ring's writable spans. Once the converter's source has ended, a silent pad and a
 * flush drain the resampler, and output is cut at the frame count expected from the source length.
 */
#include "modules/sound/sound_feed.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "modules/sound/mixer.h"

namespace {

// Source frames decoded at a time.
constexpr uint32_t kChunkFrames = 4096;
// Silence fed after the end, so that SDL's resampler gives out the last
// frames of the sound; what it makes of the silence is cut off.
constexpr uint32_t kPadFrames = 4096;

// Maps the decoder's sample type to SDL's little-endian tag; a value outside the switch falls back
// to 16-bit.
SDL_AudioFormat SdlFormatOf(VelaSampleType type) {
  switch (type) {
    case VelaSampleType::kU8:
      return AUDIO_U8;
    case VelaSampleType::kS16:
      return AUDIO_S16LSB;
    case VelaSampleType::kS32:
      return AUDIO_S32LSB;
    case VelaSampleType::kF32:
      return AUDIO_F32LSB;
  }
  return AUDIO_S16LSB;
}

bool IsMixFormat(const VelaSoundFormat& format) {
  return format.type == VelaSampleType::kF32 && format.channels == kVelaMixChannels && format.rate == kVelaMixRate;
}

// Damaged float data must not reach the mix: NaN becomes silence, and no
// sample goes beyond full scale.
void Sanitize(float* samples, size_t count) {
  for (float* sample = samples; sample != samples + count; ++sample)
    *sample = std::isnan(*sample) ? 0.0f : std::clamp(*sample, -1.0f, 1.0f);
}

}  // namespace

VelaSoundFeed::~VelaSoundFeed() {
  if (converter_) SDL_FreeAudioStream(converter_);
}

bool VelaSoundFeed::Init(std::unique_ptr<VelaSoundDecoder> decoder, std::string* error) {
  decoder_ = std::move(decoder);
  const VelaSoundFormat& format = decoder_->Format();
  // The chunk holds kChunkFrames frames in the source's own layout; FeedConverter reads into it
  // and later reuses it for the silent padding.
  chunk_.resize(size_t{kChunkFrames} * format.BytesPerFrame());
  // A format that already matches the mix leaves converter_ null, and Produce then takes the
  // direct path.
  if (IsMixFormat(format)) return true;
  converter_ = SDL_NewAudioStream(SdlFormatOf(format.type), static_cast<uint8_t>(format.channels),
                                  static_cast<int>(format.rate), AUDIO_F32SYS, kVelaMixChannels, kVelaMixRate);
  if (!converter_) {
    *error = SDL_GetError();
    return false;
  }
  return true;
}

bool VelaSoundFeed::Rewind(uint32_t start_ms, bool loop) {
  uint64_t total = decoder_->TotalFrames();
  // Milliseconds become source frames, rounded down: 1500 ms at 44100 Hz gives frame 66150.
  start_frame_ = uint64_t{start_ms} * decoder_->Format().rate / 1000;
  // A start at or past the end falls back to frame 0, which is also what a sound of zero frames
  // gets.
  if (start_frame_ >= total) start_frame_ = 0;
  // Clearing drops converted frames left over from the previous run, so they do not appear at the
  // new start.
  if (converter_) SDL_AudioStreamClear(converter_);
  loop_ = loop;
  fed_ = since_loop_ = produced_ = expected_ = 0;
  source_ended_ = done_ = false;
  return decoder_->Seek(start_frame_);
}

uint64_t VelaSoundFeed::RemainingFrames() const {
  if (loop_) return std::numeric_limits<uint64_t>::max();
  uint64_t source = decoder_->TotalFrames() - start_frame_;
  // Scales source frames to the mix rate, rounded down, plus one: with a mix rate twice the source
  // rate, 1000 source frames give 2001.
  return source * kVelaMixRate / decoder_->Format().rate + 1;
}

uint32_t VelaSoundFeed::Produce(float* out, uint32_t max_frames) {
  uint32_t done = converter_ ? 0 : ProduceDirect(out, max_frames);
  // Each pass first takes what the converter already holds; only when that yields nothing does it
  // feed another chunk, or, once the end has been fed and flushed, mark the sound done.
  while (converter_ && done < max_frames && !done_) {
    uint32_t taken = TakeConverted(out + size_t{done} * kVelaMixChannels, max_frames - done);
    done += taken;
    if (taken > 0) continue;
    if (source_ended_) {
      done_ = true;  // flushed, and everything taken
    } else {
      FeedConverter();
    }
  }
  // Runs for both paths, over only the frames actually written.
  Sanitize(out, size_t{done} * kVelaMixChannels);
  return done;
}

uint32_t VelaSoundFeed::ProduceDirect(float* out, uint32_t max_frames) {
  uint32_t done = 0;
  while (done < max_frames && !done_) {
    uint32_t got = ReadLooping(out + size_t{done} * kVelaMixChannels, max_frames - done);
    // A zero read means the loop could not restart or the source is over, so done_ is set and the
    // caller gets fewer frames than asked.
    if (got == 0) done_ = true;
    done += got;
  }
  return done;
}

uint32_t VelaSoundFeed::ReadLooping(void* out, uint32_t frames) {
  uint32_t got = decoder_->Read(out, frames);
  // Restarts only if something was read since the last restart, so a loop over zero readable
  // frames cannot spin forever; a failed decoder or a failed seek ends the sound instead.
  if (got == 0 && loop_ && since_loop_ > 0 && !decoder_->Failed() && decoder_->Seek(start_frame_)) {
    since_loop_ = 0;
    got = decoder_->Read(out, frames);
  }
  since_loop_ += got;
  return got;
}

uint32_t VelaSoundFeed::TakeConverted(float* out, uint32_t max_frames) {
  uint64_t wanted = max_frames;
  // After the end is fed, only expected_ minus produced_ frames are handed out, which cuts off
  // what the resampler makes of the padding; the inner min keeps the difference from wrapping
  // below zero.
  if (source_ended_) wanted = std::min(wanted, expected_ - std::min(expected_, produced_));
  // Bytes become whole frames: 4 bytes per float sample times the mix channels.
  uint32_t available = static_cast<uint32_t>(SDL_AudioStreamAvailable(converter_)) / (kVelaMixChannels * 4);
  uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(wanted, available));
  if (count == 0) return 0;
  int got = SDL_AudioStreamGet(converter_, out, static_cast<int>(count * kVelaMixChannels * 4));
  // A negative result from SDL_AudioStreamGet counts as no frames.
  uint32_t frames = got > 0 ? static_cast<uint32_t>(got) / (kVelaMixChannels * 4) : 0;
  produced_ += frames;
  return frames;
}

void VelaSoundFeed::FeedConverter() {
  const VelaSoundFormat& format = decoder_->Format();
  uint32_t got = ReadLooping(chunk_.data(), kChunkFrames);
  // A failed put is treated like the end of the source.
  if (got > 0 && SDL_AudioStreamPut(converter_, chunk_.data(), static_cast<int>(got * format.BytesPerFrame())) == 0) {
    fed_ += got;
    return;
  }
  source_ended_ = true;
  // Fed source frames become mix frames, rounded to the nearest: with a mix rate twice the
  // source's, 1000 frames give 2000.
  expected_ = (fed_ * kVelaMixRate + format.rate / 2) / format.rate;
  // Unsigned 8-bit silence is the midpoint 0x80; the signed and float types are silent at all-zero
  // bytes.
  std::memset(chunk_.data(), format.type == VelaSampleType::kU8 ? 0x80 : 0, chunk_.size());
  // The pad can be no longer than the chunk that holds the silence.
  uint32_t padding = std::min<uint32_t>(kPadFrames, kChunkFrames);
  SDL_AudioStreamPut(converter_, chunk_.data(), static_cast<int>(padding * format.BytesPerFrame()));
  // The flush makes SDL give out what it still holds, so that TakeConverted can drain it to
  // expected_.
  SDL_AudioStreamFlush(converter_);
}

void VelaSoundFeed::Fill(VelaSampleRing* ring, uint32_t max_frames) {
  uint32_t total = 0;
  while (total < max_frames && !done_) {
    uint32_t span = 0;
    float* at = ring->WriteSpan(&span);
    // A full ring stops the filling.
    if (span == 0) break;
    uint32_t made = Produce(at, std::min(span, max_frames - total));
    ring->Commit(made);
    total += made;
    // Nothing produced means no more can come now, so the loop does not spin.
    if (made == 0) break;
  }
  // The ring's end is marked only once the sound is done, not when the ring is merely full.
  if (done_) ring->MarkEnd();
}
