#include "framework/jobs/job_base.h"

#include <algorithm>
#include <iterator>

#include "framework/component/output.h"
#include "framework/jobs/root_job.h"
#include "framework/jobs/sprite.h"

namespace {

// Keeps a job alive across calls that may release its last reference.
class JobHold {
 public:
  explicit JobHold(IGJob* job) : job_(job) { job_->AddRef(); }
  ~JobHold() { job_->Release(); }
  JobHold(const JobHold&) = delete;
  JobHold& operator=(const JobHold&) = delete;

 private:
  IGJob* job_;
};

constexpr const char kBadHandle[] = "VelaJobBase::列挙ハンドルが異常です";

bool IsDrawnSprite(int32_t kind) { return (kind & (kJobHasState | kJobDrawn)) == (kJobHasState | kJobDrawn); }

void EraseSprite(IGJob* job, bool forget) {
  if (!IsDrawnSprite(job->GetKind())) return;
  if (IGSprite* sprite = dynamic_cast<IGSprite*>(job)) sprite->Erase(forget);
}

// A job leaving the tree must not stay the focus, capture or modal job. A
// held capture keeps the focus from changing, so it is released first.
void ForgetInRoot(IGRootJob* root, IGJob* job) {
  IGJob* focus = root->GetFocus();
  IGJob* capture = root->GetCapture();
  if (capture && (capture == job || focus == job)) root->SetCapture(nullptr);
  if (focus == job) root->SetFocus(nullptr);
  if (root->GetModal() == job) root->SetModal(nullptr);
}

// The only reference to a child is its parent's entry when probing finds two
// (the entry's and the probe's own).
bool HeldOnlyByParent(IGJob* child) {
  int32_t count = child->AddRef();
  child->Release();
  return count == 2;
}

}  // namespace

VelaJobBase::VelaJobBase(IGJob* owner) : owner_(owner) {}

VelaJobBase::~VelaJobBase() {
  // Children outlive this job only through other references; they must not
  // keep pointing at it.
  for (auto& [priority, child] : children_) {
    if (root_) WalkPostOrder(child, [](IGJob* job) { job->ClearRoot(); });
    if (child->GetParent() == owner_) child->SetParent(nullptr, 0);
    child->Release();
  }
  for (PendingEdit& edit : pending_adds_) {
    if (edit.job && edit.job->GetParent() == owner_) edit.job->SetParent(nullptr, 0);
  }
  for (VelaJobEnum* handle : enums_) {
    if (handle != &spare_) delete handle;
  }
}

// ---- tree edits -------------------------------------------------------------

VelaResult VelaJobBase::AddChild(IGJob* child, int32_t priority) {
  if (!child) return E_FAIL;
  JobHold keep(child);
  IGJob* old_parent = child->GetParent();
  if (!old_parent) {
    Notify(kEditAdd, child, priority);
    child->SetParent(owner_, priority);
    if (!root_) owner_->ProcessPending();
    return S_OK;
  }
  if (old_parent == owner_) {
    // Adding again a child whose removal is still pending keeps it.
    pending_removals_.erase(child);
    if (child->GetPriority() == priority) return S_OK;
  }
  MoveChild(old_parent, child, priority);
  return S_OK;
}

void VelaJobBase::MoveChild(IGJob* old_parent, IGJob* child, int32_t priority) {
  IGRootJob* child_root = child->GetRoot();
  if (root_ && child_root == root_) {
    // Within the tree: re-ordered at once, neither hidden nor re-attached.
    old_parent->Notify(kEditEraseNow, child, 0);
    Notify(kEditInsertNow, child, priority);
    child->SetParent(owner_, priority);
    return;
  }
  // A child that leaves the tree for a parent outside it is detached for good;
  // one that is outside the tree enters it as a new child.
  old_parent->Notify(child_root ? kEditRemove : kEditRemoveForReAdd, child, 0);
  if (!old_parent->GetRoot()) old_parent->ProcessPending();
  Notify(root_ ? kEditAdd : kEditReAdd, child, priority);
  child->SetParent(owner_, priority);
  if (!root_) owner_->ProcessPending();
}

VelaResult VelaJobBase::Remove() {
  IGJob* parent = parent_;
  if (!parent) return S_OK;
  JobHold keep(owner_);
  parent->Notify(kEditRemove, owner_, 0);
  // A parent outside the tree is walked by no frame: apply its edits now.
  if (!parent->GetRoot()) parent->ProcessPending();
  return S_OK;
}

void VelaJobBase::Notify(int32_t kind, IGJob* job, int32_t priority) {
  switch (kind) {
    case kEditAdd:
    case kEditReAdd:
      pending_adds_.push_back(PendingEdit{kind, priority, ref_ptr<IGJob>(job)});
      return;
    case kEditRemove:
    case kEditRemoveForReAdd:
      if (DropPendingAdd(job)) return;
      pending_removals_[job] = PendingEdit{kind, priority, ref_ptr<IGJob>(job)};
      return;
    case kEditInsertNow:
      children_.emplace(priority, job);
      return;
    case kEditEraseNow: {
      auto it = FindChild(job);
      if (it != children_.end()) EraseChild(it);
      return;
    }
    default:
      ShowSystemError("不正なタスクです");
      return;
  }
}

// An add not yet applied is cancelled: the child never becomes ours, so it
// must not keep its link to this job either.
bool VelaJobBase::DropPendingAdd(IGJob* job) {
  auto it = std::find_if(pending_adds_.begin(), pending_adds_.end(),
                         [job](const PendingEdit& edit) { return edit.job.get() == job; });
  if (it == pending_adds_.end()) return false;
  ref_ptr<IGJob> keep = std::move(it->job);
  pending_adds_.erase(it);
  if (job->GetParent() == owner_) job->SetParent(nullptr, 0);
  return true;
}

VelaResult VelaJobBase::SetParent(IGJob* parent, int32_t priority) {
  parent_ = parent;
  priority_ = priority;
  return S_OK;
}

// ---- applying edits -----------------------------------------------------------

void VelaJobBase::ProcessPending() {
  if (root_) owner_->OnFrame();
  do {
    ApplyRemovals();
    ApplyAdds();
  } while (!pending_adds_.empty() || !pending_removals_.empty());
}

void VelaJobBase::ApplyRemovals() {
  std::unordered_map<IGJob*, PendingEdit> taken;
  taken.swap(pending_removals_);
  std::vector<std::pair<IGJob*, int32_t>> leaving;
  for (auto& [priority, child] : children_) {
    int32_t edit = 0;
    if (!taken.empty()) {
      auto found = taken.find(child);
      if (found != taken.end()) edit = found->second.kind;
    }
    if (edit == 0 && !child->IsPersistent() && HeldOnlyByParent(child)) edit = kEditRemove;
    if (edit != 0) leaving.emplace_back(child, edit);
  }
  for (auto& [child, edit] : leaving) DetachChild(child, edit);
}

void VelaJobBase::DetachChild(IGJob* child, int32_t edit) {
  JobHold keep(child);
  // A child moved to a parent outside the tree, which then joined the tree
  // and applied its edits before ours: it was attached there already. It is
  // detached from here as any child that leaves, then attached again, so
  // that either order of the two parents' edits leaves it in the tree.
  IGJob* new_parent = child->GetParent();
  const bool moved_into_tree =
      root_ && edit == kEditRemove && new_parent && new_parent != owner_ && new_parent->GetRoot() == root_;
  if (IGRootJob* root = root_) {
    if (edit == kEditRemoveForReAdd) {
      WalkPostOrder(child, [](IGJob* job) {
        EraseSprite(job, false);
        job->ClearRoot();
      });
    } else {
      WalkPostOrder(child, [root](IGJob* job) {
        job->OnDetached();
        EraseSprite(job, true);
        ForgetInRoot(root, job);
        job->ClearRoot();
      });
    }
  }
  auto it = FindChild(child);
  if (it == children_.end()) return;  // moved elsewhere by a visitor
  // A child already handed to another parent keeps that link.
  if (child->GetParent() == owner_) child->SetParent(nullptr, 0);
  EraseChild(it);
  if (moved_into_tree) {
    IGRootJob* root = root_;
    WalkPreOrder(child, [root](IGJob* job) {
      job->SetRoot(root);
      job->OnAttached();
    });
  }
  child->Release();  // the entry's reference
}

void VelaJobBase::ApplyAdds() {
  if (pending_adds_.empty()) return;
  std::vector<PendingEdit> taken;
  taken.swap(pending_adds_);
  for (PendingEdit& edit : taken) {
    if (edit.kind != kEditAdd && edit.kind != kEditReAdd) continue;
    IGJob* child = edit.job.get();
    child->AddRef();  // the entry's reference
    child->SetParent(owner_, edit.priority);
    children_.emplace(edit.priority, child);
    IGRootJob* root = root_;
    if (!root) continue;
    if (edit.kind == kEditAdd) {
      WalkPreOrder(child, [root](IGJob* job) {
        job->SetRoot(root);
        job->OnAttached();
      });
    } else {
      WalkPreOrder(child, [root](IGJob* job) { job->SetRoot(root); });
    }
  }
}

VelaJobChildren::iterator VelaJobBase::FindChild(IGJob* job) {
  auto [first, last] = children_.equal_range(job->GetPriority());
  for (auto it = first; it != last; ++it) {
    if (it->second == job) return it;
  }
  return std::find_if(children_.begin(), children_.end(), [job](const auto& entry) { return entry.second == job; });
}

void VelaJobBase::EraseChild(VelaJobChildren::iterator it) {
  for (VelaJobEnum* handle : enums_) {
    if (handle->done || handle->next != it) continue;
    if (!handle->reverse) {
      handle->next = std::next(it);
    } else if (it == children_.begin()) {
      handle->done = true;
    } else {
      handle->next = std::prev(it);
    }
  }
  children_.erase(it);
}

// ---- enumeration --------------------------------------------------------------

VelaJobEnum* VelaJobBase::StartEnum(bool reverse) {
  VelaJobEnum* handle = spare_used_ ? new VelaJobEnum() : &spare_;
  if (handle == &spare_) spare_used_ = true;
  handle->reverse = reverse;
  handle->done = children_.empty();
  handle->next = reverse && !handle->done ? std::prev(children_.end()) : children_.begin();
  enums_.push_back(handle);
  return handle;
}

bool VelaJobBase::CheckHandle(VelaJobEnum* handle, bool reverse) const {
  bool open = handle && std::find(enums_.begin(), enums_.end(), handle) != enums_.end();
  if (open && handle->reverse == reverse) return true;
  ShowSystemError("%s", kBadHandle);
  return false;
}

void VelaJobBase::FreeHandle(VelaJobEnum* handle) {
  enums_.erase(std::find(enums_.begin(), enums_.end(), handle));
  if (handle == &spare_) {
    spare_used_ = false;
  } else {
    delete handle;
  }
}

VelaJobEnum* VelaJobBase::BeginEnum() { return StartEnum(false); }

IGJob* VelaJobBase::EnumNext(VelaJobEnum* handle) {
  if (!CheckHandle(handle, false)) return nullptr;
  if (handle->done || handle->next == children_.end()) return nullptr;
  IGJob* job = handle->next->second;
  ++handle->next;
  return job;
}

void VelaJobBase::EndEnum(VelaJobEnum* handle) {
  if (CheckHandle(handle, false)) FreeHandle(handle);
}

VelaJobEnum* VelaJobBase::BeginEnumReverse() { return StartEnum(true); }

IGJob* VelaJobBase::EnumPrev(VelaJobEnum* handle) {
  if (!CheckHandle(handle, true)) return nullptr;
  if (handle->done) return nullptr;
  IGJob* job = handle->next->second;
  if (handle->next == children_.begin()) {
    handle->done = true;
  } else {
    --handle->next;
  }
  return job;
}

void VelaJobBase::EndEnumReverse(VelaJobEnum* handle) {
  if (CheckHandle(handle, true)) FreeHandle(handle);
}

// ---- walks --------------------------------------------------------------------

void VelaJobBase::WalkPreOrder(IGJob* job, const VelaJobVisitor& visit) {
  JobHold keep(job);
  visit(job);
  VelaJobEnum* handle = job->BeginEnum();
  while (IGJob* child = job->EnumNext(handle)) WalkPreOrder(child, visit);
  job->EndEnum(handle);
}

void VelaJobBase::WalkPostOrder(IGJob* job, const VelaJobVisitor& visit) {
  JobHold keep(job);
  VelaJobEnum* handle = job->BeginEnumReverse();
  while (IGJob* child = job->EnumPrev(handle)) WalkPostOrder(child, visit);
  job->EndEnumReverse(handle);
  visit(job);
}
