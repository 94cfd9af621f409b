// The name dialog in a window: committed text, compositions committed and
// cancelled, and text without a Shift-JIS form injected as SDL events; the
// editing keys and the clipboard; OK only with both names and only with
// names that pass; the grid of characters by the gamepad.
#include "screens/name_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/jobs/job_support.h"
#include "platform/text_codec.h"
#include "platform/text_input.h"
#include "support/screen_support.h"

namespace {

using namespace platform;
using Actions = std::vector<std::function<void()>>;

const VelaReservedNames kReserved{{"七海"}, {"星見"}};

class NameDialogTest : public screentest::ScreenTest {
 protected:
  NameDialogTest() {
    WriteCommonPictures();
    std::vector<screentest::Layer> parts;
    for (int32_t i = 0; i < 9; ++i) parts.push_back({"%parts", {i * 10, 0, i * 10 + 100, 30}});
    WritePicture("parts/common/cmn_buttons.pgx", 190, 30, 6, parts);
  }

  // Runs the dialog on the names: the frames of its opening, then one action
  // a frame.
  std::optional<VelaNamePair> Run(const VelaNamePair& start, const Actions& actions) {
    Actions all = Frames(17);
    all.insert(all.end(), actions.begin(), actions.end());
    host.on_step = Scripted(std::move(all));
    std::optional<VelaNamePair> result = VelaEditNames(host, start, kReserved);
    EXPECT_FALSE(platform::IsTextInputOn());  // off once the dialog has gone
    EXPECT_EQ(root->GetModal(), nullptr);
    return result;
  }

  VelaNameDialog* Dialog() {
    for (IGJob* job : jobtest::Children(root.get()))
      if (auto* dialog = dynamic_cast<VelaNameDialog*>(job)) return dialog;
    return nullptr;
  }
  // An action that checks the dialog as it stands.
  std::function<void()> Check(std::function<void(VelaNameDialog&)> check) {
    return [this, check] {
      VelaNameDialog* dialog = Dialog();
      ASSERT_NE(dialog, nullptr);
      check(*dialog);
    };
  }
  // Text committed, given in the program's code page.
  std::function<void()> Text(const std::string& cp932) { return Utf8Text(platform::Cp932ToUtf8(cp932)); }
  std::function<void()> Utf8Text(const std::string& utf8) {
    return [this, utf8] { InjectText(Handle(), utf8.c_str()); };
  }
  // A composition, given in the program's code page.
  std::function<void()> Editing(const std::string& cp932, int cursor) {
    return [this, utf8 = platform::Cp932ToUtf8(cp932), cursor] { InjectTextEditing(Handle(), utf8.c_str(), cursor); };
  }
  // A key's press and release, two frames.
  void Tap(Actions& actions, uint32_t key) {
    actions.push_back([this, key] { Key(key, true); });
    actions.push_back([this, key] { Key(key, false); });
  }
};

TEST_F(NameDialogTest, CommittedTextGoesIntoTheFieldsAndReturnConfirms) {
  REQUIRE_WINDOW();
  Actions actions = {Text("星野")};
  Tap(actions, VK_TAB);
  actions.push_back(Text("悠"));
  actions.push_back(Check([](VelaNameDialog& d) {
    EXPECT_EQ(d.Form().Field(VelaNameForm::kFamily).Text(), "星野");
    EXPECT_EQ(d.Form().Field(VelaNameForm::kGiven).Text(), "悠");
  }));
  Tap(actions, VK_RETURN);
  EXPECT_EQ(Run({"", ""}, actions), (VelaNamePair{"星野", "悠"}));
}

TEST_F(NameDialogTest, ACompositionShowsInTheFieldUntilCommitted) {
  REQUIRE_WINDOW();
  std::string before_x;
  const Actions actions = {
      Check([&](VelaNameDialog& d) { before_x = std::to_string(d.CaretX(VelaNameForm::kFamily)); }),
      Editing("ほしの", 2),
      Check([&](VelaNameDialog& d) {
        const VelaNameField& field = d.Form().Field(VelaNameForm::kFamily);
        EXPECT_EQ(field.Text(), "朝");  // nothing committed yet
        EXPECT_EQ(field.Preedit(), "ほしの");
        EXPECT_EQ(field.PreeditCursor(), 4u);  // after two characters
        EXPECT_EQ(field.Shown(), "朝ほしの");
        EXPECT_GT(d.CaretX(VelaNameForm::kFamily), std::stoi(before_x));  // the cursor stands in the composition
      }),
      Editing("", 0),
      Text("星野"),
      Check([](VelaNameDialog& d) {
        const VelaNameField& field = d.Form().Field(VelaNameForm::kFamily);
        EXPECT_EQ(field.Text(), "朝星野");
        EXPECT_FALSE(field.IsComposing());
      }),
      [this] { Key(VK_ESCAPE, true); },
  };
  EXPECT_EQ(Run({"朝", "悠"}, actions), std::nullopt);
}

TEST_F(NameDialogTest, ACancelledCompositionLeavesTheFieldAsItWas) {
  REQUIRE_WINDOW();
  Actions actions = {Editing("ほ", 1), Editing("", 0)};
  // While composing, Return and Escape are the input method's: nothing
  // happens to the dialog. Here the composition has ended, so Return
  // confirms the names as they were.
  Tap(actions, VK_RETURN);
  EXPECT_EQ(Run({"朝倉", "航"}, actions), (VelaNamePair{"朝倉", "航"}));
}

TEST_F(NameDialogTest, KeysAreTheInputMethodsWhileItComposes) {
  REQUIRE_WINDOW();
  Actions actions = {Editing("ほ", 1)};
  Tap(actions, VK_RETURN);
  Tap(actions, VK_BACK);
  actions.push_back(Check([](VelaNameDialog& d) {
    EXPECT_FALSE(d.Form().IsDone());
    EXPECT_EQ(d.Form().Field(VelaNameForm::kFamily).Text(), "朝倉");
  }));
  actions.push_back(Editing("", 0));
  Tap(actions, VK_ESCAPE);
  EXPECT_EQ(Run({"朝倉", "航"}, actions), std::nullopt);
}

TEST_F(NameDialogTest, TextWithoutAShiftJisFormIsRefusedWithAMessage) {
  REQUIRE_WINDOW();
  Actions actions = {Utf8Text("\xF0\x9F\x98\x80"),  // U+1F600, no Shift-JIS form
                     Utf8Text("\xF0\xA0\xAE\xB7"),  // U+20BB7, nor this
                     Check([](VelaNameDialog& d) {
                       EXPECT_EQ(d.Form().Field(VelaNameForm::kFamily).Text(), "朝倉");
                       ASSERT_EQ(d.Form().Messages().size(), 1u);
                       EXPECT_EQ(d.Form().Messages()[0].title, "入力できない文字です");
                     })};
  Tap(actions, VK_ESCAPE);
  EXPECT_EQ(Run({"朝倉", "航"}, actions), std::nullopt);
}

TEST_F(NameDialogTest, EditingKeysWorkOnWholeCharacters) {
  REQUIRE_WINDOW();
  Actions actions;
  Tap(actions, VK_LEFT);  // between "あい" and "う"
  Tap(actions, VK_BACK);  // "あう"
  Tap(actions, VK_HOME);
  Tap(actions, VK_DELETE);  // "う"
  Tap(actions, VK_END);
  actions.push_back(Text("え"));  // "うえ"
  actions.push_back(Check([](VelaNameDialog& d) {
    EXPECT_EQ(d.Form().Field(VelaNameForm::kFamily).Text(), "うえ");
    EXPECT_EQ(d.Form().Field(VelaNameForm::kFamily).Caret(), 4u);
  }));
  Tap(actions, VK_RETURN);
  EXPECT_EQ(Run({"あいう", "航"}, actions), (VelaNamePair{"うえ", "航"}));
}

TEST_F(NameDialogTest, PasteTakesTheClipboardsFirstLineAndRefusesWhatDoesNotConvert) {
  REQUIRE_WINDOW();
  bool converts = true;
  auto paste = [&](Actions& actions) {
    actions.push_back([this] { Key(VK_CONTROL, true); });
    Tap(actions, 'V');
    actions.push_back([this] { Key(VK_CONTROL, false); });
  };
  Actions actions = {Check([&](VelaNameDialog& d) {
    d.read_clipboard = [&](std::string* text) {
      *text = converts ? "星野\nほか" : "";
      return converts;
    };
  })};
  paste(actions);
  actions.push_back(Check([&](VelaNameDialog& d) {
    EXPECT_EQ(d.Form().Field(VelaNameForm::kFamily).Text(), "星野");
    converts = false;
  }));
  paste(actions);
  actions.push_back(Check([](VelaNameDialog& d) {
    EXPECT_EQ(d.Form().Field(VelaNameForm::kFamily).Text(), "星野");
    ASSERT_EQ(d.Form().Messages().size(), 1u);
    EXPECT_EQ(d.Form().Messages()[0].title, "入力できない文字です");
  }));
  Tap(actions, VK_ESCAPE);
  EXPECT_EQ(Run({"", "航"}, actions), std::nullopt);
}

TEST_F(NameDialogTest, ReturnNeverConfirmsWhileOkIsDisabled) {
  REQUIRE_WINDOW();
  Actions actions;
  Tap(actions, VK_RETURN);
  actions.push_back(Check([](VelaNameDialog& d) {
    EXPECT_FALSE(d.Form().IsDone());
    EXPECT_FALSE(d.Form().CanConfirm());
    EXPECT_TRUE(d.Form().Messages().empty());
  }));
  actions.push_back(Text("星野"));
  Tap(actions, VK_RETURN);
  EXPECT_EQ(Run({"", "悠"}, actions), (VelaNamePair{"星野", "悠"}));
}

TEST_F(NameDialogTest, ATooLongNameIsCutAndToldAndNotStored) {
  REQUIRE_WINDOW();
  Actions actions = {Text("あいうえ")};
  Tap(actions, VK_RETURN);
  actions.push_back(Check([](VelaNameDialog& d) {
    EXPECT_FALSE(d.Form().IsDone());
    EXPECT_EQ(d.Form().Field(VelaNameForm::kFamily).Text(), "あいう");
    ASSERT_EQ(d.Form().Messages().size(), 1u);
    EXPECT_EQ(d.Form().Messages()[0].text, "姓は3文字以内で入力してください");
  }));
  Tap(actions, VK_ESCAPE);  // cancelled: the too-long name was never stored
  EXPECT_EQ(Run({"", "悠"}, actions), std::nullopt);
}

TEST_F(NameDialogTest, ABrokenRuleRestoresTheStartingNames) {
  REQUIRE_WINDOW();
  Actions actions;
  Tap(actions, VK_TAB);
  actions.push_back(Text("七海"));  // "航七海": a reserved given name inside
  Tap(actions, VK_RETURN);
  actions.push_back(Check([](VelaNameDialog& d) {
    EXPECT_FALSE(d.Form().IsDone());
    EXPECT_EQ(d.Form().Field(VelaNameForm::kGiven).Text(), "航");
    ASSERT_EQ(d.Form().Messages().size(), 1u);
    EXPECT_EQ(d.Form().Messages()[0].title, "使用できない名前です");
  }));
  Tap(actions, VK_RETURN);
  EXPECT_EQ(Run({"朝倉", "航"}, actions), (VelaNamePair{"朝倉", "航"}));
}

TEST_F(NameDialogTest, TheGridEntersANameByGamepad) {
  REQUIRE_WINDOW();
  const int pad = AttachVirtualGamepad();
  if (pad < 0) GTEST_SKIP() << "no virtual gamepad here";
  Actions actions;
  auto press = [&](uint32_t button) {
    actions.push_back([pad, button] { SetVirtualGamepadButton(pad, button, true); });
    actions.push_back([pad, button] { SetVirtualGamepadButton(pad, button, false); });
  };
  press(kPadDown);  // from the family field to "う"
  press(kPadA);
  press(kPadRight);  // "え"
  press(kPadA);
  for (int i = 0; i < 8; ++i) press(kPadDown);  // to the commands: "カタカナ" under "え"
  press(kPadA);
  actions.push_back(Check([](VelaNameDialog& d) { EXPECT_EQ(d.Form().Page(), VelaKanaPage::kKatakana); }));
  for (int i = 0; i < 8; ++i) press(kPadUp);  // to the top row: "ウ" over "カタカナ"
  press(kPadA);
  press(kPadX);                                 // deletes it again
  press(kPadY);                                 // to the given field
  for (int i = 0; i < 2; ++i) press(kPadDown);  // "ク" under the given field, then "ツ"
  press(kPadA);
  actions.push_back(Check([](VelaNameDialog& d) {
    EXPECT_EQ(d.Form().Field(VelaNameForm::kFamily).Text(), "うえ");
    EXPECT_EQ(d.Form().Field(VelaNameForm::kGiven).Text(), "ツ");
  }));
  press(kPadStart);
  EXPECT_EQ(Run({"", ""}, actions), (VelaNamePair{"うえ", "ツ"}));
  DetachVirtualGamepad(pad);
}

TEST_F(NameDialogTest, ThePointerTypesFromTheGridAndPressesOk) {
  REQUIRE_WINDOW();
  const VelaPoint at{(800 - VelaNameDialog::kWidth) / 2, (600 - VelaNameDialog::kHeight) / 2};
  auto click = [&](Actions& actions, const VelaRect& rect) {
    const int32_t x = at.x + (rect.left + rect.right) / 2, y = at.y + (rect.top + rect.bottom) / 2;
    actions.push_back([=, this] {
      InjectPointerMove(Handle(), x, y);
      InjectPointerButton(Handle(), 1, true, x, y);
    });
    actions.push_back([=, this] { InjectPointerButton(Handle(), 1, false, x, y); });
  };
  Actions actions;
  click(actions, VelaNameDialog::FieldRect(VelaNameForm::kGiven));
  click(actions, VelaNameDialog::CellRect(0, 0));  // "あ"
  click(actions, VelaNameDialog::CommandRect(static_cast<int32_t>(VelaKanaCommand::kDecide)));
  EXPECT_EQ(Run({"朝倉", ""}, actions), (VelaNamePair{"朝倉", "あ"}));
}

}  // namespace
