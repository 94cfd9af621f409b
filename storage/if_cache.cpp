/*
 * Implements the interface caches as a list ordered from most to least recently used, plus a hash
 * index from key to list position. Every operation holds section_, and the objects that get
 * dropped are gathered in a vector declared outside the locked block, so they are released only
 * after the lock is left. The monitor decides which entries count toward the limit and may be
 * dropped. Only the two key types instantiated at the end exist.
 */
#include "storage/if_cache.h"

#include "storage/cdb_data.h"

bool VelaIfCashDefaultMonitor::CanDrop(IUnknown* object, uint32_t, int32_t) {
  if (!object) return true;
  // The count left after a balanced AddRef/Release is the current count; 1 is
  // the cache's own reference.
  object->AddRef();
  return object->Release() == 1;
}

uint32_t VelaIfCashHash(std::string_view key) {
  // The same hash as the CDB's tables.
  return VelaCDBHash(key);
}

template <class Key, class KeyArg, class Hash>
VelaIfCashImpl<Key, KeyArg, Hash>::VelaIfCashImpl() : monitor_(new VelaIfCashDefaultMonitor()) {}

template <class Key, class KeyArg, class Hash>
VelaIfCashImpl<Key, KeyArg, Hash>::~VelaIfCashImpl() {
  Clear();
}

template <class Key, class KeyArg, class Hash>
void VelaIfCashImpl<Key, KeyArg, Hash>::Clear() {
  Dropped dropped;
  {
    VelaCriticalSection::Lock lock(section_);
    while (!order_.empty()) DropLocked(order_.begin(), &dropped);
  }
}

template <class Key, class KeyArg, class Hash>
void VelaIfCashImpl<Key, KeyArg, Hash>::SetLimit(uint64_t limit) {
  Dropped dropped;
  {
    VelaCriticalSection::Lock lock(section_);
    limit_ = limit;
    TrimLocked(&dropped);
  }
}

template <class Key, class KeyArg, class Hash>
uint64_t VelaIfCashImpl<Key, KeyArg, Hash>::GetLimit() {
  VelaCriticalSection::Lock lock(section_);
  return limit_;
}

template <class Key, class KeyArg, class Hash>
VelaResult VelaIfCashImpl<Key, KeyArg, Hash>::Find(KeyArg key, IUnknown** out) {
  if (!out) return E_FAIL;
  *out = nullptr;
  VelaCriticalSection::Lock lock(section_);
  auto found = index_.find(key);
  if (found == index_.end()) return E_FAIL;
  // splice moves the entry to the front without invalidating the iterators kept in index_.
  order_.splice(order_.begin(), order_, found->second);
  IUnknown* object = found->second->object.get();
  object->AddRef();
  *out = object;
  return S_OK;
}

template <class Key, class KeyArg, class Hash>
VelaResult VelaIfCashImpl<Key, KeyArg, Hash>::Insert(KeyArg key, IUnknown* object, uint32_t size, int32_t pin) {
  return InsertLocked(key, object, size, pin, 0);
}

template <class Key, class KeyArg, class Hash>
VelaResult VelaIfCashImpl<Key, KeyArg, Hash>::InsertCounted(KeyArg key, IUnknown* object, uint32_t size, int32_t pin) {
  return InsertLocked(key, object, size, pin, size);
}

// Everything happens under one hold of the lock; what is dropped is released
// after it.
template <class Key, class KeyArg, class Hash>
VelaResult VelaIfCashImpl<Key, KeyArg, Hash>::InsertLocked(KeyArg key, IUnknown* object, uint32_t size, int32_t pin,
                                                           uint64_t reserved) {
  if (!object) return E_FAIL;
  Dropped dropped;
  ref_ptr<IUnknown> held(object);
  {
    VelaCriticalSection::Lock lock(section_);
    // The old entry must go first: emplace keeps an existing key, so index_ would otherwise still
    // point at the old entry.
    if (auto old = index_.find(key); old != index_.end()) DropLocked(old->second, &dropped);
    order_.push_front(Entry{Key(key), std::move(held), size, pin});
    index_.emplace(order_.front().key, order_.begin());
    monitor_->OnAdd(object, size, pin);
    // The new entry is first in the sum; if it is droppable and alone exceeds the limit, it is
    // dropped at once while Insert still returns S_OK.
    TrimLocked(&dropped, reserved);
  }
  return S_OK;
}

template <class Key, class KeyArg, class Hash>
VelaResult VelaIfCashImpl<Key, KeyArg, Hash>::Remove(KeyArg key) {
  Dropped dropped;
  {
    VelaCriticalSection::Lock lock(section_);
    auto found = index_.find(key);
    if (found == index_.end()) return E_FAIL;
    DropLocked(found->second, &dropped);
  }
  return S_OK;
}

template <class Key, class KeyArg, class Hash>
void VelaIfCashImpl<Key, KeyArg, Hash>::Trim() {
  Dropped dropped;
  {
    VelaCriticalSection::Lock lock(section_);
    TrimLocked(&dropped);
  }
}

template <class Key, class KeyArg, class Hash>
void VelaIfCashImpl<Key, KeyArg, Hash>::GetStatistics(VelaIfCashStatistics* out) {
  if (!out) return;
  *out = VelaIfCashStatistics();
  VelaCriticalSection::Lock lock(section_);
  for (Entry& entry : order_) {
    ++out->count;
    out->total_size += entry.size;
    if (monitor_->CanDrop(entry.object.get(), entry.size, entry.pin)) continue;
    ++out->kept_count;
    out->kept_size += entry.size;
  }
}

template <class Key, class KeyArg, class Hash>
void VelaIfCashImpl<Key, KeyArg, Hash>::SetMonitor(IGIfCashMonitor* monitor) {
  VelaCriticalSection::Lock lock(section_);
  monitor_ = monitor ? ref_ptr<IGIfCashMonitor>(monitor) : ref_ptr<IGIfCashMonitor>(new VelaIfCashDefaultMonitor());
}

template <class Key, class KeyArg, class Hash>
void VelaIfCashImpl<Key, KeyArg, Hash>::DropLocked(typename Order::iterator entry, Dropped* dropped) {
  monitor_->OnDrop(entry->object.get(), entry->size, entry->pin);
  // Erasing from the index uses the entry's own key, so it must happen before the list node is
  // erased.
  index_.erase(entry->key);
  dropped->push_back(std::move(entry->object));
  order_.erase(entry);
}

template <class Key, class KeyArg, class Hash>
void VelaIfCashImpl<Key, KeyArg, Hash>::TrimLocked(Dropped* dropped, uint64_t reserved) {
  // Example: limit 100 and droppable sizes 40, 50, 30 from the front give sums 40, 90, 120, so
  // only the last is dropped; with reserved 30 the limit is 70 and the last two go. Reserved above
  // the limit leaves 0, which still keeps droppable entries of size 0.
  const uint64_t limit = limit_ > reserved ? limit_ - reserved : 0;
  uint64_t sum = 0;
  for (auto entry = order_.begin(); entry != order_.end();) {
    auto next = std::next(entry);
    if (monitor_->CanDrop(entry->object.get(), entry->size, entry->pin)) {
      sum += entry->size;
      if (sum > limit) DropLocked(entry, dropped);
    }
    entry = next;
  }
}

// The member definitions live only here, so these two key types are the only ones usable.
template class VelaIfCashImpl<std::string, std::string_view, VelaIfCashStringHash>;
template class VelaIfCashImpl<uint32_t, uint32_t, std::hash<uint32_t>>;
