// The text window: the speaker's name on a name plate and the message, on
// the window picture, laid out by the layers of the frame picture
// ("%frame_pos", "%textwin_pos", "%namewin_pos", "%name", "%text"), with
// the wait cursor at the end of the message. Every frame it follows the
// player's opacity setting, the viewpoint's frame type and the toolbar
// setting.
#pragma once

#include <cstdint>
#include <string>

#include "framework/component/ref_ptr.h"
#include "framework/module_api/picture_sprite.h"
#include "presentation/sprite_base.h"
#include "presentation/text/text_sprite.h"
#include "screen_kit/story_window.h"

class IGStoryTrees;

// The pictures of the window.
inline constexpr const char kVelaTextWindowPicture[] = "pic/parts/frame/textwin.pgx";
inline constexpr const char kVelaTextFramePicture[] = "pic/parts/frame/textframe.pgx";
inline constexpr const char kVelaNamePlatePicture[] = "pic/parts/frame/namewin.pgx";
inline constexpr const char kVelaWaitCursorPicture[] = "parts/frame/waitcur.pgx";

// The window's opacity for the setting "/config/screen/textwindow_alpha":
// "1" 255, "-1" 159, anything else 207 (the values the settings offer; an
// edited value is taken as the middle one).
uint8_t VelaTextWindowAlpha(std::string_view setting);

// The font sets of the texts: by default the speaker rows of the start-up
// fonts (the row is the viewpoint's "person"), and the 10-pixel set for the
// name's ruby.
struct VelaTextWindowFonts {
  // The sets of the row (0 .. 9).
  virtual VelaGUID Message(int32_t row) const;
  virtual VelaGUID MessageRuby(int32_t row) const;
  virtual VelaGUID Name(int32_t row) const;
  virtual VelaGUID NameRuby() const;
  virtual ~VelaTextWindowFonts() = default;
};

class VelaTextWindow final : public VelaSpriteImpl<IGSprite>, public IGStoryTextWindow {
 public:
  // The reveal of the message: ms per 20 pixels, and each character's fade.
  static constexpr int32_t kMessageSpeed = 50;
  static constexpr int32_t kMessageFade = 250;
  // How far the window rises while the toolbar stays on screen.
  static constexpr int32_t kToolbarFixRise = 14;

  // story: the story whose settings and page the window follows.
  explicit VelaTextWindow(IGStoryTrees* story, VelaStoryPictures pictures = VelaLoadStoryPicture,
                          std::shared_ptr<const VelaTextWindowFonts> fonts = nullptr);
  ~VelaTextWindow() override;

  // ---- the states --------------------------------------------------------------
  void Open();
  void Close();
  bool IsOpen() const { return open_; }
  const std::string& State() const { return state_; }

  // ---- IGStoryTextWindow ----------------------------------------------------------
  IGSprite* Sprite() override { return this; }
  void SetMessage(std::string_view name, std::string_view true_name) override;
  VelaResult AddMessageRun(std::string_view text, std::string_view ruby) override;
  void SetMessageColor(const VelaColor& color) override { message_text_->SetColor(color); }
  void SetMessageReveal(int32_t speed, int32_t fade) override;
  void StartTextEffect() override;
  bool IsEffectRunning() override { return state_ == "text_effect"; }
  void FinishEffect() override;
  void ShowWaitCursor(bool show) override { cursor_wanted_ = show; }
  void ClearTexts() override;
  bool NameFits() override;
  bool TextFits() override;

  // The per-frame update.
  void OnFrame() override;

  // ---- the parts (what the screens and tests look at) -------------------------------------
  IGSprite* FrameSprite() const { return frame_.get(); }
  IGSpriteBg* Background() const { return background_.get(); }
  IGSpriteBg* NamePlate() const { return name_plate_.get(); }
  VelaTextSprite* NameText() const { return name_text_.get(); }
  VelaTextSprite* MessageText() const { return message_text_.get(); }
  IGSpriteBg* WaitCursor() const { return cursor_.get(); }
  int32_t FrameType() const { return frame_type_; }

 private:
  void BuildParts();
  void Place(IGSprite* sprite, const VelaRect& rect, bool sized);
  void SetNameShown(bool shown);
  void ShowAllText(bool with_name);
  void ApplyFonts(int32_t row);
  void UpdateState();
  void UpdateFrameType();
  void UpdateCursor();
  void UpdateFramePosition();
  IGCDBNode* Config() const;

  IGStoryTrees* story_;
  VelaStoryPictures pictures_;
  std::shared_ptr<const VelaTextWindowFonts> fonts_;
  ref_ptr<IGSprite> frame_;
  ref_ptr<IGSpriteBg> background_;
  ref_ptr<IGSpriteBg> name_plate_;
  ref_ptr<VelaTextSprite> name_text_;
  ref_ptr<VelaTextSprite> message_text_;
  ref_ptr<IGSpriteBg> cursor_;
  VelaRect frame_rect_;
  bool name_shown_ = false;
  bool open_ = false;
  std::string state_;
  bool finish_ = false;
  bool cursor_wanted_ = false;
  int32_t frame_type_ = -1;
};
