// The yes/no window: a message over two buttons, "%yes" and "%no" of
// "pic/parts/common/cmn_window_yesno.pgx", the buttons' looks taken from
// "pic/parts/common/cmn_buttons.pgx".
#pragma once

#include <cstdint>
#include <string>

#include "framework/component/guids.h"
#include "framework/component/ref_ptr.h"
#include "framework/module_api/picture_sprite.h"
#include "presentation/text/text_sprite.h"
#include "screen_kit/dialog_window.h"
#include "screen_kit/kit_button.h"

// How a yes/no window looks: its font sets and each button's "%parts" entry
// of the button picture with its cells.
struct VelaYesNoLook {
  VelaTextFonts text;  // VelaDialogFonts() when the body set is empty
  int32_t yes_entry = 0;
  int32_t no_entry = 1;
  VelaPartsCells cells = VelaPartsCells::Standard();
};

class VelaYesNoWindow : public VelaDialogWindow {
 public:
  static constexpr int32_t kUndecided = -1;
  static constexpr int32_t kNo = 0;
  static constexpr int32_t kYes = 1;
  // Opening: the window fades in (Ease type 1). Closing: it holds, then
  // fades out.
  static constexpr int32_t kOpenMs = 300;
  static constexpr int32_t kCloseHoldMs = 200;
  static constexpr int32_t kCloseMs = 600;

  static constexpr const char* kWindowPicture = "pic/parts/common/cmn_window_yesno.pgx";
  static constexpr const char* kButtonPicture = "pic/parts/common/cmn_buttons.pgx";

  // Builds the window with the message; initial (kYes or kNo) is the button
  // focused while the window opens. False when a picture is missing (the
  // picture manager reports it).
  bool Create(const char* message, const VelaYesNoLook& look = {}, int32_t initial = kYes);

  // kUndecided, then kYes or kNo; once decided the buttons take no input.
  int32_t GetResult() const { return result_; }
  // The button that had the focus last (kYes, kNo or kUndecided).
  int32_t GetFocusedButton() const { return focused_; }
  VelaKitButton* Button(int32_t which) const { return which == kYes ? yes_.get() : no_.get(); }

  void OnFrame() override;

 protected:
  bool RunEffect(const std::string& state, int32_t t) override;

 private:
  void TakeInput(bool take);
  void ReadButtons();
  void KeepFocus();

  ref_ptr<IGSpriteBg> frame_;
  ref_ptr<VelaKitButton> yes_;
  ref_ptr<VelaKitButton> no_;
  int32_t initial_ = kYes;
  int32_t result_ = kUndecided;
  int32_t focused_ = kUndecided;
};
