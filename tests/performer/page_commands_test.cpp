// The page commands of the effect column: what each writes into the page
// with its defaults and with given values, the parameter checks, check
// mode, and the commands that act at once (a sound, a wait, a shake).
#include <gtest/gtest.h>

#include <stdexcept>

#include "performer/effect_support.h"

namespace {

using effecttest::EffectStoryTest;
using vela_cdb::FindLong;
using vela_cdb::FindString;

// An expected value: a number, or a text when text is set.
struct Value {
  const char* path;
  int32_t number = 0;
  const char* text = nullptr;
};

struct CommandCase {
  const char* cell;
  std::vector<Value> values;
};

class PageCommandsTest : public EffectStoryTest {
 protected:
  void ExpectValues(IGCDBNode* page, const CommandCase& c) {
    for (const Value& v : c.values) {
      const std::string path = std::string("page_setting/") + v.path;
      if (v.text) {
        IGCDBDataString* text = FindString(page, path);
        ASSERT_NE(text, nullptr) << c.cell << ": " << path;
        EXPECT_STREQ(text->Get(), v.text) << c.cell << ": " << path;
      } else {
        IGCDBDataLong* number = FindLong(page, path);
        ASSERT_NE(number, nullptr) << c.cell << ": " << path;
        EXPECT_EQ(number->Get(), v.number) << c.cell << ": " << path;
      }
    }
  }
};

TEST_F(PageCommandsTest, SettingsCommandsWriteThePageWithTheirDefaults) {
  const std::vector<CommandCase> cases = {
      {"<s_fade>",
       {{"scene_fade/type", 0, "cross"},
        {"scene_fade/time", 700},
        {"scene_fade/reload", 1},
        {"scene_fade/nonwait", 1}}},
      {"<s_fade type=panel time=300 wa param=\"type=3&file=a b\">",
       {{"scene_fade/type", 0, "panel"},
        {"scene_fade/time", 300},
        {"scene_fade/nonwait", 0},
        {"scene_fade/param/type", 0, "3"},
        {"scene_fade/param/file", 0, "a b"}}},
      {"<s_fade nw wa>", {{"scene_fade/nonwait", 1}}},
      {"<text_effect>", {{"text_effect/name", 0, "fade"}, {"text_effect/time", 150}}},
      {"<text_effect type=type time=20>", {{"text_effect/name", 0, "type"}, {"text_effect/time", 20}}},
      {"<text_speed time=45>", {{"text_speed/time", 45}}},
      {"<m_fade>", {{"music_fade/fadein_time", 0}, {"music_fade/fadeout_time", 700}, {"music_fade/volchange_time", 0}}},
      {"<m_fade fadein=100 fadeout=+200 voltime=-3>",
       {{"music_fade/fadein_time", 100}, {"music_fade/fadeout_time", 200}, {"music_fade/volchange_time", -3}}},
      {"<voice_volume>", {{"voice_setting/volume", 0}}},
      {"<voice_volume vol=-2000>", {{"voice_setting/volume", -2000}}},
      {"<hide>", {{"window/hide", 1}}},
  };
  std::vector<std::string> rows;
  for (size_t i = 0; i < cases.size(); ++i)
    rows.push_back(Page(std::to_string(i + 2), "p" + std::to_string(i), cases[i].cell));
  Play(rows);
  ASSERT_EQ(performer->pages.size(), cases.size()) << AllMessages();
  for (size_t i = 0; i < cases.size(); ++i) ExpectValues(performer->Page(i), cases[i]);
  EXPECT_TRUE(output_.texts.empty()) << AllMessages();
}

TEST_F(PageCommandsTest, MissingParametersFailAndAreReported) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"<se>", "パラメータfileが指定されていません"},
      {"<se_loop vol=1>", "パラメータfileが指定されていません"},
      {"<se_stop>", "パラメータidが指定されていません"},
      {"<se_auto_mute target_id=a>", "パラメータtrue_nameが指定されていません"},
      {"<stop>", "パラメータidが指定されていません"},
      {"<continue>", "パラメータidが指定されていません"},
      {"<text_speed>", "パラメータtimeが指定されていません"},
      {"<wait>", "パラメータtimeが指定されていません"},
      {"<macro>", "パラメータlabelが指定されていません"},
  };
  Play({Page("2", "x")});
  for (const auto& [cell, message] : cases) {
    output_.texts.clear();
    EXPECT_EQ(Run(cell), E_FAIL) << cell;
    EXPECT_TRUE(HasMessage(message)) << cell << ": " << AllMessages();
  }
  EXPECT_TRUE(Continual(engine_->GetPage()).empty());
  EXPECT_EQ(engine_->GetPage()->FindNode("page_setting/text_speed"), nullptr);
}

// A number that is not one is reported and read as 0; the command goes on.
TEST_F(PageCommandsTest, ANumberThatIsNotOneReadsAsZero) {
  Play({Page("2", "a", "<text_speed time=fast> <m_fade fadeout=x7>")});
  IGCDBNode* page = performer->Page(0);
  EXPECT_EQ(vela_cdb::ReadLong(page, "page_setting/text_speed/time", -1), 0);
  EXPECT_EQ(vela_cdb::ReadLong(page, "page_setting/music_fade/fadeout_time", -1), 0);
  EXPECT_TRUE(HasMessage("パラメータは、数値である必要があります(text_speed=fast)")) << AllMessages();
  EXPECT_TRUE(HasMessage("パラメータは、数値である必要があります(m_fade=x7)")) << AllMessages();
}

// A pair without "=" fails the command: the page keeps the settings of an
// earlier "s_fade".
TEST_F(PageCommandsTest, AMalformedSceneFadeParamKeepsTheSettings) {
  Play({Page("2", "a", "<s_fade type=rotate time=300> <s_fade type=panel time=900 param=\"type=2&broken\">")});
  IGCDBNode* page = performer->Page(0);
  EXPECT_EQ(vela_cdb::ReadString(page, "page_setting/scene_fade/type"), "rotate");
  EXPECT_EQ(vela_cdb::ReadLong(page, "page_setting/scene_fade/time"), 300);
  EXPECT_EQ(FindString(page, "page_setting/scene_fade/param/type"), nullptr);
  EXPECT_TRUE(HasMessage("パラメータ解析エラー")) << AllMessages();
  EXPECT_TRUE(HasMessage("パラメータ解析エラー(type=2&broken :&s)")) << AllMessages();
}

TEST_F(PageCommandsTest, ListsOfTheShakeAreChecked) {
  Play({Page("2", "a")});
  VelaResult result = performer->runner.ProcessEffectCommand(
      LineOf("shake", {{"x", "1,2,3,4"}, {"time", "5,\"6"}, {"y", "'7,8',9"}}).get(), engine_->GetPage(), true);
  EXPECT_EQ(result, S_OK);
  EXPECT_TRUE(HasMessage("パラメータの書式が異常です。要素が多すぎます(x=1,2,3,4)")) << AllMessages();
  EXPECT_TRUE(HasMessage("パラメータの書式が異常です(time=5,\"6)")) << AllMessages();
  EXPECT_FALSE(HasMessage("(y=")) << AllMessages();  // a quoted item may hold a comma
}

// Check mode reads and reports, and changes nothing.
TEST_F(PageCommandsTest, CheckModeOnlyChecks) {
  Play({Page("2", "a")});
  IGCDBNode* page = engine_->GetPage();
  const int steps = host.steps;
  for (const char* cell : {"<s_fade time=5>", "<hide>", "<se_loop file=a.wav>", "<se file=b.wav>", "<wait time=500>",
                           "<shake>", "<macro label=nowhere>", "<text_speed time=x>"})
    EXPECT_EQ(Run(cell, true), S_OK) << cell;
  EXPECT_EQ(page->FindNode("page_setting/scene_fade"), nullptr);
  EXPECT_EQ(page->FindNode("page_setting/window"), nullptr);
  EXPECT_TRUE(Continual(page).empty());
  EXPECT_TRUE(host.sounds->played.empty());
  EXPECT_EQ(host.steps, steps);
  EXPECT_TRUE(HasMessage("パラメータは、数値である必要があります(text_speed=x)")) << AllMessages();
}

// A sound without an id plays once at its volume, unless the page is being
// skipped past the text (effective level 3 and up).
TEST_F(PageCommandsTest, ASoundWithoutAnIdPlaysOnceUnlessSkipping) {
  Play({Page("2", "a", "<se file=door.wav vol=-300 fadeout=5>")});
  ASSERT_EQ(host.sounds->played.size(), 1u);
  EXPECT_EQ(host.sounds->played[0].name, "se/door.wav");
  EXPECT_EQ(host.sounds->played[0].flags, 0u);
  EXPECT_EQ(host.sounds->volumes[host.sounds->played[0].handle], -300);
  EXPECT_TRUE(Continual(performer->Page(0)).empty());

  host.effective_skip = 3;
  EXPECT_EQ(Run("<se file=door.wav>"), S_OK);
  EXPECT_EQ(host.sounds->played.size(), 1u);
  host.effective_skip = 2;
  EXPECT_EQ(Run("<se file=door.wav>"), S_OK);
  EXPECT_EQ(host.sounds->played.size(), 2u);
}

// "wait" runs a frame, then frames until its time has passed; while the
// page is skipped (level above 1) it ends early unless skip is false.
TEST_F(PageCommandsTest, WaitRunsFramesForItsTime) {
  Play({Page("2", "a")});
  const struct {
    const char* cell;
    int32_t page_skip;
    int frames;
  } cases[] = {
      {"<wait time=100>", 0, 7},  // 16 ms frames: 112 ms
      {"<wait time=2000>", 2, 1},
      {"<wait time=2000 skip=True>", 3, 1},
      {"<wait time=100 skip=FALSE>", 2, 7},
      {"<wait time=100>", 1, 7},
      {"<wait time=0>", 0, 1},
  };
  for (const auto& c : cases) {
    host.page_skip = c.page_skip;
    const int before = host.steps;
    EXPECT_EQ(Run(c.cell), S_OK);
    EXPECT_EQ(host.steps - before, c.frames) << c.cell << " at skip level " << c.page_skip;
  }
}

// A shake without an id runs at once; with no time it lasts a second and,
// with no amplitudes, moves nothing; the screen is put back at the end.
TEST_F(PageCommandsTest, AShakeWithoutAnIdRunsItsTimeAndPutsTheScreenBack) {
  Play({Page("2", "a")});
  int before = host.steps;
  EXPECT_EQ(Run("<shake>"), S_OK);
  EXPECT_EQ(host.steps - before, 63);  // 1008 ms of 16 ms frames
  ASSERT_FALSE(host.display->rects.empty());
  for (const VelaRect& rect : host.display->rects) EXPECT_EQ(rect, (VelaRect{0, 0, 800, 600}));

  host.display->rects.clear();
  before = host.steps;
  EXPECT_EQ(Run("<shake time=200 x=10,64>"), S_OK);
  EXPECT_EQ(host.steps - before, 13);
  bool moved = false;
  for (const VelaRect& rect : host.display->rects) moved = moved || rect.left != 0;
  EXPECT_TRUE(moved);
  EXPECT_EQ(host.display->rects.back(), (VelaRect{0, 0, 800, 600}));
  EXPECT_EQ(performer->runner.RunningCount(), 0u);
}

// A story played without a job tree (the story runner has none) runs the
// shake itself instead of waiting for a tree to; a host that runs no frames
// gives it up.
TEST_F(PageCommandsTest, AShakeWithoutAnIdEndsWithoutAJobTree) {
  Play({Page("2", "a")});
  host.tree = false;
  host.on_step = [](int steps) {
    if (steps > 5000) throw std::runtime_error("the shake never ended");
  };
  int before = host.steps;
  EXPECT_NO_THROW(EXPECT_EQ(Run("<shake time=200 x=10,64>"), S_OK));
  EXPECT_EQ(host.steps - before, 13);
  EXPECT_EQ(host.display->rects.back(), (VelaRect{0, 0, 800, 600}));
  host.can_wait = false;
  before = host.steps;
  EXPECT_NO_THROW(EXPECT_EQ(Run("<shake time=200 x=10,64>"), S_OK));
  EXPECT_EQ(host.steps - before, 0);
  EXPECT_EQ(host.display->rects.back(), (VelaRect{0, 0, 800, 600}));
}

TEST_F(PageCommandsTest, UnknownCommandsDoNothing) {
  Play({Page("2", "a", "<sparkle n=3>")});
  EXPECT_TRUE(output_.texts.empty()) << AllMessages();
  EXPECT_EQ(performer->Page(0)->FindNode("page_setting/scene_fade"), nullptr);
}

// ...but a debug line names them, once each time they are met; the known
// ones write none.
TEST_F(PageCommandsTest, UnknownCommandsWriteADebugLine) {
  Play({Page("2", "a", "<sparkle n=3><hide>"), Page("3", "b", "<sparkle>")});
  size_t count = 0;
  for (size_t at = output_.debug.find("(sparkle)"); at != std::string::npos;
       at = output_.debug.find("(sparkle)", at + 1))
    ++count;
  EXPECT_EQ(count, 2u) << output_.debug;
  EXPECT_EQ(output_.debug.find("(hide)"), std::string::npos) << output_.debug;
}

}  // namespace
