// Stretched windows: a frame picture of any size made from
// "pic/parts/common/cmn_window2.pgx" by its "%zoom" layer, with the text area
// its "%text" layer marks; and the message window, a stretched window sized
// to hold a message (the notices of the game).
#pragma once

#include <cstdint>

#include "framework/component/ref_ptr.h"
#include "framework/module_api/picture.h"
#include "framework/module_api/picture_sprite.h"
#include "presentation/text/text_sprite.h"
#include "screen_kit/dialog_window.h"

struct VelaStretchedFrame {
  ref_ptr<IGBg> picture;
  VelaRect text;  // where the text goes, in the stretched picture
};

// The frame stretched so that its text area is text_width x text_height;
// an empty picture when the frame picture is missing.
VelaStretchedFrame VelaMakeStretchedFrame(int32_t text_width, int32_t text_height);

// The width of the screen the dialogs are shown on.
inline constexpr int32_t kVelaDialogScreenWidth = 800;

class VelaMessageWindow : public VelaDialogWindow {
 public:
  static constexpr const char* kFramePicture = "pic/parts/common/cmn_window2.pgx";

  // The window around the message, in the dialogs' font sets when fonts has
  // no body set. False without the frame picture or the glyph maker.
  bool Create(const char* message, const VelaTextFonts& fonts = {});
  // A window of the size holding a text sprite (the caller's to fill) at
  // its text area.
  bool CreateSized(int32_t width, int32_t height, const VelaTextFonts& fonts = {});
  VelaTextSprite* Text() const { return text_.get(); }

 private:
  bool ShowFrame(IGBg* picture);

  ref_ptr<IGSpriteBg> frame_;
  ref_ptr<VelaTextSprite> text_;
};
