/*
 * Keeps the name dialog's state and moves it on input, with nothing drawn. Focus travels down from
 * the fields to the character grid, its command row and the OK and cancel buttons, and back up.
 * Decide acts on whatever the focus stands on. Confirm hands both texts to VelaJudgeNames and
 * either stores the result and finishes or resets the fields. Type, RefuseText and Confirm replace
 * the messages the dialog shows.
 */
#include "screens/name_form.h"

#include <algorithm>

namespace {

using Area = VelaNameSpot::Area;

constexpr int32_t kLastRow = kVelaKanaRows - 1;
constexpr int32_t kLastColumn = kVelaKanaColumns - 1;
// Columns covered by each command under the grid. Down divides a column by it to find the command,
// and Up multiplies back. With 10 columns and 5 commands it is 2, so column 7 leads down to
// command 3.
constexpr int32_t kCommandWidth = kVelaKanaColumns / kVelaKanaCommandCount;

VelaNameMessage Unconvertible() { return {"入力できない文字です", "シフトJISにない文字は入力できません"}; }
VelaNameMessage Full() { return {"制限文字数を超えています", "これ以上は入力できません"}; }

}  // namespace

// SetText cuts each name to the field's capacity; active_ and focus_ start on the family field.
VelaNameForm::VelaNameForm(const VelaNamePair& start, VelaReservedNames reserved)
    : start_(start), reserved_(std::move(reserved)) {
  fields_[kFamily].SetText(start.family);
  fields_[kGiven].SetText(start.given);
}

void VelaNameForm::Type(std::string_view text) {
  // Insert returns false after a partial insert, so the part that fit stays and the limit is told.
  // A success clears any message still shown.
  if (Active().Insert(text))
    messages_.clear();
  else
    Tell({Full()});
}

void VelaNameForm::RefuseText() { Tell({Unconvertible()}); }

// Goes through FocusOn, so the field typed into follows the focus.
void VelaNameForm::NextField() { FocusOn({Area::kField, active_ == kFamily ? kGiven : kFamily}); }

void VelaNameForm::FocusOn(VelaNameSpot spot) {
  focus_ = spot;
  // Other areas leave active_ alone, so characters picked in the grid go into the last field
  // focused. Any index but kGiven means the family field.
  if (spot.area == Area::kField) active_ = spot.index == kGiven ? kGiven : kFamily;
}

void VelaNameForm::MoveInGrid(int32_t row, int32_t column) {
  // Clamping stops movement at the edges without wrapping: Left at column 0 asks for column -1 and
  // stays at 0.
  focus_ = {Area::kGrid, std::clamp(row, 0, kLastRow) * kVelaKanaColumns + std::clamp(column, 0, kLastColumn)};
}

void VelaNameForm::Left() {
  switch (focus_.area) {
    case Area::kField:
      // Leaving the given field at caret 0 moves to the family field with its caret where it was.
      if (Active().Caret() > 0)
        Active().Left();
      else if (active_ == kGiven)
        FocusOn({Area::kField, kFamily});
      return;
    case Area::kGrid:
      MoveInGrid(focus_.index / kVelaKanaColumns, focus_.index % kVelaKanaColumns - 1);
      return;
    case Area::kCommand:
    case Area::kButton:
      // Commands and buttons stop at index 0.
      focus_.index = std::max(focus_.index - 1, 0);
      return;
  }
}

void VelaNameForm::Right() {
  switch (focus_.area) {
    case Area::kField:
      if (Active().Caret() < Active().Text().size()) {
        Active().Right();
      } else if (active_ == kFamily) {
        FocusOn({Area::kField, kGiven});
        // Entering the given field from the right puts its caret at the start.
        Active().Home();
      }
      return;
    case Area::kGrid:
      MoveInGrid(focus_.index / kVelaKanaColumns, focus_.index % kVelaKanaColumns + 1);
      return;
    case Area::kCommand:
      focus_.index = std::min(focus_.index + 1, kVelaKanaCommandCount - 1);
      return;
    case Area::kButton:
      // Both buttons move right to cancel.
      focus_.index = kCancelButton;
      return;
  }
}

void VelaNameForm::Up() {
  switch (focus_.area) {
    case Area::kField:
      return;
    case Area::kGrid:
      // From the top row, the left half of the columns leads to the family field and the right
      // half to the given field.
      if (focus_.index / kVelaKanaColumns == 0)
        FocusOn({Area::kField, focus_.index % kVelaKanaColumns < kVelaKanaColumns / 2 ? kFamily : kGiven});
      else
        focus_.index -= kVelaKanaColumns;
      return;
    case Area::kCommand:
      // Up from a command lands on the last grid row at that command's first column.
      MoveInGrid(kLastRow, focus_.index * kCommandWidth);
      return;
    case Area::kButton:
      // OK goes up to command 1, cancel to command 3.
      focus_ = {Area::kCommand, focus_.index == kOkButton ? 1 : 3};
      return;
  }
}

void VelaNameForm::Down() {
  switch (focus_.area) {
    case Area::kField:
      // The family field leads to column 2 of the top row and the given field to column 7, both
      // clamped to the last column.
      MoveInGrid(0, focus_.index == kFamily ? 2 : 7);
      return;
    case Area::kGrid:
      if (focus_.index / kVelaKanaColumns == kLastRow)
        focus_ = {Area::kCommand, focus_.index % kVelaKanaColumns / kCommandWidth};
      else
        focus_.index += kVelaKanaColumns;
      return;
    case Area::kCommand:
      // Integer halving: with 5 commands, 5/2 = 2, so commands 0 and 1 lead to OK and 2 to 4 to
      // cancel.
      focus_ = {Area::kButton, focus_.index < kVelaKanaCommandCount / 2 ? kOkButton : kCancelButton};
      return;
    case Area::kButton:
      return;
  }
}

void VelaNameForm::Decide() {
  switch (focus_.area) {
    case Area::kField:
      Confirm();
      return;
    case Area::kGrid:
      // An empty cell types nothing and leaves the messages alone.
      if (const std::string cell = VelaKanaAt(page_, focus_.index / kVelaKanaColumns, focus_.index % kVelaKanaColumns);
          !cell.empty())
        Type(cell);
      return;
    case Area::kCommand:
      switch (static_cast<VelaKanaCommand>(focus_.index)) {
        case VelaKanaCommand::kHiragana:
          page_ = VelaKanaPage::kHiragana;
          return;
        case VelaKanaCommand::kKatakana:
          page_ = VelaKanaPage::kKatakana;
          return;
        case VelaKanaCommand::kAlphanumeric:
          page_ = VelaKanaPage::kAlphanumeric;
          return;
        case VelaKanaCommand::kDelete:
          Backspace();
          return;
        case VelaKanaCommand::kDecide:
          Confirm();
          return;
      }
      // An index matching no VelaKanaCommand does nothing.
      return;
    case Area::kButton:
      if (focus_.index == kOkButton)
        Confirm();
      else
        Cancel();
      return;
  }
}

void VelaNameForm::Confirm() {
  // Once done, a further Confirm cannot overwrite the result or the fields.
  if (!CanConfirm() || done_) return;
  VelaNameVerdict verdict = VelaJudgeNames(fields_[kFamily].Text(), fields_[kGiven].Text(), reserved_);
  // The verdict's messages replace the shown ones whether or not the names pass.
  Tell(std::move(verdict.messages));
  if (verdict.accepted) {
    // The stored names are the verdict's, which may differ from the field texts.
    result_ = VelaNamePair{verdict.family, verdict.given};
    done_ = true;
    return;
  }
  // A refusal refills the fields with the start names when the verdict asks for it, else with the
  // verdict's names; SetText puts each caret at the end and drops any composition.
  const VelaNamePair shown = verdict.restore ? start_ : VelaNamePair{verdict.family, verdict.given};
  fields_[kFamily].SetText(shown.family);
  fields_[kGiven].SetText(shown.given);
}
