/*
 * Builds the history's four-button panel and turns its clicks into values in the local tree. Build
 * loads the faces and the optional panel and lays the buttons out. Each frame, OnFrame mirrors the
 * enable values onto the buttons. Only while the panel is shown and taking input does it also turn
 * latched clicks and the decide key into a 1 under the matching input key.
 */
#include "screens/history_controls.h"

#include <algorithm>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/input/input_device.h"
#include "framework/jobs/root_job.h"
#include "presentation/bg_info.h"
#include "presentation/bg_mng.h"
#include "storage/cdb_access.h"
#include "storage/story_keys.h"

using vela_cdb::ReadLong;
using vela_cdb::WriteLong;

namespace {

constexpr int32_t kPanelPriority = 0;
constexpr int32_t kButtonPriority = 10;
constexpr int32_t kButtonGap = 6;
constexpr int32_t kScreenWidth = 800;

// What each button writes, in the order of the buttons.
constexpr const char* kInputs[VelaHistoryControls::kButtonCount] = {
    vela_local_key::kHistoryInputPrev, vela_local_key::kHistoryInputPlay, vela_local_key::kHistoryInputNext,
    vela_local_key::kHistoryInputStop};

}  // namespace

VelaHistoryControls::VelaHistoryControls(IGStoryTrees& story) : story_(story) { SetVisible(false); }

VelaHistoryControls::~VelaHistoryControls() = default;

IGCDBNode* VelaHistoryControls::Local() const { return story_.GetLocalCDB(); }

bool VelaHistoryControls::Build() {
  ref_ptr<IGBg> faces = VelaLoadBg(kFacePicture);
  if (!faces) return false;
  ref_ptr<IGBg> panel = VelaLoadBg(kPanelPicture);
  const VelaBgInfo info(panel.get());
  int32_t width = 0, height = 0;
  if (panel && (panel_ = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass))) {
    panel_->SetBg(panel.get());
    AddChild(panel_.get(), kPanelPriority);
    width = panel->GetWidth();
    height = panel->GetHeight();
  }
  int32_t x = 0;
  for (int32_t i = 0; i < kButtonCount; ++i) {
    buttons_[i] = ref_ptr<VelaKitButton>(new VelaKitButton());
    if (!buttons_[i]->InitLayer(faces.get(), kFaceLayer, i)) return false;
    VelaKitButton* button = buttons_[i].get();
    // Pointed at and clicked only: the keys move through the entries.
    button->SetNavigation(nullptr);
    const VelaSize size = button->GetSize();
    VelaRect at;
    // A "%btn" rect of the panel for index i wins; otherwise the button follows the previous one
    // in a row. Example without a panel, with buttons 40 wide: they stand at x 0, 46, 92 and 138.
    if (!panel || Failed(info.GetLayerRect("%btn", i, &at))) at = VelaRect{x, 0, x + size.width, size.height};
    x = at.left + size.width + kButtonGap;
    button->SetPos(at.left, at.top, 0);
    AddChild(button, kButtonPriority);
    if (!panel) height = std::max(height, size.height);
  }
  // The last gap is taken back: with those buttons the width is 184 - 6 = 178.
  if (!panel) width = x - kButtonGap;
  SetSize(width, height);
  // Right-aligned: a 178-wide row stands at x 800 - 14 - 178 = 608.
  SetPos(kScreenWidth - kEdgeGap - width, kEdgeGap, 0);
  return true;
}

void VelaHistoryControls::SetShown(bool shown) {
  shown_ = shown;
  SetVisible(shown);
  // Hiding also stops input, while showing leaves input as it was; SetTakingInput can turn input
  // on only while shown.
  if (!shown) SetTakingInput(false);
}

void VelaHistoryControls::SetTakingInput(bool taking) {
  taking_input_ = taking && shown_;
  for (auto& button : buttons_)
    if (button) button->SetExclude(!taking_input_);
}

void VelaHistoryControls::OnFrame() {
  // Before Build no button exists, so the frame does nothing.
  if (!buttons_[0]) return;
  // Enables are followed even while input is off, so the faces stay current while the pictures
  // behind change.
  FollowEnables();
  if (!taking_input_) return;
  RunButtons();
  TakeDecideKey();
}

void VelaHistoryControls::FollowEnables() {
  // kClose has no enable value and stays as built.
  buttons_[kOlder]->SetEnable(ReadLong(Local(), vela_local_key::kHistoryEnablePrev) != 0);
  buttons_[kVoice]->SetEnable(ReadLong(Local(), vela_local_key::kHistoryEnableVoice) != 0);
  buttons_[kNewer]->SetEnable(ReadLong(Local(), vela_local_key::kHistoryEnableNext) != 0);
}

void VelaHistoryControls::RunButtons() {
  for (int32_t i = 0; i < kButtonCount; ++i) {
    if (!buttons_[i]->IsOn()) continue;
    // A click stays latched until it is reset here, so each click writes its value once.
    buttons_[i]->SetOn(false);
    Press(kInputs[i]);
  }
}

// The decide key asks for the voice, unless a sprite other than ours holds
// the focus (the key is then that sprite's).
void VelaHistoryControls::TakeDecideKey() {
  IGRootJob* root = GetRoot();
  if (!root) return;
  IGMouse* mouse = nullptr;
  IGInput* raw = nullptr;
  root->GetInput(&mouse, &raw);
  // GetInput hands over one reference for each; the mouse reference is adopted into a temporary
  // only to release it.
  ref_ptr<IGMouse>::Adopt(mouse);
  ref_ptr<IGInput> input = ref_ptr<IGInput>::Adopt(raw);
  if (!input || !(input->GetState(kCodeDecide) & kInputPressed)) return;
  IGJob* focus = root->GetFocus();
  while (focus && focus != this) focus = focus->GetParent();
  if (root->GetFocus() && !focus) return;
  if (ReadLong(Local(), vela_local_key::kHistoryEnableVoice) != 0) Press(vela_local_key::kHistoryInputPlay);
}

void VelaHistoryControls::Press(const char* key) {
  // Without a local tree the press is lost.
  if (Local()) WriteLong(Local(), key, 1);
}
