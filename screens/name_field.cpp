#include "screens/name_field.h"

#include "base/sjis.h"

namespace {

// The boundary of the character before pos (text is walked from its start,
// since a trail byte can look like a lead byte).
size_t PreviousBoundary(std::string_view text, size_t pos) {
  size_t previous = 0;
  for (size_t i = 0; i < pos && i < text.size(); i += vela_sjis::CharLength(text, i)) previous = i;
  return previous;
}

// The longest run of whole characters of text within room bytes.
size_t FittingBytes(std::string_view text, size_t room) {
  size_t end = 0;
  while (end < text.size()) {
    const size_t next = end + vela_sjis::CharLength(text, end);
    if (next > room) break;
    end = next;
  }
  return end;
}

}  // namespace

void VelaNameField::SetText(std::string_view text) {
  text_ = std::string(text.substr(0, FittingBytes(text, kCapacity)));
  caret_ = text_.size();
  preedit_.clear();
  preedit_cursor_ = 0;
}

bool VelaNameField::Insert(std::string_view text) {
  const size_t fit = FittingBytes(text, kCapacity - text_.size());
  text_.insert(caret_, text.substr(0, fit));
  caret_ += fit;
  return fit == text.size();
}

void VelaNameField::Backspace() {
  if (caret_ == 0) return;
  const size_t from = PreviousBoundary(text_, caret_);
  text_.erase(from, caret_ - from);
  caret_ = from;
}

void VelaNameField::Delete() {
  if (caret_ >= text_.size()) return;
  text_.erase(caret_, vela_sjis::CharLength(text_, caret_));
}

void VelaNameField::Left() { caret_ = PreviousBoundary(text_, caret_); }

void VelaNameField::Right() {
  if (caret_ < text_.size()) caret_ += vela_sjis::CharLength(text_, caret_);
}

void VelaNameField::SetPreedit(std::string_view text, size_t cursor) {
  preedit_ = text;
  preedit_cursor_ = cursor > preedit_.size() ? preedit_.size() : cursor;
}

std::string VelaNameField::Shown() const {
  std::string shown = text_;
  shown.insert(caret_, preedit_);
  return shown;
}
