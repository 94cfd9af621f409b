// A set of object addresses kept in one flat table (open addressing), so
// that adding and removing one allocates nothing: the resource debugger
// passes every tracked object's address through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class VelaAddressSet {
 public:
  // False when the address was in the set already.
  bool Insert(uintptr_t address);
  // False when the address was not in the set.
  bool Erase(uintptr_t address);
  size_t Size() const { return size_; }
  // Every address in the set, in no order.
  std::vector<uintptr_t> Addresses() const;

 private:
  // Slots hold an address, or one of these two values, which no object
  // has: never used, and used once (a search goes on past it).
  static constexpr uintptr_t kEmpty = 0;
  static constexpr uintptr_t kRemoved = 1;

  size_t Find(uintptr_t address) const;  // the slot holding it, or the table's size
  void Rebuild(size_t capacity);

  std::vector<uintptr_t> slots_;
  size_t size_ = 0;
  size_t used_ = 0;  // slots holding an address or kRemoved
};
