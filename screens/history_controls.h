// The history's own controls: a small panel at the top right of the screen
// with four buttons, an older entry, the voice again, a newer entry and
// close, which write 1 into the local "/system/history/input/prev", "play",
// "next" and "stop" for the history screen to read. The buttons follow the
// screen's ".../enable/prev", "voice" and "next" values. The decide key
// (Return, the gamepad's A) asks for the voice again.
//
// The buttons are the toolbar's history faces ("%his_btn" of the toolbar's
// buttons picture); the panel is "pic/parts/frame/his_ctrl.pgx", whose
// "%btn" entries place the buttons. It stands at the top right of the
// screen; without the panel the buttons stand there in a row.
//
// The screen works it with two switches: shown (the panel is on the screen)
// and taking input (off while the pictures behind change).
#pragma once

#include <array>
#include <cstdint>

#include "framework/component/ref_ptr.h"
#include "framework/module_api/picture_sprite.h"
#include "presentation/sprite_base.h"
#include "screen_kit/kit_button.h"
#include "storage/story_trees.h"

class VelaHistoryControls final : public VelaSprite {
 public:
  static constexpr const char* kPanelPicture = "pic/parts/frame/his_ctrl.pgx";
  static constexpr const char* kFacePicture = "pic/parts/toolbar/buttons.pgx";
  static constexpr const char* kFaceLayer = "%his_btn";
  enum Button : int32_t { kOlder = 0, kVoice = 1, kNewer = 2, kClose = 3, kButtonCount = 4 };
  // The panel stands this far from the top right of the screen.
  static constexpr int32_t kEdgeGap = 14;

  explicit VelaHistoryControls(IGStoryTrees& story);
  ~VelaHistoryControls() override;

  // Makes the parts; false without the buttons' faces.
  bool Build();
  void SetShown(bool shown);
  bool IsShown() const { return shown_; }
  void SetTakingInput(bool taking);
  bool IsTakingInput() const { return taking_input_; }
  VelaKitButton* ButtonAt(int32_t index) const { return buttons_[index].get(); }

  void OnFrame() override;

 private:
  void FollowEnables();
  void RunButtons();
  void TakeDecideKey();
  void Press(const char* key);
  IGCDBNode* Local() const;

  IGStoryTrees& story_;
  ref_ptr<IGSpriteBg> panel_;
  std::array<ref_ptr<VelaKitButton>, kButtonCount> buttons_;
  bool shown_ = false;
  bool taking_input_ = false;
};
