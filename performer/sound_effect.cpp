/*
 * Plays a sound for an effect. Update starts the node's file through the manager and writes the
 * handle into the node's "usr/ctrl_id". A null node stops the sound with the fade-out and ends the
 * effect. The volume follows the mute flag, and Tick ends the effect once the manager no longer
 * reports the handle playing.
 */
#include "performer/sound_effect.h"

#include <algorithm>
#include <string>

#include "performer/effect_params.h"
#include "storage/cdb_access.h"

VelaSoundEffect::VelaSoundEffect(IGSeMng* manager, bool loop) : manager_(manager), loop_(loop) {}

// A handle of 0 means nothing was started.
bool VelaSoundEffect::Playing() const { return manager_ && handle_ != 0 && manager_->IsPlaying(handle_); }

void VelaSoundEffect::Update(IGCDBNode* node, IGCDBNode*) {
  if (IsFinished()) return;
  if (!node) {
    // A negative fade-out is used as 0.
    if (Playing()) manager_->Stop(handle_, static_cast<uint32_t>(std::max(fade_out_, 0)));
    MarkFinished();
    return;
  }
  // A loop is restarted only when it has stopped; a sound played once starts only while the node's
  // "sys/lifetime" is not above 0.
  if (loop_ ? Playing() : vela_cdb::ReadLong(node, "sys/lifetime") > 0) return;
  Start(node);
}

void VelaSoundEffect::Start(IGCDBNode* node) {
  // The parameters were checked when the command ran: read them quietly.
  VelaEffectParams params(node, nullptr);
  volume_ = params.Number("vol", "0");
  fade_out_ = params.Number("fadeout", "700");
  const int32_t fade_in = params.Number("fadein", "0");
  // A sound still playing from an earlier start is cut off at once before the new one starts.
  if (Playing()) manager_->Stop(handle_, 0);
  handle_ = 0;
  if (manager_) {
    const std::string name = "se/" + params.Text("file", "");
    manager_->Play(name.c_str(), loop_ ? kVelaSoundLoop : 0, &handle_);
  }
  if (handle_ == 0) {
    MarkFinished();  // nothing to play: the effect ends
    return;
  }
  ApplyVolume();
  // The fade-in is started after the volume has been set.
  if (fade_in > 0) manager_->FadeIn(handle_, static_cast<uint32_t>(fade_in));
  vela_cdb::WriteLong(node, "usr/ctrl_id", static_cast<int32_t>(handle_));
}

void VelaSoundEffect::ApplyVolume() {
  if (Playing()) manager_->SetVolume(handle_, muted_ ? kVelaVolumeSilent : volume_);
}

void VelaSoundEffect::SetMuted(bool muted) {
  if (muted == muted_) return;
  muted_ = muted;
  ApplyVolume();
}

void VelaSoundEffect::Finish() {
  if (Playing()) manager_->Stop(handle_, 0);
  MarkFinished();
}

// A sound played once ends its effect when it has played.
void VelaSoundEffect::Tick() {
  if (!Playing()) MarkFinished();
}
