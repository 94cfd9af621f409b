/*
 * Builds and runs the story's text window: a frame sprite holds the window picture, the name
 * plate, the name text and the message text, each placed from a layer of the frame picture, with
 * the wait cursor inside the message text. Calls from the page change the texts, fonts and a
 * pending state string. OnFrame then applies that state (open, close, end of the text reveal), the
 * opacity setting, the viewpoint's frame type, the cursor and the toolbar offset. It reads the
 * story's config, system and local trees every frame.
 */
#include "screen_kit/text_window.h"

#include <algorithm>
#include <vector>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "presentation/bg_info.h"
#include "storage/cdb_access.h"
#include "storage/story_keys.h"
#include "storage/story_trees.h"

using namespace vela_cdb;

namespace {

// Rows of the speaker font tables; SetMessage clamps the viewpoint person to 0..9 before indexing
// them.
constexpr int32_t kSpeakerRows = 10;
constexpr const char kNameFace[] = "ＭＳ Ｐ明朝";
// Priorities inside the frame sprite, and the cursor's in the message.
constexpr int32_t kBackgroundPriority = 0;
constexpr int32_t kNamePlatePriority = 1;
constexpr int32_t kNameTextPriority = 2;
constexpr int32_t kMessagePriority = 5;
constexpr int32_t kCursorPriority = 100;

ref_ptr<IGSpriteBg> NewPictureSprite() { return VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass); }

// A missing layer falls back to the given rectangle.
VelaRect LayerRect(const VelaBgInfo& info, const char* layer, const VelaRect& fallback) {
  VelaRect rect;
  return Succeeded(info.GetLayerRect(layer, 0, &rect)) ? rect : fallback;
}

}  // namespace

uint8_t VelaTextWindowAlpha(std::string_view setting) {
  int32_t level = 0;
  if (setting == "1") level = 1;
  if (setting == "-1") level = -1;
  // Level -1, 0 or 1 maps to 159, 207 or 255, as in -1 * 48 + 207 = 159.
  return static_cast<uint8_t>(level * 48 + 207);
}

// The row indexes the table directly, so callers keep it within 0..9.
VelaGUID VelaTextWindowFonts::Message(int32_t row) const { return vela_id::kSpeakerMessageFontSets[row]; }
VelaGUID VelaTextWindowFonts::MessageRuby(int32_t row) const { return vela_id::kSpeakerRubyFontSets[row]; }
VelaGUID VelaTextWindowFonts::Name(int32_t row) const { return vela_id::kSpeakerNameFontSets[row]; }
VelaGUID VelaTextWindowFonts::NameRuby() const { return vela_id::kFontSlot10; }

VelaTextWindow::VelaTextWindow(IGStoryTrees* story, VelaStoryPictures pictures,
                               std::shared_ptr<const VelaTextWindowFonts> fonts)
    : story_(story),
      pictures_(pictures ? std::move(pictures) : VelaStoryPictures(VelaLoadStoryPicture)),
      fonts_(fonts ? std::move(fonts) : std::make_shared<VelaTextWindowFonts>()) {
  base_.SetKind(kJobHasState);
  BuildParts();
}

VelaTextWindow::~VelaTextWindow() = default;

void VelaTextWindow::BuildParts() {
  frame_ = ref_ptr<IGSprite>(new VelaSprite());
  AddChild(frame_.get(), 0);
  ref_ptr<IGBg> layout = pictures_(kVelaTextFramePicture);
  VelaBgInfo info(layout.get());
  // Without a "%frame_pos" layer the frame covers the whole 800x600 screen, and every other part
  // falls back to that rectangle.
  const VelaRect screen{0, 0, 800, 600};
  // Set before any Place call, since Place subtracts it to turn screen rectangles into positions
  // within the frame.
  frame_rect_ = LayerRect(info, "%frame_pos", screen);
  frame_->SetPos(frame_rect_.left, frame_rect_.top, 0);

  // The background gets its picture only from UpdateFrameType, at the end of this build.
  background_ = NewPictureSprite();
  if (background_) {
    // The picture sprites keep their pictures' size; only the two text sprites are sized to their
    // layers.
    Place(background_.get(), LayerRect(info, "%textwin_pos", frame_rect_), false);
    background_->SetVisible(false);
    frame_->AddChild(background_.get(), kBackgroundPriority);
  }
  name_plate_ = NewPictureSprite();
  if (name_plate_) {
    if (ref_ptr<IGBg> plate = pictures_(kVelaNamePlatePicture)) name_plate_->SetBg(plate.get());
    Place(name_plate_.get(), LayerRect(info, "%namewin_pos", frame_rect_), false);
    name_plate_->SetVisible(false);
    frame_->AddChild(name_plate_.get(), kNamePlatePriority);
  }
  name_text_ = ref_ptr<VelaTextSprite>(new VelaTextSprite());
  Place(name_text_.get(), LayerRect(info, "%name", frame_rect_), true);
  name_text_->SetMargins(0, 0, 0, 0);
  frame_->AddChild(name_text_.get(), kNameTextPriority);

  message_text_ = ref_ptr<VelaTextSprite>(new VelaTextSprite());
  Place(message_text_.get(), LayerRect(info, "%text", frame_rect_), true);
  message_text_->SetMargins(0, 10, 0, 0);
  message_text_->SetJustify(false);
  frame_->AddChild(message_text_.get(), kMessagePriority);

  cursor_ = NewPictureSprite();
  if (cursor_) {
    // Only the first cell of the cursor picture is used; a picture that does not load leaves the
    // cursor without one.
    if (ref_ptr<IGBg> picture = pictures_(kVelaWaitCursorPicture)) {
      VelaBgInfo cells(picture.get());
      const VelaRect cell = cells.GetFrameRect(0);
      cursor_->SetBg(picture.get(), &cell, 1);
    }
    cursor_->SetAnchorMode(kAnchorCenter | kAnchorMiddle);
    cursor_->SetVisible(false);
    // A child of the message, so UpdateCursor places it in the message's coordinates.
    message_text_->AddChild(cursor_.get(), kCursorPriority);
  }
  // Row 0 fonts serve until the first SetMessage picks the viewpoint's row. Because frame_type_
  // starts at -1, UpdateFrameType loads the window picture now.
  ApplyFonts(0);
  UpdateFrameType();
}

// Rectangles of the layout are screen rectangles; the parts sit in the frame.
void VelaTextWindow::Place(IGSprite* sprite, const VelaRect& rect, bool sized) {
  sprite->SetPos(rect.left - frame_rect_.left, rect.top - frame_rect_.top, 0);
  if (sized) sprite->SetSize(rect.right - rect.left, rect.bottom - rect.top);
}

IGCDBNode* VelaTextWindow::Config() const {
  // Null when there is no story or no global tree.
  IGCDBNode* global = story_ ? story_->GetGlobalCDB() : nullptr;
  return global ? global->FindNode("config") : nullptr;
}

// ---- states ------------------------------------------------------------------------

void VelaTextWindow::Open() {
  // open_ becomes true only in the next UpdateState; the background shows at once.
  if (open_) return;
  state_ = "open";
  if (background_) background_->SetVisible(true);
}

void VelaTextWindow::Close() {
  // Ignored until a frame has marked the window open.
  if (!open_) return;
  state_ = "close";
}

void VelaTextWindow::StartTextEffect() {
  // Replaces any pending state; finish_ is reset so an earlier FinishEffect does not end this
  // reveal.
  state_ = "text_effect";
  finish_ = false;
}

void VelaTextWindow::FinishEffect() {
  if (state_ != "text_effect") return;
  finish_ = true;
  // The whole text shows in this very frame, not only at the next update.
  ShowAllText(name_shown_);
}

// Text not laid out yet would be timed afresh by its layout: lay it out
// first.
void VelaTextWindow::ShowAllText(bool with_name) {
  message_text_->UpdateLayout();
  message_text_->FinishReveal();
  if (!with_name) return;
  name_text_->UpdateLayout();
  name_text_->FinishReveal();
}

// ---- texts -------------------------------------------------------------------------

void VelaTextWindow::ApplyFonts(int32_t row) {
  VelaTextFonts name_spec;
  name_spec.line_gap = 10;
  name_spec.body_face = name_spec.ruby_face = kNameFace;
  name_spec.body_font_set = fonts_->Name(row);
  name_spec.ruby_font_set = fonts_->NameRuby();
  name_text_->SetFonts(name_spec);
  // The name gets speed and fade 0, while the message below reveals at kMessageSpeed (50 ms per 20
  // pixels) with kMessageFade (250 ms) per character.
  name_text_->SetSpeed(0);
  name_text_->SetFade(0);
  // Taken after the fonts, speed and fade are set, so the base attributes carry them.
  name_text_->SetBaseAttrib(name_text_->GetAttrib());

  VelaTextFonts message_spec;
  message_spec.line_gap = 9;
  message_spec.body_face = message_spec.ruby_face = kNameFace;
  message_spec.body_font_set = fonts_->Message(row);
  message_spec.ruby_font_set = fonts_->MessageRuby(row);
  message_text_->SetFonts(message_spec);
  message_text_->SetSpeed(kMessageSpeed);
  message_text_->SetFade(kMessageFade);
  message_text_->SetBaseAttrib(message_text_->GetAttrib());
}

void VelaTextWindow::SetMessage(std::string_view name, std::string_view) {
  IGCDBNode* system = story_ ? story_->GetSystemCDB() : nullptr;
  // The viewpoint person picks the font row, clamped to 0..9: 12 reads as 9, -2 as 0.
  const int32_t row = std::clamp(ReadLong(system, vela_system_key::kViewpointPerson), 0, kSpeakerRows - 1);
  // Clearing first hides the name and the cursor; ApplyFonts then also restores the speed and fade
  // that SetMessageReveal may have changed.
  ClearTexts();
  ApplyFonts(row);
  Open();
  SetNameShown(!name.empty());
  // The view is not null-terminated, so its length goes into the format.
  if (!name.empty()) name_text_->SetText("%.*s", static_cast<int>(name.size()), name.data());
}

// The runs come prepared: added as they are, never parsed as markup again
// (an escaped "＜" stays a "＜").
VelaResult VelaTextWindow::AddMessageRun(std::string_view text, std::string_view ruby) {
  message_text_->AddText(text, ruby);
  // Always reports success.
  return S_OK;
}

// Until SetMessage applies the window's own again.
void VelaTextWindow::SetMessageReveal(int32_t speed, int32_t fade) {
  if (speed >= 0) message_text_->SetSpeed(speed);
  if (fade >= 0) message_text_->SetFade(fade);
}

// Without a name there is no name plate either.
void VelaTextWindow::ClearTexts() {
  name_text_->Clear();
  message_text_->Clear();
  SetNameShown(false);
  if (cursor_) cursor_->SetVisible(false);
}

void VelaTextWindow::SetNameShown(bool shown) {
  name_shown_ = shown;
  if (name_plate_) name_plate_->SetVisible(shown);
  name_text_->SetVisible(shown);
}

bool VelaTextWindow::NameFits() {
  name_text_->UpdateLayout();
  // The name must neither overflow nor lay out wider than its sprite.
  return !name_text_->IsOverflow() && name_text_->GetTextSize().width <= name_text_->GetSize().width;
}

bool VelaTextWindow::TextFits() {
  message_text_->UpdateLayout();
  return !message_text_->IsOverflow();
}

// ---- every frame -------------------------------------------------------------------

void VelaTextWindow::OnFrame() {
  // Read every frame, so a change of the setting shows at once; only the background and the name
  // plate take it, not the texts.
  const uint8_t alpha = VelaTextWindowAlpha(ReadString(Config(), "screen/textwindow_alpha"));
  if (background_) background_->SetAlpha(alpha);
  if (name_plate_) name_plate_->SetAlpha(alpha);
  UpdateState();
  IGCDBNode* local = story_ ? story_->GetLocalCDB() : nullptr;
  // While the history is active, every text shows in full on each frame.
  if (ReadLong(local, vela_local_key::kHistoryActive) != 0) ShowAllText(true);
  UpdateFrameType();
  UpdateCursor();
  UpdateFramePosition();
}

void VelaTextWindow::UpdateState() {
  // Open and close settle in one frame. The text effect lasts until FinishEffect or until both
  // texts have finished revealing.
  if (state_ == "open") {
    open_ = true;
    state_.clear();
  } else if (state_ == "close") {
    open_ = false;
    if (background_) background_->SetVisible(false);
    state_.clear();
  } else if (state_ == "text_effect") {
    if (finish_) ShowAllText(name_shown_);
    if (finish_ || (message_text_->IsRevealDone() && name_text_->IsRevealDone())) {
      state_.clear();
      finish_ = false;
    }
  }
}

void VelaTextWindow::UpdateFrameType() {
  IGCDBNode* system = story_ ? story_->GetSystemCDB() : nullptr;
  // Any value but 1 counts as frame type 0, so 2 gives 0.
  const int32_t type = ReadLong(system, vela_system_key::kViewpointFrameType) == 1 ? 1 : 0;
  // The picture is reloaded only when the type changes, and never without a background sprite.
  if (type == frame_type_ || !background_) return;
  // Recorded before loading, so a picture that fails to load is tried again only after the type
  // changes.
  frame_type_ = type;
  ref_ptr<IGBg> picture = pictures_(kVelaTextWindowPicture);
  if (!picture) return;
  VelaBgInfo info(picture.get());
  std::vector<VelaRect> cells;
  for (int32_t i = 0; i < info.GetFrameCount(); ++i) cells.push_back(info.GetFrameRect(i));
  background_->SetBg(picture.get(), cells.data(), static_cast<int32_t>(cells.size()));
  // The type picks the cell, clamped to the last one: with a single cell, type 1 shows cell 0.
  background_->SetCell(std::min<int32_t>(type, static_cast<int32_t>(cells.size()) - 1));
}

// The cursor waits at the end of the message once it is all shown.
void VelaTextWindow::UpdateCursor() {
  if (!cursor_) return;
  // Shown only when the page wants it, the reveal is done and the message has at least one
  // character.
  const bool shown = cursor_wanted_ && message_text_->IsRevealDone() && message_text_->GetCharCount() > 0;
  cursor_->SetVisible(shown);
  if (!shown) return;
  const VelaPoint at = message_text_->GetCursorPos();
  const VelaSize size = cursor_->GetSize();
  // The cursor is anchored at its centre, so adding half its size puts its top-left corner at the
  // text cursor: a 24x24 cursor at (100, 40) is centred on (112, 52).
  cursor_->SetPos(at.x + size.width / 2, at.y + size.height / 2, 0);
}

void VelaTextWindow::UpdateFramePosition() {
  const bool fixed = ReadString(Config(), "screen/toolbar_fix") == "fix";
  // With the toolbar fixed the frame rises kToolbarFixRise (14) pixels, so a top of 450 becomes
  // 436.
  frame_->SetPos(frame_rect_.left, frame_rect_.top - (fixed ? kToolbarFixRise : 0), 0);
}
