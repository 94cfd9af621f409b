// The job tree: ordering, deferred edits, entering and leaving the root
// job's tree, and enumeration handles.
#include <gtest/gtest.h>

#include "framework/jobs/job_support.h"
#include "framework/root/vela_root_job.h"

namespace jobtest {
namespace {

// The texts the tests count in the boxes: one kBadHandle for each refused enumeration call, one
// kBadEdit for each Notify with an unknown kind.
constexpr const char kBadHandle[] = "VelaJobBase::列挙ハンドルが異常です";
constexpr const char kBadEdit[] = "不正なタスクです";

class JobTreeTest : public ManagedTest {
 protected:
  // Every job and sprite writes to the fixture's shared log.
  ref_ptr<RecordingJob> Job(const std::string& name) { return ref_ptr<RecordingJob>(new RecordingJob(name, &log)); }
  ref_ptr<FakeSprite> Sprite(const std::string& name, int32_t kind = kJobHasState | kJobDrawn) {
    return ref_ptr<FakeSprite>(new FakeSprite(name, &log, kind));
  }

  Log log;
  // Declared after log, so the root is destroyed first and its hooks still write into a live log.
  ref_ptr<VelaRootJob> root{new VelaRootJob()};
};

// Children are ordered by rising priority, and equal priorities keep the order of adding: e at -3,
// b at 1, then a, c and d at 5.
TEST_F(JobTreeTest, EqualPrioritiesKeepTheOrderOfAdding) {
  ref_ptr<RecordingJob> parent = Job("p"), a = Job("a"), b = Job("b"), c = Job("c"), d = Job("d"), e = Job("e");
  parent->AddChild(a.get(), 5);
  parent->AddChild(b.get(), 1);
  parent->AddChild(c.get(), 5);
  parent->AddChild(d.get(), 5);
  parent->AddChild(e.get(), -3);
  std::vector<IGJob*> forward{e.get(), b.get(), a.get(), c.get(), d.get()};
  EXPECT_EQ(Children(parent.get()), forward);
  EXPECT_EQ(ChildrenReverse(parent.get()), std::vector<IGJob*>(forward.rbegin(), forward.rend()));

  // The frame walks them in the same order, after their parent.
  root->AddChild(parent.get(), 0);
  // This first frame brings the parent into the tree. Frame logging is turned on only afterwards,
  // so the attach entries are not mixed into the checked log.
  root->Frame();
  for (auto* job : {parent.get(), a.get(), b.get(), c.get(), d.get(), e.get()}) job->log_frames = true;
  log.clear();
  root->Frame();
  // The walk is pre-order: the parent's frame comes before its children's, and the children follow
  // the priority order.
  EXPECT_EQ(log, (Log{"p:frame", "e:frame", "b:frame", "a:frame", "c:frame", "d:frame"}));
}

TEST_F(JobTreeTest, ChildrenAddedInTheTreeKeepTheOrderOfAdding) {
  ref_ptr<RecordingJob> a = Job("a"), b = Job("b"), c = Job("c");
  root->AddChild(a.get(), 2);
  root->AddChild(b.get(), 1);
  root->AddChild(c.get(), 2);
  root->Frame();
  // Inside the tree the adds wait for the frame, but the order is still b at 1, then a and c at 2
  // in the order they were added.
  EXPECT_EQ(Children(root.get()), (std::vector<IGJob*>{b.get(), a.get(), c.get()}));
}

TEST_F(JobTreeTest, EnumerationRejectsNullAndWrongDirectionHandles) {
  ref_ptr<RecordingJob> parent = Job("p"), a = Job("a"), b = Job("b");
  parent->AddChild(a.get(), 1);
  parent->AddChild(b.get(), 2);
  VelaJobEnum* forward = parent->BeginEnum();
  // A forward and a backward handle are open on the same parent at once.
  VelaJobEnum* backward = parent->BeginEnumReverse();
  struct Case {
    const char* name;
    std::function<IGJob*()> call;
  };
  const Case cases[] = {
      {"next with null", [&] { return parent->EnumNext(nullptr); }},
      {"prev with null", [&] { return parent->EnumPrev(nullptr); }},
      {"next with backward", [&] { return parent->EnumNext(backward); }},
      {"prev with forward", [&] { return parent->EnumPrev(forward); }},
      {"end with null",
       [&] {
         parent->EndEnum(nullptr);
         return nullptr;
       }},
      {"end reverse with null",
       [&] {
         parent->EndEnumReverse(nullptr);
         return nullptr;
       }},
      {"end with backward",
       [&] {
         parent->EndEnum(backward);
         return nullptr;
       }},
      {"end reverse with forward",
       [&] {
         parent->EndEnumReverse(forward);
         return nullptr;
       }},
  };
  // The output is cleared for each case, so exactly one box is expected from that call alone.
  for (const Case& c : cases) {
    output_.Clear();
    EXPECT_EQ(c.call(), nullptr) << c.name;
    EXPECT_EQ(CountMessages(kBadHandle), 1) << c.name;
  }
  // Neither handle was freed or moved by the refused calls.
  output_.Clear();
  // The forward handle is still at the start and the backward one still at the end, so a and b
  // come first.
  EXPECT_EQ(parent->EnumNext(forward), a.get());
  EXPECT_EQ(parent->EnumPrev(backward), b.get());
  parent->EndEnum(forward);
  parent->EndEnumReverse(backward);
  // The valid calls to end the walks show no box.
  EXPECT_TRUE(output_.boxes.empty());
}

TEST_F(JobTreeTest, EnumerationSurvivesErasingTheNextChild) {
  ref_ptr<RecordingJob> parent = Job("p"), a = Job("a"), b = Job("b"), c = Job("c");
  parent->AddChild(a.get(), 1);
  parent->AddChild(b.get(), 2);
  parent->AddChild(c.get(), 3);

  VelaJobEnum* forward = parent->BeginEnum();
  EXPECT_EQ(parent->EnumNext(forward), a.get());
  // b is erased at once while it is the forward walk's next child; the walk goes on to c instead
  // of ending.
  parent->Notify(kEditEraseNow, b.get(), 0);
  EXPECT_EQ(parent->EnumNext(forward), c.get());
  EXPECT_EQ(parent->EnumNext(forward), nullptr);
  parent->EndEnum(forward);
  // Re-inserted at priority 2, so the order is a, b, c again.
  parent->Notify(kEditInsertNow, b.get(), 2);

  VelaJobEnum* backward = parent->BeginEnumReverse();
  EXPECT_EQ(parent->EnumPrev(backward), c.get());
  parent->Notify(kEditEraseNow, b.get(), 0);
  // b was next for the backward walk; after erasing it, the walk goes on to a.
  EXPECT_EQ(parent->EnumPrev(backward), a.get());
  parent->Notify(kEditInsertNow, b.get(), 2);
  // b was re-inserted after the walk had passed its place, so it is not returned and the walk ends
  // after a.
  EXPECT_EQ(parent->EnumPrev(backward), nullptr);
  parent->EndEnumReverse(backward);

  // Erasing the first child while it is the next one ends a backward walk.
  backward = parent->BeginEnumReverse();
  // Skips c, so that b is returned next and a becomes the next child.
  parent->EnumPrev(backward);
  EXPECT_EQ(parent->EnumPrev(backward), b.get());
  parent->Notify(kEditEraseNow, a.get(), 0);
  // a was the walk's next child and also the first child, so erasing it leaves nothing before it
  // and the walk ends.
  EXPECT_EQ(parent->EnumPrev(backward), nullptr);
  parent->EndEnumReverse(backward);
  // Priority 1 puts a back in front, which the check below confirms.
  parent->Notify(kEditInsertNow, a.get(), 1);
  EXPECT_EQ(Children(parent.get()), (std::vector<IGJob*>{a.get(), b.get(), c.get()}));
}

TEST_F(JobTreeTest, NotifyWithAnUnknownKindRecordsNothing) {
  ref_ptr<RecordingJob> parent = Job("p"), a = Job("a");
  // None of these is an edit kind. Each shows one box, and ProcessPending then applies nothing.
  for (int32_t kind : {0, 7, -1}) {
    output_.Clear();
    parent->Notify(kind, a.get(), 0);
    EXPECT_EQ(CountMessages(kBadEdit), 1) << kind;
    parent->ProcessPending();
    EXPECT_TRUE(Children(parent.get()).empty()) << kind;
  }
}

// Outside the root's tree there is no frame to wait for: the add applies at once, and the job has
// no root.
TEST_F(JobTreeTest, OutsideTheTreeAddAndRemoveApplyAtOnce) {
  ref_ptr<RecordingJob> parent = Job("p"), a = Job("a");
  parent->AddChild(a.get(), 4);
  EXPECT_EQ(Children(parent.get()), std::vector<IGJob*>{a.get()});
  EXPECT_EQ(a->GetParent(), parent.get());
  EXPECT_EQ(a->GetPriority(), 4);
  EXPECT_EQ(a->GetRoot(), nullptr);

  // The parent's edits are applied, so the child is gone and unlinked now.
  a->Remove();
  EXPECT_TRUE(Children(parent.get()).empty());
  EXPECT_EQ(a->GetParent(), nullptr);
  // Remove also applies at once, and no detach is logged because the job was never attached.
  EXPECT_TRUE(log.empty());
}

// Inside the tree the parent link is set at once, but the child list changes and the attach hooks
// run only at the frame, parent before children.
TEST_F(JobTreeTest, AChildAddedToTheTreeEntersAtTheNextFrame) {
  ref_ptr<RecordingJob> a = Job("a"), b = Job("b"), c = Job("c");
  a->AddChild(b.get(), 1);
  a->AddChild(c.get(), 2);
  root->AddChild(a.get(), 0);
  EXPECT_EQ(a->GetParent(), root.get());
  EXPECT_TRUE(Children(root.get()).empty());
  EXPECT_EQ(a->GetRoot(), nullptr);

  root->Frame();
  EXPECT_EQ(Children(root.get()), std::vector<IGJob*>{a.get()});
  EXPECT_EQ(log, (Log{"a:attach", "b:attach", "c:attach"}));
  for (auto* job : {a.get(), b.get(), c.get()}) EXPECT_EQ(job->GetRoot(), root.get());
}

// Leaving runs post-order: d at 2 before b at 1, c before its parent b, and a last. Links inside
// the subtree are kept, so c stays under b.
TEST_F(JobTreeTest, LeavingIsPostOrderFromTheTopChild) {
  ref_ptr<RecordingJob> a = Job("a"), b = Job("b"), c = Job("c"), d = Job("d");
  b->AddChild(c.get(), 0);
  a->AddChild(b.get(), 1);
  a->AddChild(d.get(), 2);
  root->AddChild(a.get(), 0);
  root->Frame();
  log.clear();
  a->Remove();
  root->Frame();
  EXPECT_EQ(log, (Log{"d:detach", "c:detach", "b:detach", "a:detach"}));
  for (auto* job : {a.get(), b.get(), c.get(), d.get()}) EXPECT_EQ(job->GetRoot(), nullptr);
  EXPECT_EQ(a->GetParent(), nullptr);
  EXPECT_EQ(c->GetParent(), b.get());
}

// A remove before the frame cancels the pending add, so the sprite is never attached and never
// erased.
TEST_F(JobTreeTest, AddThenRemoveBeforeTheFrameNeverAttaches) {
  ref_ptr<FakeSprite> sprite = Sprite("s");
  root->AddChild(sprite.get(), 0);
  sprite->Remove();
  // The cancelled add leaves no link to the parent that never held it.
  EXPECT_EQ(sprite->GetParent(), nullptr);
  root->Frame();
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(Children(root.get()).empty());

  // So it can be added elsewhere as a new child.
  ref_ptr<RecordingJob> other = Job("o");
  other->AddChild(sprite.get(), 3);
  EXPECT_EQ(sprite->GetParent(), other.get());
  EXPECT_EQ(Children(other.get()), std::vector<IGJob*>{sprite.get()});
}

// Re-adding to the same parent with another priority reorders at once and runs no hooks, on this
// frame or the next.
TEST_F(JobTreeTest, PriorityChangeInTheTreeReordersWithoutReattaching) {
  ref_ptr<RecordingJob> a = Job("a"), c = Job("c");
  ref_ptr<FakeSprite> sprite = Sprite("s");
  root->AddChild(a.get(), 1);
  root->AddChild(sprite.get(), 2);
  root->AddChild(c.get(), 3);
  root->Frame();
  log.clear();

  // At 5 the sprite moves after c at 3.
  root->AddChild(sprite.get(), 5);
  EXPECT_EQ(Children(root.get()), (std::vector<IGJob*>{a.get(), c.get(), sprite.get()}));
  EXPECT_EQ(sprite->GetPriority(), 5);
  root->Frame();
  root->Frame();
  EXPECT_EQ(Children(root.get()), (std::vector<IGJob*>{a.get(), c.get(), sprite.get()}));
  EXPECT_TRUE(log.empty());
}

TEST_F(JobTreeTest, PriorityChangeOutsideTheTreeReorders) {
  ref_ptr<RecordingJob> parent = Job("p"), a = Job("a"), b = Job("b");
  parent->AddChild(a.get(), 1);
  parent->AddChild(b.get(), 2);
  // Outside the tree a second add with priority 3 moves a behind b at 2.
  parent->AddChild(a.get(), 3);
  EXPECT_EQ(Children(parent.get()), (std::vector<IGJob*>{b.get(), a.get()}));
  EXPECT_EQ(a->GetParent(), parent.get());
  EXPECT_EQ(a->GetPriority(), 3);
}

// An add to another parent with the same priority moves the child out of the first parent.
TEST_F(JobTreeTest, SamePriorityUnderAnotherParentMovesTheChild) {
  ref_ptr<RecordingJob> first = Job("p1"), second = Job("p2"), a = Job("a");
  first->AddChild(a.get(), 0);
  second->AddChild(a.get(), 0);
  EXPECT_TRUE(Children(first.get()).empty());
  EXPECT_EQ(Children(second.get()), std::vector<IGJob*>{a.get()});
  EXPECT_EQ(a->GetParent(), second.get());

  // Inside the tree the move is immediate and keeps the child attached.
  root->AddChild(first.get(), 0);
  root->AddChild(second.get(), 1);
  root->Frame();
  log.clear();
  // Both parents are in the tree, so the move applies at once and no hooks run on the following
  // frame.
  first->AddChild(a.get(), 0);
  EXPECT_EQ(Children(first.get()), std::vector<IGJob*>{a.get()});
  EXPECT_TRUE(Children(second.get()).empty());
  root->Frame();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(a->GetRoot(), root.get());
  EXPECT_EQ(a->GetParent(), first.get());
}

TEST_F(JobTreeTest, MovingOutOfTheTreeDetachesAndIntoItAttaches) {
  ref_ptr<RecordingJob> inside = Job("in"), outside = Job("out"), a = Job("a"), b = Job("b");
  root->AddChild(inside.get(), 0);
  inside->AddChild(a.get(), 0);
  outside->AddChild(b.get(), 0);
  root->Frame();
  log.clear();

  // a leaves the tree and b enters it. Both child lists change at once, but the hooks wait for the
  // frame.
  outside->AddChild(a.get(), 1);
  inside->AddChild(b.get(), 1);
  EXPECT_EQ(Children(outside.get()), std::vector<IGJob*>{a.get()});
  root->Frame();
  // The detach of the job moved out is logged before the attach of the job moved in.
  EXPECT_EQ(log, (Log{"a:detach", "b:attach"}));
  EXPECT_EQ(a->GetParent(), outside.get());
  EXPECT_EQ(a->GetRoot(), nullptr);
  EXPECT_EQ(b->GetParent(), inside.get());
  EXPECT_EQ(b->GetRoot(), root.get());
  EXPECT_EQ(Children(inside.get()), std::vector<IGJob*>{b.get()});
}

// A child moved into a job outside the tree, which joins the tree before the
// next frame: whichever of the old and the new parent applies its edits
// first, the child ends up in the tree, walked, framed and able to take the
// focus.
TEST_F(JobTreeTest, AChildMovedIntoAJobThatJoinsTheTreeStaysInTheTree) {
  struct Case {
    const char* name;
    int32_t old_parent_priority;  // the parents are walked from the lowest priority
    int32_t new_parent_priority;
  };
  // The two cases swap the parents' priorities, so each parent applies its edits first in one
  // case.
  for (const Case& c : {Case{"new parent walked first", 5, 1}, Case{"old parent walked first", 1, 5}}) {
    SCOPED_TRACE(c.name);
    ref_ptr<RecordingJob> old_parent = Job("old"), new_parent_holder = Job("holder"), joining = Job("joining");
    ref_ptr<FakeSprite> child = Sprite("c", kJobHasState | kJobDrawn | kJobInput);
    ref_ptr<RecordingJob> grandchild = Job("g");
    child->AddChild(grandchild.get(), 0);
    root->AddChild(old_parent.get(), c.old_parent_priority);
    root->AddChild(new_parent_holder.get(), c.new_parent_priority);
    old_parent->AddChild(child.get(), 0);
    root->Frame();
    log.clear();

    // joining is still outside the tree here, so the child leaves old_parent before joining is
    // added under the holder.
    joining->AddChild(child.get(), 0);
    new_parent_holder->AddChild(joining.get(), 0);
    root->Frame();
    EXPECT_EQ(child->GetParent(), joining.get());
    EXPECT_EQ(child->GetRoot(), root.get());
    EXPECT_EQ(joining->GetRoot(), root.get());
    EXPECT_TRUE(Children(old_parent.get()).empty());
    EXPECT_EQ(grandchild->GetRoot(), root.get());
    // Whatever the order of the edits, the last hook run is the grandchild's attach, so the
    // subtree ends attached.
    EXPECT_EQ(log.back(), "g:attach");  // the last hooks leave the subtree attached
    int frames = grandchild->frames;
    root->Frame();
    EXPECT_EQ(grandchild->frames, frames + 1);
    // The focus can only be set on a sprite that is in the tree.
    root->SetFocus(child.get());
    EXPECT_EQ(root->GetFocus(), child.get());
    // Clearing the focus and removing both parents, then running a frame, leaves the root empty
    // for the next case.
    root->SetFocus(nullptr);
    old_parent->Remove();
    new_parent_holder->Remove();
    root->Frame();
  }
}

// A remove and an add in the same frame cancel each other: the job stays attached and no hooks
// run.
TEST_F(JobTreeTest, RemovingAndAddingAgainInOneFrameKeepsTheChild) {
  ref_ptr<RecordingJob> a = Job("a");
  root->AddChild(a.get(), 2);
  root->Frame();
  log.clear();
  a->Remove();
  root->AddChild(a.get(), 2);
  root->Frame();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Children(root.get()), std::vector<IGJob*>{a.get()});
}

TEST_F(JobTreeTest, DroppingTheLastOutsideReferenceRemovesAtTheNextFrame) {
  ref_ptr<FakeSprite> sprite = Sprite("s");
  ref_ptr<RecordingJob> kept = Job("k"), held = Job("h");
  root->AddChild(sprite.get(), 0);
  root->AddChild(kept.get(), 1);
  root->AddChild(held.get(), 2);
  // A persistent job stays in the tree after its last outside reference is dropped.
  kept->SetPersistent();
  root->Frame();
  log.clear();

  RecordingJob* kept_raw = kept.get();
  // Dropping the sprite's last outside reference removes it at the next frame: it is detached,
  // then erased with the forget flag.
  sprite = nullptr;
  kept = nullptr;
  root->Frame();
  EXPECT_EQ(log, (Log{"s:detach", "s:erase(1)"}));
  // The raw pointer stays usable because the root still holds the persistent job.
  EXPECT_EQ(Children(root.get()), (std::vector<IGJob*>{kept_raw, held.get()}));

  log.clear();
  // Removing it explicitly is what ends the persistent job; the destroy entry in the same frame
  // shows the root held the last reference.
  kept_raw->Remove();
  root->Frame();
  EXPECT_EQ(log, (Log{"k:detach", "k:destroy"}));
  EXPECT_EQ(Children(root.get()), std::vector<IGJob*>{held.get()});
}

TEST_F(JobTreeTest, HidingForReAddErasesWithoutDetaching) {
  ref_ptr<FakeSprite> sprite = Sprite("s");
  root->AddChild(sprite.get(), 0);
  root->Frame();
  log.clear();
  // Hiding for a re-add erases without forgetting and runs no detach hook, though the root and
  // parent links are still cleared.
  root->Notify(kEditRemoveForReAdd, sprite.get(), 0);
  root->Frame();
  EXPECT_EQ(log, Log{"s:erase(0)"});
  EXPECT_EQ(sprite->GetRoot(), nullptr);
  EXPECT_EQ(sprite->GetParent(), nullptr);
}

TEST_F(JobTreeTest, OnlySpritesThatAreDrawnAreErased) {
  ref_ptr<FakeSprite> state_only = Sprite("state", kJobHasState), drawn_only = Sprite("drawn", kJobDrawn);
  root->AddChild(state_only.get(), 0);
  root->AddChild(drawn_only.get(), 1);
  root->Frame();
  log.clear();
  // Neither sprite has both kJobHasState and kJobDrawn, so neither is erased; only the detach
  // hooks are logged.
  state_only->Remove();
  drawn_only->Remove();
  root->Frame();
  EXPECT_EQ(log, (Log{"state:detach", "drawn:detach"}));
}

TEST_F(JobTreeTest, LeavingTheTreeClearsFocusCaptureAndModal) {
  struct Case {
    const char* name;
    bool focus_on_child;  // the focus is a child sprite of the job that leaves
    bool capture;
    bool modal;
  };
  const Case cases[] = {
      {"focus", false, false, false},
      {"focus held by a capture", false, true, false},
      {"focus and modal", false, false, true},
      {"everything", false, true, true},
      {"captured child of the job", true, true, false},
  };
  for (const Case& c : cases) {
    ref_ptr<FakeSprite> sprite = Sprite("s", kJobHasState | kJobDrawn | kJobInput);
    ref_ptr<FakeSprite> child = Sprite("c", kJobHasState | kJobDrawn | kJobInput);
    sprite->AddChild(child.get(), 0);
    root->AddChild(sprite.get(), 0);
    root->Frame();
    // The focus goes either to the sprite that leaves or to its child.
    IGSprite* target = c.focus_on_child ? child.get() : sprite.get();
    // The modal job is set before the focus, so the focus is set while the modal job is in place.
    if (c.modal) root->SetModal(sprite.get());
    root->SetFocus(target);
    if (c.capture) root->SetCapture(target);
    ASSERT_EQ(root->GetFocus(), target) << c.name;
    ASSERT_EQ(root->GetCapture(), c.capture ? target : nullptr) << c.name;

    // Only the parent is removed. The focus, capture and modal job are all cleared in the frame
    // where it leaves, even when the focus is on its child.
    sprite->Remove();
    root->Frame();
    EXPECT_EQ(root->GetFocus(), nullptr) << c.name;
    EXPECT_EQ(root->GetCapture(), nullptr) << c.name;
    EXPECT_EQ(root->GetModal(), nullptr) << c.name;
  }
}

TEST_F(JobTreeTest, EditsMadeWhileAttachingApplyInTheSameFrame) {
  ref_ptr<RecordingJob> a = Job("a"), b = Job("b");
  // The hook adds b while a is being attached.
  a->on_attached = [&] { root->AddChild(b.get(), 1); };
  root->AddChild(a.get(), 0);
  root->Frame();
  // b enters in the same frame as a, after it, instead of waiting for the next frame.
  EXPECT_EQ(log, (Log{"a:attach", "b:attach"}));
  EXPECT_EQ(Children(root.get()), (std::vector<IGJob*>{a.get(), b.get()}));
}

TEST_F(JobTreeTest, OnFrameRunsOnceAFrameOnlyInTheTree) {
  ref_ptr<RecordingJob> inside = Job("in"), outside = Job("out"), child = Job("child");
  outside->AddChild(child.get(), 0);
  root->AddChild(inside.get(), 0);
  root->Frame();
  root->Frame();
  // Two frames give two calls for the job in the tree, and none for the job outside or its child.
  EXPECT_EQ(inside->frames, 2);
  EXPECT_EQ(outside->frames, 0);
  EXPECT_EQ(child->frames, 0);
}

TEST_F(JobTreeTest, ADestroyedParentUnlinksItsChildren) {
  ref_ptr<RecordingJob> parent = Job("p"), a = Job("a");
  parent->AddChild(a.get(), 0);
  // Dropping the only reference destroys the parent at once, and the child's parent link is
  // cleared.
  parent = nullptr;
  EXPECT_EQ(CountOf(log, "p:destroy"), 1);
  EXPECT_EQ(a->GetParent(), nullptr);
}

TEST_F(JobTreeTest, TheRootJobIsItsOwnRootAndHasNoParent) {
  EXPECT_EQ(root->GetRoot(), root.get());
  EXPECT_EQ(root->GetParent(), nullptr);
  // The root refuses a parent; the temporary job is released at the end of this statement.
  EXPECT_EQ(root->SetParent(Job("p").get(), 1), E_FAIL);
  EXPECT_EQ(root->GetParent(), nullptr);
  // Adding null is refused with E_FAIL.
  EXPECT_EQ(root->AddChild(nullptr, 0), E_FAIL);
}

}  // namespace
}  // namespace jobtest
