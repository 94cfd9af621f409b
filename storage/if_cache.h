// Interface caches: size-limited, thread-safe, least-recently-used stores of
// component objects. The picture manager names pictures by path
// (VelaIfCash, string keys); the glyph maker and the stream manager's archive
// cache use the same design (VelaIfCash2 and VelaIfCash3 with 32-bit keys,
// VelaIfCash for archives by path).
//
// Every entry has a size; the limit bounds the sum of the sizes of the
// entries that may be dropped. The monitor decides which may: by default an
// object may be dropped only when the cache holds the last reference to it,
// so objects in use elsewhere stay cached and do not count against the limit.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/component/critical_section.h"
#include "framework/component/ref_ptr.h"
#include "framework/component/unknown.h"

// Decides which entries may be dropped and hears of every entry added to or
// dropped from a cache. Called with the cache's lock held: a monitor must not
// call back into the cache.
class IGIfCashMonitor : public IUnknown {
 public:
  virtual bool CanDrop(IUnknown* object, uint32_t size, int32_t pin) = 0;
  virtual void OnAdd(IUnknown* object, uint32_t size, int32_t pin) = 0;
  virtual void OnDrop(IUnknown* object, uint32_t size, int32_t pin) = 0;
};

// The default monitor: drops an object only when the cache holds its last
// reference; hears nothing.
class VelaIfCashDefaultMonitor final : public VelaPlainCounted<IGIfCashMonitor> {
 public:
  bool CanDrop(IUnknown* object, uint32_t size, int32_t pin) override;
  void OnAdd(IUnknown*, uint32_t, int32_t) override {}
  void OnDrop(IUnknown*, uint32_t, int32_t) override {}
};

// The limit of a new cache: none until its owner sets one.
inline constexpr uint64_t kVelaIfCashNoLimit = UINT64_MAX;

// What a cache holds; "kept" entries are those the monitor does not let go.
struct VelaIfCashStatistics {
  uint32_t count = 0;
  uint64_t total_size = 0;
  uint32_t kept_count = 0;
  uint64_t kept_size = 0;
};

// The operations of both kinds of cache, by key type.
template <class KeyArg>
class IGIfCashOf : public IUnknown {
 public:
  // Drops every entry.
  virtual void Clear() = 0;
  // Sets the limit and trims to it.
  virtual void SetLimit(uint64_t limit) = 0;
  virtual uint64_t GetLimit() = 0;
  // The object with a reference for the caller, made most recently used; or
  // E_FAIL (*out null) when the key is not cached.
  virtual VelaResult Find(KeyArg key, IUnknown** out) = 0;
  // Replaces any entry of the key, adds the object as the most recently used
  // entry (the cache keeps a reference), then trims. The pin is kept for the
  // monitor. E_FAIL for a null object.
  virtual VelaResult Insert(KeyArg key, IUnknown* object, uint32_t size, int32_t pin) = 0;
  // The same for an object its caller still holds (which the monitor would
  // not count): the other entries are trimmed to the limit less its size,
  // in the same operation, so the limit itself never changes.
  virtual VelaResult InsertCounted(KeyArg key, IUnknown* object, uint32_t size, int32_t pin) = 0;
  // E_FAIL when the key is not cached.
  virtual VelaResult Remove(KeyArg key) = 0;
  // From the most recently used entry on, sums the sizes of the droppable
  // entries; every droppable entry that brings the sum over the limit, and
  // every droppable entry after it, is dropped.
  virtual void Trim() = 0;
  virtual void GetStatistics(VelaIfCashStatistics* out) = 0;
  // Null restores the default monitor.
  virtual void SetMonitor(IGIfCashMonitor* monitor) = 0;
};

using IGIfCash1 = IGIfCashOf<std::string_view>;  // string keys
using IGIfCash2 = IGIfCashOf<uint32_t>;          // 32-bit keys

// The hash of a string key: from 81,504,169, each byte c (signed) makes
// h = c + h * 97 - 32 in 32-bit arithmetic.
uint32_t VelaIfCashHash(std::string_view key);

struct VelaIfCashStringHash {
  using is_transparent = void;
  size_t operator()(std::string_view key) const { return VelaIfCashHash(key); }
};

// The cache itself, for a stored key type and the key type of the interface.
template <class Key, class KeyArg, class Hash>
class VelaIfCashImpl : public VelaTracked<IGIfCashOf<KeyArg>> {
 public:
  VelaIfCashImpl();
  ~VelaIfCashImpl() override;

  void Clear() override;
  void SetLimit(uint64_t limit) override;
  uint64_t GetLimit() override;
  VelaResult Find(KeyArg key, IUnknown** out) override;
  VelaResult Insert(KeyArg key, IUnknown* object, uint32_t size, int32_t pin) override;
  VelaResult InsertCounted(KeyArg key, IUnknown* object, uint32_t size, int32_t pin) override;
  VelaResult Remove(KeyArg key) override;
  void Trim() override;
  void GetStatistics(VelaIfCashStatistics* out) override;
  void SetMonitor(IGIfCashMonitor* monitor) override;

 private:
  struct Entry {
    Key key;
    ref_ptr<IUnknown> object;  // the cache's one reference
    uint32_t size = 0;
    int32_t pin = 0;
  };
  using Order = std::list<Entry>;  // most recently used first
  using Dropped = std::vector<ref_ptr<IUnknown>>;

  // Unlinks an entry (telling the monitor); its object goes to *dropped so
  // that it is released after the lock is left: releasing may run code that
  // uses the cache.
  void DropLocked(typename Order::iterator entry, Dropped* dropped);
  // Trims to the limit less reserved.
  void TrimLocked(Dropped* dropped, uint64_t reserved = 0);
  VelaResult InsertLocked(KeyArg key, IUnknown* object, uint32_t size, int32_t pin, uint64_t reserved);

  VelaCriticalSection section_;
  Order order_;
  std::unordered_map<Key, typename Order::iterator, Hash, std::equal_to<>> index_;
  uint64_t limit_ = kVelaIfCashNoLimit;
  ref_ptr<IGIfCashMonitor> monitor_;
};

using VelaIfCashStringBase = VelaIfCashImpl<std::string, std::string_view, VelaIfCashStringHash>;
using VelaIfCashNumberBase = VelaIfCashImpl<uint32_t, uint32_t, std::hash<uint32_t>>;

// String keys (pictures by path, archives by path).
class VelaIfCash final : public VelaIfCashStringBase {};
// 32-bit keys (glyphs by code and font set).
class VelaIfCash2 final : public VelaIfCashNumberBase {};
// 32-bit keys: a second class of the same kind, for a second shared cache.
class VelaIfCash3 final : public VelaIfCashNumberBase {};

// Typed lookups: an empty reference when the key is missing or the object is
// of another type.
template <class T>
ref_ptr<T> VelaIfCashFind(IGIfCash1* cache, std::string_view key) {
  IUnknown* object = nullptr;
  if (!cache || Failed(cache->Find(key, &object)) || !object) return nullptr;
  return ref_ptr<IUnknown>::Adopt(object).template DynamicCast<T>();
}
template <class T>
ref_ptr<T> VelaIfCashFind(IGIfCash2* cache, uint32_t key) {
  IUnknown* object = nullptr;
  if (!cache || Failed(cache->Find(key, &object)) || !object) return nullptr;
  return ref_ptr<IUnknown>::Adopt(object).template DynamicCast<T>();
}
