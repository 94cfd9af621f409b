/*
 * Implements the owned byte buffer's allocation and the zero-terminated string's growth on top of
 * it. Bytes come from malloc and go back with free, and a failed allocation throws std::bad_alloc.
 * Reallocate drops the contents and Resize keeps a prefix. VelaString's setters go through
 * SetStringLength, which grows only when needed and always writes the terminator.
 */
#include "framework/component/vela_data.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

void VelaData::Reallocate(size_t n) {
  std::free(data_);
  data_ = nullptr;
  capacity_ = 0;
  length_ = 0;
  if (n == 0) return;
  data_ = static_cast<uint8_t*>(std::malloc(n));
  if (!data_) throw std::bad_alloc();
  capacity_ = n;
}

void VelaData::Resize(size_t n) {
  if (n == 0) {
    Clear();
    return;
  }
  auto* grown = static_cast<uint8_t*>(std::malloc(n));
  if (!grown) throw std::bad_alloc();
  if (data_) std::memcpy(grown, data_, std::min(capacity_, n));
  std::free(data_);
  data_ = grown;
  capacity_ = n;
  // The length is clipped so it never exceeds the new capacity: a 10-byte length resized to 4
  // becomes 4.
  length_ = std::min(length_, n);
}

void VelaData::Clear() {
  std::free(data_);
  data_ = nullptr;
  capacity_ = 0;
  length_ = 0;
  extra_ = 0;
}

void VelaData::Assign(const VelaData& other) {
  Reallocate(other.capacity_);
  // The whole capacity is copied, not just the length, so bytes past the length come along too.
  if (other.data_ && other.capacity_) std::memcpy(data_, other.data_, other.capacity_);
  length_ = other.length_;
  extra_ = other.extra_;
}

void VelaString::SetStringLength(size_t n) {
  // 2 to the power of the bit length of n + 1: 16 bytes for 9 characters.
  size_t room = size_t{1} << std::bit_width(n + 1);
  // Room is always greater than n, so writing the terminator at data_[n] fits. A string that
  // already has the room keeps its buffer; capacity never shrinks here.
  if (room > capacity_) Resize(room);
  length_ = n;
  data_[n] = 0;
}

void VelaString::Set(std::string_view text) {
  SetStringLength(text.size());
  if (!text.empty()) std::memcpy(data_, text.data(), text.size());
}

void VelaString::Append(std::string_view text) {
  size_t old = length_;
  // The text may live inside this string: copy it before growing.
  std::string copy(text);
  SetStringLength(old + copy.size());
  if (!copy.empty()) std::memcpy(data_ + old, copy.data(), copy.size());
}
