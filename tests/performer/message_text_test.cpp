// Preparing message text: face marks, escapes, ruby, emphasis dots, the
// player's name, and the failures that keep what was added.
#include "performer/message_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario/story_support.h"
#include "screen_kit/kit_support.h"
#include "screen_kit/text_window.h"
#include "storage/cdb_access.h"
#include "support/captured_output.h"

namespace {

struct TextRun {
  std::string text;
  std::string ruby;
  bool operator==(const TextRun&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TextRun& run) {
  return out << "[" << run.text << "|" << run.ruby << "]";
}

class RecordingSink final : public IGTextRunSink {
 public:
  void AddRun(std::string_view text, std::string_view ruby) override {
    runs.push_back(TextRun{std::string(text), std::string(ruby)});
  }
  std::vector<TextRun> runs;
};

std::string Bytes(std::initializer_list<unsigned char> bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(FaceMarks, BracketedFacesAndTheDashBecomePictographs) {
  EXPECT_EQ(VelaReplaceFaceMarks("（驚）"), Bytes({0x98, 0x80}));
  EXPECT_EQ(VelaReplaceFaceMarks("あ（俯）い"), "あ" + Bytes({0x98, 0x86}) + "い");
  EXPECT_EQ(VelaReplaceFaceMarks("――"), Bytes({0x98, 0x87}));
  const char* faces[] = {"（驚）", "（怒）", "（汗）", "（泣）", "（照）", "（笑）", "（俯）"};
  for (unsigned char i = 0; i < 7; ++i)
    EXPECT_EQ(VelaReplaceFaceMarks(faces[i]), Bytes({0x98, static_cast<unsigned char>(0x80 + i)}));
  EXPECT_EQ(VelaReplaceFaceMarks("（驚"), "（驚");      // no closing bracket: as written
  EXPECT_EQ(VelaReplaceFaceMarks("（夢）"), "（夢）");  // not a face
  EXPECT_EQ(VelaReplaceFaceMarks("―"), "―");
}

class MessageTextTest : public scenario_test::StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    engine_->State().SetLocal(vela_cdb::NewTree());
  }
  void Name(int enable, const char* last, const char* first) {
    IGCDBNode* local = engine_->GetLocalCDB();
    vela_cdb::WriteLong(local, "namemod/enable", enable);
    vela_cdb::WriteString(local, "namemod/default/last", "山田");
    vela_cdb::WriteString(local, "namemod/default/first", "太郎");
    vela_cdb::WriteString(local, "namemod/current/last", last);
    vela_cdb::WriteString(local, "namemod/current/first", first);
  }
  std::vector<TextRun> Prepare(std::string_view text, VelaResult expected = S_OK) {
    RecordingSink sink;
    EXPECT_EQ(PrepareMessageText(&sink, text, engine_.get()), expected) << text;
    return sink.runs;
  }
};

TEST_F(MessageTextTest, RubyEmphasisAndEscapes) {
  EXPECT_EQ(Prepare("今日は＜明日＝あした＞だ"),
            (std::vector<TextRun>{{"今日は", ""}, {"明日", "あした"}, {"だ", ""}}));
  EXPECT_EQ(Prepare("≪星≫空"), (std::vector<TextRun>{{"星", "●"}, {"空", ""}}));
  EXPECT_EQ(Prepare("≪流れ星≫"), (std::vector<TextRun>{{"流", "●"}, {"れ", "●"}, {"星", "●"}}));
  EXPECT_EQ(Prepare("a\\nb\\＜c"), (std::vector<TextRun>{{"a\nb＜c", ""}}));
  EXPECT_EQ(Prepare("（汗）はい"), (std::vector<TextRun>{{Bytes({0x98, 0x82}) + "はい", ""}}));
  EXPECT_TRUE(Prepare("").empty());
}

TEST_F(MessageTextTest, FailuresKeepWhatWasAdded) {
  EXPECT_EQ(Prepare("前＜明日", E_FAIL), (std::vector<TextRun>{{"前", ""}}));
  EXPECT_EQ(Prepare("前≪星", E_FAIL), (std::vector<TextRun>{{"前", ""}}));
  EXPECT_EQ(Prepare("≪星≫後\\", E_FAIL), (std::vector<TextRun>{{"星", "●"}}));
}

// "＜姓＞" shows the player's family name only while the name differs
// from the default; otherwise the character 姓.
TEST_F(MessageTextTest, NameMarksFollowThePlayersName) {
  Name(1, "佐藤", "花子");
  EXPECT_EQ(Prepare("＜姓＞＜名＞さん"), (std::vector<TextRun>{{"佐藤", ""}, {"花子", ""}, {"さん", ""}}));
  Name(1, "山田", "太郎");
  EXPECT_EQ(Prepare("＜姓＞さん"), (std::vector<TextRun>{{"姓", ""}, {"さん", ""}}));
  Name(0, "佐藤", "花子");
  EXPECT_EQ(Prepare("＜姓＞さん"), (std::vector<TextRun>{{"姓", ""}, {"さん", ""}}));
}

// The default name inside a group of kanji becomes the player's.
TEST_F(MessageTextTest, TheDefaultNameInKanjiIsReplaced) {
  Name(1, "佐藤", "花子");
  EXPECT_EQ(Prepare("山田太郎様、太郎くん"), (std::vector<TextRun>{{"佐藤花子様、花子くん", ""}}));
  Name(1, "山田", "次郎");  // only the given name differs
  EXPECT_EQ(Prepare("山田太郎"), (std::vector<TextRun>{{"山田次郎", ""}}));
  Name(0, "佐藤", "花子");
  EXPECT_EQ(Prepare("山田太郎"), (std::vector<TextRun>{{"山田太郎", ""}}));
}

// The text window's font sets in every row.
struct TestFonts final : VelaTextWindowFonts {
  VelaGUID Message(int32_t) const override { return text_test::kBodySet; }
  VelaGUID MessageRuby(int32_t) const override { return text_test::kRubySet; }
  VelaGUID Name(int32_t) const override { return text_test::kBodySet; }
  VelaGUID NameRuby() const override { return text_test::kRubySet; }
};

// From a scenario cell to the characters of the window's message: escapes
// are undone once (an escaped bracket or backslash shows as itself, and
// the text after it is all there), tags and ruby take effect, and nothing
// is reported.
class MessageRoundTripTest : public kit_test::KitTest {};

TEST_F(MessageRoundTripTest, EscapesTagsAndRubyFromTheCellToTheGlyphs) {
  vela_test::CapturedOutput output;
  ref_ptr<VelaTextWindow> window(new VelaTextWindow(engine_.get(), Pictures(), std::make_shared<TestFonts>()));
  window->SetMessage("", "");
  EXPECT_EQ(VelaAddMessageText(window.get(), "\\＜a\\<b\\\\c＜空＝そら＞<#FF0000>赤<あ=い>\\nう", engine_.get()), S_OK);
  std::string body, ruby;
  bool red_after = false;
  for (const VelaTextChar& c : window->MessageText()->Chars()) {
    std::string ch = c.code > 0xFF ? std::string{char(c.code >> 8), char(c.code & 0xFF)} : std::string(1, char(c.code));
    if (c.flags & kCharLineBreak) ch = "|";
    (c.IsBody() ? body : ruby) += ch;
    if (ch == "赤") red_after = c.attrib->body_color == VelaColor{255, 0, 0, 255};
  }
  EXPECT_EQ(body, "＜a<b\\c空赤あ|う");
  EXPECT_EQ(ruby, "そらい");
  EXPECT_TRUE(red_after);
  // (Characters the test's font lacks are drawn from a system font, which
  // says so; the markup has nothing to say.)
  EXPECT_EQ(output.Count("タグの閉じ忘れです"), 0);
  EXPECT_EQ(output.Count("ルビ指定が異常です"), 0);
}

// A "<" without ">" is the markup's error: reported, and the text before it
// stays.
TEST_F(MessageRoundTripTest, AnUnclosedTagIsReportedAndKeepsTheTextBefore) {
  vela_test::CapturedOutput output;
  ref_ptr<VelaTextWindow> window(new VelaTextWindow(engine_.get(), Pictures(), std::make_shared<TestFonts>()));
  window->SetMessage("", "");
  EXPECT_EQ(VelaAddMessageText(window.get(), "あ<#FF0000", engine_.get()), E_FAIL);
  EXPECT_EQ(window->MessageText()->Chars().size(), 1u);
  EXPECT_EQ(output.Count("タグの閉じ忘れです"), 1);
}

}  // namespace
