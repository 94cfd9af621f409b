// Preparing a page's message text for a text sprite: face marks become
// the pictograph codes of the font sets, "＜text＝ruby＞" gives ruby,
// "≪text≫" emphasis dots, and the player's name replaces the default one.
#pragma once

#include <string_view>

#include "framework/component/vela_types.h"
#include "screen_kit/story_window.h"

class VelaScenario;

// What receives the prepared text: runs of text, each with its ruby (empty
// for none). The text window's sprite takes them.
class IGTextRunSink {
 public:
  virtual void AddRun(std::string_view text, std::string_view ruby) = 0;

 protected:
  ~IGTextRunSink() = default;
};

// The two-byte codes of the face pictographs: 0x9880 ... 0x9886 for
// "（驚）" "（怒）" "（汗）" "（泣）" "（照）" "（笑）" "（俯）", 0x9887 for "――".
std::string VelaReplaceFaceMarks(std::string_view text);

// Feeds the message text to the sink. E_FAIL for a "\" at the very end, a
// "＜" without "＞" or a "≪" without "≫"; the runs added until then stay.
// The player's name comes from the engine's local CDB ("namemod/...").
VelaResult PrepareMessageText(IGTextRunSink* sink, std::string_view text, VelaScenario* engine);

// A page's speaker and message into the text window, as the page shows
// them: SetMessage with the page's name and true name, then the prepared
// text run by run. PrepareMessageText's result.
VelaResult VelaWritePageMessage(IGStoryTextWindow* window, IGCDBNode* page, VelaScenario* engine);
