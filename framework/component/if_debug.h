// The resource debugger: counts live tracked objects and reports leaks.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>

#include "framework/component/address_set.h"
#include "framework/component/unknown.h"

class IGIfDebug : public IUnknown {
 public:
  virtual int32_t Register(const void* record) = 0;
  virtual int32_t Unregister(const void* record) = 0;
  // A zero-terminated list of addresses, as the leak report prints them.
  virtual void SetBreakpoints(const uintptr_t* addresses) = 0;
};

class VelaIfDebug final : public VelaPlainCounted<IGIfDebug> {
 public:
  ~VelaIfDebug() override;
  int32_t Register(const void* record) override;
  int32_t Unregister(const void* record) override;
  void SetBreakpoints(const uintptr_t* addresses) override;
  int32_t LiveCount() const { return live_; }

 private:
  // Objects may be released on the modules' threads.
  std::mutex mutex_;
  int32_t live_ = 0;
  // The addresses registered and not yet released: a second registration
  // or a release of one not here is reported. Every CDB node and value
  // passes here, so the set allocates nothing per object.
  VelaAddressSet alive_;
  std::set<uintptr_t> breakpoints_;
};
