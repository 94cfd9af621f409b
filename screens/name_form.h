// What the name dialog holds and does, without showing it: the family and
// given name fields, the field typed into, the focus that the arrows, the
// gamepad and the pointer move over the fields, the character grid, its
// commands and the OK and cancel buttons, and what the player is told.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screens/kana_grid.h"
#include "screens/name_entry.h"
#include "screens/name_field.h"
#include "screens/name_rules.h"

// A place the focus can stand on.
struct VelaNameSpot {
  enum class Area { kField, kGrid, kCommand, kButton };
  Area area = Area::kField;
  // field: 0 family, 1 given; grid: row * kVelaKanaColumns + column;
  // command: a VelaKanaCommand; button: 0 OK, 1 cancel.
  int32_t index = 0;
  bool operator==(const VelaNameSpot&) const = default;
};

class VelaNameForm {
 public:
  static constexpr int32_t kFamily = 0;
  static constexpr int32_t kGiven = 1;
  static constexpr int32_t kOkButton = 0;
  static constexpr int32_t kCancelButton = 1;

  // The fields start with the names; the family field is typed into.
  VelaNameForm(const VelaNamePair& start, VelaReservedNames reserved);

  VelaNameField& Field(int32_t which) { return fields_[which == kGiven ? kGiven : kFamily]; }
  const VelaNameField& Field(int32_t which) const { return fields_[which == kGiven ? kGiven : kFamily]; }
  int32_t ActiveField() const { return active_; }
  VelaNameField& Active() { return fields_[active_]; }
  VelaNameSpot Focus() const { return focus_; }
  VelaKanaPage Page() const { return page_; }
  // OK is enabled: both fields hold something.
  bool CanConfirm() const { return VelaNamesComplete(fields_[kFamily].Text(), fields_[kGiven].Text()); }
  bool IsDone() const { return done_; }
  // The names confirmed (nothing while open or after cancel).
  const std::optional<VelaNamePair>& Result() const { return result_; }
  // What the player is told now (the last refusal).
  const std::vector<VelaNameMessage>& Messages() const { return messages_; }

  // Text typed or committed (Shift-JIS) at the active field's caret.
  void Type(std::string_view text);
  // Text that has no Shift-JIS form was refused at the edge.
  void RefuseText();
  // The input method's composition in the active field.
  void Compose(std::string_view text, size_t cursor) { Active().SetPreedit(text, cursor); }
  void Backspace() { Active().Backspace(); }
  void Delete() { Active().Delete(); }
  void Home() { Active().Home(); }
  void End() { Active().End(); }
  void NextField();

  // The arrows and the gamepad's directions. On a field, left and right
  // move the caret, and past its ends to the other field.
  void Left();
  void Right();
  void Up();
  void Down();
  void FocusOn(VelaNameSpot spot);
  // Decide at the focus (Return, the gamepad's A, a click).
  void Decide();
  // OK: the names are judged; stored and done only when both pass. Nothing
  // happens while OK is disabled.
  void Confirm();
  void Cancel() { done_ = true; }

 private:
  void Tell(std::vector<VelaNameMessage> messages) { messages_ = std::move(messages); }
  void MoveInGrid(int32_t row, int32_t column);

  VelaNamePair start_;
  VelaReservedNames reserved_;
  VelaNameField fields_[2];
  int32_t active_ = kFamily;
  VelaNameSpot focus_;
  VelaKanaPage page_ = VelaKanaPage::kHiragana;
  std::vector<VelaNameMessage> messages_;
  bool done_ = false;
  std::optional<VelaNamePair> result_;
};
