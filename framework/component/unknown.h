// The root of every engine interface, and the two ways objects count references.
#pragma once

#include <atomic>
#include <cstdint>

#include "framework/component/vela_guid.h"
#include "framework/component/vela_types.h"

// Every interface starts with these three operations. Navigation between
// interfaces is done by the C++ type system; QueryInterface always fails.
class IUnknown {
 public:
  virtual VelaResult QueryInterface(const VelaGUID& iid, void** out) = 0;
  virtual int32_t AddRef() = 0;
  virtual int32_t Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

// Reports tracked records to the resource debugger; defined with the
// interface manager. The record address is what the leak report prints.
void VelaTrackRegister(const void* record);
void VelaTrackUnregister(const void* record);

// Plain count: used by the infrastructure (factories, manager, containers).
template <class Interface>
class VelaPlainCounted : public Interface {
 public:
  using Interface::Interface;
  VelaResult QueryInterface(const VelaGUID&, void**) override { return E_FAIL; }
  int32_t AddRef() override { return ++count_; }
  int32_t Release() override {
    int32_t left = --count_;
    if (left == 0) delete this;
    return left;
  }
  int32_t RefCount() const { return count_; }

 private:
  int32_t count_ = 0;
};

// Tracked count: registered with the resource debugger while referenced, so
// that objects still alive at shutdown are reported. The count is atomic:
// the caches hand the same objects to the threads of the engine modules.
template <class Interface>
class VelaTracked : public Interface {
 public:
  using Interface::Interface;
  VelaResult QueryInterface(const VelaGUID&, void**) override { return E_FAIL; }
  int32_t AddRef() override {
    int32_t count = count_.fetch_add(1, std::memory_order_relaxed) + 1;
    if (count == 1) VelaTrackRegister(&count_);
    return count;
  }
  int32_t Release() override {
    int32_t left = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
      VelaTrackUnregister(&count_);
      delete this;
    }
    return left;
  }
  int32_t RefCount() const { return count_.load(std::memory_order_relaxed); }

 private:
  std::atomic<int32_t> count_{0};
};
