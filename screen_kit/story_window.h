// What the page performance asks of the two story widgets: the text window
// that shows the speaker and the message, and the choice menu. The page
// side works through these, so that it runs with other windows (tests,
// tools) as well as with the game's.
#pragma once

#include <string_view>

#include "framework/component/vela_types.h"
#include "framework/fonts/font.h"
#include "framework/jobs/sprite.h"
#include "storage/cdb.h"

class IGStoryTextWindow {
 public:
  // The window's sprite: its opacity and visibility are the page's to set.
  virtual IGSprite* Sprite() = 0;
  // Clears both texts and shows the speaker's name (none: no name plate);
  // the true name chooses nothing by itself, the viewpoint chooses the look.
  virtual void SetMessage(std::string_view name, std::string_view true_name) = 0;
  // A run of the message: plain text (no markup: every character shows as
  // it is), with ruby over it when ruby is not empty.
  virtual VelaResult AddMessageRun(std::string_view text, std::string_view ruby) = 0;
  // The colour of the message's text from here on (a colour tag).
  virtual void SetMessageColor(const VelaColor& color) = 0;
  // How the message's text comes in, until the next message: ms per 20
  // pixels of advance, and each character's fade-in time (ms); a negative
  // value keeps the window's own.
  virtual void SetMessageReveal(int32_t speed, int32_t fade) = 0;
  // The reveal of the texts, as the window's "text_effect" state.
  virtual void StartTextEffect() = 0;
  virtual bool IsEffectRunning() = 0;
  // Shows everything at once; the state ends at the next frame.
  virtual void FinishEffect() = 0;
  virtual void ShowWaitCursor(bool show) = 0;
  virtual void ClearTexts() = 0;
  // Whether the name and the message fit their rectangles (the script check).
  virtual bool NameFits() = 0;
  virtual bool TextFits() = 0;

 protected:
  ~IGStoryTextWindow() = default;
};

class IGStoryMenu {
 public:
  virtual IGSprite* Sprite() = 0;
  // The items of the description ("menu_info/order", "menu_item/<id>/...");
  // the chosen id goes to its "result/id".
  virtual void Build(IGCDBNode* menu) = 0;
  virtual void Open() = 0;
  virtual void Close() = 0;
  // The opening or closing still runs.
  virtual bool IsEffectRunning() = 0;
  // A choice was made ("result/id" written).
  virtual bool IsDone() = 0;

 protected:
  ~IGStoryMenu() = default;
};

#include <functional>

#include "framework/component/ref_ptr.h"
#include "framework/module_api/picture.h"

// Where the story widgets take their pictures from (by logical name); by
// default the picture manager. Null for a picture that does not load.
using VelaStoryPictures = std::function<ref_ptr<IGBg>(std::string_view name)>;
ref_ptr<IGBg> VelaLoadStoryPicture(std::string_view name);
