// The dialogs: the yes/no window's open and close states on the fake clock,
// answers by keys, pointer and gamepad through AskYesNo, cancel as no, the
// dialog's hold on input, and the notice's lifetime.
#include "screen_kit/dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "framework/jobs/job_support.h"
#include "presentation/ease.h"
#include "presentation/widgets/basic_button.h"
#include "scenario/config.h"
#include "screen_kit/message_window.h"
#include "screen_kit/text_picture.h"
#include "screen_kit/yes_no_window.h"
#include "support/screen_support.h"

namespace {

using platform::VK_ESCAPE;
using platform::VK_RETURN;
using platform::VK_RIGHT;

// The test's yes/no window (300 x 160) centred on the screen, and its
// buttons' middles.
constexpr VelaPoint kWindowAt{250, 220};
constexpr VelaPoint kYes{250 + 90, 220 + 125};
constexpr VelaPoint kNo{250 + 210, 220 + 125};

class DialogTest : public screentest::ScreenTest {
 protected:
  DialogTest() { WriteCommonPictures(); }

  // The host, its steps scripted.
  IGFrameHost& Host(std::vector<std::function<void()>> actions) {
    host.on_step = Scripted(std::move(actions));
    return host;
  }
  // Frames that let a dialog open (300 ms at 20 ms a frame), then the
  // actions.
  static std::vector<std::function<void()>> AfterOpening(std::vector<std::function<void()>> actions) {
    std::vector<std::function<void()>> all = Frames(16);
    all.insert(all.end(), actions.begin(), actions.end());
    return all;
  }
  std::function<void()> KeyAction(uint32_t key, bool down) {
    return [this, key, down] { Key(key, down); };
  }
  std::function<void()> ButtonAction(VelaPoint at, bool down) {
    return [this, at, down] {
      platform::InjectPointerMove(Handle(), at.x, at.y);
      platform::InjectPointerButton(Handle(), 1, down, at.x, at.y);
    };
  }
  // The yes/no windows in the root job.
  std::vector<VelaYesNoWindow*> YesNoWindows() {
    std::vector<VelaYesNoWindow*> found;
    for (IGJob* job : jobtest::Children(root.get()))
      if (auto* window = dynamic_cast<VelaYesNoWindow*>(job)) found.push_back(window);
    return found;
  }
};

TEST_F(DialogTest, TheYesNoWindowOpensAndClosesOnItsTimings) {
  REQUIRE_WINDOW();
  ref_ptr<VelaYesNoWindow> window(new VelaYesNoWindow());
  ASSERT_TRUE(window->Create("よろしいですか？", {}, VelaYesNoWindow::kNo));
  root->AddChild(window.get(), 10);
  Step();
  struct Moment {
    int32_t at_ms;
    uint8_t alpha;
    const char* state;
  };
  auto run = [&](const char* effect, std::vector<Moment> moments) {
    SCOPED_TRACE(effect);
    window->SetEffect(effect);
    int32_t now_ms = 0;
    for (const Moment& m : moments) {
      Step(static_cast<uint32_t>(m.at_ms - now_ms));
      now_ms = m.at_ms;
      EXPECT_EQ(window->GetAlpha(), m.alpha) << m.at_ms;
      EXPECT_EQ(window->GetEffect(), m.state) << m.at_ms;
    }
  };
  run("open", {{0, 0, "open"},
               {150, static_cast<uint8_t>(Ease(kEaseOut, 300, 150, 0, 255)), "open"},
               {299, static_cast<uint8_t>(Ease(kEaseOut, 300, 299, 0, 255)), "open"},
               {300, 255, ""}});
  // While it opened, the initial button (no) held the focus.
  EXPECT_EQ(window->GetFocusedButton(), VelaYesNoWindow::kNo);
  EXPECT_FALSE(window->Button(VelaYesNoWindow::kNo)->IsExcluded());
  run("close", {{100, 255, "close"},
                {200, 255, "close"},
                {400, static_cast<uint8_t>(Ease(kEaseOut, 400, 200, 255, 0)), "close"},
                {600, 0, ""}});
  EXPECT_TRUE(window->Button(VelaYesNoWindow::kYes)->IsExcluded());  // closing takes no input
  window->Remove();
}

TEST_F(DialogTest, AnEffectSetWhileAnotherRunsIsReportedAndOtherStatesEndAtOnce) {
  ref_ptr<VelaMessageWindow> window(new VelaMessageWindow());
  ASSERT_TRUE(window->Create("お知らせ"));
  root->AddChild(window.get(), 10);
  window->SetEffect("open");
  Step();
  window->SetEffect("close");
  EXPECT_NE(output_.debug.find("エフェクトの終了を待つ必要があります"), std::string::npos);
  EXPECT_EQ(window->GetEffect(), "close");  // set all the same
  window->SetEffect("wave");
  Step();
  EXPECT_FALSE(window->IsEffectRunning());
  window->Remove();
}

TEST_F(DialogTest, AskYesNoIsAnsweredByKeysPointerAndGamepad) {
  REQUIRE_WINDOW();
  const int pad = platform::AttachVirtualGamepad();
  auto pad_action = [&](uint32_t button, bool down) {
    return [=] { platform::SetVirtualGamepadButton(pad, button, down); };
  };
  struct Case {
    const char* name;
    std::vector<std::function<void()>> actions;
    bool answer;
  };
  std::vector<Case> cases = {
      {"Return on the first focus", {KeyAction(VK_RETURN, true), KeyAction(VK_RETURN, false)}, true},
      {"right, then Return",
       {KeyAction(VK_RIGHT, true), KeyAction(VK_RIGHT, false), KeyAction(VK_RETURN, true), KeyAction(VK_RETURN, false)},
       false},
      {"a click on no", {ButtonAction(kNo, true), ButtonAction(kNo, false)}, false},
      {"a click on yes", {ButtonAction(kYes, true), ButtonAction(kYes, false)}, true},
  };
  if (pad >= 0) {
    cases.push_back({"the pad's right, then A",
                     {pad_action(platform::kPadRight, true), pad_action(platform::kPadRight, false),
                      pad_action(platform::kPadA, true), pad_action(platform::kPadA, false)},
                     false});
    cases.push_back({"the pad's A", {pad_action(platform::kPadA, true), pad_action(platform::kPadA, false)}, true});
  }
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AskYesNo(Host(AfterOpening(c.actions)), "セーブします。よろしいですか？"), c.answer);
    Step();
    EXPECT_TRUE(YesNoWindows().empty());  // it has left
    PointAt(799, 599);
  }
  if (pad >= 0) platform::DetachVirtualGamepad(pad);
}

TEST_F(DialogTest, TheCancelInputAnswersNo) {
  REQUIRE_WINDOW();
  input->AddKey(kActionCancel, VK_ESCAPE);
  ref_ptr<IGJob> before(new VelaJob());
  root->AddChild(before.get(), 0);
  root->SetModal(before.get());
  Step();
  std::vector<VelaYesNoWindow*> shown;
  auto actions = AfterOpening({KeyAction(VK_ESCAPE, true), [&] { shown = YesNoWindows(); }});
  EXPECT_FALSE(AskYesNo(Host(actions), "終了してもよろしいですか？"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->GetPos()[0], kWindowAt.x);
  EXPECT_EQ(shown[0]->GetPos()[1], kWindowAt.y);
  EXPECT_EQ(root->GetModal(), before.get());  // given back
}

TEST_F(DialogTest, NothingOutsideTheQuestionTakesInputWhileItIsOpen) {
  REQUIRE_WINDOW();
  ref_ptr<VelaBasicButton> outside(new VelaBasicButton());
  ref_ptr<IGSpriteParts> parts(new VelaSpriteParts());
  parts->SetSize(100, 40);
  outside->SetParts(parts.get());
  outside->SetType(kUIButtonPush, false);
  root->AddChild(outside.get(), 0);
  Step();
  bool pressed = false;
  auto watch = [&] { pressed = pressed || outside->IsPressed() || outside->IsOn(); };
  EXPECT_TRUE(AskYesNo(Host(AfterOpening({ButtonAction({50, 20}, true), watch, ButtonAction({50, 20}, false), watch,
                                          ButtonAction(kYes, true), ButtonAction(kYes, false)})),
                       "よろしいですか？"));
  EXPECT_FALSE(pressed);
  // Afterwards the button takes input again.
  Click(50, 20);
  EXPECT_TRUE(outside->IsOn());
}

TEST_F(DialogTest, AStretchedFrameGrowsAroundItsTextArea) {
  // The test's frame is 60 x 60 with its text area at (10, 10)-(50, 50).
  const VelaStretchedFrame frame = VelaMakeStretchedFrame(200, 50);
  ASSERT_TRUE(frame.picture);
  EXPECT_EQ(frame.picture->GetWidth(), 220);
  EXPECT_EQ(frame.picture->GetHeight(), 70);
  EXPECT_EQ(frame.text, (VelaRect{10, 10, 210, 60}));
  ref_ptr<VelaMessageWindow> window(new VelaMessageWindow());
  ASSERT_TRUE(window->CreateSized(300, 120));
  EXPECT_EQ(window->GetSize(), (VelaSize{300, 120}));
  ASSERT_TRUE(window->Text());
  EXPECT_EQ(window->Text()->GetSize(), (VelaSize{280, 100}));
  EXPECT_EQ(window->Text()->GetPos()[0], 10);
}

// The lines (their characters) of a dialog's text as it was laid out.
std::vector<std::string> Lines(const VelaTextSprite& sprite) {
  std::vector<std::string> lines;
  for (const VelaTextChar& c : sprite.Chars()) {
    if (!c.IsBody() || (c.flags & kCharLineBreak)) continue;
    if (c.line >= static_cast<int32_t>(lines.size())) lines.resize(c.line + 1);
    lines[c.line] += c.code > 0xFF ? std::string{char(c.code >> 8), char(c.code & 0xFF)} : std::string(1, char(c.code));
  }
  return lines;
}

// A question too long for one line is broken into even, centred lines
// where the line-breaking rules allow, never leaving "か？" alone, and after a
// sentence where that costs no line; one that fits stays on one line.
TEST_F(DialogTest, ADialogsTextIsBrokenIntoEvenCentredLines) {
  constexpr int32_t kMargin = 5;
  const int32_t width = 14 * 16 + 2 * kMargin;  // fourteen characters
  ref_ptr<VelaTextSprite> question =
      VelaLayOutDialogText("タイトルに戻ります。よろしいですか？", VelaDialogFonts(), width, kMargin);
  ASSERT_TRUE(question);
  EXPECT_EQ(Lines(*question), (std::vector<std::string>{"タイトルに戻ります。", "よろしいですか？"}));
  EXPECT_EQ(question->GetSize().width, 10 * 16 + 2 * kMargin);
  // The shorter line stands in the middle.
  for (const VelaTextChar& c : question->Chars())
    if (c.line == 1) {
      EXPECT_EQ(c.cell.x, kMargin + 16);
      break;
    }
  // Broken after its first sentence rather than in the middle of a word,
  // even where halves would be more even.
  ref_ptr<VelaTextSprite> save =
      VelaLayOutDialogText("クイックセーブします。よろしいですか？", VelaDialogFonts(), width, kMargin);
  ASSERT_TRUE(save);
  EXPECT_EQ(Lines(*save), (std::vector<std::string>{"クイックセーブします。", "よろしいですか？"}));
  ref_ptr<VelaTextSprite> short_one = VelaLayOutDialogText("よろしいですか？", VelaDialogFonts(), width, kMargin);
  ASSERT_TRUE(short_one);
  EXPECT_EQ(Lines(*short_one), (std::vector<std::string>{"よろしいですか？"}));
}

// A notice wider than the screen wraps within it and is read whole.
TEST_F(DialogTest, ANoticeWrapsToTheScreensWidth) {
  std::string message;
  for (int i = 0; i < 8; ++i) message += "セーブデータの行は見つかりませんでした。";
  ref_ptr<VelaMessageWindow> window(new VelaMessageWindow());
  ASSERT_TRUE(window->Create(message.c_str()));
  EXPECT_LE(window->GetSize().width, kVelaDialogScreenWidth);
  EXPECT_GT(window->GetSize().height, 60 + 16);  // more than one line
}

TEST_F(DialogTest, ANoticeStaysForItsTimeRunningTheCallbackEveryFrame) {
  int callbacks = 0;
  int steps = 0;
  VelaMessageWindow* seen = nullptr;
  host.on_step = [&] {
    ++steps;
    for (IGJob* job : jobtest::Children(root.get()))
      if (auto* window = dynamic_cast<VelaMessageWindow*>(job)) {
        seen = window;
        EXPECT_EQ(job->GetPriority(), kVelaNoticePriority);
      }
    Step();
  };
  const VelaSize* size = nullptr;
  VelaSize seen_size;
  ShowNotice(host, "クイックセーブしました", 1000, [&] {
    ++callbacks;
    if (seen && !size) {
      seen_size = seen->GetSize();
      size = &seen_size;
      EXPECT_EQ(seen->GetPos()[0], kVelaNoticeCentre.x - seen_size.width / 2);
      EXPECT_EQ(seen->GetPos()[1], kVelaNoticeCentre.y - seen_size.height / 2);
    }
  });
  // 1000 ms of 20 ms frames run the callback; the closing (300 ms) does not.
  EXPECT_EQ(callbacks, 50);
  EXPECT_EQ(steps, 50 + VelaDialogWindow::kCloseMs / 20);
  Step();
  for (IGJob* job : jobtest::Children(root.get())) EXPECT_FALSE(dynamic_cast<VelaMessageWindow*>(job));
  // The text area grew with the message: wider than the frame alone.
  ASSERT_TRUE(size);
  EXPECT_GT(size->width, 60);
}

}  // namespace

namespace {

// On a host without a step no frame passes: a dialog that waited would wait
// for ever.
TEST_F(DialogTest, OnAHostThatRunsNoFramesTheDialogsDoNotWait) {
  VelaFrameParts frameless;
  frameless.root = root;
  frameless.input = input;
  EXPECT_FALSE(AskYesNo(frameless, "よろしいですか？"));
  int callbacks = 0;
  ShowNotice(frameless, "お知らせ", 1000, [&] { ++callbacks; });
  EXPECT_EQ(callbacks, 0);
  Step();
  EXPECT_TRUE(jobtest::Children(root.get()).empty());
}

}  // namespace
