/*
 * Implements the game flow's services with the game's own screens in the host's frame. The dialogs
 * go to the shared dialog helpers, and the title and the staff roll go to their own screens.
 * StartStory builds the game performer, gives it the screen catalogue and the request registrar,
 * and wraps it in a story run that starts it and puts the toolbar over it. The run takes the
 * toolbar away before it stops the performer, and again when it is destroyed, so the toolbar does
 * not stay on the root job after the run.
 */
#include "game/live_services.h"

#include "framework/app/app.h"
#include "game/game_performer.h"
#include "game/staff_roll.h"
#include "platform/message_box.h"
#include "scenario/scenario.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/yes_no_window.h"
#include "screens/title_screen.h"
#include "screens/toolbar.h"
#include "storage/stream_mng.h"

bool VelaLiveGameServices::AskYesNo(const char* message) { return ::AskYesNo(host_, message); }

std::optional<bool> VelaLiveGameServices::AskToQuit() {
  // The game's own window is used only when both of its pictures open; otherwise nullopt lets the
  // caller ask in another way.
  for (const char* picture : {VelaYesNoWindow::kWindowPicture, VelaYesNoWindow::kButtonPicture})
    if (!VelaOpenStream(picture)) return std::nullopt;
  return ::AskYesNo(host_, kVelaAskQuit);
}

void VelaLiveGameServices::ShowNotice(const char* message, int32_t ms, VelaScenario* engine) {
  ::ShowNotice(host_, message, ms, [engine] {
    // With a null engine, the notice is shown without running any requests.
    if (engine) engine->ProcessRequest();
  });
}

void VelaLiveGameServices::ShowProblem(const char* message) {
  // Where no message box may be shown, nothing at all is shown.
  if (!platform::MessageBoxShows()) return;
  if (!ShowMessageUntilDismissed(host_, message))
    platform::ShowMessageBox(identity_.title, message, platform::BoxKind::kOk, /*owned=*/true);
}

void VelaLiveGameServices::ShowLogo(IGCDBNode* global) { VelaShowLogo(host_, global); }

int32_t VelaLiveGameServices::RunTitle(int32_t exit_flags_sum, const VelaScreenSet& screens) {
  VelaTitleSettings settings;
  settings.exit_flags_sum = exit_flags_sum;
  settings.screens = screens;
  return VelaRunTitle(host_, settings);
}

void VelaLiveGameServices::StaffRoll(bool seen) { VelaStaffRoll(host_).Run(VelaStaffRollText(identity_, seen)); }

namespace {

// The game's performer for one run and the toolbar over it, shown from its
// start to its stop.
class VelaGameStoryRun final : public IGStoryRun {
 public:
  VelaGameStoryRun(ref_ptr<VelaGamePerformer> performer, VelaScenario& engine, const VelaScreenSet& screens)
      : performer_(std::move(performer)) {
    // The performer starts before the toolbar is made.
    performer_->Start();
    toolbar_ = ref_ptr<VelaToolbar>(new VelaToolbar(&engine, screens));
    // Without its pictures (the picture manager names them) the story runs
    // without a toolbar.
    IGRootJob* root = performer_->Host().RootJob();
    // When Build fails, the toolbar is never attached; RemoveToolbar then finds no parent and does
    // nothing.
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
  void RemoveToolbar() override {
    // Because of the parent check, Stop and the destructor can both call this without removing
    // anything twice.
    if (toolbar_ && toolbar_->GetParent()) toolbar_->Remove();
  }

 private:
  ref_ptr<VelaGamePerformer> performer_;
  ref_ptr<VelaToolbar> toolbar_;
};

}  // namespace

std::unique_ptr<IGStoryRun> VelaLiveGameServices::StartStory(VelaScenario& engine, const VelaScreenCatalogue& screens,
                                                             std::function<void(VelaScenario&)> registrar) {
  ref_ptr<VelaGamePerformer> performer(new VelaGamePerformer(host_, &engine));
  performer->SetScreens(&screens);
  performer->SetRequestRegistrar(std::move(registrar));
  // The toolbar gets only the screens the catalogue offers.
  return std::make_unique<VelaGameStoryRun>(std::move(performer), engine, screens.Available());
}
