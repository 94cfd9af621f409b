// The player's own keys: which keys may be given, a key given in place of
// the defaults, a clash swapped, and the keys the key configuration binds.
#include "scenario/key_bindings.h"

#include <gtest/gtest.h>

#include "framework/input/action_codes.h"
#include "platform/keys.h"
#include "storage/cdb_access.h"

namespace {

using namespace platform;

size_t IndexOf(uint32_t code) {
  const auto& actions = VelaBindableActions();
  for (size_t i = 0; i < actions.size(); ++i)
    if (actions[i].code == code) return i;
  ADD_FAILURE() << std::hex << code << " is not bindable";
  return 0;
}

class KeyBindingsTest : public testing::Test {
 protected:
  uint32_t Bound(uint32_t code, VelaKeySlot slot) {
    return VelaBoundKey(config_.get(), VelaBindableActions()[IndexOf(code)], slot);
  }
  ref_ptr<IGCDBNode> config_ = vela_cdb::NewTree();
};

TEST_F(KeyBindingsTest, OnlyKeysThatMoveNothingElseMayBeGiven) {
  const struct Case {
    uint32_t key;
    VelaKeySlot slot;
    bool bindable;
  } cases[] = {
      {'K', VelaKeySlot::kKeyboard, true},
      {VK_SPACE, VelaKeySlot::kKeyboard, true},
      {VK_NUMPAD0, VelaKeySlot::kKeyboard, true},
      {0, VelaKeySlot::kKeyboard, false},
      {VK_LEFT, VelaKeySlot::kKeyboard, false},         // moves the focus
      {VK_NUMPAD0 + 8, VelaKeySlot::kKeyboard, false},  // the numeric pad's up
      {VK_F1 + 4, VelaKeySlot::kKeyboard, false},       // the toolbar's
      {VK_ESCAPE, VelaKeySlot::kKeyboard, false},       // gives up the choice
      {VK_LBUTTON, VelaKeySlot::kKeyboard, false},
      {VK_WHEEL_FORWARD, VelaKeySlot::kKeyboard, false},
      {kPadA, VelaKeySlot::kKeyboard, false},
      {kPadA, VelaKeySlot::kGamepad, true},
      {kPadUp, VelaKeySlot::kGamepad, false},
      {'K', VelaKeySlot::kGamepad, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " " << static_cast<int>(c.slot));
    EXPECT_EQ(VelaIsBindableKey(c.key, c.slot), c.bindable);
    const VelaBindOutcome outcome = VelaBindKey(config_.get(), IndexOf(kActionAdvance), c.slot, c.key);
    EXPECT_EQ(outcome.bound, c.bindable);
    if (!c.bindable) {
      EXPECT_EQ(config_->FindNode("key_config/key"), nullptr);  // nothing written
      EXPECT_EQ(config_->FindNode("key_config/pad"), nullptr);
    }
    VelaResetKeyBindings(config_.get());
  }
}

TEST_F(KeyBindingsTest, AKeyTakenFromAnotherActionGivesItTheOldKey) {
  const VelaBindOutcome outcome = VelaBindKey(config_.get(), IndexOf(kActionSkip), VelaKeySlot::kKeyboard, VK_SPACE);
  EXPECT_TRUE(outcome.bound);
  EXPECT_EQ(outcome.previous, static_cast<uint32_t>(VK_SHIFT));
  EXPECT_EQ(outcome.swapped, std::vector<size_t>{IndexOf(kActionHideWindow)});
  EXPECT_EQ(Bound(kActionSkip, VelaKeySlot::kKeyboard), static_cast<uint32_t>(VK_SPACE));
  EXPECT_EQ(Bound(kActionHideWindow, VelaKeySlot::kKeyboard), static_cast<uint32_t>(VK_SHIFT));
  // The gamepad's buttons swap on their own.
  const VelaBindOutcome pad = VelaBindKey(config_.get(), IndexOf(kActionSkip), VelaKeySlot::kGamepad, kPadA);
  EXPECT_EQ(pad.swapped, std::vector<size_t>{IndexOf(kActionAdvance)});
  EXPECT_EQ(Bound(kActionAdvance, VelaKeySlot::kGamepad), static_cast<uint32_t>(kPadLeftTrigger));
  EXPECT_EQ(Bound(kActionSkip, VelaKeySlot::kKeyboard), static_cast<uint32_t>(VK_SPACE));
  // A key given again to the action that has it changes nothing.
  EXPECT_TRUE(VelaBindKey(config_.get(), IndexOf(kActionSkip), VelaKeySlot::kKeyboard, VK_SPACE).swapped.empty());
  VelaResetKeyBindings(config_.get());
  EXPECT_EQ(Bound(kActionSkip, VelaKeySlot::kKeyboard), static_cast<uint32_t>(VK_SHIFT));
  EXPECT_EQ(Bound(kActionAdvance, VelaKeySlot::kGamepad), static_cast<uint32_t>(kPadA));
}

// A value edited by hand that may not be bound is not used.
TEST_F(KeyBindingsTest, AStoredKeyThatMayNotBeGivenIsIgnored) {
  for (int32_t stored : {static_cast<int32_t>(VK_LEFT), -5, 4000, static_cast<int32_t>(kPadA)}) {
    SCOPED_TRACE(stored);
    vela_cdb::WriteLong(config_.get(), "key_config/key/advance", stored);
    EXPECT_EQ(Bound(kActionAdvance, VelaKeySlot::kKeyboard), static_cast<uint32_t>(VK_RETURN));
  }
}

TEST_F(KeyBindingsTest, TheBoundKeysReplaceTheDefaultsOfTheirSlotOnly) {
  const std::vector<uint32_t> advance = {VK_RETURN, VK_LBUTTON, kPadA};
  const std::vector<uint32_t> message_skip = {VK_CONTROL, VK_NUMPAD0, kPadRightTrigger};
  EXPECT_EQ(VelaKeysOfAction(config_.get(), kActionAdvance, advance), advance);
  VelaBindKey(config_.get(), IndexOf(kActionAdvance), VelaKeySlot::kKeyboard, 'K');
  EXPECT_EQ(VelaKeysOfAction(config_.get(), kActionAdvance, advance), (std::vector<uint32_t>{VK_LBUTTON, kPadA, 'K'}));
  // The numeric pad's 0, message skip's second key, goes while it is
  // another action's own key.
  VelaBindKey(config_.get(), IndexOf(kActionAutoplay), VelaKeySlot::kKeyboard, VK_NUMPAD0);
  EXPECT_EQ(VelaKeysOfAction(config_.get(), kActionMessageSkip, message_skip),
            (std::vector<uint32_t>{VK_CONTROL, kPadRightTrigger}));
  // An action that is not bindable keeps its defaults.
  EXPECT_EQ(VelaKeysOfAction(config_.get(), kActionCancel, {VK_ESCAPE}), std::vector<uint32_t>{VK_ESCAPE});
}

}  // namespace
