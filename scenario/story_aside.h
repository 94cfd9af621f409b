// The story set aside while a script tool works on the engine, and put
// back however the tool ends (also when the quit exception passes): the
// call stack, the performer, the error log, error echoing, check mode, and
// the current and previous page.
#pragma once

#include "framework/component/ref_ptr.h"
#include "scenario/interpreter.h"
#include "storage/cdb.h"

class VelaScenario;

class VelaStoryAside {
 public:
  explicit VelaStoryAside(VelaScenario& engine);
  ~VelaStoryAside();
  VelaStoryAside(const VelaStoryAside&) = delete;
  VelaStoryAside& operator=(const VelaStoryAside&) = delete;

 private:
  VelaScenario& engine_;
  VelaInterpreterAside interpreter_;
  ref_ptr<IGCDBNode> page_;
  ref_ptr<IGCDBNode> previous_;
};
