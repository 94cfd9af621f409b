#include "game/live_services.h"

#include "framework/app/app.h"
#include "framework/app/scene_transition.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/component/output.h"
#include "framework/input/input_device.h"
#include "framework/jobs/counter.h"
#include "framework/module_api/sound.h"
#include "game/game_app.h"
#include "game/game_performer.h"
#include "game/staff_roll.h"
#include "presentation/fades/cross_fade.h"
#include "scenario/scenario.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/yes_no_window.h"
#include "screens/system_menu.h"
#include "screens/title_screen.h"
#include "screens/toolbar.h"
#include "storage/stream_mng.h"

namespace {
constexpr int32_t kFadeEasing = 4;
}

void VelaLiveGameServices::Step() { StepCurrent(); }

bool VelaLiveGameServices::AnyPressed() {
  ref_ptr<IGInput> input = VelaGetSingleton<IGInput>(vela_id::kInput);
  return input && input->AnyPressed();
}

void VelaLiveGameServices::KeepScreen() { ::KeepScreen(); }

void VelaLiveGameServices::Fade(int32_t ms) {
  ref_ptr<IGFaderPlugin> fade(new SfCrossFade(kFadeEasing));
  FadeAndWait(fade.get(), ms);
}

void VelaLiveGameServices::StopMusic(int32_t fade_out_ms) {
  if (ref_ptr<IGMusicMng> music = VelaGetSingleton<IGMusicMng>(vela_id::kMusicMng))
    music->Stop(static_cast<uint32_t>(fade_out_ms));
}

void VelaLiveGameServices::RegisterInterfaceSounds() {
  ref_ptr<IGSeMng> effects = VelaGetSingleton<IGSeMng>(vela_id::kSeMng);
  if (!effects) return;  // the game runs silent
  effects->Register(0, "se/se_select01.wav", 1);
  effects->Register(1, "se/se_confirm01.wav", 1);
}

bool VelaLiveGameServices::AskYesNo(const char* message) { return ::AskYesNo(message); }

std::optional<bool> VelaLiveGameServices::AskToQuit() {
  for (const char* picture : {VelaYesNoWindow::kWindowPicture, VelaYesNoWindow::kButtonPicture})
    if (!VelaOpenStream(picture)) return std::nullopt;
  return ::AskYesNo(kVelaAskQuit);
}

void VelaLiveGameServices::ShowNotice(const char* message, int32_t ms, VelaScenario* engine) {
  ::ShowNotice(message, ms, [engine] {
    if (engine) engine->ProcessRequest();
  });
}

namespace {

// The title disables the buttons and items of the screens the game does
// not have yet (the load, configuration and volume screens, the gallery).
VelaTitleSettings TitleSettings(int32_t exit_flags_sum) {
  VelaTitleSettings settings;
  settings.exit_flags_sum = exit_flags_sum;
  return settings;
}

}  // namespace

void VelaLiveGameServices::ShowLogo(VelaScenario& engine) { VelaShowLogo(engine.GetGlobalCDB(), TitleSettings(0)); }

int32_t VelaLiveGameServices::RunTitle(int32_t exit_flags_sum) { return VelaRunTitle(TitleSettings(exit_flags_sum)); }

VelaScreenOutcome VelaLiveGameServices::ShowSaveLoadScreen(VelaSaveLoadMode, VelaScenario&) {
  return VelaScreenOutcome::kUnavailable;
}

VelaScreenOutcome VelaLiveGameServices::ShowConfigScreen(const char*, VelaScenario&) {
  return VelaScreenOutcome::kUnavailable;
}

VelaScreenOutcome VelaLiveGameServices::ShowGallery(VelaScenario&) { return VelaScreenOutcome::kUnavailable; }

// The menu disables the items of the screens the game does not have yet.
VelaScreenOutcome VelaLiveGameServices::ShowSystemMenu(VelaScenario& engine) {
  VelaRunSystemMenu(engine);
  return VelaScreenOutcome::kClosed;
}

void VelaLiveGameServices::StaffRoll(bool seen) {
  VelaStaffRoll([] { StepCurrent(); }, [this] { return AnyPressed(); }).Run(seen);
}

namespace {

// The game's performer for one run and the toolbar over it, shown from its
// start to its stop.
class VelaGameStoryRun final : public IGStoryRun {
 public:
  VelaGameStoryRun(ref_ptr<VelaGamePerformer> performer, VelaScenario& engine) : performer_(std::move(performer)) {
    performer_->Start();
    toolbar_ = ref_ptr<VelaToolbar>(new VelaToolbar(&engine));
    // Without its pictures (the picture manager names them) the story runs
    // without a toolbar.
    ref_ptr<IGRootJob> root = VelaGetSingleton<IGRootJob>(vela_id::kRootJob);
    if (root && toolbar_->Build()) root->AddChild(toolbar_.get(), kVelaToolbarPriority);
  }
  ~VelaGameStoryRun() override { RemoveToolbar(); }
  IGPerformer* Performer() override { return performer_.get(); }
  void Stop() override {
    RemoveToolbar();
    performer_->Stop();
  }
  // Nothing keeps a chapter's return point yet: a replay that ends with
  // "_AbortSubtitle_for_Memory_" goes back to the title.
  ref_ptr<IGStream> ReturnStream() override { return nullptr; }

 private:
  void RemoveToolbar() {
    if (toolbar_ && toolbar_->GetParent()) toolbar_->Remove();
  }

  ref_ptr<VelaGamePerformer> performer_;
  ref_ptr<VelaToolbar> toolbar_;
};

}  // namespace

std::unique_ptr<IGStoryRun> VelaLiveGameServices::StartStory(VelaScenario& engine,
                                                             std::function<void(VelaScenario&)> registrar) {
  ref_ptr<VelaGamePerformer> performer(new VelaGamePerformer(&engine));
  performer->SetRequestRegistrar(std::move(registrar));
  return std::make_unique<VelaGameStoryRun>(std::move(performer), engine);
}
