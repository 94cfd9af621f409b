#include "screens/config_screen.h"

#include <random>

#include "framework/input/action_codes.h"
#include "platform/keys.h"
#include "presentation/ease.h"
#include "presentation/fades/cross_fade.h"
#include "screen_kit/dialogs.h"
#include "storage/cdb_access.h"

namespace {

void CrossFade(IGFrameHost& host, int32_t ms) {
  ref_ptr<IGFaderPlugin> fader(new SfCrossFade(kEaseSineInOut));
  host.FadeAndWait(fader.get(), ms);
}

// A push button's confirmation, once: the screen clears its on bit.
bool Confirmed(VelaKitButton* button) {
  if (!button || !button->IsConfirmed()) return false;
  button->SetOn(false);
  return true;
}

// Escape, the right button, and the cancel of the keys and the gamepad.
bool CancelPressed(IGInput* input) {
  if (!input) return false;
  const uint32_t codes[] = {platform::VK_ESCAPE, platform::VK_RBUTTON, kCodeCancel, kActionCancel};
  for (uint32_t code : codes)
    if (input->GetState(code) & kInputPressed) return true;
  return false;
}

// Should the game end while the screen is open, nothing the player did not
// keep is kept, and the window goes.
class SessionGuard {
 public:
  SessionGuard(VelaConfig& config, ref_ptr<VelaConfigWindow>& window) : config_(config), window_(window) {}
  ~SessionGuard() {
    if (ended_) return;
    config_.EndConfig(true);
    window_->Remove();
  }
  void End(bool cancel) {
    ended_ = true;
    config_.EndConfig(cancel);
  }

 private:
  VelaConfig& config_;
  ref_ptr<VelaConfigWindow>& window_;
  bool ended_ = false;
};

// Another page is a window of its own in place of the one shown, faded in
// as the screen itself is. A page that cannot be shown (a picture is
// missing, which is reported) leaves the one shown.
void SwitchPage(IGFrameHost& host, ref_ptr<VelaConfigWindow>& window, const VelaConfigRowContext& context,
                const std::vector<VelaSpeaker>& speakers, VelaConfigPage page) {
  ref_ptr<VelaConfigWindow> next(new VelaConfigWindow(context, speakers));
  if (!next->Build(page)) return;
  host.Step();
  host.KeepScreen();
  host.Step();
  window->Remove();
  host.RootJob()->AddChild(next.get(), kVelaConfigPriority);
  window = next;
  CrossFade(host, kVelaConfigPageFadeMs);
  // The keys go on from the new page's tab, or its first row, once the
  // window is in the tree.
  host.Step();
  IGSprite* tab = window->Tab(page);
  host.RootJob()->SetFocus(tab ? tab : window->FirstControl());
}

bool TabConfirmed(VelaConfigWindow& window, VelaConfigPage* page) {
  for (int32_t i = 0; i < kVelaConfigPageCount; ++i) {
    if (!Confirmed(window.Tab(static_cast<VelaConfigPage>(i)))) continue;
    *page = static_cast<VelaConfigPage>(i);
    return true;
  }
  return false;
}

// What ended the loop of the open screen.
enum class LoopEnd { kOk, kCancel, kPage };

LoopEnd RunLoop(IGFrameHost& host, VelaConfig& config, VelaConfigWindow& window, VelaConfigSamples& samples,
                VelaConfigPage* page) {
  while (true) {
    const bool busy = window.AnyRowBusy();
    const std::string sample = window.TakeSample();
    if (Confirmed(window.DefaultButton())) {
      if (AskYesNo(host, kVelaAskConfigDefaults)) window.SetDefaults();
      // The keys go on from the button that asked.
      host.RootJob()->SetFocus(window.DefaultButton());
    } else if (Confirmed(window.OkButton())) {
      return LoopEnd::kOk;
    } else if (Confirmed(window.CancelButton())) {
      return LoopEnd::kCancel;
    } else if (TabConfirmed(window, page) && *page != window.Page()) {
      return LoopEnd::kPage;
    }
    // Not while a list is open or a key awaited, nor in the frame either
    // ended: the press that closed it is not meant for the screen.
    if (!busy && CancelPressed(host.Input())) return LoopEnd::kCancel;
    if (sample == kVelaSampleText)
      window.ShowTextSample(vela_cdb::ReadString(config.Tree(), "screen/text_speed") == "high");
    else if (!sample.empty())
      samples.Play(sample);
    host.Step();
  }
}

}  // namespace

VelaScreenOutcome VelaShowConfigScreen(IGFrameHost& host, VelaConfig& config, VelaConfigPage page,
                                       const VelaConfigContent& content) {
  IGRootJob* root = host.RootJob();
  if (!root || !host.CanWait() || !config.Tree()) return VelaScreenOutcome::kClosed;
  const VelaConfigRowContext context{config.Tree(), host.Input(), nullptr};
  ref_ptr<VelaConfigWindow> window(new VelaConfigWindow(context, content.speakers));
  if (!window->Build(page)) return VelaScreenOutcome::kClosed;
  host.Step();
  host.KeepScreen();
  host.Step();
  root->AddChild(window.get(), kVelaConfigPriority);
  CrossFade(host, kVelaConfigFadeMs);
  // The keys start at the first row, once the window is in the tree.
  host.Step();
  if (IGSprite* first = window->FirstControl()) root->SetFocus(first);
  bool cancel = true;
  {
    VelaConfigSamples samples(host, config, content);
    config.BeginConfig();
    SessionGuard session(config, window);
    LoopEnd end = LoopEnd::kPage;
    while (end == LoopEnd::kPage) {
      VelaConfigPage next = page;
      end = RunLoop(host, config, *window, samples, &next);
      if (end == LoopEnd::kPage) SwitchPage(host, window, context, content.speakers, next);
    }
    cancel = end == LoopEnd::kCancel;
    session.End(cancel);
  }
  host.Step();
  host.KeepScreen();
  host.Step();
  window->Remove();
  CrossFade(host, kVelaConfigFadeMs);
  return VelaScreenOutcome::kClosed;
}

// ---- the samples ------------------------------------------------------------------------

VelaConfigSamples::~VelaConfigSamples() {
  if (voice_) voice_->FadeOut(0);
}

VelaConfigSamples::Played VelaConfigSamples::Play(const std::string& name) {
  if (name == kVelaSampleEffect) {
    IGSeMng* effects = host_.SoundEffects();
    if (!effects) return {};
    effects->Play(kVelaEffectSampleFile, 0, nullptr);
    return Played{kVelaEffectSampleFile, 0};
  }
  const std::vector<VelaSpeaker>& speakers = content_.speakers;
  const int32_t voice_step = vela_cdb::ReadLong(config_.Tree(), "volume/voice");
  if (name == kVelaSampleVoice) {
    // Only the voice volume applies: no speaker's own step.
    std::vector<const VelaSpeaker*> voiced;
    for (const VelaSpeaker& speaker : speakers)
      if (!speaker.voice.empty()) voiced.push_back(&speaker);
    if (voiced.empty()) return {};
    size_t index = 0;
    if (content_.pick) {
      index = content_.pick(voiced.size()) % voiced.size();
    } else {
      static std::minstd_rand draw(std::random_device{}());
      index = draw() % voiced.size();
    }
    return PlayVoice(voiced[index]->voice, VelaVoiceVolume(0, voice_step, 0));
  }
  for (const VelaSpeaker& speaker : speakers)
    if (speaker.id == name && !speaker.voice.empty())
      return PlayVoice(speaker.voice, config_.VoiceVolume(0, speaker.name));
  return {};
}

VelaConfigSamples::Played VelaConfigSamples::PlayVoice(const std::string& file, int32_t volume) {
  if (voice_) voice_->FadeOut(0);
  voice_ = nullptr;
  IGPcmDevice* device = host_.PcmDevice();
  IGPcmVoice* raw = nullptr;
  const std::string name = "voice/" + file;
  if (!device || Failed(device->CreateVoice(&raw)) || !raw) return {};
  voice_ = ref_ptr<IGPcmVoice>::Adopt(raw);
  if (Failed(voice_->Open(name.c_str(), 0))) {
    voice_ = nullptr;
    return {};
  }
  voice_->SetVolume(volume);
  voice_->Play(0);
  return Played{name, volume};
}
