// Preparing a page's message text for a text sprite: face marks become
// the pictograph codes of the font sets, "＜text＝ruby＞" gives ruby,
// "≪text≫" emphasis dots, and the player's name replaces the default one.
#pragma once

#include <string_view>

#include "framework/component/vela_types.h"
#include "framework/fonts/font.h"
#include "screen_kit/story_window.h"

class VelaScenario;

// What receives the prepared text: runs of plain text (never markup: the
// text is parsed here once), each with its ruby (empty for none), and the
// colour changes of its colour tags. The text window's sprite takes them.
class IGTextRunSink {
 public:
  virtual void AddRun(std::string_view text, std::string_view ruby) = 0;
  // A colour tag ("<#RRGGBB>", "<#RRGGBBAA>"): the text after it takes
  // this colour.
  virtual void SetColor(const VelaColor&) {}

 protected:
  ~IGTextRunSink() = default;
};

// The two-byte codes of the face pictographs: 0x9880 ... 0x9886 for
// "（驚）" "（怒）" "（汗）" "（泣）" "（照）" "（笑）" "（俯）", 0x9887 for "――".
std::string VelaReplaceFaceMarks(std::string_view text);

// Feeds the message text to the sink. "\n" is a line break and "\" takes
// any other character as it is (so "\＜", "\<" and "\\" show those
// characters); "<...>" is a tag of the text markup (a colour, or ruby as
// "<base=ruby>"). E_FAIL for a "\" at the very end, a "＜" without "＞", a
// "≪" without "≫" or a "<" without ">" (the last reported as the markup
// reports it); the runs added until then stay. The player's name comes
// from the engine's local CDB ("namemod/...").
VelaResult PrepareMessageText(IGTextRunSink* sink, std::string_view text, VelaScenario* engine);

// The message text prepared into the text window's message.
VelaResult VelaAddMessageText(IGStoryTextWindow* window, std::string_view text, VelaScenario* engine);
