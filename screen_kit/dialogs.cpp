#include "screen_kit/dialogs.h"

#include "framework/app/app.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/input/action_codes.h"
#include "framework/jobs/counter.h"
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

bool CancelPressed(IGInput* input) { return input && (input->GetState(kActionCancel) & kInputPressed); }

}  // namespace

VelaDialogHost VelaDialogHost::Resolved() const {
  VelaDialogHost host = *this;
  if (!host.root) host.root = VelaGetSingleton<IGRootJob>(vela_id::kRootJob);
  if (!host.input) host.input = VelaGetSingleton<IGInput>(vela_id::kInput);
  // Without an application no frame would ever pass: no step at all, and
  // the dialogs do not wait.
  if (!host.step && CurrentApp()) host.step = [] { StepCurrent(); };
  return host;
}

bool AskYesNo(const char* message, const VelaDialogHost& given) {
  const VelaDialogHost host = given.Resolved();
  ref_ptr<VelaYesNoWindow> window(new VelaYesNoWindow());
  if (!host.root || !host.step || !window->Create(message)) return false;
  const VelaSize size = window->GetSize();
  window->SetPos((kScreenWidth - size.width) / 2, (kScreenHeight - size.height) / 2, 0);
  host.root->AddChild(window.get(), kVelaYesNoPriority);
  RemoveOnExit remove(window.get());
  int32_t answer = VelaYesNoWindow::kUndecided;
  {
    ModalScope modal(host.root.get(), window.get());
    window->SetEffect("open");
    window->WaitForEffect(host.step);
    while ((answer = window->GetResult()) == VelaYesNoWindow::kUndecided) {
      if (CancelPressed(host.input.get())) {
        answer = VelaYesNoWindow::kNo;
        break;
      }
      host.step();
    }
    window->SetEffect("close");
    window->WaitForEffect(host.step);
  }
  return answer == VelaYesNoWindow::kYes;
}

void ShowNotice(const char* message, int32_t ms, const std::function<void()>& each_frame, const VelaDialogHost& given) {
  const VelaDialogHost host = given.Resolved();
  ref_ptr<VelaMessageWindow> window(new VelaMessageWindow());
  if (!host.root || !host.step || !window->Create(message)) return;
  const VelaSize size = window->GetSize();
  window->SetPos(kVelaNoticeCentre.x - size.width / 2, kVelaNoticeCentre.y - size.height / 2, 0);
  host.root->AddChild(window.get(), kVelaNoticePriority);
  RemoveOnExit remove(window.get());
  window->SetEffect("open");
  // A notice shorter than its opening still opens fully before it closes.
  for (VelaTimeCounter shown; shown.Get() < ms || window->IsEffectRunning();) {
    if (each_frame) each_frame();
    host.step();
  }
  window->SetEffect("close");
  window->WaitForEffect(host.step);
}
