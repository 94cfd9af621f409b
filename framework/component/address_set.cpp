#include "framework/component/address_set.h"

namespace {

// Addresses of objects share their low bits and step by the objects'
// sizes: every bit is mixed into the ones the table uses.
size_t Home(uintptr_t address, size_t capacity) {
  uint64_t x = address;
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  return static_cast<size_t>(x) & (capacity - 1);
}

}  // namespace

bool VelaAddressSet::Insert(uintptr_t address) {
  if (Find(address) != slots_.size()) return false;
  // At most half the slots used, so that searches stay short.
  if ((used_ + 1) * 2 > slots_.size()) Rebuild(size_ * 4 > slots_.size() ? slots_.size() * 2 : slots_.size());
  for (size_t slot = Home(address, slots_.size());; slot = (slot + 1) & (slots_.size() - 1)) {
    if (slots_[slot] == kEmpty || slots_[slot] == kRemoved) {
      used_ += slots_[slot] == kEmpty ? 1 : 0;
      slots_[slot] = address;
      ++size_;
      return true;
    }
  }
}

bool VelaAddressSet::Erase(uintptr_t address) {
  size_t slot = Find(address);
  if (slot == slots_.size()) return false;
  slots_[slot] = kRemoved;
  --size_;
  return true;
}

std::vector<uintptr_t> VelaAddressSet::Addresses() const {
  std::vector<uintptr_t> addresses;
  addresses.reserve(size_);
  for (uintptr_t slot : slots_)
    if (slot != kEmpty && slot != kRemoved) addresses.push_back(slot);
  return addresses;
}

size_t VelaAddressSet::Find(uintptr_t address) const {
  if (slots_.empty() || address == kEmpty || address == kRemoved) return slots_.size();
  for (size_t slot = Home(address, slots_.size());; slot = (slot + 1) & (slots_.size() - 1)) {
    if (slots_[slot] == address) return slot;
    if (slots_[slot] == kEmpty) return slots_.size();
  }
}

// A new table of the capacity (a power of two) holding the addresses, the
// removed slots gone.
void VelaAddressSet::Rebuild(size_t capacity) {
  if (capacity < 64) capacity = 64;
  std::vector<uintptr_t> old;
  old.swap(slots_);
  slots_.assign(capacity, kEmpty);
  size_ = 0;
  used_ = 0;
  for (uintptr_t address : old)
    if (address != kEmpty && address != kRemoved) Insert(address);
}
