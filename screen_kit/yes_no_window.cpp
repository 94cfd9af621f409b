/*
 * Builds a yes/no dialog: the message is drawn once into a copy of the window picture, and the two
 * buttons sit on its "%yes" and "%no" layers. Each frame it reads their focus and confirmation
 * into focused_ and result_. The open effect fades in and focuses the initial button; the close
 * effect takes input away and fades out.
 */
#include "screen_kit/yes_no_window.h"

#include <algorithm>

#include "framework/component/interface_mng.h"
#include "presentation/bg_info.h"
#include "presentation/bg_mng.h"
#include "presentation/ease.h"
#include "screen_kit/text_picture.h"

namespace {

constexpr int32_t kTextMargin = 5;

// A copy of the window picture with the message drawn in the middle of
// "%text", in centred lines.
ref_ptr<IGBg> FramedMessage(IGBg* window, const char* message, const VelaTextFonts& fonts) {
  ref_ptr<IGBg> framed = VelaCreate<IGBg>(vela_id::kBgClass);
  if (!framed || Failed(framed->CopyFrom(window))) return nullptr;
  const VelaRect text = VelaBgInfo(window).GetLayerRectOrFrame("%text", 0);
  // The text fits within "%text" less kTextMargin on each side; if it cannot be drawn, the plain
  // window copy is still returned.
  if (ref_ptr<IGBg> drawn = VelaRenderDialogText(message, fonts, text.Width(), kTextMargin)) {
    const int32_t left = text.left + (text.Width() - drawn->GetWidth()) / 2;
    // Centred vertically, but a text taller than "%text" starts at its top rather than above it:
    // with heights 80 and 100, max(0, -10) gives 0.
    const int32_t top = text.top + std::max(0, (text.Height() - drawn->GetHeight()) / 2);
    framed->Blt(drawn.get(), left, top, 255, nullptr, nullptr, nullptr);
  }
  return framed;
}

}  // namespace

bool VelaYesNoWindow::Create(const char* message, const VelaYesNoLook& look, int32_t initial) {
  ref_ptr<IGBg> window = VelaLoadBg(kWindowPicture);
  ref_ptr<IGBg> buttons = VelaLoadBg(kButtonPicture);
  if (!window || !buttons) return false;
  VelaTextFonts fonts = look.text;
  // A look that leaves its body font set default-constructed takes the dialog fonts.
  if (fonts.body_font_set == VelaGUID()) fonts = VelaDialogFonts();
  ref_ptr<IGBg> framed = FramedMessage(window.get(), message, fonts);
  frame_ = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  yes_ = VelaKitButton::Make(buttons.get(), look.yes_entry, look.cells);
  no_ = VelaKitButton::Make(buttons.get(), look.no_entry, look.cells);
  // Any missing piece fails the whole creation before anything is added as a child.
  if (!framed || !frame_ || !yes_ || !no_) return false;
  frame_->SetBg(framed.get());
  SetSize(framed->GetWidth(), framed->GetHeight());
  AddChild(frame_.get(), 0);
  const VelaBgInfo info(window.get());
  for (auto [button, layer] : {std::pair{yes_.get(), "%yes"}, std::pair{no_.get(), "%no"}}) {
    const VelaRect place = info.GetLayerRectOrFrame(layer, 0);
    button->SetPos(place.left, place.top, 0);
    // The buttons at priority 10 draw over the frame at 0.
    AddChild(button, 10);
  }
  // Any value other than kNo opens on yes.
  initial_ = initial == kNo ? kNo : kYes;
  return true;
}

void VelaYesNoWindow::TakeInput(bool take) {
  if (!yes_) return;
  yes_->SetExclude(!take);
  no_->SetExclude(!take);
}

// What the buttons reported in their last input update; "%no" is read
// last, so that it wins when both report in one frame.
void VelaYesNoWindow::ReadButtons() {
  if (!yes_) return;
  if (yes_->IsFocused()) focused_ = kYes;
  if (no_->IsFocused()) focused_ = kNo;
  // Focus keeps following the buttons, but the result is set only once, after which input is taken
  // away.
  if (result_ != kUndecided) return;
  if (yes_->IsConfirmed()) result_ = kYes;
  if (no_->IsConfirmed()) result_ = kNo;
  if (result_ != kUndecided) TakeInput(false);
}

void VelaYesNoWindow::OnFrame() {
  VelaDialogWindow::OnFrame();
  if (GetEffect() != "close") ReadButtons();
}

bool VelaYesNoWindow::RunEffect(const std::string& state, int32_t t) {
  if (state == "open") {
    // Fades in over kOpenMs while focusing the initial button on each frame of the opening.
    SetAlpha(static_cast<uint8_t>(Ease(kEaseOut, kOpenMs, t, 0, 255)));
    if (t < kOpenMs && Button(initial_)) Button(initial_)->SetFocus();
    return t >= kOpenMs;
  }
  if (state == "close") {
    TakeInput(false);
    // The fade's clock starts kCloseHoldMs into the close and runs for the rest of kCloseMs.
    SetAlpha(static_cast<uint8_t>(Ease(kEaseOut, kCloseMs - kCloseHoldMs, t - kCloseHoldMs, 255, 0)));
    return t >= kCloseMs;
  }
  // Other states end at once.
  return true;
}
