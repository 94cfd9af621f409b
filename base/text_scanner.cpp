/*
 * Moves the scanner's cursor over Shift-JIS text, stepping by vela_sjis::CharLength so that a lead
 * byte and its trail byte are taken together. MatchesAt compares a literal with the text one
 * character at a time, and both Match and ReadUntil are built on it. ReadInt parses a decimal
 * number that saturates.
 */
#include "base/text_scanner.h"

#include <limits>

#include "base/ascii.h"

VelaTextScanner::VelaTextScanner(std::string_view text, Storage storage, Lines lines)
    : multi_line_(lines == Lines::kMulti) {
  // With kCopy, text_ views copy_, which is why the class forbids copying: a copied view would
  // point into another object's string.
  if (storage == Storage::kCopy) {
    copy_.assign(text);
    text_ = copy_;
  } else {
    text_ = text;
  }
}

uint16_t VelaTextScanner::Code() const {
  size_t n = CharLength();
  if (n == 0) return 0;
  auto byte = [this](size_t i) { return static_cast<uint16_t>(static_cast<unsigned char>(text_[i])); };
  // For example, lead 0x82 and trail 0xA0 give the code 0x82A0.
  return n == 1 ? byte(pos_) : static_cast<uint16_t>(byte(pos_) << 8 | byte(pos_ + 1));
}

void VelaTextScanner::TakeChar(std::string* out) {
  out->append(Char());
  Advance();
}

bool VelaTextScanner::MatchesAt(size_t position, std::string_view literal, bool ignore_case, size_t* length) const {
  size_t at = position;
  for (size_t i = 0; i < literal.size();) {
    if (at >= text_.size()) return false;
    size_t want = vela_sjis::CharLength(literal, i);
    size_t have = vela_sjis::CharLength(text_, at);
    // A two-byte character never matches two single bytes, so a trail byte is never matched on its
    // own.
    if (want != have) return false;
    if (want == 1) {
      char a = literal[i], b = text_[at];
      if (ignore_case ? vela_ascii::ToLower(a) != vela_ascii::ToLower(b) : a != b) return false;
    } else if (literal.substr(i, 2) != text_.substr(at, 2)) {
      return false;
    }
    i += want;
    at += have;
  }
  *length = at - position;
  return true;
}

bool VelaTextScanner::Match(std::string_view literal, bool ignore_case) {
  size_t length = 0;
  if (literal.empty() || !MatchesAt(pos_, literal, ignore_case, &length)) return false;
  pos_ += length;
  return true;
}

bool VelaTextScanner::ReadUntil(std::string_view literal, std::string* out) {
  size_t length = 0;
  // Candidates start only at character starts, so a match is never found beginning on a trail
  // byte.
  for (size_t at = pos_; at < text_.size(); at += vela_sjis::CharLength(text_, at)) {
    if (!MatchesAt(at, literal, false, &length)) continue;
    out->append(text_.substr(pos_, at - pos_));
    pos_ = at;
    return true;
  }
  return false;
}

void VelaTextScanner::SkipBlanks() {
  while (!AtEnd() && IsBlank(text_[pos_])) ++pos_;
}

bool VelaTextScanner::ReadInt(int32_t* value) {
  size_t at = pos_;
  bool negative = false;
  if (at < text_.size() && (text_[at] == '+' || text_[at] == '-')) negative = text_[at++] == '-';
  if (at >= text_.size() || !vela_ascii::IsDigit(text_[at])) return false;
  int64_t magnitude = 0;
  // kLimit is 2^31. Capping there stops a long run of digits from overflowing int64, and lets
  // "-2147483648" come out exact.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; at < text_.size() && vela_ascii::IsDigit(text_[at]); ++at) {
    magnitude = magnitude * 10 + (text_[at] - '0');
    if (magnitude > kLimit) magnitude = kLimit;
  }
  int64_t signed_value = negative ? -magnitude : magnitude;
  // Only a positive value can exceed the range: "99999999999" caps at 2^31 and becomes 2147483647.
  if (signed_value > std::numeric_limits<int32_t>::max()) signed_value = std::numeric_limits<int32_t>::max();
  *value = static_cast<int32_t>(signed_value);
  pos_ = at;
  return true;
}
