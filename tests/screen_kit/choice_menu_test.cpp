/*
 * VelaChoiceMenu is tested inside the widget test's root job. Build lays out one button and badge
 * per shown item from a menu tree; Open and Close animate their alpha over time steps. Picking an
 * item by click, key or gamepad marks the menu done and writes result/id into the same tree. The
 * fixture supplies the fonts and layout pictures the menu looks up by name, and cases that need
 * real input skip when there is no window.
 */
#include "screen_kit/choice_menu.h"

#include <gtest/gtest.h>

#include "platform/input_injection.h"
#include "presentation/fonts/font_maker.h"
#include "presentation/text/style_string.h"
#include "presentation/text/text_sprite_support.h"
#include "presentation/widgets/widget_support.h"
#include "screen_kit/kit_support.h"

namespace {

using vela_cdb::ReadLong;
using vela_cdb::WriteLong;
using vela_cdb::WriteString;

// The menu in a root job with the real input behind a window; the menu's
// font sets are made from fonts of fixed metrics.
class ChoiceMenuTest : public widgettest::WidgetTest {
 protected:
  // The body and ruby fixed fonts are registered on the menu font set and font slot 10 through the
  // font maker singleton. The item picture is 440 by 44 with %text and %num regions. The menu's
  // lookup returns null for any picture name not in pictures_.
  ChoiceMenuTest() {
    EXPECT_EQ(GetInterfaceMng()->LoadModule(VELA_MODULE_DIR "/graph_sse.so"), S_OK);
    maker_ = ref_ptr<IGFontMaker>(new VelaFontMaker());
    GetInterfaceMng()->SetSingleton(vela_id::kFontMaker1, maker_.get());
    body_ = text_test::FixedFont(false);
    ruby_ = text_test::FixedFont(true);
    EXPECT_EQ(VelaRegisterStyleString(maker_.get(), vela_id::kMenuFontSet, body_.get(), text_test::kBodyStyle), S_OK);
    EXPECT_EQ(VelaRegisterStyleString(maker_.get(), vela_id::kFontSlot10, ruby_.get(), text_test::kRubyStyle), S_OK);
    pictures_[kVelaMenuItemPicture] =
        kit_test::MakeLayoutPicture({440, 44, 5, {{"%text", {{56, 6, 428, 38}}}, {"%num", {{10, 6, 42, 38}}}}});
    pictures_[kVelaMenuBadgePicture] = kit_test::MakeLayoutPicture({32, 32, 5, {}});
    menu_ = ref_ptr<VelaChoiceMenu>(new VelaChoiceMenu([this](std::string_view name) -> ref_ptr<IGBg> {
      auto it = pictures_.find(std::string(name));
      return it == pictures_.end() ? nullptr : it->second;
    }));
    root->AddChild(menu_.get(), 0);
  }
  // The menu leaves the root and the font maker singleton is cleared, so later tests do not see
  // this fixture's maker.
  ~ChoiceMenuTest() override {
    menu_->Remove();
    menu_ = nullptr;
    GetInterfaceMng()->SetSingleton(vela_id::kFontMaker1, nullptr);
  }

  // Items by id in order, each with its "show".
  void Build(std::vector<std::pair<int32_t, int32_t>> items) {
    // The order array maps each position to an item id, so the items appear in the order given.
    // Every item gets the same text; show is 1 for shown, 0 for hidden and 2 for disabled.
    IGCDBDataLongArray* order = node_->GetLongArray("menu_info/order");
    for (size_t i = 0; i < items.size(); ++i) {
      order->SetAt(items[i].first, static_cast<int32_t>(i));
      const std::string base = "menu_item/" + std::to_string(items[i].first) + "/";
      WriteString(node_.get(), base + "text", "あいう");
      WriteLong(node_.get(), base + "show", items[i].second);
    }
    menu_->Build(node_.get());
  }
  void StepFor(int32_t ms) {
    // Steps in 20 ms slices, so an ms that is not a multiple of 20 rounds up to one more step.
    for (int32_t t = 0; t < ms; t += 20) Step(20);
  }
  void Open() {
    menu_->Open();
    // The extra 40 ms makes sure the opening effect has finished before the test clicks or presses
    // keys.
    StepFor(VelaChoiceMenu::kOpenMs + 40);
  }
  void ClickEntry(size_t index) {
    const float* pos = menu_->Entries()[index].button->GetPos();
    // The point is 100 and 20 pixels into the button, inside the 440 by 44 item; press and release
    // come before the step that handles them.
    PointerButton(true, static_cast<int32_t>(pos[0]) + 100, static_cast<int32_t>(pos[1]) + 20);
    PointerButton(false, static_cast<int32_t>(pos[0]) + 100, static_cast<int32_t>(pos[1]) + 20);
    Step();
  }

  ref_ptr<IGFontMaker> maker_;
  ref_ptr<IGFont> body_, ruby_;
  std::map<std::string, ref_ptr<IGBg>> pictures_;
  ref_ptr<VelaChoiceMenu> menu_;
  ref_ptr<IGCDBNode> node_ = vela_cdb::NewTree();
};

TEST_F(ChoiceMenuTest, ItemsMakeAColumnCentredOnTheScreen) {
  Build({{1, 1}, {2, 1}, {3, 1}});
  ASSERT_EQ(menu_->Entries().size(), 3u);
  // Three items 60 pixels apart are centred on the screen, and x is 400 minus half of 440, which
  // is 180.
  const int32_t ys[] = {150, 210, 270};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(menu_->Entries()[i].button->GetPos()[0], 400 - 440 / 2);
    EXPECT_EQ(menu_->Entries()[i].button->GetPos()[1], ys[i]);
  }
}

TEST_F(ChoiceMenuTest, HiddenItemsTakeNoPlaceAndDisabledOnesCannotBeChosen) {
  // The hidden item 2 takes no slot, so the remaining two are centred at 180 and 240, and the
  // entry at index 1 is disabled item 3.
  Build({{1, 1}, {2, 0}, {3, 2}});
  ASSERT_EQ(menu_->Entries().size(), 2u);
  EXPECT_EQ(menu_->Entries()[0].button->GetPos()[1], 180);
  EXPECT_EQ(menu_->Entries()[1].button->GetPos()[1], 240);
  EXPECT_EQ(menu_->Entries()[1].id, 3);
  EXPECT_FALSE(menu_->Entries()[1].button->IsEnabled());
  Open();
  auto* look = static_cast<VelaStateCellSprite*>(menu_->Entries()[1].button->GetParts());
  EXPECT_EQ(look->ShownCell(), VelaStateCellSprite::kDisabled);
  EXPECT_EQ(menu_->Entries()[1].badge->ShownCell(), VelaStateCellSprite::kDisabled);
  // The rest needs real pointer input, so without a window the test ends here.
  if (!window) return;
  ClickEntry(1);
  EXPECT_FALSE(menu_->IsDone());
}

TEST_F(ChoiceMenuTest, OpensAndClosesWithTheirCurves) {
  Build({{1, 1}});
  IGSprite* item = menu_->Entries()[0].button.get();
  EXPECT_FALSE(item->IsVisible());
  menu_->Open();
  Step(0);
  EXPECT_TRUE(item->IsVisible());
  EXPECT_EQ(item->GetAlpha(), 0);
  // 13 steps of 20 ms bring the opening to t = 260.
  StepFor(260);
  // 255 (1 - ((t - 500) / 500)^2) at t = 260.
  EXPECT_NEAR(item->GetAlpha(), 255 * (1 - 0.48 * 0.48), 2);
  // By 560 ms the opening has ended: the state is empty and the alpha is full.
  StepFor(300);
  EXPECT_EQ(menu_->State(), "");
  EXPECT_EQ(item->GetAlpha(), 255);
  menu_->Close();
  StepFor(760);
  // The close fades as 255 times the square of the remaining fraction of 1500 ms. After 760 ms
  // that leaves 740/1500, about 62.
  EXPECT_NEAR(item->GetAlpha(), 255 * (740.0 / 1500) * (740.0 / 1500), 2);
  EXPECT_TRUE(menu_->IsEffectRunning());
  // By 1560 ms the close is over, the items are hidden and no effect is running.
  StepFor(800);
  EXPECT_FALSE(item->IsVisible());
  EXPECT_FALSE(menu_->IsEffectRunning());
}

TEST_F(ChoiceMenuTest, AClickWhileOpeningIsNotTaken) {
  REQUIRE_WINDOW();
  Build({{4, 1}, {5, 1}});
  menu_->Open();
  StepFor(100);
  // At 100 ms the menu is still opening, so the click is dropped; the same click after kOpenMs
  // more chooses item 5.
  ClickEntry(1);
  EXPECT_FALSE(menu_->IsDone());
  StepFor(VelaChoiceMenu::kOpenMs);
  ClickEntry(1);
  EXPECT_TRUE(menu_->IsDone());
  EXPECT_EQ(ReadLong(node_.get(), "result/id"), 5);
}

// A player pressing Return to read faster must not pick an item unseen: no
// item has the focus until an arrow key (or the pointer) gives it one, and
// Return before that chooses nothing.
TEST_F(ChoiceMenuTest, NoItemIsFocusedUntilAnArrowAndReturnAloneChoosesNothing) {
  REQUIRE_WINDOW();
  Build({{4, 1}, {5, 1}, {6, 1}});
  Open();
  StepFor(1500);
  EXPECT_EQ(root->GetFocus(), nullptr);
  // Return with no focused item must leave the menu open and still unfocused, with every badge in
  // its off cell.
  Tap(platform::VK_RETURN);
  StepFor(100);
  EXPECT_FALSE(menu_->IsDone());
  EXPECT_EQ(root->GetFocus(), nullptr);
  for (const auto& entry : menu_->Entries()) EXPECT_EQ(entry.badge->ShownCell(), VelaStateCellSprite::kOff);
}

TEST_F(ChoiceMenuTest, KeysMoveTheFocusAndConfirm) {
  REQUIRE_WINDOW();
  Build({{4, 1}, {5, 1}, {6, 1}});
  Open();
  // The first arrow starts from the first item.
  Tap(platform::VK_DOWN);
  // Two more downs from the first item reach the third; its badge shows the focused cell before
  // Return picks id 6.
  EXPECT_EQ(root->GetFocus(), menu_->Entries()[0].button.get());
  Tap(platform::VK_DOWN);
  Tap(platform::VK_DOWN);
  Step();
  EXPECT_EQ(menu_->Entries()[2].badge->ShownCell(), VelaStateCellSprite::kOffFocus);
  Tap(platform::VK_RETURN);
  Step();
  EXPECT_TRUE(menu_->IsDone());
  EXPECT_EQ(ReadLong(node_.get(), "result/id"), 6);
}

// A gamepad as the keys: A alone chooses nothing, the pad's down starts
// from the first item, A then chooses the focused one.
TEST_F(ChoiceMenuTest, AGamepadChoosesOnlyOnceAnItemIsFocused) {
  REQUIRE_WINDOW();
  const int pad = platform::AttachVirtualGamepad();
  // A negative handle means no virtual gamepad can be made here.
  if (pad < 0) GTEST_SKIP() << "no virtual gamepads here";
  Build({{4, 1}, {5, 1}});
  Open();
  auto press = [&](uint32_t pad_key) {
    platform::SetVirtualGamepadButton(pad, pad_key, true);
    Step();
    platform::SetVirtualGamepadButton(pad, pad_key, false);
    Step();
  };
  press(platform::kPadA);
  StepFor(100);
  EXPECT_FALSE(menu_->IsDone());
  EXPECT_EQ(root->GetFocus(), nullptr);
  press(platform::kPadDown);
  press(platform::kPadDown);
  // As with the arrow keys, the first down focuses the first item and the second moves to the next
  // one.
  EXPECT_EQ(root->GetFocus(), menu_->Entries()[1].button.get());
  press(platform::kPadA);
  Step();
  EXPECT_TRUE(menu_->IsDone());
  EXPECT_EQ(ReadLong(node_.get(), "result/id"), 5);
  // The pad is detached and one step follows, so the input system sees it gone before the fixture
  // is torn down.
  platform::DetachVirtualGamepad(pad);
  Step();
}

TEST_F(ChoiceMenuTest, ThePointerOnAnItemFocusesIt) {
  REQUIRE_WINDOW();
  Build({{4, 1}, {5, 1}});
  Open();
  const float* pos = menu_->Entries()[1].button->GetPos();
  // Only moving the pointer over the item gives it the focus; no button is pressed.
  PointAt(static_cast<int32_t>(pos[0]) + 100, static_cast<int32_t>(pos[1]) + 20);
  Step();
  EXPECT_EQ(root->GetFocus(), menu_->Entries()[1].button.get());
}

TEST_F(ChoiceMenuTest, NoInputWhenTheOwnerDoesNotAllowIt) {
  REQUIRE_WINDOW();
  Build({{4, 1}});
  Open();
  // With input disallowed by the owner, a click that would otherwise choose the item leaves the
  // menu open.
  menu_->SetInputAllowed(false);
  Step();
  ClickEntry(0);
  EXPECT_FALSE(menu_->IsDone());
}

}  // namespace
