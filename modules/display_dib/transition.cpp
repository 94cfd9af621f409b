#include "modules/display_dib/transition.h"

#include <cstring>

#include "framework/component/guids.h"
#include "framework/component/if_singleton.h"
#include "framework/component/interface_mng.h"
#include "framework/jobs/counter.h"
#include "platform/clock.h"

namespace {

ref_ptr<IGBg> CopyOf(IGBg* picture) {
  if (!picture || !picture->GetPixels()) return nullptr;
  ref_ptr<IGBg> copy = VelaCreate<IGBg>(vela_id::kBgClass);
  if (!copy || Failed(copy->CopyFrom(picture))) return nullptr;
  return copy;
}

bool SameSize(IGBg* a, IGBg* b) { return a && b && a->GetWidth() == b->GetWidth() && a->GetHeight() == b->GetHeight(); }

}  // namespace

// Fades run on game time, the frame counter's, so that a paused game
// pauses them; without a counter, on the clock.
int32_t VelaTransition::Now() const {
  if (IGCounter* counter = VelaIfSingleton<IGCounter>::Get(vela_id::kCounter)) return counter->GetTime();
  return static_cast<int32_t>(platform::NowMs());
}

IGBg* VelaTransition::Shown() const {
  if (plugin_) return mix_.get();
  if (kept_) return kept_.get();
  return scene_.get();
}

ref_ptr<IGBg> VelaTransition::CopyShown() const { return CopyOf(Shown()); }

bool VelaTransition::TakeWholeChange() {
  bool change = whole_change_;
  whole_change_ = false;
  return change;
}

// A kept picture during a fade is the fade's mix as it stands: the fade
// stops there, and the mix stays shown.
void VelaTransition::KeepScreen() {
  if (kept_ && !plugin_) return;  // already shown and kept
  ref_ptr<IGBg> shown = CopyShown();
  if (plugin_) {
    plugin_->Reset();
    plugin_ = nullptr;
  }
  kept_ = shown;
  whole_change_ = true;
}

void VelaTransition::StartFade(IGFaderPlugin* plugin, int32_t duration_ms) {
  ref_ptr<IGFaderPlugin> keep_alive(plugin);
  ref_ptr<IGBg> old = kept_ ? kept_ : CopyShown();
  if (plugin_) {
    plugin_->Reset();
    plugin_ = nullptr;
  }
  kept_ = nullptr;
  whole_change_ = true;
  if (!plugin || !SameSize(old.get(), scene_.get()) || duration_ms < kVelaInstantFadeMs) return;
  if (!SameSize(mix_.get(), scene_.get())) {
    mix_ = VelaCreate<IGBg>(vela_id::kBgClass);
    if (!mix_ || Failed(mix_->Create(scene_->GetWidth(), scene_->GetHeight(), kPixelOpaque))) {
      mix_ = nullptr;
      return;
    }
  }
  // The mix shows the old picture until the fade's first frame is drawn.
  std::memcpy(mix_->GetPixels(), old->GetPixels(), static_cast<size_t>(old->GetPitch()) * old->GetHeight());
  if (Failed(plugin->Setup(VelaSize{scene_->GetWidth(), scene_->GetHeight()}, old.get()))) return;
  plugin_ = plugin;
  duration_ = duration_ms;
  started_ = Now();
  scene_prepared_ = false;
}

void VelaTransition::EndFade() {
  if (plugin_) Finish();
}

void VelaTransition::Finish() {
  plugin_->Reset();
  plugin_ = nullptr;
  whole_change_ = true;
}

void VelaTransition::AfterFrame() {
  if (!plugin_) return;
  const int32_t elapsed = Now() - started_;
  if (elapsed >= duration_) {
    Finish();
    return;
  }
  const VelaRect screen{0, 0, scene_->GetWidth(), scene_->GetHeight()};
  if (!scene_prepared_) {
    plugin_->PrepareNewScene(scene_.get(), screen, duration_);
    scene_prepared_ = true;
  }
  plugin_->Update(duration_, elapsed);
  plugin_->Draw(mix_.get(), screen, scene_.get());
  whole_change_ = true;
}
