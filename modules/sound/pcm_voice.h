// One voice of the PCM device: a sound file, its feed and ring, and its place
// in the mixer while it plays.
#pragma once

#include <memory>
#include <string>

#include "framework/component/ref_ptr.h"
#include "framework/module_api/sound.h"
#include "modules/sound/mixer.h"
#include "modules/sound/sound_feed.h"

class VelaPcmDevice;

class VelaPcmVoice final : public VelaTracked<IGPcmVoice> {
 public:
  explicit VelaPcmVoice(VelaPcmDevice* device);
  ~VelaPcmVoice() override;

  VelaResult Open(const char* name, uint32_t flags) override;
  void SetVolume(int32_t volume) override;
  int32_t GetVolume() override { return volume_; }
  void SetStartPosition(uint32_t ms) override { start_ms_ = ms; }
  VelaResult Play(uint32_t flags) override;
  void FadeIn(uint32_t ms) override;
  void FadeOut(uint32_t ms) override;
  bool IsPlaying() override;

  // ---- for the device (game thread)
  // Per-frame work: decodes ahead, and lets go of the channel at the end.
  void Pump();
  // The mixer start of a queued voice on the channel reserved for it.
  VelaMixer::Start StartOn(int channel);
  void Started();
  // No channel was free: the voice does not play.
  void NotStarted();

 private:
  enum class State { kClosed, kOpened, kStarting, kPlaying };

  // The decoder of the file, or of its kept clip; null after reporting.
  std::unique_ptr<VelaSoundDecoder> OpenDecoder(const std::string& name, uint32_t flags);
  std::unique_ptr<VelaSoundDecoder> DecodeWhole(std::unique_ptr<VelaSoundDecoder> decoder, const std::string& name);
  bool MakeFeed(std::unique_ptr<VelaSoundDecoder> decoder, std::unique_ptr<VelaSoundFeed>* feed);
  void ReportDamaged(const char* operation);
  // Stops at once; the opened file stays ready to play again.
  void StopNow();
  void ResetStartFade();

  ref_ptr<VelaPcmDevice> device_;
  std::string name_;
  std::unique_ptr<VelaSoundFeed> feed_;
  std::unique_ptr<VelaSampleRing> ring_;
  int channel_ = -1;
  State state_ = State::kClosed;
  int32_t volume_ = kVelaVolumeFull;
  uint32_t start_ms_ = 0;
  // The fade the voice starts with.
  float start_fade_ = 1;
  float start_fade_to_ = 1;
  uint32_t start_fade_frames_ = 0;
  bool start_fade_stops_ = false;
};
