// The "macro" command: a label run as a nested story around the page, with
// its arguments, the page restored after it, and a cap on nesting.
#include <gtest/gtest.h>

#include "performer/effect_support.h"

namespace {

using effecttest::EffectStoryTest;
using vela_cdb::ReadString;

class MacroEffectTest : public EffectStoryTest {
 protected:
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const ref_ptr<IGCDBNode>& page : performer->pages) texts.push_back(ReadString(page.get(), "text/text"));
    return texts;
  }
};

// The macro starts from the page before; what it leaves becomes the page
// before this one, and this page comes back as it was. Empty arguments
// keep their places.
TEST_F(MacroEffectTest, TheLabelRunsAroundThePage) {
  Play({Page("2", "before"), Page("3", "with macro", "<macro label=m param=\"x,,z\">"), Page("4", "after")},
       {Label("1", "@m"), Page("2", "<!arg1>-<!arg2>-<!arg3>")});
  EXPECT_EQ(Texts(), (std::vector<std::string>{"before", "x--z", "with macro", "after"})) << AllMessages();
  EXPECT_EQ(ReadString(performer->previous.at(1).get(), "text/text"), "before");  // the macro began from it
  EXPECT_EQ(ReadString(performer->previous.at(2).get(), "text/text"), "x--z");    // and left its own page
  EXPECT_EQ(ReadString(performer->previous.at(3).get(), "text/text"), "with macro");
  EXPECT_TRUE(output_.texts.empty()) << AllMessages();
}

// A macro whose label calls itself stops at the nesting cap.
TEST_F(MacroEffectTest, NestingIsCapped) {
  Play({Page("2", "start", "<macro label=again>")}, {Label("1", "@again"), Page("2", "again", "<macro label=again>")});
  EXPECT_TRUE(HasMessage("macroの入れ子が深すぎます(again)")) << AllMessages();
  EXPECT_EQ(Texts().size(), static_cast<size_t>(VelaEffectRunner::kMaxMacroDepth) + 1);
}

}  // namespace
