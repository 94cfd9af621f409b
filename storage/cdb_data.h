// The five value classes of the CDB, and the names and tables they share
// with the nodes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/sjis.h"
#include "storage/cdb.h"

// ---- names -----------------------------------------------------------------

inline bool VelaIsCDBSeparator(char c) { return c == '/' || c == '\\'; }

// The table hash of a name: from 81,504,169, each byte b (signed) makes
// hash = b + 97 * hash - 32, in 32-bit arithmetic.
uint32_t VelaCDBHash(std::string_view name);
// False when a separator stands outside a double-byte character.
bool VelaCDBIsValidName(std::string_view name);
// As above, reporting a bad name as a system error.
bool VelaCDBCheckName(std::string_view name);

// A table key: a name and its hash. Tables look names up without copying
// them through VelaCDBKeyView.
struct VelaCDBKeyView {
  std::string_view name;
  uint32_t hash;
  explicit VelaCDBKeyView(std::string_view n) : name(n), hash(VelaCDBHash(n)) {}
};
struct VelaCDBKey {
  std::string name;
  uint32_t hash;
  explicit VelaCDBKey(const VelaCDBKeyView& view) : name(view.name), hash(view.hash) {}
};
struct VelaCDBKeyHash {
  using is_transparent = void;
  size_t operator()(const VelaCDBKey& key) const { return key.hash; }
  size_t operator()(const VelaCDBKeyView& key) const { return key.hash; }
};
struct VelaCDBKeyEqual {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return a.hash == b.hash && a.name == b.name;
  }
};

// A table of named component objects; holds one reference to each entry.
template <class T>
class VelaCDBTable {
 public:
  using Map = std::unordered_map<VelaCDBKey, T*, VelaCDBKeyHash, VelaCDBKeyEqual>;

  VelaCDBTable() = default;
  VelaCDBTable(const VelaCDBTable&) = delete;
  VelaCDBTable& operator=(const VelaCDBTable&) = delete;
  ~VelaCDBTable() { Clear(); }

  T* Find(const VelaCDBKeyView& key) const {
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : it->second;
  }
  // Stores the object under the name, releasing what was there before.
  void Put(const VelaCDBKeyView& key, T* object) {
    object->AddRef();
    auto it = map_.find(key);
    if (it == map_.end()) {
      map_.emplace(VelaCDBKey(key), object);
      return;
    }
    T* old = it->second;
    it->second = object;
    old->Release();
  }
  // The removed object, still referenced by the caller's returned count, or
  // null. The caller releases it.
  T* Take(const VelaCDBKeyView& key) {
    auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    T* object = it->second;
    map_.erase(it);
    return object;
  }
  void Clear() {
    Map old;
    old.swap(map_);
    for (auto& entry : old) entry.second->Release();
  }
  void Swap(VelaCDBTable& other) { map_.swap(other.map_); }
  size_t Size() const { return map_.size(); }
  const Map& Entries() const { return map_; }

 private:
  Map map_;
};

// ---- values ----------------------------------------------------------------

// The name and type shared by every value class.
template <class Interface, int32_t kType>
class VelaCDBDataImpl : public VelaTracked<Interface> {
 public:
  static constexpr int32_t kTypeCode = kType;

  const char* GetName() override { return name_.c_str(); }
  VelaResult SetName(std::string_view name) override {
    if (!VelaCDBCheckName(name)) return E_FAIL;
    name_.assign(name);
    return S_OK;
  }
  int32_t GetType() override { return kType; }

 private:
  std::string name_;
};

class VelaCDBDataLong final : public VelaCDBDataImpl<IGCDBDataLong, kCDBTypeLong> {
 public:
  VelaResult Set(int32_t value) override {
    value_ = value;
    return S_OK;
  }
  int32_t Get() override { return value_; }

 private:
  int32_t value_ = 0;
};

class VelaCDBDataString final : public VelaCDBDataImpl<IGCDBDataString, kCDBTypeString> {
 public:
  VelaResult Set(std::string_view text) override {
    text_.assign(text);
    return S_OK;
  }
  const char* Get() override { return text_.c_str(); }
  // The stored bytes, for the stored form.
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

class VelaCDBDataLongArray final : public VelaCDBDataImpl<IGCDBDataLongArray, kCDBTypeLongArray> {
 public:
  VelaResult SetAt(int32_t value, int32_t index) override;
  int32_t GetAt(int32_t index) override;
  int32_t GetCount() override { return static_cast<int32_t>(values_.size()); }
  // Whole content at once, for loading (not bound by the growth limit).
  void Assign(std::vector<int32_t> values) { values_ = std::move(values); }
  const std::vector<int32_t>& Values() const { return values_; }

 private:
  std::vector<int32_t> values_;
};

class VelaCDBDataStringArray final : public VelaCDBDataImpl<IGCDBDataStringArray, kCDBTypeStringArray> {
 public:
  VelaResult SetAt(std::string_view text, int32_t index) override;
  const char* GetAt(int32_t index) override;
  int32_t GetCount() override { return static_cast<int32_t>(texts_.size()); }
  void Assign(std::vector<std::string> texts) { texts_ = std::move(texts); }
  const std::vector<std::string>& Texts() const { return texts_; }

 private:
  std::vector<std::string> texts_;
};

class VelaCDBDataBinary final : public VelaCDBDataImpl<IGCDBDataBinary, kCDBTypeBinary> {
 public:
  ~VelaCDBDataBinary() override;
  VelaResult SetBuffer(IGBuffer* buffer) override;
  VelaResult SetData(const void* bytes, uint32_t size) override;
  VelaResult GetBuffer(IGBuffer** out) override;
  VelaResult GetData(uint8_t** bytes, uint32_t* size) override;
  uint32_t GetSize() override;
  uint8_t* GetPointer() override;

 private:
  IGBuffer* buffer_ = nullptr;  // one reference held
};

// A new byte buffer from the interface manager (a plain VelaBuffer when no
// manager runs), with one reference for the caller; null if out of memory.
IGBuffer* VelaCDBNewBuffer(uint32_t size);
