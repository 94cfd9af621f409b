// The shared reference of the engine.
//
// A reference holds a cached pointer and a shared holder. The holder counts
// strong and total (strong + weak) references and disposes of the object when
// the last strong reference goes; an owner may also dispose of the object for
// everybody at once (Invalidate), after which every sharer sees null.
// Component objects are held through a com_ref_object, which owns one count of
// the object; plain objects through a nonarray or array holder, which delete.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "framework/component/unknown.h"

class ref_object_base {
 public:
  virtual ~ref_object_base() = default;
  virtual void DisposeHeld() = 0;
  virtual void* GetHeld() const = 0;

  int32_t strong = 0;
  int32_t total = 0;
  bool owns = false;
};

template <class T>
class nonarray_ref_object final : public ref_object_base {
 public:
  explicit nonarray_ref_object(T* held) : held_(held) {}
  ~nonarray_ref_object() override = default;
  void DisposeHeld() override {
    delete held_;
    held_ = nullptr;
  }
  void* GetHeld() const override { return const_cast<std::remove_const_t<T>*>(held_); }

 private:
  T* held_;
};

template <class T>
class array_ref_object final : public ref_object_base {
 public:
  explicit array_ref_object(T* held) : held_(held) {}
  void DisposeHeld() override {
    delete[] held_;
    held_ = nullptr;
  }
  void* GetHeld() const override { return held_; }

 private:
  T* held_;
};

class com_ref_object final : public ref_object_base {
 public:
  explicit com_ref_object(IUnknown* held = nullptr) : held_(held) {}
  void DisposeHeld() override {
    IUnknown* held = held_;
    held_ = nullptr;
    if (held) held->Release();
  }
  void* GetHeld() const override { return held_; }
  // The slot a creating call writes its new object into.
  IUnknown** Slot() { return &held_; }

 private:
  IUnknown* held_;
};

template <class T>
class ref_ptr {
 public:
  ref_ptr() = default;
  ref_ptr(std::nullptr_t) {}

  // From a component pointer: adds one reference that the holder owns.
  // From a plain object pointer: takes ownership and deletes it at the end.
  ref_ptr(T* object) {
    if (!object) return;
    if constexpr (std::is_base_of_v<IUnknown, T>) {
      object->AddRef();
      Attach(object, true, new com_ref_object(object));
    } else {
      Attach(object, true, nullptr);
    }
  }

  ref_ptr(const ref_ptr& other) { CopyFrom(other, false); }
  ref_ptr(ref_ptr&& other) noexcept { Steal(other); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  ref_ptr(const ref_ptr<U>& other) {
    CopyFrom(other, false);
  }

  ~ref_ptr() { reset(); }

  ref_ptr& operator=(const ref_ptr& other) {
    if (this != &other) {
      ref_ptr copy(other);
      swap(copy);
    }
    return *this;
  }
  ref_ptr& operator=(ref_ptr&& other) noexcept {
    if (this != &other) {
      reset();
      Steal(other);
    }
    return *this;
  }
  ref_ptr& operator=(T* object) {
    ref_ptr copy(object);
    swap(copy);
    return *this;
  }
  ref_ptr& operator=(std::nullptr_t) {
    reset();
    return *this;
  }

  // Takes over a reference the caller already owns (a freshly created object):
  // no count is added.
  static ref_ptr Adopt(T* object) {
    ref_ptr result;
    if (!object) return result;
    static_assert(std::is_base_of_v<IUnknown, T>, "only component objects carry counts");
    result.Attach(object, true, new com_ref_object(object));
    return result;
  }

  // Attaches an object to an empty reference with an explicit holder.
  void Attach(T* object, bool owns, ref_object_base* holder) {
    reset();
    if (!holder) {
      if constexpr (std::is_base_of_v<IUnknown, T>)
        holder = new com_ref_object(object);  // takes over one count of the object
      else
        holder = new nonarray_ref_object<T>(object);
    }
    holder->strong = 1;
    holder->total = 1;
    holder->owns = owns;
    holder_ = holder;
    ptr_ = object;
    weak_ = false;
  }

  // A copy that does not keep the object alive.
  ref_ptr Weak() const {
    ref_ptr result;
    result.CopyFrom(*this, true);
    return result;
  }

  // Disposes of the object for every reference sharing this holder.
  void Invalidate() {
    if (!holder_ || !holder_->owns) return;
    holder_->DisposeHeld();
    holder_->strong = 0;
  }

  void reset() {
    ref_object_base* holder = holder_;
    bool weak = weak_;
    holder_ = nullptr;
    ptr_ = nullptr;
    weak_ = false;
    if (!holder) return;
    if (!weak && holder->strong > 0) --holder->strong;
    --holder->total;
    if (holder->strong == 0 && holder->owns && holder->GetHeld()) holder->DisposeHeld();
    if (holder->total == 0) delete holder;
  }

  // An object created into the holder after the reference was attached
  // (the holder's slot passed to CreateInstance) is taken from the holder
  // at the first look and cached.
  T* get() const {
    if (!holder_ || holder_->GetHeld() == nullptr) return nullptr;
    if (!ptr_ && holder_->total > 0) ptr_ = HeldObject(holder_);
    return ptr_;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool is_weak() const { return weak_; }
  ref_object_base* holder() const { return holder_; }

  void swap(ref_ptr& other) noexcept {
    std::swap(ptr_, other.ptr_);
    std::swap(holder_, other.holder_);
    std::swap(weak_, other.weak_);
  }

  template <class U>
  ref_ptr<U> StaticCast() const {
    ref_ptr<U> result;
    result.CopyRaw(static_cast<U*>(ptr_), holder_, weak_);
    return result;
  }
  // Navigation between interfaces: an empty reference when the object does
  // not implement U.
  template <class U>
  ref_ptr<U> DynamicCast() const {
    ref_ptr<U> result;
    if (U* cast = dynamic_cast<U*>(get())) result.CopyRaw(cast, holder_, weak_);
    return result;
  }

 private:
  template <class U>
  friend class ref_ptr;

  template <class U>
  void CopyFrom(const ref_ptr<U>& other, bool weak) {
    if (!other.holder_ || other.get() == nullptr) return;  // object gone: stay empty
    CopyRaw(other.ptr_, other.holder_, weak || other.weak_);
  }
  void CopyRaw(T* ptr, ref_object_base* holder, bool weak) {
    ptr_ = ptr;
    holder_ = holder;
    weak_ = weak;
    if (!holder_) return;
    if (!weak_) ++holder_->strong;
    ++holder_->total;
  }
  void Steal(ref_ptr& other) {
    ptr_ = other.ptr_;
    holder_ = other.holder_;
    weak_ = other.weak_;
    other.ptr_ = nullptr;
    other.holder_ = nullptr;
    other.weak_ = false;
  }

  // The holder's object as a T. A component holder keeps the IUnknown its
  // slot received; every interface derives from IUnknown alone, so that is
  // the address of the interface too. (T may be incomplete here.)
  static T* HeldObject(ref_object_base* holder) { return static_cast<T*>(holder->GetHeld()); }

  mutable T* ptr_ = nullptr;
  ref_object_base* holder_ = nullptr;
  bool weak_ = false;
};

template <class T, class U>
bool operator==(const ref_ptr<T>& a, const ref_ptr<U>& b) {
  return a.get() == b.get();
}
template <class T>
bool operator==(const ref_ptr<T>& a, std::nullptr_t) {
  return a.get() == nullptr;
}
