// A field of the name dialog: edits over whole Shift-JIS characters, the
// capacity, and the composition shown at the caret.
#include "screens/name_field.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct EditCase {
  const char* what;
  std::string start;  // the caret at its end
  std::function<void(VelaNameField&)> edit;
  std::string text;
  size_t caret;
};

TEST(NameFieldTest, EditsMoveOverWholeCharacters) {
  // "Ａ" is 82 60, "ア" 83 41: the second byte of each is also an ASCII
  // letter, which a byte-wise edit would split off.
  const std::vector<EditCase> cases = {
      {"backspace takes a double-byte character", "aアＡ", [](VelaNameField& f) { f.Backspace(); }, "aア", 3},
      {"backspace twice", "aアＡ", [](VelaNameField& f) { f.Backspace(), f.Backspace(); }, "a", 1},
      {"backspace at the start", "ア", [](VelaNameField& f) { f.Home(), f.Backspace(); }, "ア", 0},
      {"left then backspace", "アbＡ", [](VelaNameField& f) { f.Left(), f.Backspace(); }, "アＡ", 2},
      {"left over a double-byte character", "aＡ", [](VelaNameField& f) { f.Left(); }, "aＡ", 1},
      {"home then right", "アＡ", [](VelaNameField& f) { f.Home(), f.Right(); }, "アＡ", 2},
      {"right at the end", "ア", [](VelaNameField& f) { f.Right(); }, "ア", 2},
      {"home then delete", "アＡ", [](VelaNameField& f) { f.Home(), f.Delete(); }, "Ａ", 0},
      {"delete at the end", "ア", [](VelaNameField& f) { f.Delete(); }, "ア", 2},
      {"insert in the middle", "あう", [](VelaNameField& f) { f.Left(), f.Insert("い"); }, "あいう", 4},
      {"end after home", "あい", [](VelaNameField& f) { f.Home(), f.End(); }, "あい", 4},
  };
  for (const EditCase& c : cases) {
    VelaNameField field;
    field.SetText(c.start);
    c.edit(field);
    EXPECT_EQ(field.Text(), c.text) << c.what;
    EXPECT_EQ(field.Caret(), c.caret) << c.what;
  }
}

TEST(NameFieldTest, HoldsWholeCharactersUpToItsCapacity) {
  VelaNameField field;
  EXPECT_TRUE(field.Insert("あいうえおかき"));  // 14 bytes
  EXPECT_FALSE(field.Insert("くけ"));           // only one more fits
  EXPECT_EQ(field.Text(), "あいうえおかきく");
  EXPECT_FALSE(field.Insert("a"));
  field.SetText("aあいうえおかきく");  // 17 bytes: the last character does not fit
  EXPECT_EQ(field.Text(), "aあいうえおかき");
  EXPECT_EQ(field.Caret(), 15u);
}

TEST(NameFieldTest, TheCompositionShowsAtTheCaretWithItsCursor) {
  VelaNameField field;
  field.SetText("あう");
  field.Left();
  field.SetPreedit("かん", 2);  // the cursor after "か"
  EXPECT_TRUE(field.IsComposing());
  EXPECT_EQ(field.Shown(), "あかんう");
  EXPECT_EQ(field.ShownCursor(), 4u);
  EXPECT_EQ(field.Text(), "あう");  // nothing committed yet
  field.SetPreedit("", 0);
  EXPECT_FALSE(field.IsComposing());
  EXPECT_EQ(field.Shown(), "あう");
  field.SetPreedit("か", 9);  // a cursor past the end stays at the end
  EXPECT_EQ(field.PreeditCursor(), 2u);
}

}  // namespace
