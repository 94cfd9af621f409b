// Text input at the edge: SDL's text and editing events queued only while
// text input is on, converted to Shift-JIS, with what has no Shift-JIS form
// refused and the composition's cursor turned into a byte offset.
#include "platform/text_input.h"

#include <gtest/gtest.h>

#include "platform/input_injection.h"
#include "platform/window_system.h"
#include "support/video.h"

namespace {

using Kind = platform::TextInputEvent::Kind;

class TextInputTest : public ::testing::Test {
 protected:
  TextInputTest() {
    vela_test::UseDummyVideoWithoutDisplay();
    window = platform::CreateNativeWindow("text input test", 0, 0, 320, 240, false);
  }
  ~TextInputTest() override {
    platform::StopTextInput();
    platform::DestroyNativeWindow(window);
  }
  // Takes every queued message, as the frame loop does.
  void Drain() {
    platform::Message message;
    while (platform::PeekMessage(&message)) {
    }
  }
  platform::NativeWindow window = nullptr;
};

TEST_F(TextInputTest, EventsAreQueuedInTheCodePageOnlyWhileTextInputIsOn) {
  if (!window) GTEST_SKIP() << "no window can be made here";
  platform::InjectText(window, "a");
  Drain();
  EXPECT_TRUE(platform::TakeTextInput().empty());  // off: nothing is kept

  platform::StartTextInput();
  EXPECT_TRUE(platform::IsTextInputOn());
  platform::InjectTextEditing(window, "\xE3\x81\xBB\xE3\x81\x97", 1);  // "ほし", the cursor after "ほ"
  platform::InjectTextEditing(window, "", 0);
  platform::InjectText(window, "\xE6\x98\x9F");       // "星"
  platform::InjectText(window, "a\xF0\x9F\x98\x80");  // "a" and U+1F600, which has no form
  Drain();
  const std::vector<platform::TextInputEvent> events = platform::TakeTextInput();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].kind, Kind::kPreedit);
  EXPECT_EQ(events[0].text, "ほし");
  EXPECT_EQ(events[0].cursor, 2u);
  EXPECT_EQ(events[1].kind, Kind::kPreedit);
  EXPECT_EQ(events[1].text, "");
  EXPECT_EQ(events[2].kind, Kind::kCommit);
  EXPECT_TRUE(events[2].converted);
  EXPECT_EQ(events[2].text, "星");
  EXPECT_FALSE(events[3].converted);  // refused whole, nothing to insert
  EXPECT_EQ(events[3].text, "");
  EXPECT_TRUE(platform::TakeTextInput().empty());

  platform::InjectText(window, "b");
  Drain();
  platform::StopTextInput();  // what was not taken goes
  EXPECT_FALSE(platform::IsTextInputOn());
  EXPECT_TRUE(platform::TakeTextInput().empty());
}

}  // namespace
