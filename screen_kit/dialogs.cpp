#include "screen_kit/dialogs.h"

#include "framework/input/action_codes.h"
#include "framework/jobs/counter.h"
#include "presentation/ease.h"
#include "presentation/fades/cross_fade.h"
#include "screen_kit/message_window.h"
#include "screen_kit/yes_no_window.h"

namespace {

constexpr int32_t kScreenWidth = 800, kScreenHeight = 600;

// While it lives, job is the root job's modal job; the one before comes
// back after.
class ModalScope {
 public:
  ModalScope(IGRootJob* root, IGJob* job) : root_(root), before_(root->GetModal()) { root_->SetModal(job); }
  ~ModalScope() { root_->SetModal(before_.get()); }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  IGRootJob* root_;
  ref_ptr<IGJob> before_;
};

// The window leaves the tree however the wait ends (a quit unwinds it).
class RemoveOnExit {
 public:
  explicit RemoveOnExit(IGJob* job) : job_(job) {}
  ~RemoveOnExit() { job_->Remove(); }
  RemoveOnExit(const RemoveOnExit&) = delete;
  RemoveOnExit& operator=(const RemoveOnExit&) = delete;

 private:
  IGJob* job_;
};

// A dialog must be seen: a screen kept for the next one (the story's last,
// while the loaded game is made) first fades into what is drawn now.
void RevealKeptScreen(IGFrameHost& host) {
  if (!host.IsScreenKept()) return;
  ref_ptr<IGFaderPlugin> fade(new SfCrossFade(kEaseSineInOut));
  host.FadeAndWait(fade.get(), kVelaRevealFadeMs);
}

bool CancelPressed(IGInput* input) { return input && (input->GetState(kActionCancel) & kInputPressed); }

}  // namespace

bool AskYesNo(IGFrameHost& host, const char* message) {
  IGRootJob* root = host.RootJob();
  ref_ptr<VelaYesNoWindow> window(new VelaYesNoWindow());
  if (!root || !host.CanWait() || !window->Create(message)) return false;
  RevealKeptScreen(host);
  const auto step = [&host] { host.Step(); };
  const VelaSize size = window->GetSize();
  window->SetPos((kScreenWidth - size.width) / 2, (kScreenHeight - size.height) / 2, 0);
  root->AddChild(window.get(), kVelaYesNoPriority);
  RemoveOnExit remove(window.get());
  int32_t answer = VelaYesNoWindow::kUndecided;
  {
    ModalScope modal(root, window.get());
    window->SetEffect("open");
    window->WaitForEffect(step);
    while ((answer = window->GetResult()) == VelaYesNoWindow::kUndecided) {
      if (CancelPressed(host.Input())) {
        answer = VelaYesNoWindow::kNo;
        break;
      }
      host.Step();
    }
    window->SetEffect("close");
    window->WaitForEffect(step);
  }
  return answer == VelaYesNoWindow::kYes;
}

void ShowNotice(IGFrameHost& host, const char* message, int32_t ms, const std::function<void()>& each_frame) {
  IGRootJob* root = host.RootJob();
  ref_ptr<VelaMessageWindow> window(new VelaMessageWindow());
  if (!root || !host.CanWait() || !window->Create(message)) return;
  RevealKeptScreen(host);
  const VelaSize size = window->GetSize();
  window->SetPos(kVelaNoticeCentre.x - size.width / 2, kVelaNoticeCentre.y - size.height / 2, 0);
  root->AddChild(window.get(), kVelaNoticePriority);
  RemoveOnExit remove(window.get());
  window->SetEffect("open");
  // A notice shorter than its opening still opens fully before it closes.
  for (VelaTimeCounter shown; shown.Get() < ms || window->IsEffectRunning();) {
    if (each_frame) each_frame();
    host.Step();
  }
  window->SetEffect("close");
  window->WaitForEffect([&host] { host.Step(); });
}
