// The instance manager: drops every cached singleton before the manager goes.
#pragma once

#include <vector>

#include "framework/component/ref_ptr.h"
#include "framework/component/unknown.h"

class IGInstance : public IUnknown {
 public:
  // Drops whatever the object holds.
  virtual VelaResult Terminate() = 0;
};

class IGInstanceMng : public IUnknown {
 public:
  virtual VelaResult Add(IGInstance* instance) = 0;
  virtual VelaResult Remove(IGInstance* instance) = 0;
  // Terminates and removes every instance, last added first.
  virtual VelaResult TerminateAll() = 0;
};

class VelaInstanceMng final : public VelaPlainCounted<IGInstanceMng> {
 public:
  VelaResult Add(IGInstance* instance) override;
  VelaResult Remove(IGInstance* instance) override;
  VelaResult TerminateAll() override;
  size_t Count() const { return instances_.size(); }

 private:
  std::vector<ref_ptr<IGInstance>> instances_;
};
