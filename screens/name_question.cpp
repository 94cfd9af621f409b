/*
 * Builds a three-button question on the yes/no window's pictures and runs it modally in the host's
 * frame. FramedMessage draws the message into a copy of the window picture, and Create lays the
 * buttons over it. OnFrame polls the buttons each frame until one is confirmed and then shuts
 * their input off, while RunEffect fades the window in and out. VelaModalWindow keeps the window
 * in the root job as its modal job for the length of VelaAskName's wait.
 */
#include "screens/name_question.h"

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "presentation/bg_info.h"
#include "presentation/bg_mng.h"
#include "presentation/ease.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/text_picture.h"
#include "screen_kit/yes_no_window.h"

namespace {

constexpr int32_t kTextMargin = 5;
// Used only to centre the window, e.g. a 400×200 window lands at (200, 200).
constexpr int32_t kScreenWidth = 800, kScreenHeight = 600;

// The window picture with the message drawn at "%text".
ref_ptr<IGBg> FramedMessage(IGBg* window, const char* message) {
  ref_ptr<IGBg> framed = VelaCreate<IGBg>(vela_id::kBgClass);
  // A failed copy gives nullptr, which makes Create fail.
  if (!framed || Failed(framed->CopyFrom(window))) return nullptr;
  const VelaRect text = VelaBgInfo(window).GetLayerRectOrFrame("%text", 0);
  // When the text cannot be rendered, the copied picture is still returned without a message.
  if (ref_ptr<IGBg> drawn = VelaRenderText(message, VelaDialogFonts(), text.Width(), text.Height(), kTextMargin))
    framed->Blt(drawn.get(), text.left, text.top, 255, nullptr, nullptr, nullptr);
  return framed;
}

}  // namespace

bool VelaNameQuestionWindow::Create(const char* message) {
  ref_ptr<IGBg> window = VelaLoadBg(VelaYesNoWindow::kWindowPicture);
  ref_ptr<IGBg> pictures = VelaLoadBg(VelaYesNoWindow::kButtonPicture);
  // A missing picture fails before any sprite is made.
  if (!window || !pictures) return false;
  ref_ptr<IGBg> framed = FramedMessage(window.get(), message);
  frame_ = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  if (!framed || !frame_) return false;
  frame_->SetBg(framed.get());
  SetSize(framed->GetWidth(), framed->GetHeight());
  // The frame at priority 0 sits under the buttons at 10.
  AddChild(frame_.get(), 0);
  const VelaBgInfo info(window.get());
  const VelaRect no = info.GetLayerRectOrFrame("%no", 0);
  const VelaRect yes = info.GetLayerRectOrFrame("%yes", 0);
  // The layout's order matches VelaNameAnswer (0 decide, 1 change, 2 default), so OnFrame can use
  // the index as the result and Button can index by answer.
  const struct {
    int32_t entry;
    VelaPoint place;
  } layout[3] = {{kDecideEntry, {no.left, no.top}},
                 {kChangeEntry, {yes.left, yes.top - kRaise}},
                 {kDefaultEntry, {no.left, no.top - kRaise}}};
  for (int32_t i = 0; i < 3; ++i) {
    buttons_[i] = VelaKitButton::Make(pictures.get(), layout[i].entry);
    if (!buttons_[i]) return false;
    buttons_[i]->SetPos(layout[i].place.x, layout[i].place.y, 0);
    AddChild(buttons_[i].get(), 10);
  }
  return true;
}

VelaKitButton* VelaNameQuestionWindow::Button(int32_t answer) const {
  // Answers outside 0..2, such as kNameUndecided or kNameCannotAsk, give nullptr.
  return answer >= 0 && answer < 3 ? buttons_[answer].get() : nullptr;
}

void VelaNameQuestionWindow::TakeInput(bool take) {
  for (auto& button : buttons_)
    if (button) button->SetExclude(!take);
}

void VelaNameQuestionWindow::OnFrame() {
  VelaDialogWindow::OnFrame();
  // No polling during the close effect or once a result is held.
  if (GetEffect() == "close" || result_ != kNameUndecided) return;
  // If several buttons confirm in one frame, the lowest index wins.
  for (int32_t i = 0; i < 3 && result_ == kNameUndecided; ++i)
    if (buttons_[i] && buttons_[i]->IsConfirmed()) result_ = i;
  if (result_ != kNameUndecided) TakeInput(false);
}

bool VelaNameQuestionWindow::RunEffect(const std::string& state, int32_t t) {
  using Timing = VelaYesNoWindow;
  if (state == "open") {
    SetAlpha(static_cast<uint8_t>(Ease(kEaseOut, Timing::kOpenMs, t, 0, 255)));
    // Focus goes to the decide button on every frame of the open effect, so it has the focus when
    // the window becomes usable.
    if (t < Timing::kOpenMs && buttons_[kNameDecide]) buttons_[kNameDecide]->SetFocus();
    return t >= Timing::kOpenMs;
  }
  if (state == "close") {
    TakeInput(false);
    // The fade is shifted by kCloseHoldMs and runs over the remaining kCloseMs - kCloseHoldMs from
    // 255 to 0.
    SetAlpha(static_cast<uint8_t>(
        Ease(kEaseOut, Timing::kCloseMs - Timing::kCloseHoldMs, t - Timing::kCloseHoldMs, 255, 0)));
    return t >= Timing::kCloseMs;
  }
  // Any other state ends at once.
  return true;
}

VelaModalWindow::VelaModalWindow(IGRootJob* root, IGJob* window, int32_t priority)
    : root_(root), window_(window), before_(root->GetModal()) {
  root_->AddChild(window, priority);
  root_->SetModal(window);
}

VelaModalWindow::~VelaModalWindow() {
  // Restores the previous modal job before removing the window; it runs on any exit from the wait.
  root_->SetModal(before_.get());
  window_->Remove();
}

int32_t VelaAskName(IGFrameHost& host, const char* message) {
  IGRootJob* root = host.RootJob();
  ref_ptr<VelaNameQuestionWindow> window(new VelaNameQuestionWindow());
  // Every check is done before the window enters the tree, so a failure leaves the root untouched.
  if (!root || !host.CanWait() || !window->Create(message)) return kNameCannotAsk;
  const auto step = [&host] { host.Step(); };
  window->SetVisible(false);
  VelaModalWindow modal(root, window.get(), kVelaYesNoPriority);
  // One frame is stepped with the window hidden before its size is read and it is centred.
  host.Step();
  const VelaSize size = window->GetSize();
  window->SetPos((kScreenWidth - size.width) / 2, (kScreenHeight - size.height) / 2, 0);
  window->SetVisible(true);
  window->SetEffect("open");
  window->WaitForEffect(step);
  while (window->GetResult() == kNameUndecided) host.Step();
  window->SetEffect("close");
  window->WaitForEffect(step);
  // The result is read after the close effect; the modal guard then takes the window out on
  // return.
  return window->GetResult();
}
