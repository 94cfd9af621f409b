/*
 * Implements a voice. Open finds or builds a decoder for a named file and wraps it in a feed. Play
 * rewinds the feed, decodes ahead into a fresh ring and queues the voice; at the next frame the
 * device reserves a channel, takes StartOn's description and calls Started or NotStarted. While
 * playing, Pump refills the ring each frame and releases the channel once the mixer reports the
 * end. State moves from closed to opened, starting and playing, and StopNow returns it to opened.
 * A fade asked for before playing is held in the start_fade fields until StartOn.
 */
#include "modules/sound/pcm_voice.h"

#include <algorithm>

#include "base/string_format.h"
#include "modules/sound/pcm_device.h"
#include "modules/sound/sound_clip.h"
#include "storage/stream_mng.h"

namespace {

// Ring size, per-frame fill limit and keep limit, all in mix frames.
const uint32_t kRingFrames = VelaMixFramesOfMs(VelaPcmDevice::kRingMs);
const uint32_t kFrameFillFrames = VelaMixFramesOfMs(VelaPcmDevice::kFrameFillMs);
const uint32_t kMaxKeptFrames = VelaMixFramesOfMs(VelaPcmDevice::kMaxKeptMs);

}  // namespace

VelaPcmVoice::VelaPcmVoice(VelaPcmDevice* device) : device_(device) { device_->AddVoice(this); }

VelaPcmVoice::~VelaPcmVoice() {
  StopNow();
  device_->RemoveVoice(this);
}

VelaResult VelaPcmVoice::Open(const char* name, uint32_t flags) {
  // Stops first, so the mixer lets go of the old ring before the feed that filled it is dropped.
  StopNow();
  feed_.reset();
  state_ = State::kClosed;
  name_ = name ? name : "";
  // A null or empty name leaves the voice closed.
  if (name_.empty()) return E_FAIL;
  std::unique_ptr<VelaSoundDecoder> decoder = OpenDecoder(name_, flags);
  if (!decoder || !MakeFeed(std::move(decoder), &feed_)) return E_FAIL;
  state_ = State::kOpened;
  return S_OK;
}

std::unique_ptr<VelaSoundDecoder> VelaPcmVoice::OpenDecoder(const std::string& name, uint32_t flags) {
  bool keep = (flags & kVelaSoundKeep) != 0;
  if (keep) {
    // A cached clip skips opening the file at all.
    if (std::shared_ptr<const VelaSoundClip> clip = device_->FindClip(name))
      return std::make_unique<VelaClipDecoder>(std::move(clip));
  }
  ref_ptr<IGStream> stream = VelaOpenStream(name);
  if (!stream) {
    // The quiet flag suppresses only the missing-file report; a damaged file is still reported.
    if (!(flags & kVelaSoundQuiet))
      device_->ReportOnce(name, VelaFileTrouble::kMissing,
                          VelaFormat("VelaPcmVoice::Open ファイルが開けません %s", name.c_str()));
    return nullptr;
  }
  std::string error;
  std::unique_ptr<VelaSoundDecoder> decoder = VelaOpenSoundDecoder(std::move(stream), &error);
  if (!decoder) {
    device_->ReportOnce(name, VelaFileTrouble::kDamaged,
                        VelaFormat("VelaPcmVoice::Open 音声ファイルが異常です %s (%s)", name.c_str(), error.c_str()));
    return nullptr;
  }
  return keep ? DecodeWhole(std::move(decoder), name) : std::move(decoder);
}

// Short sounds are kept decoded in the mix format; longer ones are streamed
// like any other.
std::unique_ptr<VelaSoundDecoder> VelaPcmVoice::DecodeWhole(std::unique_ptr<VelaSoundDecoder> decoder,
                                                            const std::string& name) {
  // Length in mix-rate frames plus one for rounding; e.g. 22050 frames at 22050 Hz with a 44100 Hz
  // mix rate give 44101.
  uint64_t frames = decoder->TotalFrames() * kVelaMixRate / decoder->Format().rate + 1;
  // Too long to keep: the decoder is streamed as it is and nothing is cached.
  if (frames > kMaxKeptFrames) return decoder;
  std::unique_ptr<VelaSoundFeed> feed;
  if (!MakeFeed(std::move(decoder), &feed)) return nullptr;
  auto clip = std::make_shared<VelaSoundClip>();
  clip->samples.resize(frames * kVelaMixChannels);
  // The feed converts to the mix format and may yield fewer frames than the estimate, so the
  // vector is then shrunk to what came out.
  uint32_t made = feed->Produce(clip->samples.data(), static_cast<uint32_t>(frames));
  clip->samples.resize(size_t{made} * kVelaMixChannels);
  // A damaged file is neither cached nor played.
  if (feed->Failed()) {
    ReportDamaged("Open");
    return nullptr;
  }
  device_->KeepClip(name, clip);
  return std::make_unique<VelaClipDecoder>(std::move(clip));
}

bool VelaPcmVoice::MakeFeed(std::unique_ptr<VelaSoundDecoder> decoder, std::unique_ptr<VelaSoundFeed>* feed) {
  auto made = std::make_unique<VelaSoundFeed>();
  std::string error;
  // Rewind(0, false) primes the feed at the start, without looping.
  if (!made->Init(std::move(decoder), &error) || !made->Rewind(0, false)) {
    device_->ReportOnce(name_, VelaFileTrouble::kDamaged,
                        VelaFormat("VelaPcmVoice::Open 音声ファイルが異常です %s (%s)", name_.c_str(), error.c_str()));
    return false;
  }
  *feed = std::move(made);
  return true;
}

void VelaPcmVoice::ReportDamaged(const char* operation) {
  device_->ReportOnce(name_, VelaFileTrouble::kDamaged,
                      VelaFormat("VelaPcmVoice::%s 音声ファイルが壊れています %s", operation, name_.c_str()));
}

void VelaPcmVoice::SetVolume(int32_t volume) {
  volume_ = std::clamp(volume, kVelaVolumeSilent, kVelaVolumeFull);
  // Only a playing voice owns a channel; otherwise the volume takes effect in StartOn.
  if (state_ == State::kPlaying) device_->Mixer().SetGain(channel_, VelaGainOfVolume(volume_));
}

VelaResult VelaPcmVoice::Play(uint32_t flags) {
  if (state_ == State::kClosed) return E_FAIL;
  StopNow();
  // The position from SetStartPosition is applied on every play.
  if (!feed_->Rewind(start_ms_, (flags & kVelaSoundLoop) != 0)) {
    ReportDamaged("Play");
    return E_FAIL;
  }
  // A sound shorter than the ring is decoded whole here and never again.
  uint32_t capacity = static_cast<uint32_t>(std::min<uint64_t>(feed_->RemainingFrames(), kRingFrames));
  ring_ = std::make_unique<VelaSampleRing>(capacity);
  feed_->Fill(ring_.get(), capacity);
  if (feed_->Failed()) ReportDamaged("Play");  // what was read still plays
  state_ = State::kStarting;
  // The voice gets a channel only at the device's next Frame.
  device_->QueueStart(this);
  return S_OK;
}

void VelaPcmVoice::FadeIn(uint32_t ms) {
  uint32_t frames = VelaMixFramesOfMs(ms);
  if (state_ == State::kPlaying) {
    // A playing voice fades from its current level to full, without stopping.
    device_->Mixer().Fade(channel_, 1, frames, false);
    return;
  }
  // Before playing, the fade is stored for StartOn and begins from silence.
  start_fade_ = 0;
  start_fade_to_ = 1;
  start_fade_frames_ = frames;
  start_fade_stops_ = false;
}

void VelaPcmVoice::FadeOut(uint32_t ms) {
  if (!IsPlaying()) return;
  uint32_t frames = VelaMixFramesOfMs(ms);
  // A length that gives zero frames stops at once.
  if (frames == 0) {
    StopNow();
  } else if (state_ == State::kPlaying) {
    device_->Mixer().Fade(channel_, 0, frames, true);
  } else {
    // start_fade_ is kept, so a fade-in requested earlier turns into a fade from silence to
    // silence that stops at its end.
    start_fade_to_ = 0;
    start_fade_frames_ = frames;
    start_fade_stops_ = true;
  }
}

bool VelaPcmVoice::IsPlaying() {
  if (state_ == State::kStarting) return true;
  // A playing voice counts until the mixer marks its channel ended, even before Pump stops it.
  return state_ == State::kPlaying && !device_->Mixer().Ended(channel_);
}

void VelaPcmVoice::Pump() {
  if (state_ != State::kPlaying) return;
  if (device_->Mixer().Ended(channel_)) {
    StopNow();
    return;
  }
  // Taken before Fill, so the report comes only from the fill that fails.
  bool failed = feed_->Failed();
  // Bounded per frame so one frame's decoding stays short.
  feed_->Fill(ring_.get(), kFrameFillFrames);
  if (!failed && feed_->Failed()) ReportDamaged("Play");
}

VelaMixer::Start VelaPcmVoice::StartOn(int channel) {
  // Set before the mixer starts, so StopNow can release the channel.
  channel_ = channel;
  VelaMixer::Start start;
  start.channel = channel;
  start.ring = ring_.get();
  start.gain = VelaGainOfVolume(volume_);
  start.fade = start_fade_;
  start.fade_to = start_fade_to_;
  start.fade_frames = start_fade_frames_;
  start.stop_at_fade_end = start_fade_stops_;
  return start;
}

void VelaPcmVoice::Started() {
  state_ = State::kPlaying;
  ResetStartFade();
}

void VelaPcmVoice::NotStarted() {
  // The ring is dropped; a later Play builds and fills a new one.
  ring_.reset();
  state_ = State::kOpened;
  ResetStartFade();
}

void VelaPcmVoice::StopNow() {
  // A queued voice leaves the device's queue so it is not started later.
  if (state_ == State::kStarting) device_->CancelStart(this);
  if (channel_ >= 0) device_->Mixer().Release(channel_);
  channel_ = -1;
  ring_.reset();  // after Release: the mixer no longer reads it
  // kClosed and kOpened stay as they are.
  if (state_ == State::kStarting || state_ == State::kPlaying) state_ = State::kOpened;
}

void VelaPcmVoice::ResetStartFade() {
  // Neutral fade: full level and no frames, so the next start is plain unless FadeIn or FadeOut
  // set one.
  start_fade_ = start_fade_to_ = 1;
  start_fade_frames_ = 0;
  start_fade_stops_ = false;
}
