/*
 * Plays one music piece at a time through voices from the PCM device. Play first retires the
 * current piece, which fades out and is kept in fading_ while it still plays, then opens and
 * starts a new voice. The music volume and the page volume combine into one level for the current
 * and the fading voices. Init must come before Play, which fails while device_ is null, and Frame
 * drops voices that have stopped.
 */
#include "modules/sound/music_mng.h"

#include <algorithm>

VelaResult VelaMusicMng::Init(IGPcmDevice* device) {
  device_ = device;
  return device ? S_OK : E_FAIL;
}

VelaResult VelaMusicMng::Play(const char* name, bool loop, uint32_t fade_in_ms, uint32_t fade_out_ms,
                              uint32_t start_ms) {
  // Retiring comes before the device check, so even a failing Play fades out the old piece.
  Retire(fade_out_ms);
  if (!device_) return E_FAIL;
  IGPcmVoice* made = nullptr;
  if (Failed(device_->CreateVoice(&made))) return E_FAIL;
  ref_ptr<IGPcmVoice> voice = ref_ptr<IGPcmVoice>::Adopt(made);
  if (Failed(voice->Open(name, 0))) return E_FAIL;
  // Level and start position are set before Play so the voice begins with them.
  voice->SetVolume(Level());
  voice->SetStartPosition(start_ms);
  if (fade_in_ms > 0) voice->FadeIn(fade_in_ms);
  if (Failed(voice->Play(loop ? kVelaSoundLoop : 0))) return E_FAIL;
  current_ = voice;
  return S_OK;
}

void VelaMusicMng::Stop(uint32_t fade_out_ms) { Retire(fade_out_ms); }

void VelaMusicMng::Retire(uint32_t fade_out_ms) {
  if (!current_) return;
  current_->FadeOut(fade_out_ms);
  // A voice already stopped is dropped; one still fading is kept so volume changes reach it until
  // Frame sees it stop.
  if (current_->IsPlaying()) fading_.push_back(current_);
  current_ = nullptr;
}

bool VelaMusicMng::IsPlaying() { return current_ && current_->IsPlaying(); }

// The two volumes add, and the sum is held to the same range each setting is clamped to.
int32_t VelaMusicMng::Level() const { return std::clamp(volume_ + page_volume_, kVelaVolumeSilent, kVelaVolumeFull); }

void VelaMusicMng::SetVolume(int32_t volume) {
  volume = std::clamp(volume, kVelaVolumeSilent, kVelaVolumeFull);
  if (volume == volume_) return;  // the settings give it every frame
  volume_ = volume;
  ApplyLevel();
}

void VelaMusicMng::SetPageVolume(int32_t volume) {
  volume = std::clamp(volume, kVelaVolumeSilent, kVelaVolumeFull);
  if (volume == page_volume_) return;
  page_volume_ = volume;
  ApplyLevel();
}

void VelaMusicMng::ApplyLevel() {
  int32_t level = Level();
  if (current_) current_->SetVolume(level);
  for (ref_ptr<IGPcmVoice>& voice : fading_) voice->SetVolume(level);
}

void VelaMusicMng::Frame() {
  // Dropping a finished voice releases the manager's reference to it.
  std::erase_if(fading_, [](ref_ptr<IGPcmVoice>& voice) { return !voice->IsPlaying(); });
  if (current_ && !current_->IsPlaying()) current_ = nullptr;  // a piece without loop has ended
}
