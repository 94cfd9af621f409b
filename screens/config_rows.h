// The rows of the settings screen. A row is a sprite across the window's
// content area, one grid line high, holding a label and a control bound to
// one key of the configuration tree: a drop-down choice that opens a
// selection list, a slider with an optional sample button, or the keyboard
// key and gamepad button of an action. Controls write the tree at once.
//
// The screen's loop asks each row every frame whether it is busy (a list
// is open, a key is awaited, or that ended this very frame: the press that
// closed it must not also close the screen) and takes, once, the sample the
// player asked for and the message the row has for the player.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "framework/input/input_device.h"
#include "framework/jobs/counter.h"
#include "framework/module_api/picture_sprite.h"
#include "presentation/sprite_base.h"
#include "presentation/widgets/basic_slider.h"
#include "scenario/key_bindings.h"
#include "screen_kit/kit_button.h"
#include "screen_kit/select_window.h"
#include "screens/config_pages.h"

// What the rows share: the tree they write, the input a key is read from,
// and the window a list opens in.
struct VelaConfigRowContext {
  IGCDBNode* config = nullptr;
  IGInput* input = nullptr;
  IGSprite* window = nullptr;
};

class VelaConfigRow : public VelaSprite {
 public:
  static constexpr const char* kChoicePicture = "pic/parts/config/cfg_textbtn.pgx";
  static constexpr const char* kKeyPicture = "pic/parts/config/cfg_keybtn.pgx";
  static constexpr const char* kSliderBasePicture = "pic/parts/config/cfg_slider_base.pgx";
  static constexpr const char* kKnobPicture = "pic/parts/config/cfg_pick.pgx";
  static constexpr const char* kSliderBarPicture = "pic/parts/config/cfg_slider_bar.pgx";
  static constexpr const char* kButtonPicture = "pic/parts/common/cmn_buttons.pgx";
  static constexpr int32_t kSampleButton = 7;
  // A list above everything else of the window.
  static constexpr int32_t kListPriority = 100;

  // A row of the kind its description names; null for a kind without a row.
  static ref_ptr<VelaConfigRow> Make(const VelaConfigRowSpec& spec, const VelaConfigLayout& layout,
                                     const VelaConfigRowContext& context);

  // Makes the parts; false when a picture is missing.
  virtual bool Build() = 0;
  // A list is open or a key awaited, or that ended this frame.
  bool IsBusy() const { return busy_ || busy_frames_ > 0; }
  // The sample asked for since the last call ("" for none).
  std::string TakeSample();
  // What the row has to tell the player since the last call ("" for none).
  std::string TakeMessage();
  // Sets the key to the row's default.
  virtual void SetDefault() {}
  // The control the keys reach the row by (null for none).
  virtual IGSprite* Control() const { return nullptr; }
  const VelaConfigRowSpec& Spec() const { return spec_; }
  // The right edge and the height of the row's parts: what the content area
  // must hold.
  int32_t Extent() const { return extent_; }
  int32_t PartsHeight() const { return parts_height_; }

  void OnFrame() override;

 protected:
  VelaConfigRow(const VelaConfigRowSpec& spec, const VelaConfigLayout& layout, const VelaConfigRowContext& context);

  // One frame of the row's own work.
  virtual void Frame() {}
  // Adds a part at x in the row, centred in the grid line.
  void Place(IGSprite* part, int32_t x, int32_t priority);
  // The label at the label column, right-aligned in the label's box.
  bool AddLabel(const std::string& text, int32_t column, VelaSize box, bool right_aligned);
  // A push button of the picture's "%parts" entry stretched to size.
  static ref_ptr<VelaKitButton> MakeStretchedButton(const char* picture, VelaSize size);
  // Text drawn on a control, centred; replaces the one before.
  void SetCaption(IGSprite* control, ref_ptr<IGSpriteBg>* caption, const std::string& text, uint8_t alpha = 255);
  void Ask(const std::string& sample) { sample_ = sample; }
  void Tell(const std::string& message) { message_ = message; }
  void SetBusy(bool busy);
  IGCDBNode* Config() const { return context_.config; }

  VelaConfigRowSpec spec_;
  VelaConfigLayout layout_;
  VelaConfigRowContext context_;

 private:
  bool busy_ = false;
  int32_t busy_frames_ = 0;
  std::string sample_;
  std::string message_;
  int32_t extent_ = 0;
  int32_t parts_height_ = 0;
  // A child that only its parent holds leaves the tree: the row holds its
  // parts.
  std::vector<ref_ptr<IGSprite>> parts_;
};

// A drop-down: a button showing the label of the option the key holds; a
// confirmation opens the list of options below it.
class VelaConfigChoice final : public VelaConfigRow {
 public:
  VelaConfigChoice(const VelaConfigRowSpec& spec, const VelaConfigLayout& layout, const VelaConfigRowContext& context)
      : VelaConfigRow(spec, layout, context) {}

  bool Build() override;
  void SetDefault() override;
  IGSprite* Control() const override { return button_.get(); }
  VelaKitButton* Button() const { return button_.get(); }
  // The list while it is open, else null.
  VelaSelectWindow* List() const { return list_.get(); }
  // The option shown, -1 for none.
  int32_t ShownOption() const { return shown_; }

 protected:
  void Frame() override;

 private:
  void FollowKey();
  void OpenList();
  void FollowList();

  ref_ptr<VelaKitButton> button_;
  ref_ptr<IGSpriteBg> caption_;
  ref_ptr<VelaSelectWindow> list_;
  bool closing_ = false;
  int32_t shown_ = -1;
};

// A slider over an integer range; it writes each value the player moves it
// to and otherwise follows the key, so a change made elsewhere (the
// toolbar's volume) shows.
class VelaConfigSlider final : public VelaConfigRow {
 public:
  VelaConfigSlider(const VelaConfigRowSpec& spec, const VelaConfigLayout& layout, const VelaConfigRowContext& context)
      : VelaConfigRow(spec, layout, context) {}

  bool Build() override;
  void SetDefault() override;
  IGSprite* Control() const override { return slider_.get(); }
  VelaBasicSlider* Slider() const { return slider_.get(); }
  VelaKitButton* SampleButton() const { return sample_button_.get(); }

 protected:
  void Frame() override;

 private:
  void Write(int32_t value);

  ref_ptr<VelaBasicSlider> slider_;
  ref_ptr<VelaPartsButton> bar_;
  ref_ptr<VelaKitButton> sample_button_;
};

// An action's keyboard key and gamepad button: confirming a slot waits for
// the key to give it (Escape, a click, a key of the other kind or five
// seconds give up).
class VelaConfigKeys final : public VelaConfigRow {
 public:
  static constexpr int32_t kWaitMs = 5000;
  static constexpr int32_t kFlashMs = 1500;

  VelaConfigKeys(const VelaConfigRowSpec& spec, const VelaConfigLayout& layout, const VelaConfigRowContext& context)
      : VelaConfigRow(spec, layout, context) {}

  bool Build() override;
  void SetDefault() override;
  IGSprite* Control() const override { return slots_[0].button.get(); }
  VelaKitButton* SlotButton(VelaKeySlot slot) const { return slots_[Index(slot)].button.get(); }
  bool IsWaiting() const { return waiting_ >= 0; }
  size_t Action() const { return spec_.action; }
  // Shows the slot for a while (its key changed by another row).
  void Flash(VelaKeySlot slot);
  // The actions whose keys the last key given took, since the last call.
  std::vector<size_t> TakeSwapped(VelaKeySlot* slot);

 protected:
  void Frame() override;

 private:
  struct Slot {
    ref_ptr<VelaKitButton> button;
    ref_ptr<IGSpriteBg> caption;
    std::string shown;
    VelaTimeCounter flash;
    bool flashing = false;
  };
  static int32_t Index(VelaKeySlot slot) { return slot == VelaKeySlot::kKeyboard ? 0 : 1; }
  static VelaKeySlot SlotOf(int32_t index) { return index == 0 ? VelaKeySlot::kKeyboard : VelaKeySlot::kGamepad; }
  void StartWaiting(int32_t index);
  void Wait();
  void StopWaiting();
  // The key pressed this frame, 0 for none.
  uint32_t PressedKey() const;
  void Give(uint32_t key);
  void ShowSlots();

  Slot slots_[2];
  int32_t waiting_ = -1;  // the slot awaiting a key
  int32_t waited_frames_ = 0;
  VelaTimeCounter wait_clock_;
  int32_t returning_ = -1;  // the slot whose button takes input again next frame
  std::vector<size_t> swapped_;
  VelaKeySlot swapped_slot_ = VelaKeySlot::kKeyboard;
};

// The keys page's line of the slots' names, and its line of news.
class VelaConfigCaption final : public VelaConfigRow {
 public:
  VelaConfigCaption(const VelaConfigRowSpec& spec, const VelaConfigLayout& layout, const VelaConfigRowContext& context)
      : VelaConfigRow(spec, layout, context) {}
  static constexpr int32_t kStatusMs = 6000;

  bool Build() override;
  // The status line shows the text for a while.
  void Show(const std::string& text);
  const std::string& Shown() const { return shown_; }

 protected:
  void Frame() override;

 private:
  ref_ptr<IGSpriteBg> text_;
  std::string shown_;
  VelaTimeCounter clock_;
};
