/*
 * Lays marked-up or plain text out through the layout and gives each character a glyph sprite
 * child. Each entry of glyph_sprites_ matches the layout character at the same index, which
 * PlaceGlyphSprites, AdvanceReveal and FinishReveal all rely on. Settings and size changes set
 * relayout_ only, and OnFrame then lays the text out at most once before it advances the reveal on
 * a clock that restarts whenever a reveal begins. RenderToBg draws the laid-out glyphs into a
 * fresh picture and does not use the glyph sprites.
 */
#include "presentation/text/text_sprite.h"

#include <cstdarg>

#include "base/string_format.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/component/output.h"
#include "presentation/text/text_markup.h"

namespace {

// The font maker comes from the interface manager; when it is missing, ShowFatalError is called
// before the measuring wrapper is built around it.
std::shared_ptr<VelaFontMakerMeasure> GlyphMakerOrDie() {
  ref_ptr<IGFontMaker> maker = VelaGetSingleton<IGFontMaker>(vela_id::kFontMaker1);
  if (!maker) ShowFatalError("%s", "IGFontMakerの取得に失敗しました。");
  return std::make_shared<VelaFontMakerMeasure>(maker.get());
}

}  // namespace

// layout_ receives the raw pointer of glyphs_, so glyphs_ must be constructed first; the member
// order in the class provides that.
VelaTextSprite::VelaTextSprite() : glyphs_(GlyphMakerOrDie()), layout_(glyphs_.get()) {}

VelaTextSprite::~VelaTextSprite() = default;

// ---- text ----------------------------------------------------------------------

VelaResult VelaTextSprite::SetText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The formatted result is parsed as markup, so "<", "＜" and "\" in an argument still act as
  // markup unless VelaMarkupLiteral has escaped them.
  const std::string text = VelaFormatV(format, args);
  va_end(args);
  return AddMarkup(text);
}

VelaResult VelaTextSprite::AddMarkup(std::string_view markup) {
  // Colour items change current_ for the runs after them, and text or ruby items become runs. For
  // "<#FF0000>a" that gives a colour item followed by the run "a" in red. Items that came before
  // an error are still added.
  const VelaMarkupParse parse = VelaParseMarkup(markup);
  for (const VelaMarkupItem& item : parse.items) {
    if (item.kind == VelaMarkupItem::Kind::kColor)
      current_.SetColor(item.color);
    else
      AddRun(item.text, item.ruby);
  }
  return parse.result;
}

// The characters of the run, each with a glyph sprite of its own (line
// breaks have none). The sprite holds them: the tree drops a child that
// only its parent holds.
void VelaTextSprite::AddRun(std::string_view text, std::string_view ruby) {
  // first marks where this run's characters start, so only the characters this call appended get
  // sprites.
  const size_t first = layout_.Chars().size();
  layout_.AddRun(text, ruby, current_);
  for (size_t i = first; i < layout_.Chars().size(); ++i) {
    const VelaTextChar& c = layout_.Chars()[i];
    ref_ptr<VelaTextSpriteContainer> sprite;
    // A line break pushes a null entry, which keeps glyph_sprites_ the same length as the layout's
    // characters.
    if (!(c.flags & kCharLineBreak)) {
      sprite = ref_ptr<VelaTextSpriteContainer>(new VelaTextSpriteContainer(glyphs_, c));
      AddChild(sprite.get(), 0);
    }
    glyph_sprites_.push_back(std::move(sprite));
  }
  relayout_ = true;
}

void VelaTextSprite::Clear() {
  // Each glyph sprite leaves the tree before the list drops its reference.
  for (const ref_ptr<VelaTextSpriteContainer>& sprite : glyph_sprites_)
    if (sprite) sprite->Remove();
  glyph_sprites_.clear();
  layout_.Clear();
  current_ = base_attrib_;
  laid_out_ = {};
  // An empty sprite reports the cursor at the top-left margin, the same as after a failed layout.
  laid_out_.cursor = {spec_.margins.left, spec_.margins.top};
  relayout_ = false;
  // With revealing_ false, the next AdvanceReveal restarts the clock at 0 for the new text.
  revealing_ = false;
}

// ---- settings ------------------------------------------------------------------

void VelaTextSprite::SetMargins(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  spec_.margins = {left, top, right, bottom};
  relayout_ = true;
}

void VelaTextSprite::SetJustify(bool justify) {
  spec_.justify = justify;
  relayout_ = true;
}

void VelaTextSprite::SetAutoSize(bool width, bool height) {
  spec_.auto_width = width;
  spec_.auto_height = height;
  relayout_ = true;
}

// Speed, fade, colour and alignment change only current_ and request no relayout; they affect runs
// added afterwards.
void VelaTextSprite::SetSpeed(int32_t ms_per_20_pixels) { current_.speed = ms_per_20_pixels; }
void VelaTextSprite::SetFade(int32_t ms) { current_.fade = ms; }
void VelaTextSprite::SetColor(VelaColor color) { current_.SetColor(color); }
void VelaTextSprite::SetAlignment(int32_t alignment) { current_.alignment = alignment; }

void VelaTextSprite::SetFonts(const VelaTextFonts& fonts) {
  current_.pitch = fonts.pitch;
  current_.line_gap = fonts.line_gap;
  current_.body_font_set = fonts.body_font_set;
  current_.ruby_font_set = fonts.ruby_font_set;
  current_.body_face = fonts.body_face;
  current_.ruby_face = fonts.ruby_face;
  current_.body_size = fonts.body_size;
  current_.ruby_size = fonts.ruby_size;
  // Both face flags are rebuilt from these fonts, so an empty face clears a flag that an earlier
  // call had set.
  current_.flags &= ~(kAttribBodyFace | kAttribRubyFace);
  if (!fonts.body_face.empty()) current_.flags |= kAttribBodyFace;
  if (!fonts.ruby_face.empty()) current_.flags |= kAttribRubyFace;
}

void VelaTextSprite::SetBaseAttrib(const VelaTextAttrib& attrib) {
  base_attrib_ = attrib;
  current_ = attrib;
}

void VelaTextSprite::SetSize(int32_t width, int32_t height) {
  asked_size_ = {width, height};
  // When the requested size equals the current size, no relayout is requested.
  if (base_.GetSize() == asked_size_) return;
  base_.SetSize(width, height);
  relayout_ = true;
}

// ---- layout --------------------------------------------------------------------

void VelaTextSprite::UpdateLayout() {
  if (!relayout_) return;
  relayout_ = false;  // a failure is reported once, not every frame
  VelaTextLayoutSpec spec = spec_;
  // The layout is given the requested size rather than base_'s size, which auto-size may have
  // overwritten.
  spec.width = asked_size_.width;
  spec.height = asked_size_.height;
  VelaTextLayoutResult result;
  if (Failed(layout_.Layout(spec, &result))) {
    // On failure the results are zeroed and the cursor goes to the margin, so the Get* queries
    // describe an empty text.
    laid_out_ = {};
    laid_out_.cursor = {spec_.margins.left, spec_.margins.top};
  } else {
    laid_out_ = result;
    // Not SetSize: the size the text needs must not lay it out again.
    if (spec.auto_width || spec.auto_height) base_.SetSize(result.size.width, result.size.height);
  }
  // Sprites are placed even after a failure; characters without laid_out are hidden.
  PlaceGlyphSprites();
}

void VelaTextSprite::PlaceGlyphSprites() {
  for (size_t i = 0; i < glyph_sprites_.size(); ++i) {
    VelaTextSpriteContainer* sprite = glyph_sprites_[i].get();
    if (!sprite) continue;
    const VelaTextChar& c = layout_.Chars()[i];
    if (c.laid_out)
      sprite->SetPos(c.cell.x, c.cell.y, 0);
    else
      sprite->Reveal(false, 0);
  }
}

// ---- reveal --------------------------------------------------------------------

void VelaTextSprite::OnFrame() {
  // The layout runs before the reveal so that the reveal sees this frame's laid_out flags.
  UpdateLayout();
  AdvanceReveal();
}

void VelaTextSprite::AdvanceReveal() {
  // When no reveal is running, a new one starts with the clock at 0, creating the clock on first
  // use.
  if (!revealing_) {
    if (!reveal_clock_) reveal_clock_.emplace();
    reveal_clock_->SetElapsed(0);
    revealing_ = true;
  }
  // Each laid-out character's visibility and alpha come from VelaTextLayout::Reveal at this
  // elapsed time. Characters not laid out neither change nor hold all_done back.
  const int32_t elapsed = reveal_clock_->Get();
  bool all_done = true;
  std::deque<VelaTextChar>& chars = layout_.Chars();
  for (size_t i = 0; i < chars.size(); ++i) {
    VelaTextChar& c = chars[i];
    if (!c.laid_out) continue;
    const VelaRevealState state = VelaTextLayout::Reveal(c, elapsed);
    c.done = state.done;
    all_done = all_done && c.done;
    if (glyph_sprites_[i]) glyph_sprites_[i]->Reveal(state.visible, static_cast<uint8_t>(state.alpha));
  }
  if (all_done) revealing_ = false;
}

void VelaTextSprite::FinishReveal() {
  std::deque<VelaTextChar>& chars = layout_.Chars();
  for (size_t i = 0; i < chars.size(); ++i) {
    // Every character is marked done, laid out or not, so IsRevealDone turns true; only laid-out
    // characters that have a sprite are shown, at full alpha.
    chars[i].done = true;
    if (glyph_sprites_[i] && chars[i].laid_out) glyph_sprites_[i]->Reveal(true, 255);
  }
  revealing_ = false;
}

bool VelaTextSprite::IsRevealDone() const {
  // Only body characters that are not line breaks are checked, so ruby never holds the result
  // back.
  for (const VelaTextChar& c : layout_.Chars())
    if (c.IsBody() && !(c.flags & kCharLineBreak) && !c.done) return false;
  return true;
}

// ---- drawing into a picture ----------------------------------------------------

VelaResult VelaTextSprite::RenderToBg(IGBg** picture) {
  *picture = nullptr;
  // The layout runs first so that the picture has the current size and the current glyph
  // positions.
  UpdateLayout();
  const VelaSize size = base_.GetSize();
  ref_ptr<IGBg> made = VelaCreate<IGBg>(vela_id::kBgClass);
  // If creation fails, E_FAIL is returned and *picture stays null.
  if (!made || Failed(made->Create(size.width, size.height, kPixelAlpha))) return E_FAIL;
  for (const VelaTextChar& c : layout_.Chars()) {
    if (!c.laid_out || (c.flags & kCharLineBreak)) continue;
    IGBg* glyph = nullptr;
    // A glyph that cannot be realised is skipped and the rest are still drawn.
    if (Failed(VelaRealizeTextGlyph(*glyphs_, c, &glyph))) continue;
    // held takes over the realised glyph's reference and releases it at the end of each pass.
    ref_ptr<IGBg> held = ref_ptr<IGBg>::Adopt(glyph);
    made->Blt(glyph, c.glyph.left, c.glyph.top, 255, nullptr, nullptr, nullptr);
  }
  *picture = made.get();
  // The caller gets a reference of its own; made's reference is dropped when it goes out of scope.
  made->AddRef();
  return S_OK;
}
