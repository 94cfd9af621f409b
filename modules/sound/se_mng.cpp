/*
 * Plays sound effects as one-shot voices from the PCM device and tracks them under nonzero handles
 * until they stop. Register records a name and flags under an id and, for kept sounds, opens a
 * voice at once so the decoded clip lands in the device's cache. Each voice's level is the effect
 * volume plus the effect's own volume, clamped, or silence when muted; changing either applies it
 * again to every playing effect. Frame drops finished effects and with them the manager's voice
 * references.
 */
#include "modules/sound/se_mng.h"

#include <algorithm>

VelaResult VelaSeMng::Init(IGPcmDevice* device) {
  device_ = device;
  return device ? S_OK : E_FAIL;
}

ref_ptr<IGPcmVoice> VelaSeMng::NewVoice() {
  IGPcmVoice* made = nullptr;
  if (!device_ || Failed(device_->CreateVoice(&made))) return nullptr;
  // Adopt takes over the reference CreateVoice handed out, without adding another.
  return ref_ptr<IGPcmVoice>::Adopt(made);
}

VelaResult VelaSeMng::Register(int32_t id, const char* name, uint32_t flags) {
  if (!name) return E_FAIL;
  registered_[id] = Registered{name, flags};
  // Only kept sounds are loaded now; others are opened at each play.
  if (!(flags & kVelaSoundKeep)) return S_OK;
  // Loads the sound now, so that its first play does not wait for the file.
  ref_ptr<IGPcmVoice> voice = NewVoice();
  // The voice goes out of scope on return, leaving only the clip cached in the device.
  return voice ? voice->Open(name, kVelaSoundKeep) : E_FAIL;
}

VelaResult VelaSeMng::Play(const char* name, uint32_t flags, uint32_t* handle) {
  if (handle) *handle = 0;
  ref_ptr<IGPcmVoice> voice = NewVoice();
  // Only the keep flag goes to Open, and only the loop flag to Play.
  if (!voice || Failed(voice->Open(name, flags & kVelaSoundKeep))) return E_FAIL;
  Effect effect{voice, kVelaVolumeFull};
  // Set before Play, so the effect starts at the current effect volume, or silent when muted.
  voice->SetVolume(LevelOf(effect));
  // A failed Play leaves no entry behind.
  if (Failed(voice->Play(flags & kVelaSoundLoop))) return E_FAIL;
  // Past the top of uint32_t the counter wraps to 1, skipping 0.
  if (++last_handle_ == 0) ++last_handle_;  // 0 is never a handle
  playing_[last_handle_] = effect;
  if (handle) *handle = last_handle_;
  return S_OK;
}

VelaResult VelaSeMng::PlayId(int32_t id, uint32_t flags, uint32_t* handle) {
  auto found = registered_.find(id);
  if (found == registered_.end()) {
    if (handle) *handle = 0;
    return E_FAIL;
  }
  // Registered flags are ORed with the caller's, so a call can add looping but cannot remove the
  // keep flag.
  return Play(found->second.name.c_str(), found->second.flags | flags, handle);
}

VelaSeMng::Effect* VelaSeMng::Find(uint32_t handle) {
  auto found = playing_.find(handle);
  return found == playing_.end() ? nullptr : &found->second;
}

void VelaSeMng::Stop(uint32_t handle, uint32_t fade_out_ms) {
  // Unknown handles are ignored; the entry stays until Frame sees the voice stopped.
  if (Effect* effect = Find(handle)) effect->voice->FadeOut(fade_out_ms);
}

bool VelaSeMng::IsPlaying(uint32_t handle) {
  Effect* effect = Find(handle);
  return effect && effect->voice->IsPlaying();
}

void VelaSeMng::FadeIn(uint32_t handle, uint32_t ms) {
  if (Effect* effect = Find(handle)) effect->voice->FadeIn(ms);
}

void VelaSeMng::Frame() {
  // Erasing an entry drops the manager's reference to its voice.
  std::erase_if(playing_, [](auto& entry) { return !entry.second.voice->IsPlaying(); });
}

int32_t VelaSeMng::LevelOf(const Effect& effect) const {
  if (muted_) return kVelaVolumeSilent;
  // The two volumes add, so either one lowers the result, and the sum is clamped to the volume
  // range.
  return std::clamp(effect_volume_ + effect.volume, kVelaVolumeSilent, kVelaVolumeFull);
}

void VelaSeMng::ApplyLevels() {
  for (auto& [handle, effect] : playing_) effect.voice->SetVolume(LevelOf(effect));
}

void VelaSeMng::SetEffectVolume(int32_t volume) {
  volume = std::clamp(volume, kVelaVolumeSilent, kVelaVolumeFull);
  if (volume == effect_volume_) return;  // the settings give it every frame
  effect_volume_ = volume;
  ApplyLevels();
}

void VelaSeMng::Mute() {
  muted_ = true;
  ApplyLevels();
}

void VelaSeMng::Unmute() {
  muted_ = false;
  ApplyLevels();
}

void VelaSeMng::SetVolume(uint32_t handle, int32_t volume) {
  Effect* effect = Find(handle);
  if (!effect) return;
  // The effect's own volume is clamped before it is added.
  effect->volume = std::clamp(volume, kVelaVolumeSilent, kVelaVolumeFull);
  effect->voice->SetVolume(LevelOf(*effect));
}
