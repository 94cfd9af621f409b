/*
 * Owns the SDL audio output and the mixer it feeds, plus the game-thread bookkeeping for voices:
 * the live list, the queue of voices waiting to start, the names already reported and the cache of
 * kept clips. Init opens the default device in float format at the mix rate, with MixCallback
 * pulling each buffer from the mixer. Frame pumps every voice, then hands all queued voices to the
 * mixer in one StartTogether call so they begin on the same mix. Voices register themselves and
 * call QueueStart, CancelStart and RemoveVoice; the device holds only raw pointers to them.
 */
#include "modules/sound/pcm_device.h"

#include <algorithm>

#include "base/string_format.h"
#include "framework/component/output.h"
#include "modules/sound/pcm_voice.h"
#include "platform/message_box.h"

VelaPcmDevice::VelaPcmDevice() = default;

VelaPcmDevice::~VelaPcmDevice() {
  // Closing the device waits for a callback that is running.
  if (output_) SDL_CloseAudioDevice(output_);
  // Only when Init started it, so each successful SDL_InitSubSystem is paired with one quit.
  if (audio_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

VelaResult VelaPcmDevice::Init(void*) {
  // A second Init with an open output does nothing.
  if (output_) return S_OK;
  // Without an audio device the program runs silent: that is worth a line in
  // the debug output, not a message to the player.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    platform::DebugOutput(VelaFormat("VelaPcmDevice::Init %s\n", SDL_GetError()));
    return E_FAIL;
  }
  audio_started_ = true;
  SDL_AudioSpec wanted{};
  wanted.freq = kVelaMixRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = kVelaMixChannels;
  wanted.samples = kOutputFrames;
  wanted.callback = MixCallback;
  wanted.userdata = &mixer_;
  SDL_AudioSpec obtained{};
  // SDL converts to whatever the device wants.
  output_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (!output_) {
    platform::DebugOutput(VelaFormat("VelaPcmDevice::Init %s\n", SDL_GetError()));
    // Undoes the subsystem start and clears the flag, so the destructor does not quit it a second
    // time.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio_started_ = false;
    return E_FAIL;
  }
  // SDL opens devices paused; unpausing starts the callbacks.
  SDL_PauseAudioDevice(output_, 0);
  return S_OK;
}

void SDLCALL VelaPcmDevice::MixCallback(void* mixer, Uint8* stream, int bytes) {
  // Bytes become frames by dividing by channels times four bytes; e.g. with two channels, 8192
  // bytes give 1024 frames.
  static_cast<VelaMixer*>(mixer)->Mix(reinterpret_cast<float*>(stream),
                                      static_cast<uint32_t>(bytes) / (kVelaMixChannels * sizeof(float)));
}

void VelaPcmDevice::SetMasterVolume(int32_t volume) {
  volume = std::clamp(volume, kVelaVolumeSilent, kVelaVolumeFull);
  if (volume == master_volume_) return;
  master_volume_ = volume;
  mixer_.SetMasterGain(VelaGainOfVolume(volume));
}

VelaResult VelaPcmDevice::CreateVoice(IGPcmVoice** out) {
  if (!out) return E_FAIL;
  *out = new VelaPcmVoice(this);
  (*out)->AddRef();
  return S_OK;
}

void VelaPcmDevice::Frame() {
  // Pumping first lets voices whose sound ended release their channels before the queued ones
  // reserve theirs.
  for (VelaPcmVoice* voice : voices_) voice->Pump();
  StartQueued();
}

void VelaPcmDevice::StartQueued() {
  if (starting_.empty()) return;
  // Filled in order, indexed by how many voices have got a channel so far.
  VelaMixer::Start starts[VelaMixer::kChannels];
  std::vector<VelaPcmVoice*> started;
  for (VelaPcmVoice* voice : starting_) {
    int channel = mixer_.Reserve();
    // No free channel: the voice returns to opened and drops its ring.
    if (channel < 0) {
      voice->NotStarted();
      continue;
    }
    starts[started.size()] = voice->StartOn(channel);
    started.push_back(voice);
  }
  starting_.clear();
  mixer_.StartTogether(starts, static_cast<int>(started.size()));
  // Voices switch to playing only once the mixer holds their starts, so gain changes reach a live
  // channel.
  for (VelaPcmVoice* voice : started) voice->Started();
}

void VelaPcmDevice::AddVoice(VelaPcmVoice* voice) { voices_.push_back(voice); }

void VelaPcmDevice::RemoveVoice(VelaPcmVoice* voice) {
  std::erase(voices_, voice);
  // Also dequeues, so a voice destroyed while queued is never started through a dangling pointer.
  CancelStart(voice);
}

void VelaPcmDevice::QueueStart(VelaPcmVoice* voice) {
  // Duplicates are ignored; a voice is queued at most once.
  if (std::find(starting_.begin(), starting_.end(), voice) == starting_.end()) starting_.push_back(voice);
}

void VelaPcmDevice::CancelStart(VelaPcmVoice* voice) { std::erase(starting_, voice); }

void VelaPcmDevice::ReportOnce(const std::string& name, VelaFileTrouble trouble, const std::string& technical) {
  // insert reports false for a name already present, so each name is reported once for the
  // device's life, whatever the trouble.
  if (reported_.insert(name).second)
    ReportFileProblem(name.c_str(), trouble, /*optional=*/true, "%s", technical.c_str());
}

std::shared_ptr<const VelaSoundClip> VelaPcmDevice::FindClip(const std::string& name) const {
  auto found = clips_.find(name);
  return found == clips_.end() ? nullptr : found->second;
}

void VelaPcmDevice::KeepClip(const std::string& name, std::shared_ptr<const VelaSoundClip> clip) {
  // Replaces any clip under the same name; voices holding the old one keep it through their
  // shared_ptr.
  clips_[name] = std::move(clip);
}
