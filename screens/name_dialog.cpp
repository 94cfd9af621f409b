/*
 * Runs the name entry dialog: a modal window with a family and a given name field, a grid of
 * characters, a command row and two buttons, all placed by fixed rectangles in the dialog's
 * coordinates. Each frame UpdateUI takes text from the platform's input method, then the pointer,
 * then the keys, and hands them to the VelaNameForm, which holds the fields, focus, messages and
 * outcome; any change is redrawn at once through Refresh. The grid picture is cached by page and
 * active field, while caret, underline and focus highlight move over it. VelaEditNames centres the
 * dialog, keeps text input on, steps the host until the form is done and returns its result.
 */
#include "screens/name_dialog.h"

#include "base/sjis.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/input/action_codes.h"
#include "platform/keys.h"
#include "platform/text_input.h"
#include "presentation/bg_info.h"
#include "presentation/bg_mng.h"
#include "presentation/text/text_markup.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/message_window.h"
#include "screen_kit/text_picture.h"
#include "screen_kit/yes_no_window.h"
#include "screens/name_question.h"

namespace {

using Area = VelaNameSpot::Area;

// Pixel layout on the 800 × 600 game screen; the rectangle functions build both the drawn boxes
// and the pointer hit areas from these, so a change moves both together.
constexpr int32_t kScreenWidth = 800, kScreenHeight = 600;
constexpr int32_t kMargin = 40;
constexpr int32_t kFieldTop = 84, kFieldHeight = 40, kFieldWidth = 260, kFieldGap = 30, kFieldPadding = 8;
constexpr VelaRect kMessageRect{kMargin, 132, kMargin + 550, 198};
constexpr int32_t kGridTop = 204, kCellWidth = 55, kCellHeight = 30;
// The command row sits six pixels under the eight rows of cells, at 204 + 8 × 30 + 6 = 450, and
// the buttons 12 pixels under it, at 450 + 34 + 12 = 496.
constexpr int32_t kCommandTop = kGridTop + kVelaKanaRows * kCellHeight + 6, kCommandHeight = 34;
constexpr int32_t kButtonTop = kCommandTop + kCommandHeight + 12;
constexpr int32_t kCaretWidth = 2;
constexpr int32_t kBlinkMs = 500;

constexpr uint32_t kFieldColour = 0xE0101828, kFieldBorder = 0xFF8090B0, kActiveBorder = 0xFFFFD060;
constexpr uint32_t kCellColour = 0x60203048, kCommandColour = 0xA0304868, kFocusColour = 0x70FFD060;
constexpr uint32_t kCaretColour = 0xFFFFFFFF, kUnderlineColour = 0xFFFFD060;
constexpr VelaColor kTitleColour{255, 208, 96, 255};

// Makes a picture of one colour, null if it cannot be made. Sizes under 1 are raised to 1, so a
// zero-width underline still gets a one-pixel picture; rows are walked by the pitch in 32-bit
// pixels, which may exceed the width.
ref_ptr<IGBg> Solid(int32_t width, int32_t height, uint32_t argb) {
  ref_ptr<IGBg> picture = VelaCreate<IGBg>(vela_id::kBgClass);
  if (!picture || Failed(picture->Create(std::max(width, 1), std::max(height, 1), kPixelAlpha))) return nullptr;
  uint32_t* pixels = picture->GetPixels();
  const int32_t stride = picture->GetPitch() / 4;
  for (int32_t y = 0; y < picture->GetHeight(); ++y)
    for (int32_t x = 0; x < picture->GetWidth(); ++x) pixels[y * stride + x] = argb;
  return picture;
}

// A box with a one-pixel border.
ref_ptr<IGBg> Box(int32_t width, int32_t height, uint32_t fill, uint32_t border) {
  ref_ptr<IGBg> picture = Solid(width, height, fill);
  if (!picture) return nullptr;
  uint32_t* pixels = picture->GetPixels();
  const int32_t stride = picture->GetPitch() / 4;
  // The top and bottom rows, then the left and right columns, are painted over with the border
  // colour, leaving the fill inside.
  for (int32_t x = 0; x < width; ++x) pixels[x] = pixels[(height - 1) * stride + x] = border;
  for (int32_t y = 0; y < height; ++y) pixels[y * stride] = pixels[y * stride + width - 1] = border;
  return picture;
}

// Text centred in a rectangle of the picture.
void DrawCentred(IGBg* target, const char* text, const VelaRect& rect) {
  // Rendered at its natural size with no margin, then offset by half the spare room: text 40 wide
  // in a 55-wide cell starts (55 − 40) / 2 = 7 pixels in.
  ref_ptr<IGBg> drawn = VelaRenderText(VelaMarkupLiteral(text).c_str(), VelaDialogFonts(), 0, 0, 0);
  if (!drawn) return;
  target->Blt(drawn.get(), rect.left + (rect.Width() - drawn->GetWidth()) / 2,
              rect.top + (rect.Height() - drawn->GetHeight()) / 2, 255, nullptr, nullptr, nullptr);
}

void DrawAt(IGBg* target, const char* text, int32_t x, int32_t y) {
  if (ref_ptr<IGBg> drawn = VelaRenderText(VelaMarkupLiteral(text).c_str(), VelaDialogFonts(), 0, 0, 0))
    target->Blt(drawn.get(), x, y, 255, nullptr, nullptr, nullptr);
}

void Fill(IGBg* target, const VelaRect& rect, uint32_t fill, uint32_t border) {
  if (ref_ptr<IGBg> box = Box(rect.Width(), rect.Height(), fill, border))
    target->Blt(box.get(), rect.left, rect.top, 255, nullptr, nullptr, nullptr);
}

// Half-open, so neighbouring cells that share an edge never both claim a point.
bool Contains(const VelaRect& rect, VelaPoint point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// Characters of Shift-JIS text before a byte offset.
int32_t CharsBefore(std::string_view text, size_t bytes) {
  int32_t count = 0;
  // Counts every character that starts before the byte offset; the form's cursor and preedit
  // positions are bytes while the text sprite lays out characters. With characters of two bytes
  // each, offset 4 gives 2.
  for (size_t i = 0; i < bytes && i < text.size(); i += vela_sjis::CharLength(text, i)) ++count;
  return count;
}

// TakeKeys reads keys marked as repeating through Triggered and the rest through Pressed.
bool Pressed(IGInput* input, uint32_t code) { return (input->GetState(code) & kInputPressed) != 0; }
bool Triggered(IGInput* input, uint32_t code) { return (input->GetState(code) & kInputTriggered) != 0; }

// Text input is on while it lives, however the wait ends.
class TextInputScope {
 public:
  TextInputScope() { platform::StartTextInput(); }
  ~TextInputScope() { platform::StopTextInput(); }
  TextInputScope(const TextInputScope&) = delete;
  TextInputScope& operator=(const TextInputScope&) = delete;
};

}  // namespace

// The form takes the starting names and the reserved list; navigation points at navigation_none_,
// and focus moves reach the form through TakeKeys and TakePointer.
VelaNameDialog::VelaNameDialog(const VelaNamePair& start, VelaReservedNames reserved)
    : form_(start, std::move(reserved)) {
  base_.SetKind(kKind);
  SetNavigation(&navigation_none_);
}

VelaRect VelaNameDialog::FieldRect(int32_t field) {
  // The family field stands at the margin and the given field one width and gap to its right: x 40
  // and 40 + 260 + 30 = 330.
  const int32_t left = kMargin + (field == VelaNameForm::kGiven ? kFieldWidth + kFieldGap : 0);
  return {left, kFieldTop, left + kFieldWidth, kFieldTop + kFieldHeight};
}

VelaRect VelaNameDialog::CellRect(int32_t row, int32_t column) {
  // Cell (row 2, column 3) spans x 40 + 3 × 55 = 205 to 260 and y 204 + 2 × 30 = 264 to 294.
  const int32_t left = kMargin + column * kCellWidth, top = kGridTop + row * kCellHeight;
  return {left, top, left + kCellWidth, top + kCellHeight};
}

VelaRect VelaNameDialog::CommandRect(int32_t command) {
  // The ten columns' width is shared among the five commands: 55 × 10 / 5 = 110 pixels each, two
  // pixels taken off each side as a gap.
  const int32_t width = kCellWidth * kVelaKanaColumns / kVelaKanaCommandCount;
  const int32_t left = kMargin + command * width;
  return {left + 2, kCommandTop, left + width - 2, kCommandTop + kCommandHeight};
}

VelaRect VelaNameDialog::ButtonRect(int32_t button) const {
  // A button not yet made is taken as 120 × 40, so hit tests and focus still get a rectangle.
  const VelaSize size = button_[button] ? button_[button]->GetSize() : VelaSize{120, 40};
  // kOkButton stands left of the centre and the other button right of it, each ten pixels from the
  // centre.
  const int32_t left = kWidth / 2 + (button == VelaNameForm::kOkButton ? -size.width - 10 : 10);
  return {left, kButtonTop, left + size.width, kButtonTop + size.height};
}

// Any failed load or creation returns false, and VelaEditNames then shows nothing. Child orders
// put the grid at 5, the focus highlight at 10 over the cells, texts and buttons at 20, and caret
// and underline at 30 on top.
bool VelaNameDialog::Create() {
  ref_ptr<IGBg> source = VelaLoadBg(VelaMessageWindow::kFramePicture);
  buttons_picture_ = VelaLoadBg(VelaYesNoWindow::kButtonPicture);
  if (!source || !buttons_picture_) return false;
  // The frame picture is scaled to the dialog's size; title, field labels and command boxes are
  // drawn into it once, as they never change.
  ref_ptr<IGBg> frame = MakeZoomedBg(source.get(), nullptr, kWidth, kHeight);
  frame_ = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  if (!frame || !frame_) return false;
  DrawAt(frame.get(), "名前を入力してください", 28, 18);
  DrawAt(frame.get(), "姓", FieldRect(VelaNameForm::kFamily).left, kFieldTop - 26);
  DrawAt(frame.get(), "名", FieldRect(VelaNameForm::kGiven).left, kFieldTop - 26);
  for (int32_t command = 0; command < kVelaKanaCommandCount; ++command) {
    Fill(frame.get(), CommandRect(command), kCommandColour, kFieldBorder);
    DrawCentred(frame.get(), VelaKanaCommandLabel(static_cast<VelaKanaCommand>(command)), CommandRect(command));
  }
  frame_->SetBg(frame.get());
  SetSize(kWidth, kHeight);
  AddChild(frame_.get(), 0);
  for (int32_t field = 0; field < 2; ++field) {
    field_text_[field] = ref_ptr<VelaTextSprite>(new VelaTextSprite());
    VelaTextSprite& text = *field_text_[field];
    text.SetFonts(VelaDialogFonts());
    text.SetBaseAttrib(text.GetAttrib());
    text.SetSpeed(0);
    text.SetFade(0);
    const VelaRect box = FieldRect(field);
    // The field's text sits inside its box by kFieldPadding on the left and top.
    text.SetPos(box.left + kFieldPadding, box.top + kFieldPadding, 0);
    text.SetSize(box.Width() - 2 * kFieldPadding, box.Height() - kFieldPadding);
    AddChild(field_text_[field].get(), 20);
  }
  messages_ = ref_ptr<VelaTextSprite>(new VelaTextSprite());
  messages_->SetFonts(VelaDialogFonts());
  messages_->SetBaseAttrib(messages_->GetAttrib());
  messages_->SetSpeed(0);
  messages_->SetFade(0);
  messages_->SetPos(kMessageRect.left, kMessageRect.top, 0);
  messages_->SetSize(kMessageRect.Width(), kMessageRect.Height());
  AddChild(messages_.get(), 20);
  grid_ = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  caret_ = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  underline_ = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  focus_ = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  if (!grid_ || !caret_ || !underline_ || !focus_) return false;
  grid_->SetPos(0, 0, 0);
  AddChild(grid_.get(), 5);
  AddChild(focus_.get(), 10);
  AddChild(caret_.get(), 30);
  AddChild(underline_.get(), 30);
  // The caret is as tall as a field's inner height: 40 − 2 × 8 = 24 pixels.
  if (ref_ptr<IGBg> caret = Solid(kCaretWidth, kFieldHeight - 2 * kFieldPadding, kCaretColour))
    caret_->SetBg(caret.get());
  for (int32_t button = 0; button < 2; ++button) {
    button_[button] = ref_ptr<VelaPartsButton>(new VelaPartsButton());
    const int32_t entry = button == VelaNameForm::kOkButton ? kOkEntry : kCancelEntry;
    if (!button_[button]->Init(buttons_picture_.get(), entry, VelaPartsCells::Standard())) return false;
    const VelaRect place = ButtonRect(button);
    button_[button]->SetPos(place.left, place.top, 0);
    AddChild(button_[button].get(), 20);
  }
  // Fills fields, grid, messages, focus and buttons so the window is complete before its first
  // frame.
  Refresh();
  return true;
}

// ---- input ----------------------------------------------------------------------

bool VelaNameDialog::UpdateUI(int32_t flags, IGMouse* mouse, IGInput* input) {
  // While an effect runs, once the form is done, or while the window is disabled or excluded, no
  // input is taken and a half-made click is dropped, so a later release cannot decide a spot.
  if (IsEffectRunning() || form_.IsDone() || (flags & (kUIDisabled | kUIExcluded))) {
    pressed_.reset();
    return false;
  }
  // A key that ends a composition (Return committing it, Escape dropping
  // it) belongs to the input method even when its key event comes through.
  const bool was_composing = form_.Active().IsComposing();
  bool acted = TakeText();
  acted |= TakePointer(mouse);
  // TakeKeys is skipped once the text or the pointer has ended the form.
  if (!form_.IsDone() && !was_composing) acted |= TakeKeys(input);
  if (acted) {
    Refresh();  // shown in this frame
    // Resetting the blink time to 0 shows the caret right after any change, as 0 / 500 is even.
    blink_.Set(0, blink_.GetTag());
  }
  return acted;
}

bool VelaNameDialog::TakeText() {
  const std::vector<platform::TextInputEvent> events = platform::TakeTextInput();
  for (const platform::TextInputEvent& event : events) {
    // A preedit event replaces the composition with its text and cursor.
    if (event.kind == platform::TextInputEvent::Kind::kPreedit) {
      form_.Compose(event.text, event.cursor);
      continue;
    }
    form_.Compose("", 0);  // a commit ends the composition
    if (!event.converted)
      form_.RefuseText();
    else if (!event.text.empty())
      form_.Type(event.text);
  }
  // Any event counts as a change, even a refused one, so the form's messages are redrawn.
  return !events.empty();
}

void VelaNameDialog::Paste() {
  std::string text;
  // read_clipboard, when set, is read instead of the platform clipboard; a failed read is refused
  // like unconverted text.
  if (!(read_clipboard ? read_clipboard(&text) : platform::ReadClipboardText(&text))) {
    form_.RefuseText();
    return;
  }
  // Only the text before the first CR or LF is kept: "ab\ncd" pastes "ab", and a paste starting
  // with a line break types nothing.
  const size_t line_end = text.find_first_of("\r\n");  // a name is one line
  if (line_end != std::string::npos) text.resize(line_end);
  if (!text.empty()) form_.Type(text);
}

bool VelaNameDialog::TakeKeys(IGInput* input) {
  using namespace platform;
  // While the input method composes, the keys are its own.
  if (!input || form_.Active().IsComposing()) return false;
  // Cancel ends the form at once and no other key of the frame is read.
  if (Pressed(input, kCodeCancel) || Pressed(input, kActionCancel)) {
    form_.Cancel();
    return true;
  }
  // Ctrl is read as held, so Ctrl+V pastes when V is pressed while Ctrl stays down.
  const bool ctrl = (input->GetState(VK_CONTROL) & kInputHeld) != 0;
  // Every key of the table active in this frame acts, in table order; the loop stops as soon as an
  // action ends the form, so no later key runs after a finishing Confirm or Decide.
  const struct {
    uint32_t code;
    bool repeats;
    void (VelaNameForm::*act)();
  } keys[] = {
      {VK_BACK, true, &VelaNameForm::Backspace},   {kPadX, true, &VelaNameForm::Backspace},
      {VK_DELETE, true, &VelaNameForm::Delete},    {VK_HOME, false, &VelaNameForm::Home},
      {VK_END, false, &VelaNameForm::End},         {VK_TAB, false, &VelaNameForm::NextField},
      {kPadY, false, &VelaNameForm::NextField},    {kPadStart, false, &VelaNameForm::Confirm},
      {kCodeLeft, true, &VelaNameForm::Left},      {kCodeRight, true, &VelaNameForm::Right},
      {kCodeUp, true, &VelaNameForm::Up},          {kCodeDown, true, &VelaNameForm::Down},
      {kCodeDecide, false, &VelaNameForm::Decide},
  };
  bool acted = false;
  for (const auto& key : keys) {
    if (!(key.repeats ? Triggered(input, key.code) : Pressed(input, key.code))) continue;
    (form_.*key.act)();
    acted = true;
    if (form_.IsDone()) return true;
  }
  if (ctrl && Pressed(input, 'V')) {
    Paste();
    acted = true;
  }
  return acted;
}

// Hit areas are tested as fields, grid cells, commands, then buttons, the first rectangle holding
// the point winning. A grid spot's index is row × 10 + column: row 2, column 3 gives 23.
std::optional<VelaNameSpot> VelaNameDialog::SpotAt(VelaPoint local) const {
  for (int32_t field = 0; field < 2; ++field)
    if (Contains(FieldRect(field), local)) return VelaNameSpot{Area::kField, field};
  for (int32_t row = 0; row < kVelaKanaRows; ++row)
    for (int32_t column = 0; column < kVelaKanaColumns; ++column)
      if (Contains(CellRect(row, column), local)) return VelaNameSpot{Area::kGrid, row * kVelaKanaColumns + column};
  for (int32_t command = 0; command < kVelaKanaCommandCount; ++command)
    if (Contains(CommandRect(command), local)) return VelaNameSpot{Area::kCommand, command};
  for (int32_t button = 0; button < 2; ++button)
    if (Contains(ButtonRect(button), local)) return VelaNameSpot{Area::kButton, button};
  return std::nullopt;
}

bool VelaNameDialog::TakePointer(IGMouse* mouse) {
  IGRootJob* root = GetRoot();
  VelaPoint point;
  // Without a mouse, root job or pointer position nothing is taken; the pointer is then turned
  // into the dialog's own coordinates for hit testing.
  if (!mouse || !root || !root->GetPointer(&point)) return false;
  const float screen[3] = {static_cast<float>(point.x), static_cast<float>(point.y), 0};
  float local[3];
  ToLocal(local, screen);
  const std::optional<VelaNameSpot> spot = SpotAt({static_cast<int32_t>(local[0]), static_cast<int32_t>(local[1])});
  bool acted = false;
  // A moving mouse over any spot but a field moves the focus there, except onto button 0 while the
  // form cannot confirm; moving within the focused spot is no change.
  if (spot && spot->area != Area::kField && mouse->Moved() &&
      !(spot->area == Area::kButton && spot->index == 0 && !form_.CanConfirm())) {
    acted = !(form_.Focus() == *spot);
    form_.FocusOn(*spot);
  }
  const uint32_t left = mouse->GetButton(0);
  // A press on a field focuses it and puts its cursor at the end at once; a press elsewhere is
  // remembered, so only a release over the same spot decides it.
  if (left & (kButtonWentDown | kButtonDoubleClick)) {
    pressed_ = spot;
    if (spot && spot->area == Area::kField) {
      form_.FocusOn(*spot);
      form_.Active().End();
      pressed_.reset();
      return true;
    }
  }
  // A release counts only when the state does not also report the button still down; landing on
  // the pressed spot focuses it and runs Decide, anywhere else the click is dropped.
  if ((left & kButtonWentUp) && !(left & kButtonStillDown)) {
    if (pressed_ && spot && *pressed_ == *spot) {
      form_.FocusOn(*spot);
      form_.Decide();
      acted = true;
    }
    pressed_.reset();
  }
  return acted;
}

// ---- drawing --------------------------------------------------------------------

void VelaNameDialog::OnFrame() {
  VelaDialogWindow::OnFrame();
  // A flag set outside UpdateUI is redrawn here; the caret's visibility follows the blink every
  // frame.
  if (dirty_) Refresh();
  if (caret_) caret_->SetVisible(IsCaretShown());
}

// Shown during the first 500 ms of each 1000 ms of blink time: 250 shows it, 750 hides it, 1200
// shows it again.
bool VelaNameDialog::IsCaretShown() const { return !form_.IsDone() && (blink_.Get() / kBlinkMs) % 2 == 0; }

void VelaNameDialog::Refresh() {
  dirty_ = false;
  for (int32_t field = 0; field < 2; ++field) ShowField(field);
  ShowGrid();
  ShowMessages();
  ShowFocus();
  ShowButtons();
  // on_field_placed hears of the active field's rectangle only when the active field differs from
  // the one last reported.
  if (placed_field_ != form_.ActiveField()) {
    placed_field_ = form_.ActiveField();
    if (on_field_placed) on_field_placed(FieldRect(placed_field_));
  }
}

void VelaNameDialog::ShowField(int32_t field) {
  VelaTextSprite& text = *field_text_[field];
  const VelaNameField& shown = form_.Field(field);
  // The field's text is rebuilt from scratch and fully revealed; only the active field then places
  // the caret and the underline.
  text.Clear();
  text.AddMarkup(VelaMarkupLiteral(shown.Shown()));
  text.UpdateLayout();
  text.FinishReveal();
  if (field != form_.ActiveField()) return;
  const VelaRect box = FieldRect(field);
  caret_->SetPos(CaretX(field), box.top + kFieldPadding, 0);
  underline_->SetVisible(shown.IsComposing());
  if (!shown.IsComposing()) return;
  // The composition is underlined; the caret stands at its cursor.
  const int32_t first = CharsBefore(shown.Shown(), shown.Caret());
  const int32_t last = CharsBefore(shown.Shown(), shown.Caret() + shown.Preedit().size());
  // The x of a character index is its left edge, past the last character that character's right
  // edge, and for an empty field the box's inner left.
  const auto x_of = [&text, &box](int32_t index) {
    const auto& chars = text.Chars();
    if (chars.empty()) return box.left + kFieldPadding;
    if (index < static_cast<int32_t>(chars.size())) return box.left + kFieldPadding + chars[index].cell.x;
    const VelaTextChar& end = chars.back();
    return box.left + kFieldPadding + end.cell.x + end.metrics.advance;
  };
  const int32_t from = x_of(first), to = x_of(last);
  // to − from is 0 for an empty preedit, and Solid then makes a one-pixel line.
  if (ref_ptr<IGBg> line = Solid(to - from, 2, kUnderlineColour)) underline_->SetBg(line.get());
  // The underline lies two pixels below the inner bottom: y 84 + 40 − 8 + 2 = 118.
  underline_->SetPos(from, box.bottom - kFieldPadding + 2, 0);
}

int32_t VelaNameDialog::CaretX(int32_t field) const {
  const VelaRect box = FieldRect(field);
  const VelaNameField& shown = form_.Field(field);
  const auto& chars = field_text_[field]->Chars();
  // The caret stands at the left edge of the character after the shown cursor, or after the last
  // character when the cursor is at the end.
  const int32_t index = CharsBefore(shown.Shown(), shown.ShownCursor());
  if (chars.empty()) return box.left + kFieldPadding;
  if (index < static_cast<int32_t>(chars.size())) return box.left + kFieldPadding + chars[index].cell.x;
  const VelaTextChar& end = chars.back();
  return box.left + kFieldPadding + end.cell.x + end.metrics.advance;
}

void VelaNameDialog::ShowGrid() {
  // The page of characters under the field boxes, whose borders show the
  // field typed into.
  const int32_t page = static_cast<int32_t>(form_.Page());
  // The grid picture holds both the cells and the field borders, so it is remade only when the
  // page or the active field changes.
  if (page == shown_page_ && form_.ActiveField() == shown_active_) return;
  shown_page_ = page;
  shown_active_ = form_.ActiveField();
  ref_ptr<IGBg> picture = VelaCreate<IGBg>(vela_id::kBgClass);
  if (!picture || Failed(picture->Create(kWidth, kHeight, kPixelAlpha))) return;
  for (int32_t field = 0; field < 2; ++field) {
    const bool active = field == form_.ActiveField();
    Fill(picture.get(), FieldRect(field), kFieldColour, active ? kActiveBorder : kFieldBorder);
  }
  for (int32_t row = 0; row < kVelaKanaRows; ++row)
    for (int32_t column = 0; column < kVelaKanaColumns; ++column) {
      const std::string cell = VelaKanaAt(form_.Page(), row, column);
      // Every cell gets its background; cells VelaKanaAt gives as "" get no text.
      Fill(picture.get(), CellRect(row, column), kCellColour, kCellColour);
      if (!cell.empty()) DrawCentred(picture.get(), cell.c_str(), CellRect(row, column));
    }
  grid_->SetBg(picture.get());
}

void VelaNameDialog::ShowMessages() {
  messages_->Clear();
  const std::vector<VelaNameMessage>& told = form_.Messages();
  // With no messages the area stays blank; otherwise the first message's title comes in brackets
  // and each message's text follows on a line of its own.
  if (told.empty()) return;
  messages_->SetColor(kTitleColour);
  messages_->AddMarkup(VelaMarkupLiteral("【" + told.front().title + "】"));
  messages_->SetColor(VelaColor{255, 255, 255, 255});
  for (const VelaNameMessage& message : told) messages_->AddMarkup(VelaMarkupLiteral("\n" + message.text));
  messages_->UpdateLayout();
  messages_->FinishReveal();
}

void VelaNameDialog::ShowFocus() {
  const VelaRect rect = SpotRect(form_.Focus());
  // The highlight is remade at the focused spot's size each time, as a field, cell, command and
  // button differ in size.
  if (ref_ptr<IGBg> highlight = Solid(rect.Width(), rect.Height(), kFocusColour)) focus_->SetBg(highlight.get());
  focus_->SetPos(rect.left, rect.top, 0);
}

VelaRect VelaNameDialog::SpotRect(const VelaNameSpot& spot) const {
  switch (spot.area) {
    case Area::kField:
      return FieldRect(spot.index);
    case Area::kGrid:
      return CellRect(spot.index / kVelaKanaColumns, spot.index % kVelaKanaColumns);
    case Area::kCommand:
      return CommandRect(spot.index);
    case Area::kButton:
      return ButtonRect(spot.index);
  }
  return {};
}

void VelaNameDialog::ShowButtons() {
  for (int32_t button = 0; button < 2; ++button) {
    const bool focused = form_.Focus() == VelaNameSpot{Area::kButton, button};
    // The button kOkButton shows disabled while the form cannot confirm; focus adds "|focus" to
    // either state, as in "disable|focus".
    const bool disabled = button == VelaNameForm::kOkButton && !form_.CanConfirm();
    std::string state = disabled ? "disable" : "off";
    if (focused) state += "|focus";
    button_[button]->SetState(state.c_str());
  }
}

// ---- the wait -------------------------------------------------------------------

std::optional<VelaNamePair> VelaEditNames(IGFrameHost& host, const VelaNamePair& start,
                                          const VelaReservedNames& reserved) {
  IGRootJob* root = host.RootJob();
  // Without a root job or a host that can wait, nothing is shown and no result is given, as when
  // Create fails.
  if (!root || !host.CanWait()) return std::nullopt;
  ref_ptr<VelaNameDialog> dialog(new VelaNameDialog(start, reserved));
  if (!dialog->Create()) return std::nullopt;
  // Centred on the 800 × 600 screen: (800 − kWidth) / 2 across and (600 − kHeight) / 2 down.
  const VelaPoint at{(kScreenWidth - VelaNameDialog::kWidth) / 2, (kScreenHeight - VelaNameDialog::kHeight) / 2};
  dialog->SetPos(at.x, at.y, 0);
  // The active field's rectangle is moved to screen coordinates, then through the display into
  // window coordinates when there is one, and given to the platform as the text input area.
  dialog->on_field_placed = [&host, at](const VelaRect& field) {
    VelaPoint top_left{at.x + field.left, at.y + field.top}, bottom_right{at.x + field.right, at.y + field.bottom};
    if (IGDisplay* display = host.Display()) {
      top_left = display->GameToWindow(top_left);
      bottom_right = display->GameToWindow(bottom_right);
    }
    platform::SetTextInputRect(top_left.x, top_left.y, bottom_right.x - top_left.x, bottom_right.y - top_left.y);
  };
  VelaModalWindow modal(root, dialog.get(), kVelaYesNoPriority);
  // Text input stays on for the whole wait and is stopped when the function returns, by whichever
  // path.
  TextInputScope text_input;
  const auto step = [&host] { host.Step(); };
  // The open effect plays out first; UpdateUI takes no input while it runs.
  dialog->SetEffect("open");
  dialog->WaitForEffect(step);
  while (!dialog->Form().IsDone()) host.Step();
  dialog->SetEffect("close");
  dialog->WaitForEffect(step);
  // The form's result is read after the close effect, however the form ended.
  return dialog->Form().Result();
}
