// The text sprite: marked-up text (text_markup.h) laid out in lines within
// the sprite's size (text_layout.h), each character shown by a glyph sprite
// of its own and revealed one after another with a fade.
//
// Text is added, not replaced: Clear first to replace it. The settings
// (speed, colour, fonts, ...) go into the current attribute, which the
// text added after them takes; Clear returns to the base attribute.
//
// Once a frame the sprite lays the text out when it changed (text added, a
// new size or margins) and advances the reveal on the frame counter's game
// time.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/component/ref_ptr.h"
#include "framework/jobs/counter.h"
#include "framework/module_api/picture.h"
#include "presentation/text/glyph_measure.h"
#include "presentation/text/text_attrib.h"
#include "presentation/text/text_glyph_sprite.h"
#include "presentation/text/text_layout.h"
#include "presentation/widgets/ui_sprite.h"

// What SetFonts copies into the current attribute. A face takes effect
// with a size (VelaUsesFaceOverride).
struct VelaTextFonts {
  int32_t pitch = 0;
  int32_t line_gap = 0;
  VelaGUID body_font_set;
  VelaGUID ruby_font_set;
  std::string body_face;
  std::string ruby_face;
  int32_t body_size = 0;
  int32_t ruby_size = 0;
};

class VelaTextSprite : public VelaUISpriteImpl<IGUISprite> {
 public:
  // Takes the glyph maker from the interface manager; without one the
  // program ends ("IGFontMakerの取得に失敗しました。").
  VelaTextSprite();
  ~VelaTextSprite() override;

  // Formats, then adds the markup. Callers pass text as an argument
  // (SetText("%s", text)), never as the format. E_FAIL after a markup error
  // (reported; the text before it stays).
  VelaResult SetText(const char* format, ...) __attribute__((format(printf, 2, 3)));
  VelaResult AddMarkup(std::string_view markup);
  // The characters of text as they are (no markup), with ruby over them as
  // one group when ruby is not empty; LF starts a new line.
  void AddText(std::string_view text, std::string_view ruby = {}) { AddRun(text, ruby); }
  // Removes every character and its glyph sprite; the attributes return to
  // the base one, the counts and the reveal start again.
  void Clear();

  void SetMargins(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void SetJustify(bool justify);
  // The size follows the laid-out text (plus the margins); lines grow wider
  // than the size instead of breaking when the width is automatic.
  void SetAutoSize(bool width, bool height);

  // Settings of the current attribute.
  void SetSpeed(int32_t ms_per_20_pixels);
  void SetFade(int32_t ms);
  void SetColor(VelaColor color);  // as a colour tag
  void SetAlignment(int32_t alignment);
  void SetFonts(const VelaTextFonts& fonts);
  const VelaTextAttrib& GetAttrib() const { return current_; }
  // The attribute Clear returns to; it becomes the current one too.
  void SetBaseAttrib(const VelaTextAttrib& attrib);

  // Every character shown at once.
  void FinishReveal();
  // Every body character shown (line breaks and ruby count as shown).
  bool IsRevealDone() const;

  // Lays the text out now when it changed (otherwise the next frame does).
  void UpdateLayout();
  // What the last layout found: lines below the height, the characters laid
  // out (all, and those within the height), where the next character would
  // go, and the laid-out text's size.
  bool IsOverflow() const { return laid_out_.overflow; }
  int32_t GetCharCount() const { return laid_out_.count; }
  int32_t GetCharCountWithin() const { return laid_out_.count_within; }
  int32_t GetLineCount() const { return laid_out_.line_count; }
  VelaPoint GetCursorPos() const { return laid_out_.cursor; }
  VelaSize GetTextSize() const { return laid_out_.content; }

  // Lays the text out and draws every character, shown or not, into a new
  // picture of the sprite's size (transparent where there is no text).
  VelaResult RenderToBg(IGBg** picture);

  // The characters and the sprite of each (null for line breaks).
  const std::deque<VelaTextChar>& Chars() const { return layout_.Chars(); }
  VelaTextSpriteContainer* GlyphSprite(size_t index) const { return glyph_sprites_[index].get(); }

  void SetSize(int32_t width, int32_t height) override;
  void SetSize(const VelaSize& size) override { SetSize(size.width, size.height); }
  void OnFrame() override;

 private:
  void AddRun(std::string_view text, std::string_view ruby);
  void PlaceGlyphSprites();
  void AdvanceReveal();

  std::shared_ptr<VelaFontMakerMeasure> glyphs_;
  VelaTextLayout layout_;
  std::deque<ref_ptr<VelaTextSpriteContainer>> glyph_sprites_;  // one per character

  VelaTextAttrib base_attrib_;
  VelaTextAttrib current_;
  VelaTextLayoutSpec spec_;
  VelaSize asked_size_;  // the size before auto-size changed it
  bool relayout_ = false;
  VelaTextLayoutResult laid_out_;

  // The reveal runs on game time from its start; no start time doubles as
  // "not started" (the clock may well stand at 0).
  bool revealing_ = false;
  std::optional<VelaTimeCounter> reveal_clock_;
};
