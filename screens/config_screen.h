// The settings screen: the game page ("config"), the sound page ("volume")
// and the keys page, reached from each other by the window's tabs, run as
// one session of the configuration (BeginConfig at opening, EndConfig at
// closing). The rows write the configuration tree as the player changes
// them, so most settings are seen or heard at once; OK keeps the changes
// (the global data is written), cancel, Escape, the right button or the
// gamepad's B put everything back as it was, the keys made meanwhile
// included; the default button asks, then sets the page's rows to their
// defaults. The sound page plays samples: an effect, a voice at the voice
// volume alone, and each speaker's own voice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/app/frame_host.h"
#include "framework/component/ref_ptr.h"
#include "framework/module_api/sound.h"
#include "scenario/config.h"
#include "screens/config_pages.h"
#include "screens/config_window.h"
#include "screens/screen_catalogue.h"

inline constexpr int32_t kVelaConfigPriority = 1000;
inline constexpr int32_t kVelaConfigFadeMs = 700;
inline constexpr int32_t kVelaConfigPageFadeMs = 300;
inline constexpr char kVelaAskConfigDefaults[] = "設定を初期設定に戻します。よろしいですか？";
inline constexpr char kVelaEffectSampleFile[] = "se/punch_light.wav";

// What the screen shows of the game: its speakers, and how the voice
// sample's speaker is drawn (an index below count; random when empty).
struct VelaConfigContent {
  std::vector<VelaSpeaker> speakers;
  std::function<size_t(size_t count)> pick;
};

// Runs the screen on the page to its end in the host's frame; the
// configuration's session is begun and ended inside. A window whose
// pictures are missing (the picture manager reports which), or a host that
// cannot wait, shows nothing.
VelaScreenOutcome VelaShowConfigScreen(IGFrameHost& host, VelaConfig& config, VelaConfigPage page,
                                       const VelaConfigContent& content = {});

// The samples the sound page asks for.
class VelaConfigSamples {
 public:
  struct Played {
    std::string file;  // "" when nothing played
    int32_t volume = 0;
  };

  VelaConfigSamples(IGFrameHost& host, VelaConfig& config, const VelaConfigContent& content)
      : host_(host), config_(config), content_(content) {}
  // The voice still playing stops.
  ~VelaConfigSamples();
  VelaConfigSamples(const VelaConfigSamples&) = delete;
  VelaConfigSamples& operator=(const VelaConfigSamples&) = delete;

  // kVelaSampleEffect: the effect (at the effect volume, which the engine
  // sets each frame); kVelaSampleVoice: one speaker's sample drawn by lot at
  // the voice volume alone; a speaker's identifier: that speaker's sample at
  // the voice volume and the speaker's own. Another name plays nothing.
  Played Play(const std::string& name);

 private:
  Played PlayVoice(const std::string& file, int32_t volume);

  IGFrameHost& host_;
  VelaConfig& config_;
  const VelaConfigContent& content_;
  ref_ptr<IGPcmVoice> voice_;
};
