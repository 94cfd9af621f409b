// The name dialog: the family and given name fields typed with the
// keyboard and the desktop's input method (the composition drawn in the
// field with its cursor, the candidates beside it), the grid of characters
// for a gamepad or keys alone, and OK (enabled only when both fields hold
// something) and cancel. Refusals are told inside the dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "framework/app/frame_host.h"
#include "framework/component/ref_ptr.h"
#include "framework/module_api/picture_sprite.h"
#include "presentation/text/text_sprite.h"
#include "screen_kit/dialog_window.h"
#include "screen_kit/parts_button.h"
#include "screens/name_entry.h"
#include "screens/name_form.h"

class VelaNameDialog : public VelaDialogWindow {
 public:
  // A sprite taking input that stops the pointer for everything below it.
  static constexpr int32_t kKind = kJobHasState | kJobInput | kJobInputBarrier | kJobInputStop;
  static constexpr int32_t kWidth = 630;
  static constexpr int32_t kHeight = 550;
  // The "%parts" entries of OK and cancel in the common button picture.
  static constexpr int32_t kOkEntry = 2;
  static constexpr int32_t kCancelEntry = 3;

  VelaNameDialog(const VelaNamePair& start, VelaReservedNames reserved);
  // False when a picture is missing (the picture manager reports it).
  bool Create();
  VelaNameForm& Form() { return form_; }
  // Told where the field typed into is (dialog coordinates) whenever it
  // changes, for the input method's candidate window.
  std::function<void(const VelaRect&)> on_field_placed;
  // Reads the clipboard for Ctrl+V (platform::ReadClipboardText).
  std::function<bool(std::string*)> read_clipboard;

  // Where things are, in the dialog's coordinates.
  static VelaRect FieldRect(int32_t field);
  static VelaRect CellRect(int32_t row, int32_t column);
  static VelaRect CommandRect(int32_t command);
  VelaRect ButtonRect(int32_t button) const;
  // The caret's left edge in the field's text, dialog coordinates (x).
  int32_t CaretX(int32_t field) const;
  // The visible cursor's place and whether it is shown: tests and drawing.
  bool IsCaretShown() const;

  bool UpdateUI(int32_t flags, IGMouse* mouse, IGInput* input) override;
  void OnFrame() override;

 private:
  bool TakeText();
  bool TakeKeys(IGInput* input);
  bool TakePointer(IGMouse* mouse);
  void Paste();
  std::optional<VelaNameSpot> SpotAt(VelaPoint local) const;
  VelaRect SpotRect(const VelaNameSpot& spot) const;
  void Refresh();
  void ShowField(int32_t field);
  void ShowGrid();
  void ShowMessages();
  void ShowFocus();
  void ShowButtons();
  IGSpriteBg* AddSolid(int32_t priority);

  VelaNavigation navigation_none_;  // keys come to the dialog, which moves its own focus
  VelaNameForm form_;
  ref_ptr<IGBg> buttons_picture_;
  ref_ptr<IGSpriteBg> frame_;
  ref_ptr<VelaTextSprite> field_text_[2];
  ref_ptr<VelaTextSprite> messages_;
  ref_ptr<IGSpriteBg> grid_;
  ref_ptr<IGSpriteBg> caret_;
  ref_ptr<IGSpriteBg> underline_;
  ref_ptr<IGSpriteBg> focus_;
  ref_ptr<VelaPartsButton> button_[2];
  std::optional<VelaNameSpot> pressed_;
  mutable VelaTimeCounter blink_;  // the caret blinks from the last edit
  bool dirty_ = true;
  int32_t shown_page_ = -1;
  int32_t shown_active_ = -1;
  int32_t placed_field_ = -1;
};

// Runs the dialog on the names in the host's frame, the only thing taking
// input while it is open, with text input on. The names the player
// confirmed (they pass every rule), or nothing when cancelled or when the
// dialog cannot be shown.
std::optional<VelaNamePair> VelaEditNames(IGFrameHost& host, const VelaNamePair& start,
                                          const VelaReservedNames& reserved);
