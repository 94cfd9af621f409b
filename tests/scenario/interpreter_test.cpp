// The interpreter: flow, commands, menus and their script errors.
#include <gtest/gtest.h>

#include <climits>

#include "scenario/story_support.h"
#include "support/fake_frame_host.h"

namespace {

using namespace scenario_test;
using vela_cdb::ReadLong;
using vela_cdb::ReadString;

// Adds nothing to StoryTest; each test uses its engine_, performer_ and output_ together with the
// Story, Row, PlayStory, Load and Var helpers.
class InterpreterTest : public StoryTest {};

// In the stories of the error cases the command under test sits on row 2,
// line 2. The prefix shows the frame's position when the error is found:
// after a move (a gosub's return label) the new row, and while rows are
// only walked (menus, skipped blocks) the line number of the last row
// executed.
struct ErrorCase {
  // Case name shown by SCOPED_TRACE.
  const char* what;
  // Story rows for the case; the loop that runs it appends an empty row and the shared tail of
  // labels.
  std::vector<std::string> rows;
  const char* message;  // with its position prefix
};

TEST_F(InterpreterTest, CommandErrorsCarryThePositionPrefix) {
  const std::string tail = Row("20", "@other") + Row("21", "*x") + Row("30", "&sub") + Row("31", "$return");
  const ErrorCase cases[] = {
      {"go target missing", Story({Row("2", "$go nowhere")}), "[main(2):2] go:指定ラベルが見つからない:(nowhere);"},
      {"script text is no format", Story({Row("2", "$go %s%n%d")}),
       "[main(2):2] go:指定ラベルが見つからない:(%s%n%d);"},
      {"go to a subroutine", Story({Row("2", "$go sub")}), "[main(2):2] go:飛び先が、サブラベルです(sub)"},
      {"go to another block's minor", Story({Row("2", "$go other.x")}),
       "[main(2):2] go:飛び先が、他の大ラベルまたはサブラベルに属している(other.x)"},
      {"go from a subroutine to a major",
       Story({Row("2", "$gosub s2, start.back"), Row("3", "*back"), Row("", ""), Row("40", "&s2"),
              Row("41", "$go other")}),
       "[main(6):41] go:サブラベル内から、大ラベルへのgoはできません(other)"},
      {"gosub return label", Story({Row("2", "$gosub sub, nowhere")}),
       "[main(2):2] gosub:戻り先ラベル設定失敗(nowhere)"},
      {"gosub target missing", Story({Row("2", "$gosub nosub, other")}),
       "[main(4):20] gosub:飛び先ラベルが見つからない(nosub)"},
      {"gosub to a major label", Story({Row("2", "$gosub other, other")}),
       "[main(4):20] gosub:飛び先ラベルがサブラベルではありません(other)"},
      {"too many parameters", Story({Row("2", "$return x")}), "[main(2):2] $return:パラメータの数が多すぎます(1/0)"},
      {"too few parameters", Story({Row("2", "$fset a")}), "[main(2):2] $fset:パラメータの数が不足しています"},
      {"undeclared variable read", Story({Row("2", "$fset a, nope")}),
       "[main(2):2] 定義されていない変数が参照されました(nope)"},
      {"cmp parameters", Story({Row("2", "$cmp a, ==")}), "[main(2):2] $cmp:パラメータが異常です"},
      {"cmp operator", Story({Row("2", "$and_cmp a, =, 1")}), "[main(2):2] $cmp:演算子が異常です"},
      {"true_end without scope", Story({Row("2", "$true_end")}), "[main(2):2] $true_end:スコープ対応が異常です"},
      {"false_end without scope", Story({Row("2", "$false_end")}), "[main(2):2] $false_end:スコープ対応が異常です"},
      {"false_begin block left open",
       Story({Row("2", "$fset a, 1"), Row("3", "$cmp a, ==, 1"), Row("↓", "$false_begin"), Row("↓", "$fset a, 5"),
              Row("4", "")}),
       "[main(6):3] $false_begin:スコープ対応が異常です"},
      {"true_begin running out of the block", Story({Row("2", "$true_begin"), Row("↓", "$fset a, 5"), Row("", "")}),
       "$true_begin:スコープ対応が異常です"},
      {"menu not at line top", Story({Row("2", "$fset a, 1"), Row("↓", "$menu_begin"), Row("↓", "$menu_end")}),
       "[main(3):2] $menu_begin:このコマンドはライントップである必要があります"},
      {"menu row on a new line", Story({Row("2", "$menu_begin"), Row("3", "$menu_item 1, a, other")}),
       "[main(3):2] $menu_begin:同一の行番号である必要があります"},
      {"menu item parameters", Story({Row("2", "$menu_begin"), Row("↓", "$menu_item 1, a"), Row("↓", "$menu_end")}),
       "[main(3):2] $menu_item:パラメータが異常です"},
      {"command inside a menu", Story({Row("2", "$menu_begin"), Row("↓", "$fset a, 1"), Row("↓", "$menu_end")}),
       "[main(3):2] $menu_begin...$menu_end 使用できないコマンドが存在します($fset)"},
      {"menu without answer",
       Story({Row("2", "$menu_begin"), Row("↓", "$menu_item 1, a, other"), Row("↓", "$menu_end")}),
       "[main(4):2] $menu_end:メニューからの戻り値が異常です(1)"},
      {"jump row on a new line", Story({Row("2", "$jump_begin"), Row("3", "$jump_end")}),
       "[main(3):2] $jump_begin:同一の行番号である必要があります"},
      {"jump item parameters", Story({Row("2", "$jump_begin"), Row("↓", "$jump_item 1, a"), Row("↓", "$jump_end")}),
       "[main(3):2] $jump_item:パラメータが異常です"},
      {"command inside a jump", Story({Row("2", "$jump_begin"), Row("↓", "$go x"), Row("↓", "$jump_end")}),
       "[main(3):2] $jump_begin...$jump_end 使用できないコマンドが存在します($go)"},
      {"malformed command cell", Story({Row("2", "$go \"abc")}), "[main(2):2] 書式エラー [$go \"abc]"},
      {"malformed menu row", Story({Row("2", "$menu_begin"), Row("↓", "$menu_item 1, \"a"), Row("↓", "$menu_end")}),
       "[main(3):2] 書式エラー [$menu_item 1, \"a]"},
      {"malformed jump row", Story({Row("2", "$jump_begin"), Row("↓", "$jump_item 1, a, \"b"), Row("↓", "$jump_end")}),
       "[main(3):2] 書式エラー [$jump_item 1, a, \"b]"},
      {"division by zero", Story({Row("2", "$fdiv a, 0")}), "[main(2):2] $fdiv:0で割ることはできません(a)"},
      {"modulo by a zero variable", Story({Row("2", "$fset a, 0"), Row("3", "$fmod a, 7")}),
       "[main(3):3] $fmod:0で割ることはできません(a)"},
      {"INT_MIN / -1", Story({Row("2", "$fset a, -2147483648"), Row("3", "$fdiv a, -1")}),
       "[main(3):3] $fdiv:計算結果が範囲を超えています(a)"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    output_.texts.clear();
    std::vector<std::string> rows = c.rows;
    rows.push_back(Row("", ""));
    rows.push_back(tail);
    // A fresh engine per case, so no frame, scope or error state from the previous story carries
    // over.
    engine_ = ref_ptr<VelaScenario>(new VelaScenario());
    // Declares the variable a with the value 3 so the cases that read or divide a find it defined.
    PlayStory(rows, {CsvRow({"a", "", "3"})});
    EXPECT_TRUE(HasMessage(c.message)) << AllMessages();
    // After any of these errors the engine must end up with no running frame.
    EXPECT_TRUE(engine_->IsIdle());
  }
}

TEST_F(InterpreterTest, WriteToUndeclaredVariableHasNoPrefix) {
  PlayStory(Story({Row("2", "$fset nope, 1")}));
  EXPECT_TRUE(HasMessage("定義されていない変数が参照されました(nope)"));
  // The message must appear without a position prefix ending in "] ".
  EXPECT_FALSE(HasMessage("] 定義されていない変数"));
}

TEST_F(InterpreterTest, FailedArithmeticLeavesTheVariable) {
  // a starts at 9; $fdiv a, 0 fails and leaves it, so $fadd a, 1 gives 10; $fmod b, 7 with b = 0
  // fails the same way and leaves b at 0.
  PlayStory(Story({Row("2", "$fdiv a, 0"), Row("3", "$fset b, 0"), Row("4", "$fmod b, 7"), Row("5", "$fadd a, 1")}),
            {CsvRow({"a", "", "9"}), CsvRow({"b", "", "0"})});
  EXPECT_EQ(Var("a"), 10);
  EXPECT_EQ(Var("b"), 0);
}

TEST_F(InterpreterTest, VariableArithmetic) {
  PlayStory(
      Story({Row("2", "$fset a, 10"), Row("3", "$fadd a, 5"), Row("4", "$fsub a, 3"), Row("5", "$fmul a, -2"),
             Row("6", "$fdiv a, 5"), Row("7", "$fset x, 3"), Row("8", "$fmod x, 7"), Row("9", "$fset big, 2147483647"),
             Row("10", "$fadd big, 1"), Row("11", "$fset m, big"), Row("12", "$fmul m, 2"), Row("13", "$frand r, 10"),
             Row("14", "$frand z, 0"), Row("15", "$fset $g, +4"), Row("16", "$fdiv a, -1")}),
      {CsvRow({"a", "", "0"}), CsvRow({"x", "", "0"}), CsvRow({"big", "", "0"}), CsvRow({"m", "", "0"}),
       CsvRow({"r", "", "0"}), CsvRow({"z", "", "9"}), CsvRow({"$g", "g", "0"})});
  // 10 + 5 - 3 = 12, 12 * -2 = -24, -24 / 5 truncates to -4, and -4 / -1 = 4.
  EXPECT_EQ(Var("a"), 4);  // ((10+5-3)*-2)/5 = -4, then / -1
  // $fmod x, 7 stores 7 mod x rather than x mod 7; with x = 3 that is 1.
  EXPECT_EQ(Var("x"), 1);  // 7 mod 3
  // $fadd big, 1 on 2147483647 wraps to INT_MIN instead of being reported.
  EXPECT_EQ(Var("big"), INT_MIN);
  EXPECT_EQ(Var("m"), 0);  // INT_MIN * 2 wraps to 0
  EXPECT_GE(Var("r"), 0);
  EXPECT_LT(Var("r"), 10);
  // $frand z, 0 overwrites the starting 9 with 0.
  EXPECT_EQ(Var("z"), 0);
  // The value "+4" is read as 4, and the variable $g is kept under flags/$g in the global CDB.
  EXPECT_EQ(ReadLong(engine_->GetGlobalCDB(), "flags/$g"), 4);
  EXPECT_EQ(output_.texts.size(), 0u) << AllMessages();
}

TEST_F(InterpreterTest, ComparisonsAndConditionals) {
  // Traced: a >= 10 sets the flag to 1, so r1 = 1; a < 10 gives 0, and $or_cmp 1 || 0 lifts it to
  // 1, so r2 = 1; $and_cmp 0 && 1 brings it to 0, so the $true row leaves skipped at 0 and the
  // $false row sets taken.
  PlayStory(Story({Row("2", "$cmp a, >=, 10"),
                   Row("↓", "$fset r1, %cmp_flag%"),
                   Row("3", "$cmp a, <, 10"),
                   Row("↓", "$or_cmp 1, ||, 0"),
                   Row("↓", "$fset r2, %cmp_flag%"),
                   Row("4", "$and_cmp 0, &&, 1"),
                   Row("↓", "$true"),
                   Row("↓", "$fset skipped, 1"),
                   Row("↓", "$false"),
                   Row("↓", "$fset taken, 1"),
                   Row("5", "$cmp 1, ==, 1"),
                   Row("↓", "$false_begin"),
                   Row("↓", "$true_begin"),
                   Row("↓", "$fset skipped, 2"),
                   Row("↓", "$true_end"),
                   Row("↓", "$false_end"),
                   Row("↓", "$true_begin"),
                   Row("↓", "$fset inside, 1"),
                   Row("↓", "$cmp 0, ==, 1"),
                   Row("↓", "$true_end"),
                   Row("↓", "$fset after, %cmp_flag%")}),
            {CsvRow({"a", "", "10"}), CsvRow({"r1", "", "0"}), CsvRow({"r2", "", "0"}), CsvRow({"skipped", "", "0"}),
             CsvRow({"taken", "", "0"}), CsvRow({"inside", "", "0"}), CsvRow({"after", "", "0"})});
  // The remaining checks follow the block rows: with the flag at 1 the $false_begin block is
  // passed over whole, nested $true_begin included, while the $true_begin block runs and sets
  // inside.
  EXPECT_EQ(Var("r1"), 1);
  EXPECT_EQ(Var("r2"), 1);
  EXPECT_EQ(Var("skipped"), 0);
  EXPECT_EQ(Var("taken"), 1);
  EXPECT_EQ(Var("inside"), 1);
  // Inside the block $cmp 0, ==, 1 sets the flag to 0, and $true_end brings back the 1 it had when
  // the block opened.
  EXPECT_EQ(Var("after"), 1);  // restored from the scope stack
  EXPECT_EQ(output_.texts.size(), 0u) << AllMessages();
}

TEST_F(InterpreterTest, FlowLabelsAndCalls) {
  PlayStory({Header(), Row("1", "@start"), Row("2", "", "p1"), Row("3", "$go b"), Row("4", "", "never"), Row("5", "*b"),
             Row("6", "", "p2"), Row("7", "$gosub sub, start.back"), Row("8", "", "never2"), Row("9", "*back"),
             Row("10", "", "p4"), Row("11", "@next"), Row("12", "", "p5"), Row("20", "&sub"), Row("21", "", "p3"),
             Row("22", "$return"), Row("30", "@b"), Row("31", "", "global b")});
  EXPECT_EQ(performer_->pages, (std::vector<std::string>{"p1", "p2", "p3", "p4", "p5"}));
  // Each label entered is reported once, minors by their full name.
  EXPECT_EQ(performer_->labels, (std::vector<std::string>{"start", "start.b", "sub", "start.back", "next"}));
  EXPECT_TRUE(engine_->IsIdle());
  EXPECT_EQ(output_.texts.size(), 0u) << AllMessages();
}

TEST_F(InterpreterTest, ExitCodeAndReadMarks) {
  PlayStory(Story({Row("2", "", "one"), Row("3", "$exit \"title\""), Row("4", "", "never")}));
  // $exit stores its quoted parameter under exit/code in the system CDB and stops before row 4.
  EXPECT_EQ(ReadString(engine_->GetSystemCDB(), "exit/code"), "title");
  EXPECT_EQ(performer_->pages, std::vector<std::string>{"one"});
  EXPECT_EQ(ReadLong(engine_->GetGlobalCDB(), "labels/start"), 2);  // the last page row
  // Playing again reads the page as already read.
  engine_->NewGame("start");
  engine_->Play(performer_.get());
  // On the second play the same page arrives with readflag 1.
  EXPECT_EQ(ReadLong(engine_->GetPage(), "page_setting/page_skip/readflag"), 1);
}

TEST_F(InterpreterTest, MacroWithoutReturnLabelGoesOnAfterTheCall) {
  // The empty second parameter means no return label, so after $return play goes on at the row
  // after the call; the rest become arg1 to arg3, with arg2 empty.
  PlayStory(Story({Row("2", "$macro m, , first, , third"), Row("3", "", "after"), Row("", ""), Row("10", "&m"),
                   Row("11", "", "<!arg1>|<!arg2>|<!arg3>|<!arg9>"), Row("12", "$return")}));
  // arg2 and arg9 both come out empty: one was passed empty, the other never passed.
  EXPECT_EQ(performer_->pages, (std::vector<std::string>{"first||third|", "after"}));
  EXPECT_TRUE(engine_->IsIdle());
}

TEST_F(InterpreterTest, FailedGoOnIdleEngineLeavesNoFrame) {
  ASSERT_EQ(Load({{"main", Story({Row("2", "", "x")})}}), S_OK);
  // Each failed move must leave no frame behind, so the engine stays idle.
  EXPECT_EQ(engine_->Go("nowhere"), E_FAIL);
  EXPECT_TRUE(engine_->IsIdle());
  EXPECT_EQ(engine_->Jump("nowhere"), E_FAIL);
  EXPECT_TRUE(engine_->IsIdle());
  EXPECT_EQ(engine_->RestorePosition("nowhere", 1), E_FAIL);
  EXPECT_TRUE(engine_->IsIdle());
  engine_->Play(performer_.get());  // nothing to run, nothing to crash
  EXPECT_TRUE(performer_->pages.empty());
}

TEST_F(InterpreterTest, MenuChoosesAndBuildsItsNode) {
  // The performer answers the menu with item 2.
  performer_->choices = {2};
  PlayStory(Story({Row("2", "", "before"), Row("3", "$menu_begin \"Where?\""), Row("↓", "$menu_item 1, A, a, 0"),
                   Row("↓", "$menu_item 2, B, b"), Row("↓", "$menu_disable 1"), Row("↓", "$menu_end"), Row("", ""),
                   Row("10", "@a"), Row("11", "", "went a"), Row("20", "@b"), Row("21", "", "went b")}));
  // The menu stands on a page of its own without text (its window hidden).
  EXPECT_EQ(performer_->pages, (std::vector<std::string>{"before", "", "went b"}));
  ASSERT_EQ(performer_->menus.size(), 1u);
  IGCDBNode* menu = performer_->menus[0].get();
  EXPECT_EQ(ReadString(menu, "menu_info/title"), "Where?");
  EXPECT_EQ(ReadString(menu, "menu_item/1/text"), "A");
  // Item 1 carries a fourth parameter of 0 and is also named by $menu_disable; its show value
  // differs from item 2's.
  EXPECT_EQ(ReadLong(menu, "menu_item/1/show", -1), 2);
  EXPECT_EQ(ReadLong(menu, "menu_item/2/show", -1), 1);
  EXPECT_EQ(ReadLong(menu, "menu_item/2/jumpflag", -1), 0);
  auto* order = static_cast<IGCDBDataLongArray*>(menu->FindData("menu_info/order"));
  ASSERT_NE(order, nullptr);
  // The order array lists both items, the disabled one included.
  EXPECT_EQ(order->GetCount(), 2);
}

TEST_F(InterpreterTest, MenuWithoutItemsExits) {
  // With no items nothing is shown at all, and row 3 is never reached.
  PlayStory(Story({Row("2", "$menu_begin"), Row("↓", "$menu_end"), Row("3", "", "never")}));
  EXPECT_TRUE(performer_->pages.empty());
  EXPECT_TRUE(performer_->menus.empty());
  EXPECT_TRUE(engine_->IsIdle());
}

TEST_F(InterpreterTest, FirstPageMenuPerformsABarePage) {
  performer_->choices = {1};
  PlayStory(Story({Row("2", "$menu_begin"), Row("↓", "$menu_item 1, A, a"), Row("↓", "$menu_end"), Row("", ""),
                   Row("10", "@a"), Row("11", "", "went a")}));
  // A menu on the story's first row still gets its own empty page before the choice.
  EXPECT_EQ(performer_->pages, (std::vector<std::string>{"", "went a"}));
}

TEST_F(InterpreterTest, ReplayMenusLeaveOutUnreadItems) {
  ASSERT_EQ(Load({{"main", Story({Row("2", "$menu_begin"), Row("↓", "$menu_item 1, A, a"),
                                  Row("↓", "$menu_item 2, B, b"), Row("↓", "$menu_end"), Row("", ""), Row("10", "@a"),
                                  Row("11", "", "went a"), Row("20", "@b"), Row("21", "", "b")})}}),
            S_OK);
  vela_cdb::WriteLong(engine_->GetGlobalCDB(), "labels/b", 20);
  performer_->choices = {2};
  // Replays from start with the third argument false.
  engine_->PlayMemory(performer_.get(), "start", false);
  ASSERT_EQ(performer_->menus.size(), 1u);
  // In the replay the unread item 1 is left out entirely, and the read item 2 comes with jumpflag
  // 1.
  EXPECT_EQ(performer_->menus[0]->FindNode("menu_item/1"), nullptr);
  EXPECT_EQ(ReadLong(performer_->menus[0].get(), "menu_item/2/jumpflag"), 1);
  // After the replay flags/%memory% exists in the global CDB with the value 0, which the default
  // of -1 tells apart from a missing value.
  EXPECT_EQ(ReadLong(engine_->GetGlobalCDB(), "flags/%memory%", -1), 0);
}

// Menus of a scene that the gallery replays: "mem_only" is shown only in
// the replay, where the choice is kept (pre_select) instead of followed;
// "mem_no" is shown only in the story, and the replay follows the kept
// choice without showing it.
TEST_F(InterpreterTest, ReplayMenusKeepAndFollowTheChoice) {
  // MEM_NO in capitals still matches the mem_no option.
  ASSERT_EQ(Load({{"main",
                   {Header(), Row("1", "@scene"), Row("2", "$menu_begin Q1, mem_only"), Row("↓", "$menu_item 1, A, a"),
                    Row("↓", "$menu_item 2, B, b"), Row("↓", "$menu_end"), Row("3", "$menu_begin Q2, MEM_NO"),
                    Row("↓", "$menu_item 1, A, a"), Row("↓", "$menu_item 2, B, b"), Row("↓", "$menu_item 3, C, "),
                    Row("↓", "$menu_end"), Row("", ""), Row("10", "@a"), Row("11", "", "went a"), Row("", ""),
                    Row("20", "@b"), Row("21", "", "went b")}}}),
            S_OK);
  // The story: only the second menu shows, and its choice is followed.
  performer_->choices = {2};
  ASSERT_EQ(engine_->NewGame("scene"), S_OK);
  // In the story the mem_only menu Q1 is not shown, and choice 2 of Q2 leads to @b.
  engine_->Play(performer_.get());
  ASSERT_EQ(performer_->menus.size(), 1u);
  EXPECT_EQ(ReadString(performer_->menus[0].get(), "menu_info/title"), "Q2");
  EXPECT_EQ(performer_->pages.back(), "went b");

  // The replay: only the first menu shows; its choice is kept and the
  // second menu follows it.
  performer_->menus.clear();
  performer_->pages.clear();
  performer_->choices = {1};
  // The replay argument true makes Q1 show; its choice 1 is stored as pre_select, and Q2 follows
  // it to @a without being shown.
  engine_->PlayMemory(performer_.get(), "scene", true);
  ASSERT_EQ(performer_->menus.size(), 1u);
  EXPECT_EQ(ReadString(performer_->menus[0].get(), "menu_info/title"), "Q1");
  EXPECT_EQ(ReadLong(engine_->GetLocalCDB(), "system/menu/memory/pre_select"), 1);
  EXPECT_EQ(performer_->pages.back(), "went a");

  // A kept choice whose item has no label is reported.
  vela_cdb::WriteLong(engine_->GetLocalCDB(), "system/menu/memory/pre_select", 3);
  performer_->choices = {3};
  engine_->PlayMemory(performer_.get(), "scene", true);
  EXPECT_TRUE(HasMessage("[main(10):3] $menu_end(MEM_NO):選択IDに対応するラベルが異常です(ID=3)")) << AllMessages();
}

TEST_F(InterpreterTest, AMenuWhoseItemsAreAllHiddenStillShows) {
  // Item 1 is hidden by a literal 0 and item 2 by the variable zero, which is declared as 0.
  PlayStory(Story({Row("2", "", "before"), Row("3", "$menu_begin"), Row("↓", "$menu_item 1, A, a, 0"),
                   Row("↓", "$menu_item 2, B, a, zero"), Row("↓", "$menu_end"), Row("", ""), Row("10", "@a"),
                   Row("11", "", "went a")}),
            {CsvRow({"zero", "", "0"})});
  ASSERT_EQ(performer_->menus.size(), 1u);
  IGCDBNode* menu = performer_->menus[0].get();
  EXPECT_EQ(ReadLong(menu, "menu_item/1/show", -1), 0);
  EXPECT_EQ(ReadLong(menu, "menu_item/2/show", -1), 0);
  auto* order = static_cast<IGCDBDataLongArray*>(menu->FindData("menu_info/order"));
  ASSERT_NE(order, nullptr);
  // Even with every show at 0, the menu reaches the performer with both items in its order.
  EXPECT_EQ(order->GetCount(), 2);
}

TEST_F(InterpreterTest, ComputedJump) {
  // %jump% = 2 picks item 2, so play goes to @b, shows "went b" and stops at the failing $go; rows
  // 4 to 6 are never reached.
  PlayStory(Story({Row("2", "$fset %jump%, 2"), Row("3", "$jump_begin"), Row("↓", "$jump_item 1, A, a"),
                   Row("↓", "$jump_item 2, B, b"), Row("↓", "$jump_end"), Row("4", "$fset %jump%, 3"),
                   Row("5", "$jump_begin"), Row("↓", "$jump_item 1, A, a"), Row("↓", "$jump_end"),
                   Row("6", "", "fell through"), Row("", ""), Row("10", "@a"), Row("11", "", "went a"), Row("20", "@b"),
                   Row("21", "", "went b"), Row("22", "$go start.*c")}));
  EXPECT_EQ(performer_->pages, (std::vector<std::string>{"went b"}));
  // The label text "start.*c" is taken as it is and not found.
  EXPECT_TRUE(HasMessage("go:指定ラベルが見つからない:(start.*c);"));
}

TEST_F(InterpreterTest, ComputedJumpWithoutItemContinues) {
  PlayStory(Story({Row("2", "$fset %jump%, 3"), Row("3", "$jump_begin"), Row("↓", "$jump_item 1, A, a"),
                   Row("↓", "$jump_end"), Row("↓", "", "fell through"), Row("", ""), Row("10", "@a"),
                   Row("11", "", "went a")}));
  // With %jump% = 3 and no item 3, play goes on at the row after $jump_end.
  EXPECT_EQ(performer_->pages, (std::vector<std::string>{"fell through"}));
}

TEST_F(InterpreterTest, CdbAccessRequestsAndStands) {
  struct Handler final : VelaTracked<IGRequestHandler> {
    std::string seen;
    int HandleRequest(std::string_view name, std::string_view parameter, VelaScenario*) override {
      seen = std::string(name) + ":" + std::string(parameter);
      return 1;
    }
  };
  ASSERT_EQ(Load({{"main",
                   Story({Row("2", "$fcdb_get_table a, music/1/volume"), Row("3", "$fcdb_set_global none, 5"),
                          Row("4", "$fcdb_set_local flags/b, a"), Row("5", "$request hello, world"),
                          Row("6", "$request_proc"), Row("7", "$request_disable"), Row("8", "$request x"),
                          Row("9", "$stand hana, casual"), Row("10", "$stand taro"), Row("11", "$unknown_cmd 1, 2")})}},
                 {CsvRow({"a", "", "0"}), CsvRow({"b", "", "0"})}),
            S_OK);
  // Written after Load and before NewGame, so $fcdb_get_table reads -300.
  vela_cdb::WriteLong(engine_->GetTableCDB(), "music/1/volume", -300);
  ref_ptr<Handler> handler(new Handler());
  engine_->RegisterRequestHandler("hello", handler.get());
  engine_->NewGame("start");
  engine_->Play(performer_.get());
  EXPECT_EQ(Var("a"), -300);
  // none is not a declared variable, and the global CDB gets no value of that name.
  EXPECT_EQ(engine_->GetGlobalCDB()->FindData("none"), nullptr);
  // $fcdb_set_local copies a's -300 into flags/b, which Var reads back as b.
  EXPECT_EQ(Var("b"), -300);
  EXPECT_EQ(handler->seen, "hello:world");
  // Nothing is left pending after the $request_proc, $request_disable and $request x rows.
  EXPECT_EQ(engine_->GetPendingRequest(), nullptr);
  EXPECT_EQ(ReadString(engine_->GetPage(), "cloth_info/hana"), "casual");
  // $stand without a second parameter gives taro the outfit "default".
  EXPECT_EQ(ReadString(engine_->GetPage(), "cloth_info/taro"), "default");
  // An unknown command goes to the performer as a special command, with its two parameters on the
  // page under sequence/param.
  EXPECT_EQ(performer_->specials, std::vector<std::string>{"$unknown_cmd"});
  auto* params = static_cast<IGCDBDataStringArray*>(engine_->GetPage()->FindData("sequence/param"));
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(params->GetCount(), 2);
}

TEST_F(InterpreterTest, RestoreSequencePushesOneFramePerEntry) {
  ASSERT_EQ(Load({{"main", Story({Row("2", "$gosub sub, start.back"), Row("3", "*back"), Row("", ""), Row("10", "&sub"),
                                  Row("11", "", "in sub"), Row("12", "$return")})}}),
            S_OK);
  ref_ptr<IGCDBNode> sequence = vela_cdb::NewTree();
  vela_cdb::WriteString(sequence.get(), "0/label", "start.back");
  vela_cdb::WriteLong(sequence.get(), "0/lineno", 3);
  vela_cdb::WriteString(sequence.get(), "1/label", "sub");
  vela_cdb::WriteLong(sequence.get(), "1/lineno", 11);
  ASSERT_EQ(engine_->RestoreSequence(sequence.get()), S_OK);
  ASSERT_EQ(engine_->StackLevel(), 2);
  EXPECT_EQ(engine_->CurrentFrame()->row, 6);
  engine_->Play(performer_.get());
  EXPECT_EQ(performer_->pages, std::vector<std::string>{"in sub"});
  // Returning from the restored subroutine enters the caller's label start.back.
  EXPECT_EQ(performer_->labels.back(), "start.back");  // the caller came back
}

TEST_F(InterpreterTest, SnapshotRecordsTheCallStack) {
  PlayStory(Story({Row("2", "$gosub sub, start.back"), Row("3", "*back"), Row("", ""), Row("10", "&sub"),
                   Row("11", "", "in sub"), Row("12", "$return")}));
  const VelaSnapshot& snapshot = engine_->GetSnapshot();
  ASSERT_TRUE(snapshot.valid);
  EXPECT_EQ(ReadString(snapshot.sequence.get(), "0/label"), "start.back");
  EXPECT_EQ(ReadLong(snapshot.sequence.get(), "1/lineno"), 11);
  EXPECT_EQ(ReadString(snapshot.sequence.get(), "1/label"), "sub");
  EXPECT_EQ(snapshot.sequence->FindNode("2"), nullptr);
  EXPECT_NE(snapshot.local, nullptr);
}

TEST_F(InterpreterTest, PerformerStopEndsTheStory) {
  // The performer asks to stop after its first page.
  performer_->stop_at_page = 1;
  PlayStory(Story({Row("2", "", "one"), Row("3", "", "two")}));
  EXPECT_EQ(performer_->pages, std::vector<std::string>{"one"});
  EXPECT_TRUE(engine_->IsIdle());
}

TEST_F(InterpreterTest, CheckModeChangesNothing) {
  ASSERT_EQ(Load({{"main", Story({Row("2", "", "x")})}}, {CsvRow({"a", "", "1"})}), S_OK);
  engine_->NewGame("start");
  engine_->SetCheckMode(true);
  // In check mode each command returns 1 and changes nothing, not even the undefined $bogus, which
  // is still reported.
  EXPECT_EQ(engine_->ExecuteCommand("$fset a, 5"), 1);
  EXPECT_EQ(engine_->ExecuteCommand("$go start"), 1);
  EXPECT_EQ(engine_->ExecuteCommand("$bogus"), 1);
  engine_->SetCheckMode(false);
  EXPECT_EQ(Var("a"), 1);
  EXPECT_TRUE(HasMessage("未定義のシーケンスコマンドかも知れません:$bogus"));
}

// A save made inside a call whose caller goes on at the row after the call
// ($macro without a return label, $gosub whose return label failed)
// resumes there after loading, instead of running the call again.
TEST_F(InterpreterTest, ASaveInsideACallResumesAfterTheCall) {
  struct Case {
    const char* what;
    std::vector<std::string> call;  // rows of line 2
  };
  const Case cases[] = {
      {"macro on the line's first row", {Row("2", "$macro m")}},
      {"macro on a continuation row", {Row("2", "$fset a, 1"), Row("↓", "$macro m")}},
      {"gosub whose return label failed", {Row("2", "$gosub m, nowhere")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> rows = {Header(), Row("1", "@start")};
    rows.insert(rows.end(), c.call.begin(), c.call.end());
    for (const std::string& row :
         {Row("3", "", "after"), Row("", ""), Row("10", "&m"), Row("11", "", "in m"), Row("12", "$return")})
      rows.push_back(row);
    engine_ = ref_ptr<VelaScenario>(new VelaScenario());
    performer_ = ref_ptr<RecordingPerformer>(new RecordingPerformer());
    // The snapshot taken on "in m" is what a save would hold.
    performer_->stop_at_page = 1;  // the player saves on "in m" and quits
    PlayStory(rows, {CsvRow({"a", "", "0"})});
    ASSERT_EQ(performer_->pages, std::vector<std::string>{"in m"});
    // Copies the saved call stack before the engine is reset by NewGame.
    ref_ptr<IGCDBNode> saved = vela_cdb::CopyTree(engine_->GetSnapshot().sequence.get());

    ref_ptr<RecordingPerformer> loaded(new RecordingPerformer());
    engine_->NewGame("");
    ASSERT_EQ(engine_->RestoreSequence(saved.get()), S_OK);
    engine_->Play(loaded.get());
    // The loaded game shows "in m" once and then continues at "after", so the call is not run
    // again.
    EXPECT_EQ(loaded->pages, (std::vector<std::string>{"in m", "after"}));
  }
}

// A save made without such a call loads as before: no key of the saved
// call stack asks for it.
TEST_F(InterpreterTest, ASaveOutsideCallsHasNoResumeKey) {
  performer_->stop_at_page = 1;
  // Here $gosub has a working return label, so the caller resumes there in any case.
  PlayStory(Story({Row("2", "$gosub m, start.back"), Row("3", "*back"), Row("", ""), Row("10", "&m"),
                   Row("11", "", "in m"), Row("12", "$return")}));
  IGCDBNode* sequence = engine_->GetSnapshot().sequence.get();
  ASSERT_NE(sequence, nullptr);
  for (const char* frame : {"0", "1"}) {
    IGCDBNode* entry = sequence->FindNode(frame);
    ASSERT_NE(entry, nullptr);
    int values = 0;
    VelaCDBDataEnum* cursor = entry->BeginData();
    while (entry->NextData(cursor)) ++values;
    entry->EndData(cursor);
    // Counts the data values of each saved frame, which must be only lineno and label.
    EXPECT_EQ(values, 2) << frame;  // lineno and label only
    EXPECT_EQ(entry->FindNode("caller_args"), nullptr);
  }
}

// A macro called inside a macro, and a label called as a nested story
// (CallLabel, the effect-line macro) inside a macro, leave the caller's
// arguments as they were once they return.
TEST_F(InterpreterTest, NestedMacrosKeepTheCallersArguments) {
  // The performer answers $call_label by running @called as a nested story with the single
  // argument C1.
  performer_->special = [this](IGCDBNode* page) {
    if (ReadString(page, "sequence/command") == "$call_label") engine_->CallLabel(nullptr, "called", {"C1"});
    return 1;
  };
  PlayStory(Story({Row("2", "$macro outer, , A1, A2"), Row("3", "", "back <!arg1>"), Row("", ""), Row("10", "&outer"),
                   Row("11", "", "outer <!arg1> <!arg2>"), Row("12", "$macro inner, , I1"),
                   Row("13", "", "after inner <!arg1> <!arg2>"), Row("14", "$call_label"),
                   Row("15", "", "after call <!arg1> <!arg2>"), Row("16", "$return"), Row("20", "&inner"),
                   Row("21", "", "inner <!arg1>|<!arg2>"), Row("22", "$return"), Row("30", "&called"),
                   Row("31", "", "called <!arg1>"), Row("32", "$return")}));
  // Traced: inner gets I1 and an empty arg2, outer's A1 and A2 come back after both inner and
  // called, and at the top level no arg1 exists, so "back" gets the replacement-error text.
  EXPECT_EQ(performer_->pages, (std::vector<std::string>{"outer A1 A2", "inner I1|", "after inner A1 A2", "called C1",
                                                         "after call A1 A2", "back [置き換えエラー]"}));
  // No macro argument is left in the local CDB after the last return.
  EXPECT_EQ(engine_->GetLocalCDB()->FindData("define/arg1"), nullptr);
}

// The script checker runs every row in check mode: correct blocks and menus
// report nothing, and nothing changes (variables, frames, the save point).
TEST_F(InterpreterTest, CheckModeOverBlocksAndMenus) {
  ASSERT_EQ(Load({{"main", Story({Row("2", "$cmp a, ==, 1"), Row("↓", "$true_begin"), Row("↓", "$fset a, 5"),
                                  Row("↓", "$true_end"), Row("↓", "$false_begin"), Row("↓", "$fset a, 6"),
                                  Row("↓", "$false_end"), Row("3", "$menu_begin \"Q\""),
                                  Row("↓", "$menu_item 1, A, start"), Row("↓", "$menu_end"), Row("4", "$jump_begin"),
                                  Row("↓", "$jump_item 1, A, start"), Row("↓", "$jump_end")})}},
                 {CsvRow({"a", "", "1"})}),
            S_OK);
  vela_test::FakeFrameHost host;
  engine_->SetFrameHost(&host);
  ASSERT_EQ(engine_->NewGame("start"), S_OK);
  const ScenarioFile* file = engine_->FindFile(0);
  engine_->SetCheckMode(true);
  // Visits every row from 2 on and executes only those whose seq cell starts with $; MoveToRow
  // must succeed on each.
  for (int row = 2; row < file->RowCount(); ++row) {
    ASSERT_EQ(engine_->MoveToRow(row), S_OK) << row;
    std::string seq = file->Cell(kColSeq, row);
    if (seq.empty() || seq[0] != '$') continue;
    EXPECT_EQ(engine_->ExecuteCommand(seq), 1) << seq;
  }
  engine_->SetCheckMode(false);
  EXPECT_TRUE(output_.texts.empty()) << AllMessages();
  EXPECT_EQ(Var("a"), 1);
  // The frame host never stepped, so check mode ran no frame.
  EXPECT_EQ(host.steps, 0);
  engine_->SetFrameHost(nullptr);
  // No save point was taken and the stack still has only the frame NewGame made.
  EXPECT_FALSE(engine_->GetSnapshot().valid);
  EXPECT_EQ(engine_->StackLevel(), 1);
}

// The commands that work at the current position fail, reported, on an idle
// engine (the debug link runs single commands).
TEST_F(InterpreterTest, CommandsNeedingAPositionFailOnAnIdleEngine) {
  ASSERT_EQ(Load({{"main", Story({Row("2", "", "x")})}}), S_OK);
  for (int flag : {0, 1}) {
    // Runs the commands with the compare flag at 0 and at 1, so neither branch path can hide the
    // idle check.
    engine_->SetVariable("%cmp_flag%", flag);
    for (const char* cell :
         {"$true", "$false", "$true_begin", "$false_begin", "$true_end", "$false_end", "$menu_begin", "$jump_begin"}) {
      SCOPED_TRACE(cell);
      output_.texts.clear();
      ASSERT_TRUE(engine_->IsIdle());
      // On an idle engine each of these returns 0 and reports that no scenario is running.
      EXPECT_EQ(engine_->ExecuteCommand(cell), 0);
      EXPECT_TRUE(HasMessage(std::string(cell) + ":シナリオの実行中ではありません")) << AllMessages();
    }
  }
}

// Open $true_begin blocks belong to the frame they were opened in: leaving
// the block with $go, $return or $exit drops them, and a stray $true_end
// afterwards is reported.
TEST_F(InterpreterTest, LeavingABlockDropsIt) {
  const ErrorCase cases[] = {
      {"go out of the block",
       Story({Row("2", "$cmp 1, ==, 1"), Row("↓", "$true_begin"), Row("↓", "$go b"), Row("3", "*b"),
              Row("4", "$true_end")}),
       "[main(6):4] $true_end:スコープ対応が異常です"},
      {"return out of the block",
       Story({Row("2", "$gosub s, start.back"), Row("3", "*back"), Row("4", "$true_end"), Row("", ""), Row("10", "&s"),
              Row("11", "$cmp 1, ==, 1"), Row("↓", "$true_begin"), Row("↓", "$return")}),
       "[main(4):4] $true_end:スコープ対応が異常です"},
      {"macro returning inside the caller's block",
       Story({Row("2", "$cmp 1, ==, 1"), Row("↓", "$true_begin"), Row("↓", "$macro s"), Row("↓", "$true_end"),
              Row("3", "$true_end"), Row("", ""), Row("10", "&s"), Row("11", "$cmp 1, ==, 1"), Row("↓", "$true_begin"),
              Row("↓", "$return")}),
       "[main(6):3] $true_end:スコープ対応が異常です"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    output_.texts.clear();
    engine_ = ref_ptr<VelaScenario>(new VelaScenario());
    PlayStory(c.rows);
    EXPECT_TRUE(HasMessage(c.message)) << AllMessages();
    EXPECT_EQ(output_.texts.size(), 1u) << AllMessages();
  }
  // An $exit leaves the block too: the next run starts without it.
  output_.texts.clear();
  engine_ = ref_ptr<VelaScenario>(new VelaScenario());
  PlayStory(Story({Row("2", "$cmp 1, ==, 1"), Row("↓", "$true_begin"), Row("↓", "$exit"), Row("", ""),
                   Row("10", "@again"), Row("11", "$true_end")}));
  // Starts a new run at @again; the block must not have survived the $exit.
  ASSERT_EQ(engine_->Go("again"), S_OK);
  engine_->Play(performer_.get());
  EXPECT_TRUE(HasMessage("[main(7):11] $true_end:スコープ対応が異常です")) << AllMessages();
}

// A line of several pages ("↓" page rows share the line number of the row
// they continue) counts as read only once its last page has been shown, so
// read-only skipping never skips a page not seen yet.
TEST_F(InterpreterTest, ALineIsReadOnceItsLastPageWasShown) {
  const std::vector<std::string> rows =
      Story({Row("2", "", "a1"), Row("↓", "", "a2"), Row("↓", "$fset a, 1"), Row("↓", "", "a3"), Row("3", "", "b")});
  performer_->stop_at_page = 2;  // the player quits on a2
  PlayStory(rows, {CsvRow({"a", "", "0"})});
  // Neither a1 nor a2 counts as read, because a3, the line's last page, was never shown.
  EXPECT_EQ(performer_->readflags, (std::vector<int>{0, 0}));
  performer_ = ref_ptr<RecordingPerformer>(new RecordingPerformer());
  engine_->NewGame("start");
  engine_->Play(performer_.get());
  EXPECT_EQ(performer_->readflags, (std::vector<int>{0, 0, 0, 0}));  // line 2 was never finished
  // After a full play the read mark of @start is 3, the highest line whose pages were all shown.
  EXPECT_EQ(ReadLong(engine_->GetGlobalCDB(), "labels/start"), 3);   // the stored form: the highest line read
  performer_ = ref_ptr<RecordingPerformer>(new RecordingPerformer());
  engine_->NewGame("start");
  engine_->Play(performer_.get());
  // Only on the third play are all four pages marked read.
  EXPECT_EQ(performer_->readflags, (std::vector<int>{1, 1, 1, 1}));
}

}  // namespace
