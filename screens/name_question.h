// The question the name entry asks: the yes/no window's picture with the
// message and three buttons of "pic/parts/common/cmn_buttons.pgx": decide
// (at "%no"), change (at "%yes", raised 40 pixels) and default (at "%no",
// raised 40 pixels). It opens and closes with the yes/no window's timings.
#pragma once

#include <cstdint>
#include <string>

#include "framework/app/frame_host.h"
#include "framework/component/ref_ptr.h"
#include "framework/module_api/picture_sprite.h"
#include "screen_kit/dialog_window.h"
#include "screen_kit/kit_button.h"

enum VelaNameAnswer : int32_t {
  kNameDecide = 0,
  kNameChange = 1,
  kNameDefault = 2,
  kNameUndecided = 3,
  kNameCannotAsk = -1,  // the window could not be shown
};

class VelaNameQuestionWindow : public VelaDialogWindow {
 public:
  // The "%parts" entries of the three buttons in the button picture.
  static constexpr int32_t kDecideEntry = 4;
  static constexpr int32_t kChangeEntry = 5;
  static constexpr int32_t kDefaultEntry = 8;
  static constexpr int32_t kRaise = 40;

  // False when a picture is missing (the picture manager reports it).
  bool Create(const char* message);
  // kNameUndecided until a button is confirmed; then the first button that
  // reported a confirmation, and the buttons take no more input.
  int32_t GetResult() const { return result_; }
  VelaKitButton* Button(int32_t answer) const;

  void OnFrame() override;

 protected:
  bool RunEffect(const std::string& state, int32_t t) override;

 private:
  void TakeInput(bool take);

  ref_ptr<IGSpriteBg> frame_;
  ref_ptr<VelaKitButton> buttons_[3];
  int32_t result_ = kNameUndecided;
};

// While it lives, the window is in the root job at the priority and is its
// modal job; it leaves the tree however the wait ends (a quit unwinds it).
class VelaModalWindow {
 public:
  VelaModalWindow(IGRootJob* root, IGJob* window, int32_t priority);
  ~VelaModalWindow();
  VelaModalWindow(const VelaModalWindow&) = delete;
  VelaModalWindow& operator=(const VelaModalWindow&) = delete;

 private:
  IGRootJob* root_;
  IGJob* window_;
  ref_ptr<IGJob> before_;
};

// Asks the question in the window centred on the screen with the yes/no
// window's priority, the only thing taking input while it is open; waits
// for an answer in the host's frame. kNameCannotAsk when the window cannot
// be shown or the host cannot wait.
int32_t VelaAskName(IGFrameHost& host, const char* message);
