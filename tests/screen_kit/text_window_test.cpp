/*
 * Checks the story text window against a fixture that makes its pictures in memory: a frame
 * picture whose layers place the parts, a two-cell window background, a name plate and an
 * eight-cell wait cursor. Each test adds the window to the root with fonts that give the test's
 * body and ruby sets for any row. It then writes settings into the engine's trees and advances the
 * clock 16 ms a frame through Frame before reading positions, alphas, visibility and effect
 * states.
 */
#include "screen_kit/text_window.h"

#include <gtest/gtest.h>

#include "screen_kit/kit_support.h"

namespace {

using vela_cdb::WriteLong;
using vela_cdb::WriteString;

// The test's font sets in every row.
struct TestFonts final : VelaTextWindowFonts {
  // Every row index gets the same sets, so the layout never depends on the row.
  VelaGUID Message(int32_t) const override { return text_test::kBodySet; }
  VelaGUID MessageRuby(int32_t) const override { return text_test::kRubySet; }
  VelaGUID Name(int32_t) const override { return text_test::kBodySet; }
  VelaGUID NameRuby() const override { return text_test::kRubySet; }
};

class TextWindowTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // Layer rectangles are given in screen pixels, while the window places each part relative to
    // its parent, as the layout test traces.
    pictures_[kVelaTextFramePicture] = kit_test::MakeLayoutPicture({800,
                                                                    600,
                                                                    1,
                                                                    {{"%frame_pos", {{20, 400, 780, 590}}},
                                                                     {"%textwin_pos", {{20, 440, 780, 590}}},
                                                                     {"%namewin_pos", {{40, 400, 240, 440}}},
                                                                     {"%name", {{50, 405, 230, 435}}},
                                                                     {"%text", {{60, 450, 460, 530}}}}});
    pictures_[kVelaTextWindowPicture] = kit_test::MakeLayoutPicture({760, 150, 2, {}});
    pictures_[kVelaNamePlatePicture] = kit_test::MakeLayoutPicture({200, 40, 1, {}});
    pictures_[kVelaWaitCursorPicture] = kit_test::MakeLayoutPicture({16, 16, 8, {}});
    window_ = ref_ptr<VelaTextWindow>(new VelaTextWindow(engine_.get(), Pictures(), std::make_shared<TestFonts>()));
    root_->AddChild(window_.get(), 0);
  }
  void TearDown() override {
    window_->Remove();
    window_ = nullptr;
    KitTest::TearDown();
  }
  void Frame() { FrameAt(now_ + 16); }
  void ShowMessage(const char* name, const char* text) {
    window_->SetMessage(name, name);
    window_->AddMessageRun(text, "");
    window_->StartTextEffect();
  }

  ref_ptr<VelaTextWindow> window_;
};

// The frame's top is 400, from %frame_pos. The background's y of 40 is 440 - 400. The text's x of
// 40 is 60 - 20, and its width is 460 - 60 = 400. The name's height is 435 - 405 = 30.
TEST_F(TextWindowTest, PartsAreLaidOutByTheFrameLayers) {
  Frame();
  EXPECT_EQ(window_->FrameSprite()->GetPos()[1], 400);
  EXPECT_EQ(window_->Background()->GetPos()[1], 40);
  EXPECT_EQ(window_->MessageText()->GetPos()[0], 40);
  EXPECT_EQ(window_->MessageText()->GetSize().width, 400);
  EXPECT_EQ(window_->NameText()->GetSize().height, 30);
}

// Only "1" and "-1" move away from the middle value, giving 255 and 159. "0", out-of-range numbers
// and an empty string all give 207.
TEST_F(TextWindowTest, OpacityFollowsTheSettingAndAnEditedValueIsTheMiddleOne) {
  const struct {
    const char* setting;
    uint8_t alpha;
  } cases[] = {{"1", 255}, {"0", 207}, {"-1", 159}, {"3", 207}, {"-100", 207}, {"", 207}};
  for (const auto& c : cases) {
    WriteString(Config(), "screen/textwindow_alpha", c.setting);
    Frame();
    EXPECT_EQ(window_->Background()->GetAlpha(), c.alpha) << c.setting;
    EXPECT_EQ(window_->NamePlate()->GetAlpha(), c.alpha) << c.setting;
  }
}

TEST_F(TextWindowTest, TheWindowRisesWhileTheToolbarStays) {
  WriteString(Config(), "screen/toolbar_fix", "fix");
  Frame();
  EXPECT_EQ(window_->FrameSprite()->GetPos()[1], 400 - VelaTextWindow::kToolbarFixRise);
  WriteString(Config(), "screen/toolbar_fix", "free");
  Frame();
  EXPECT_EQ(window_->FrameSprite()->GetPos()[1], 400);
}

TEST_F(TextWindowTest, AnEmptyNameHidesThePlateAndANameBringsItBack) {
  ShowMessage("かこ", "あいう");
  EXPECT_TRUE(window_->NamePlate()->IsVisible());
  ShowMessage("", "あいう");
  EXPECT_FALSE(window_->NamePlate()->IsVisible());
  EXPECT_FALSE(window_->NameText()->IsVisible());
  ShowMessage("こ", "あ");
  EXPECT_TRUE(window_->NamePlate()->IsVisible());
  // A cleared window shows no plate until the next name.
  window_->ClearTexts();
  EXPECT_FALSE(window_->NamePlate()->IsVisible());
}

TEST_F(TextWindowTest, TheViewpointChoosesTheWindowCell) {
  Frame();
  EXPECT_EQ(window_->Background()->GetCell(), 0);
  // The frame type is read from the system tree on the next frame, and it picks the background's
  // cell directly: type 1 shows cell 1.
  WriteLong(System(), "avg/viewpoint/frametype", 1);
  Frame();
  EXPECT_EQ(window_->FrameType(), 1);
  EXPECT_EQ(window_->Background()->GetCell(), 1);
}

TEST_F(TextWindowTest, OpenAndCloseEndInTheNextFrame) {
  window_->Open();
  // Open changes the state and shows the background at once; the state clears to empty only after
  // a frame.
  EXPECT_EQ(window_->State(), "open");
  EXPECT_TRUE(window_->Background()->IsVisible());
  Frame();
  EXPECT_TRUE(window_->IsOpen());
  EXPECT_EQ(window_->State(), "");
  window_->Close();
  Frame();
  EXPECT_FALSE(window_->IsOpen());
  EXPECT_FALSE(window_->Background()->IsVisible());
}

TEST_F(TextWindowTest, TheTextEffectEndsWhenTheMessageIsShown) {
  ShowMessage("かこ", "あいうえおかきくけこ");
  Frame();
  EXPECT_TRUE(window_->IsEffectRunning());
  EXPECT_FALSE(window_->MessageText()->IsRevealDone());
  // Ten characters of 20 pixels at 50 ms each, and the last one's fade.
  for (int i = 0; i < 60 && window_->IsEffectRunning(); ++i) Frame();
  EXPECT_FALSE(window_->IsEffectRunning());
  EXPECT_TRUE(window_->MessageText()->IsRevealDone());
}

TEST_F(TextWindowTest, FinishingShowsEverythingAtOnceAndEndsTheEffectNextFrame) {
  ShowMessage("かこ", "あいうえおかきくけこ");
  Frame();
  window_->FinishEffect();
  EXPECT_TRUE(window_->MessageText()->IsRevealDone());
  // FinishEffect reveals the text at once, but the effect still reports running until the next
  // frame ends it.
  EXPECT_TRUE(window_->IsEffectRunning());
  Frame();
  EXPECT_FALSE(window_->IsEffectRunning());
}

TEST_F(TextWindowTest, TheHistoryShowsTextAtOnce) {
  // With history active in the local tree, the reveal is done after a single frame.
  vela_cdb::WriteLong(engine_->GetLocalCDB(), "/system/history/active", 1);
  ShowMessage("", "あいうえおかきくけこ");
  Frame();
  EXPECT_TRUE(window_->MessageText()->IsRevealDone());
}

TEST_F(TextWindowTest, TheWaitCursorWaitsAtTheEndOfTheShownMessage) {
  ShowMessage("", "あいう");
  window_->ShowWaitCursor(true);
  Frame();
  // While the text is still being revealed, the cursor stays hidden even though it was asked for.
  EXPECT_FALSE(window_->WaitCursor()->IsVisible());
  window_->FinishEffect();
  Frame();
  ASSERT_TRUE(window_->WaitCursor()->IsVisible());
  const VelaPoint at = window_->MessageText()->GetCursorPos();
  EXPECT_EQ(window_->WaitCursor()->GetPos()[0], at.x + 8);
  EXPECT_EQ(window_->WaitCursor()->GetPos()[1], at.y + 8);
  window_->ShowWaitCursor(false);
  Frame();
  EXPECT_FALSE(window_->WaitCursor()->IsVisible());
  // Clearing the texts keeps the cursor for the next message.
  window_->ClearTexts();
  EXPECT_EQ(window_->WaitCursor()->GetParent(), window_->MessageText());
}

TEST_F(TextWindowTest, FitsTellWhetherTheNameAndMessageFit) {
  ShowMessage("かこ", "あいう");
  EXPECT_TRUE(window_->NameFits());
  EXPECT_TRUE(window_->TextFits());
  ShowMessage("あいうえおかきくけこあいうえおかきくけこ",
              "あいうえおかきくけこあいうえおかきくけこあいうえおかきくけこ"
              "あいうえおかきくけこあいうえおかきくけこあいうえおかきくけこ");
  // At 20 pixels a character, the twenty-character name needs 400 pixels against the 180 of %name
  // (230 - 50), so it does not fit.
  EXPECT_FALSE(window_->NameFits());
  EXPECT_FALSE(window_->TextFits());
  EXPECT_TRUE(window_->MessageText()->IsOverflow());
}

TEST_F(TextWindowTest, RubyRunsBecomeRubyMarkup) {
  window_->SetMessage("", "");
  EXPECT_EQ(window_->AddMessageRun("漢字", "かんじ"), S_OK);
  window_->MessageText()->UpdateLayout();
  // The count takes in both the two body characters and the three ruby characters: 5.
  EXPECT_EQ(window_->MessageText()->GetCharCount(), 2 + 3);
}

}  // namespace
