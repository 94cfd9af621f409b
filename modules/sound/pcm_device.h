// The PCM device: the SDL sound output with the module's mixer behind it, and
// the voices that play into it.
//
// Threads: SDL's audio callback only mixes (VelaMixer::Mix). Files are read
// and decoded on the game thread, in the per-frame work, into each voice's
// ring, which holds kRingMs of sound: a frame of the game may take that long
// before a playing sound runs dry. The streams of the stream manager (archive
// entries share their archive's file stream) are therefore only ever used on
// the game thread.
#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/component/problem_desk.h"
#include "framework/module_api/sound.h"
#include "modules/sound/mixer.h"
#include "modules/sound/sound_clip.h"

class VelaPcmVoice;

class VelaPcmDevice final : public VelaTracked<IGPcmDevice> {
 public:
  // How far ahead a playing voice is decoded.
  static constexpr uint32_t kRingMs = 2000;
  // How much one voice decodes at most in one frame.
  static constexpr uint32_t kFrameFillMs = 500;
  // The longest sound kept decoded in memory (kVelaSoundKeep).
  static constexpr uint32_t kMaxKeptMs = 10000;
  // Frames of the output per audio callback.
  static constexpr uint16_t kOutputFrames = 1024;

  VelaPcmDevice();
  ~VelaPcmDevice() override;

  VelaResult Init(void* window) override;
  void SetMasterVolume(int32_t volume) override;
  int32_t GetMasterVolume() override { return master_volume_; }
  VelaResult CreateVoice(IGPcmVoice** out) override;
  void Frame() override;

  // The mixer; without Init nothing pulls its output, and the caller may mix
  // itself (tests, rendering to memory).
  VelaMixer& Mixer() { return mixer_; }
  bool HasOutput() const { return output_ != 0; }

  // ---- for the voices (game thread)
  void AddVoice(VelaPcmVoice* voice);
  void RemoveVoice(VelaPcmVoice* voice);
  // The voice starts with the others at the next frame.
  void QueueStart(VelaPcmVoice* voice);
  void CancelStart(VelaPcmVoice* voice);
  // Reports the file the first time it is named: a missing sound is
  // optional (the debugger output says so, with the technical line); a
  // damaged one is told to the player (ReportFileProblem).
  void ReportOnce(const std::string& name, VelaFileTrouble trouble, const std::string& technical);
  std::shared_ptr<const VelaSoundClip> FindClip(const std::string& name) const;
  void KeepClip(const std::string& name, std::shared_ptr<const VelaSoundClip> clip);

 private:
  static void SDLCALL MixCallback(void* mixer, Uint8* stream, int bytes);
  void StartQueued();

  VelaMixer mixer_;
  SDL_AudioDeviceID output_ = 0;
  bool audio_started_ = false;
  int32_t master_volume_ = kVelaVolumeFull;
  std::vector<VelaPcmVoice*> voices_;
  std::vector<VelaPcmVoice*> starting_;
  std::set<std::string> reported_;
  std::map<std::string, std::shared_ptr<const VelaSoundClip>> clips_;
};
