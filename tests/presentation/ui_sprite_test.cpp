// The interactive sprite's own state: input flags inherited by children
// without flags of their own, the navigation record, help text and user
// object gated by level, and focus through the root job.
#include "presentation/widgets/ui_sprite.h"

#include <gtest/gtest.h>

#include "framework/component/buffer.h"
#include "framework/root/vela_root_job.h"

namespace {

TEST(UISprite, FlagsLiveInTheStateAndChildrenWithoutFlagsTakeTheParents) {
  ref_ptr<VelaUISprite> parent(new VelaUISprite()), child(new VelaUISprite()), own(new VelaUISprite());
  parent->SetEnable(false);
  own->SetExclude(true);
  EXPECT_FALSE(parent->IsEnabled());
  EXPECT_TRUE(own->IsExcluded());
  parent->UpdateState(nullptr, nullptr);
  child->UpdateState(parent->GetState(), nullptr);
  own->UpdateState(parent->GetState(), nullptr);
  EXPECT_EQ(child->GetState()->inputFlags, kUIDisabled);
  EXPECT_EQ(own->GetState()->inputFlags, kUIExcluded);
  parent->SetEnable(true);
  EXPECT_TRUE(parent->IsEnabled());
}

TEST(UISprite, HelpTextAndUserShowOnlyUpToTheSpritesLevel) {
  ref_ptr<VelaUISprite> sprite(new VelaUISprite());
  EXPECT_EQ(sprite->GetHelpText(0), nullptr);
  sprite->SetHelpText("説明");
  ref_ptr<IUnknown> user(new VelaBuffer());
  sprite->SetUser(user.get());
  sprite->SetLevel(2);
  EXPECT_STREQ(sprite->GetHelpText(2), "説明");
  EXPECT_EQ(sprite->GetHelpText(3), nullptr);
  EXPECT_EQ(sprite->GetUser(1), user.get());
  EXPECT_EQ(sprite->GetUser(3), nullptr);
  sprite->SetHelpText(nullptr);
  EXPECT_EQ(sprite->GetHelpText(0), nullptr);
}

TEST(UISprite, TheNavigationRecordIsCopiedAndRemoved) {
  ref_ptr<VelaUISprite> sprite(new VelaUISprite()), other(new VelaUISprite());
  EXPECT_EQ(sprite->GetNavigation(), nullptr);
  VelaNavigation navigation;
  navigation.left = VelaNavTarget::To(other.get());
  navigation.up = VelaNavTarget::Search(kNavSearchRight);
  sprite->SetNavigation(&navigation);
  navigation.left = VelaNavTarget{};  // the sprite kept its own copy
  ASSERT_NE(sprite->GetNavigation(), nullptr);
  EXPECT_EQ(sprite->GetNavigation()->left.sprite.get(), other.get());
  EXPECT_EQ(sprite->GetNavigation()->up.search, kNavSearchRight);
  sprite->SetNavigation(nullptr);
  EXPECT_EQ(sprite->GetNavigation(), nullptr);
}

TEST(UISprite, TheFocusGoesThroughTheRootJob) {
  ref_ptr<VelaRootJob> root(new VelaRootJob());
  ref_ptr<VelaUISprite> sprite(new VelaUISprite());
  sprite->SetFocus();  // not in a tree: nothing happens
  EXPECT_FALSE(sprite->IsFocused());
  root->AddChild(sprite.get(), 0);
  root->Frame();
  sprite->UpdateState(nullptr, nullptr);
  sprite->SetFocus();
  EXPECT_TRUE(sprite->IsFocused());
  EXPECT_EQ(root->GetFocus(), sprite.get());
  sprite->KillFocus();
  EXPECT_EQ(root->GetFocus(), nullptr);
  root->Shutdown();
}

// A sprite that says when it goes.
class WatchedSprite final : public VelaUISprite {
 public:
  explicit WatchedSprite(bool* gone) : gone_(gone) {}
  ~WatchedSprite() override { *gone_ = true; }

 private:
  bool* gone_;
};

// A neighbour named in a record never goes while the record names it (the
// root job would hand the focus to freed memory); sprites naming each other
// go together once they have left the tree.
TEST(UISprite, ANamedNeighbourLivesAsLongAsTheRecordNamingIt) {
  ref_ptr<VelaRootJob> root(new VelaRootJob());
  bool a_gone = false, b_gone = false;
  ref_ptr<VelaUISprite> a(new WatchedSprite(&a_gone));
  {
    ref_ptr<VelaUISprite> b(new WatchedSprite(&b_gone));
    VelaNavigation navigation;
    navigation.right = VelaNavTarget::To(b.get());
    a->SetNavigation(&navigation);
    root->AddChild(a.get(), 0);
    root->AddChild(b.get(), 0);
    root->Frame();
    b->Remove();
    root->Frame();
  }
  EXPECT_FALSE(b_gone);
  ASSERT_NE(a->GetNavigation(), nullptr);
  EXPECT_NE(a->GetNavigation()->right.sprite, nullptr);
  EXPECT_EQ(root->SetFocus(a->GetNavigation()->right.sprite.get()), E_FAIL);  // off the tree

  // Two that name each other: gone once both left the tree.
  bool c_gone = false;
  {
    ref_ptr<VelaUISprite> c(new WatchedSprite(&c_gone));
    VelaNavigation to_c, to_a;
    to_c.left = VelaNavTarget::To(c.get());
    to_a.right = VelaNavTarget::To(a.get());
    a->SetNavigation(&to_c);
    c->SetNavigation(&to_a);
    root->AddChild(c.get(), 0);
    root->Frame();
    a->Remove();
    c->Remove();
    root->Frame();
  }
  EXPECT_TRUE(b_gone);  // a's first record went with the second
  a = nullptr;
  EXPECT_TRUE(a_gone);
  EXPECT_TRUE(c_gone);
  root->Shutdown();
}

}  // namespace
