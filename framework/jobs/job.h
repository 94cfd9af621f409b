// Jobs: nodes of the one tree that everything living from frame to frame
// belongs to. Children are ordered by priority (lower first in the walk,
// higher drawn on top); edits to a job in the tree are deferred to the job's
// next ProcessPending, so that the tree never changes under a walk.
#pragma once

#include <cstdint>

#include "framework/component/unknown.h"

class IGRootJob;

// Kind flags of a job, read by the root job every frame.
enum VelaJobKind : int32_t {
  kJobHasState = 0x1,         // updated every frame (UpdateState)
  kJobDrawn = 0x2,            // tracked as dirty, drawn and erased
  kJobOpaqueLayer = 0x4,      // a layer it starts hides the layers below
  kJobLayer = 0x8,            // with kJobLayerTarget: starts a layer
  kJobInput = 0x1000,         // listed for input dispatch
  kJobInputBarrier = 0x2000,  // dispatch looks no further down
  kJobInputStop = 0x4000,     // a hit ends the search without a selection
  kJobLayerTarget = 0x100000,
};

// Tree edit kinds recorded by Notify.
enum VelaJobEdit : int32_t {
  kEditAdd = 1,
  kEditRemove = 2,
  kEditReAdd = 3,
  kEditRemoveForReAdd = 4,
  kEditInsertNow = 5,
  kEditEraseNow = 6,
};

struct VelaJobEnum;  // an enumeration handle

class IGJob : public IUnknown {
 public:
  virtual IGRootJob* GetRoot() = 0;
  virtual IGJob* GetParent() = 0;
  virtual int32_t GetPriority() = 0;
  virtual VelaResult AddChild(IGJob* child, int32_t priority) = 0;
  virtual VelaResult Remove() = 0;
  virtual bool HasParent() = 0;
  virtual int32_t GetKind() = 0;
  virtual void SetKind(int32_t kind) = 0;
  virtual void SetPersistent() = 0;
  virtual bool IsPersistent() = 0;
  virtual VelaJobEnum* BeginEnum() = 0;
  virtual IGJob* EnumNext(VelaJobEnum* handle) = 0;
  virtual void EndEnum(VelaJobEnum* handle) = 0;
  virtual VelaJobEnum* BeginEnumReverse() = 0;
  virtual IGJob* EnumPrev(VelaJobEnum* handle) = 0;
  virtual void EndEnumReverse(VelaJobEnum* handle) = 0;
  virtual void OnAttached() = 0;
  virtual void OnFrame() = 0;
  virtual void OnDetached() = 0;
  virtual void ThreadMain() = 0;
  // Internal operations of the tree.
  virtual void Notify(int32_t kind, IGJob* job, int32_t priority) = 0;
  virtual void ProcessPending() = 0;
  virtual VelaResult SetParent(IGJob* parent, int32_t priority) = 0;
  virtual void SetRoot(IGRootJob* root) = 0;
  virtual void ClearRoot() = 0;
};
