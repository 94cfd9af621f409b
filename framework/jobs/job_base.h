// The job implementation: the state of one node of the job tree, embedded by
// every concrete job class, which forwards its IGJob operations to it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "framework/jobs/job.h"

// Children by priority; equal priorities keep their insertion order.
using VelaJobChildren = std::multimap<int32_t, IGJob*>;

// An enumeration handle over the children of one job; only the job that
// opened it accepts it.
struct VelaJobEnum {
  bool reverse = false;
  bool done = false;
  VelaJobChildren::iterator next;
};

using VelaJobVisitor = std::function<void(IGJob*)>;

class VelaJobBase {
 public:
  explicit VelaJobBase(IGJob* owner);
  virtual ~VelaJobBase();
  VelaJobBase(const VelaJobBase&) = delete;
  VelaJobBase& operator=(const VelaJobBase&) = delete;

  IGJob* Owner() const { return owner_; }

  IGRootJob* GetRoot() const { return root_; }
  IGJob* GetParent() const { return parent_; }
  int32_t GetPriority() const { return priority_; }
  VelaResult AddChild(IGJob* child, int32_t priority);
  VelaResult Remove();
  bool HasParent() const { return parent_ != nullptr; }
  int32_t GetKind() const { return kind_; }
  void SetKind(int32_t kind) { kind_ = kind; }
  void SetPersistent() { persistent_ = 1; }
  bool IsPersistent() const { return persistent_ != 0; }

  VelaJobEnum* BeginEnum();
  IGJob* EnumNext(VelaJobEnum* handle);
  void EndEnum(VelaJobEnum* handle);
  VelaJobEnum* BeginEnumReverse();
  IGJob* EnumPrev(VelaJobEnum* handle);
  void EndEnumReverse(VelaJobEnum* handle);

  // No job of this program runs a body of its own on a separate stack: jobs
  // that need per-frame work override OnFrame, and code that waits across
  // frames calls the application's Step in a loop. So these do nothing.
  virtual void OnFrame() {}
  virtual void OnDetached() {}
  virtual void ThreadMain() {}

  void Notify(int32_t kind, IGJob* job, int32_t priority);
  void ProcessPending();
  VelaResult SetParent(IGJob* parent, int32_t priority);
  void SetRoot(IGRootJob* root) { root_ = root; }
  void ClearRoot() { root_ = nullptr; }

  // The job, then each child's subtree from the lowest priority.
  static void WalkPreOrder(IGJob* job, const VelaJobVisitor& visit);
  // Each child's subtree from the highest priority, then the job.
  static void WalkPostOrder(IGJob* job, const VelaJobVisitor& visit);

 private:
  struct PendingEdit {
    int32_t kind = 0;
    int32_t priority = 0;
    ref_ptr<IGJob> job;
  };

  void MoveChild(IGJob* old_parent, IGJob* child, int32_t priority);
  bool DropPendingAdd(IGJob* job);
  void ApplyRemovals();
  void ApplyAdds();
  void DetachChild(IGJob* child, int32_t edit);
  VelaJobChildren::iterator FindChild(IGJob* job);
  void EraseChild(VelaJobChildren::iterator it);
  VelaJobEnum* StartEnum(bool reverse);
  bool CheckHandle(VelaJobEnum* handle, bool reverse) const;
  void FreeHandle(VelaJobEnum* handle);

  IGJob* owner_;
  VelaJobChildren children_;
  std::vector<PendingEdit> pending_adds_;
  std::unordered_map<IGJob*, PendingEdit> pending_removals_;
  IGJob* parent_ = nullptr;
  IGRootJob* root_ = nullptr;
  int32_t priority_ = 0;
  uint8_t persistent_ = 0;
  int32_t kind_ = 0;

  // Open enumerations, kept valid when their next child is erased. The spare
  // handle spares an allocation for the usual one enumeration at a time.
  std::vector<VelaJobEnum*> enums_;
  VelaJobEnum spare_;
  bool spare_used_ = false;
};

// A tracked-count object implementing Interface (IGJob or an interface
// derived from it) whose job operations forward to an embedded base.
template <class Interface, class Base = VelaJobBase>
class VelaJobImpl : public VelaTracked<Interface> {
 public:
  VelaJobImpl() : base_(this) {}

  IGRootJob* GetRoot() override { return base_.GetRoot(); }
  IGJob* GetParent() override { return base_.GetParent(); }
  int32_t GetPriority() override { return base_.GetPriority(); }
  VelaResult AddChild(IGJob* child, int32_t priority) override { return base_.AddChild(child, priority); }
  VelaResult Remove() override { return base_.Remove(); }
  bool HasParent() override { return base_.HasParent(); }
  int32_t GetKind() override { return base_.GetKind(); }
  void SetKind(int32_t kind) override { base_.SetKind(kind); }
  void SetPersistent() override { base_.SetPersistent(); }
  bool IsPersistent() override { return base_.IsPersistent(); }
  VelaJobEnum* BeginEnum() override { return base_.BeginEnum(); }
  IGJob* EnumNext(VelaJobEnum* handle) override { return base_.EnumNext(handle); }
  void EndEnum(VelaJobEnum* handle) override { base_.EndEnum(handle); }
  VelaJobEnum* BeginEnumReverse() override { return base_.BeginEnumReverse(); }
  IGJob* EnumPrev(VelaJobEnum* handle) override { return base_.EnumPrev(handle); }
  void EndEnumReverse(VelaJobEnum* handle) override { base_.EndEnumReverse(handle); }
  void OnAttached() override {}
  void OnFrame() override { base_.OnFrame(); }
  void OnDetached() override { base_.OnDetached(); }
  void ThreadMain() override {}
  void Notify(int32_t kind, IGJob* job, int32_t priority) override { base_.Notify(kind, job, priority); }
  void ProcessPending() override { base_.ProcessPending(); }
  VelaResult SetParent(IGJob* parent, int32_t priority) override { return base_.SetParent(parent, priority); }
  void SetRoot(IGRootJob* root) override { base_.SetRoot(root); }
  void ClearRoot() override { base_.ClearRoot(); }

 protected:
  Base base_;
};

// A plain job: a node that only groups its children. Derived classes put
// their per-frame work in OnFrame.
class VelaJob : public VelaJobImpl<IGJob> {};
