/*
 * Builds the rows of the settings screen and drives each one every frame. VelaConfigRow::Make
 * picks a subclass by the spec's kind. Each subclass's Build lays out its parts through Place or
 * AddLabel, which also grow the row's extent and height; SetDefault restores its setting; Frame,
 * run from OnFrame, keeps the control and the configuration tree in step. A row hands things back
 * to its owner through state taken once: a sample name, a message, and the keys row's swapped
 * actions. A busy flag also lasts one frame past the end of the row's work. The drop-down opens a
 * VelaSelectWindow in the context's window, the slider writes as it moves, the keys row waits for
 * a key and binds it, and the caption row shows a heading or a status line that clears itself.
 */
#include "screens/config_rows.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/input/action_codes.h"
#include "framework/jobs/root_job.h"
#include "platform/keys.h"
#include "presentation/bg_info.h"
#include "presentation/bg_mng.h"
#include "presentation/matrix.h"
#include "presentation/text/text_sprite.h"
#include "scenario/config.h"
#include "screen_kit/text_picture.h"
#include "screens/key_names.h"
#include "storage/cdb_access.h"

using namespace vela_cdb;

namespace {

// Labels and controls are children of the row. kCaptionPriority orders a caption among the
// children of the control it is added to.
constexpr int32_t kLabelPriority = 0;
constexpr int32_t kControlPriority = 10;
constexpr int32_t kCaptionPriority = 5;
// The knob's cells: off, on, off+focus, on+focus, disable, disable+on.
constexpr VelaPartsCells kKnobCells{0, 2, 1, 2, 3, 3};
// A waiting slot's caption and a flashed one blink.
constexpr int32_t kBlinkMs = 600;
// Between a control's edges and its caption (the drop-down's arrow).
constexpr int32_t kCaptionPadding = 32;
// Wider than any label.
constexpr int32_t kUnboundedWidth = 2000;

// Used for labels and the keys page headings. Captions and the status line use ControlFonts
// instead.
VelaTextFonts LabelFonts() {
  VelaTextFonts fonts = VelaDialogFonts();
  fonts.body_font_set = vela_id::kGradientFontSet;
  fonts.ruby_font_set = vela_id::kFontSlot10;
  return fonts;
}

VelaTextFonts ControlFonts() {
  VelaTextFonts fonts = VelaDialogFonts();
  fonts.body_font_set = vela_id::kScreenFontSet;
  return fonts;
}

// Null when the sprite cannot be created. A null picture still yields a sprite with no picture, so
// callers check both.
ref_ptr<IGSpriteBg> PictureSprite(IGBg* picture) {
  ref_ptr<IGSpriteBg> sprite = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  if (sprite && picture) sprite->SetBg(picture);
  return sprite;
}

// Alpha pulses from 255 down to 90 and back over each kBlinkMs. At ms 0 wave is 1 and alpha 255;
// at 150 wave is 0.5 and alpha 172; at 300 wave is 0 and alpha 90.
uint8_t Blink(int32_t ms) {
  const double wave = 0.5 + 0.5 * std::cos(2 * 3.14159265358979 * (ms % kBlinkMs) / kBlinkMs);
  return static_cast<uint8_t>(90 + 165 * wave);
}

// The list marks the default option with "★"; the button shows the label
// alone.
std::string WithoutMark(const std::string& label) {
  // Compared as a byte suffix: "通常★" becomes "通常", and a label without the mark is returned whole.
  constexpr std::string_view kMark = "★";
  if (label.size() >= kMark.size() && label.compare(label.size() - kMark.size(), kMark.size(), kMark) == 0)
    return label.substr(0, label.size() - kMark.size());
  return label;
}

// False for a null input; otherwise true only when the pressed bit of the code's state is set.
bool Pressed(IGInput* input, uint32_t code) { return input && (input->GetState(code) & kInputPressed); }

// The keyboard keys that were the action's by default while it has none of
// its own (the history's Page Up and Page Down).
std::string DefaultKeyNames(IGCDBNode* config, const VelaBindableAction& action) {
  // For each default binding with the action's code, the keys VelaKeysOfAction returns that are
  // bindable keyboard keys are named and joined with "・". Two such keys A and B give "A・B". The
  // result is empty when none qualify, and ShowSlots then keeps the bound key's own name.
  std::string names;
  for (const VelaActionBinding& binding : VelaDefaultActionBindings()) {
    if (binding.code != action.code) continue;
    for (uint32_t key : VelaKeysOfAction(config, action.code, binding.keys)) {
      if (!VelaIsBindableKey(key, VelaKeySlot::kKeyboard)) continue;
      names += (names.empty() ? "" : "・") + VelaKeyName(key);
    }
  }
  return names;
}

}  // namespace

// ---- the row ----------------------------------------------------------------------------------

ref_ptr<VelaConfigRow> VelaConfigRow::Make(const VelaConfigRowSpec& spec, const VelaConfigLayout& layout,
                                           const VelaConfigRowContext& context) {
  // Heading and status rows share VelaConfigCaption. A kind not listed yields a null row.
  switch (spec.kind) {
    case VelaConfigRowKind::kChoice:
      return ref_ptr<VelaConfigRow>(new VelaConfigChoice(spec, layout, context));
    case VelaConfigRowKind::kSlider:
      return ref_ptr<VelaConfigRow>(new VelaConfigSlider(spec, layout, context));
    case VelaConfigRowKind::kKeys:
      return ref_ptr<VelaConfigRow>(new VelaConfigKeys(spec, layout, context));
    case VelaConfigRowKind::kHeading:
    case VelaConfigRowKind::kStatus:
      return ref_ptr<VelaConfigRow>(new VelaConfigCaption(spec, layout, context));
  }
  return nullptr;
}

VelaConfigRow::VelaConfigRow(const VelaConfigRowSpec& spec, const VelaConfigLayout& layout,
                             const VelaConfigRowContext& context)
    : spec_(spec), layout_(layout), context_(context) {}

// std::exchange hands out the pending sample and leaves it empty, so each one is taken once.
std::string VelaConfigRow::TakeSample() { return std::exchange(sample_, std::string()); }

std::string VelaConfigRow::TakeMessage() { return std::exchange(message_, std::string()); }

// A row stays busy through the frame its work ended in, so that the key or
// press that ended it does not act on the screen as well.
void VelaConfigRow::SetBusy(bool busy) {
  // Only a busy-to-idle change starts the one-frame grace. Calling SetBusy(false) on an idle row
  // leaves busy_frames_ as it was.
  if (busy_ && !busy) busy_frames_ = 1;
  busy_ = busy;
}

void VelaConfigRow::OnFrame() {
  // Counted down before Frame. A grace set inside frame N's Frame therefore lasts until the start
  // of frame N + 1.
  if (!busy_ && busy_frames_ > 0) --busy_frames_;
  Frame();
}

// Centres the part in the row: a 24-pixel part in a 32-pixel row sits at y 4. parts_ keeps a
// reference to the part, and extent_ grows to its right edge.
void VelaConfigRow::Place(IGSprite* part, int32_t x, int32_t priority) {
  const VelaSize size = part->GetSize();
  part->SetPos(x, (layout_.row_height - size.height) / 2, 0);
  AddChild(part, priority);
  parts_.push_back(ref_ptr<IGSprite>(part));
  extent_ = std::max(extent_, x + size.width);
  parts_height_ = std::max(parts_height_, size.height);
}

// A text sprite of the box's size, its text right-aligned (or left) and
// centred vertically.
bool VelaConfigRow::AddLabel(const std::string& text, int32_t column, VelaSize box, bool right_aligned) {
  // The box's left edge is the column times the unit, for example 12 × 20 = 240. Extent and height
  // grow even for empty text, which is how the status row reserves its space.
  const int32_t left = column * layout_.column_unit;
  extent_ = std::max(extent_, left + box.width);
  parts_height_ = std::max(parts_height_, box.height);
  if (text.empty()) return true;
  ref_ptr<VelaTextSprite> label(new VelaTextSprite());
  label->SetFonts(LabelFonts());
  label->SetAlignment(right_aligned ? kAlignRight : kAlignLeft);
  label->SetBaseAttrib(label->GetAttrib());
  // Laid out on one line first: a label wider than its box is narrowed to
  // it rather than broken onto a second line the row has no room for.
  label->SetSize(kUnboundedWidth, box.height);
  // A failed SetText makes Build fail.
  if (Failed(label->SetText("%s", text.c_str()))) return false;
  label->UpdateLayout();
  const int32_t natural = label->GetTextSize().width;
  // The sprite is at least as wide as the box. A 400-pixel text in a 340-pixel box gets a
  // 400-pixel sprite, scaled by 340 / 400 = 0.85 across below.
  const int32_t width = std::max(box.width, natural);
  label->SetSize(width, box.height);
  label->UpdateLayout();
  // Centres the text within the box, clamped to 0 when the text is taller than the box.
  const int32_t top = std::max(0, (box.height - label->GetTextSize().height) / 2);
  label->SetMargins(0, top, 0, 0);
  label->FinishReveal();
  // The box, not the text, is centred in the row.
  label->SetPos(left, (layout_.row_height - box.height) / 2, 0);
  if (width > box.width) {
    const VelaMatrix narrowed = vela_matrix::Scale(static_cast<float>(box.width) / width, 1, 1);
    label->SetMatrix(narrowed.data());
  }
  AddChild(label.get(), kLabelPriority);
  parts_.push_back(label);
  return true;
}

// Null when the picture fails to load or cannot be stretched to size; entry 0 of the picture
// supplies the looks. The button is a push button with searching navigation.
ref_ptr<VelaKitButton> VelaConfigRow::MakeStretchedButton(const char* picture_name, VelaSize size) {
  ref_ptr<IGBg> picture = VelaLoadBg(picture_name);
  ref_ptr<VelaPartsButton> parts(new VelaPartsButton());
  if (!picture || !parts->InitStretched(picture.get(), 0, VelaPartsCells::Standard(), size.width, size.height))
    return nullptr;
  ref_ptr<VelaKitButton> button(new VelaKitButton());
  button->SetParts(parts.get());
  button->SetType(kUIButtonPush, false);
  const VelaNavigation navigation = VelaSearchingNavigation();
  button->SetNavigation(&navigation);
  return button;
}

// Removes any earlier caption before rendering a new one; the caption stays null if rendering or
// sprite creation fails.
void VelaConfigRow::SetCaption(IGSprite* control, ref_ptr<IGSpriteBg>* caption, const std::string& text,
                               uint8_t alpha) {
  if (*caption) (*caption)->Remove();
  *caption = nullptr;
  ref_ptr<IGBg> picture = VelaRenderText(text.c_str(), ControlFonts(), 0, 0, 0);
  if (!picture) return;
  *caption = PictureSprite(picture.get());
  if (!*caption) return;
  const VelaSize size = control->GetSize();
  // A caption wider than the control (the arrow's room kept) is narrowed
  // to it.
  const int32_t room = std::max(1, size.width - 2 * kCaptionPadding);
  int32_t shown = picture->GetWidth();
  if (shown > room) {
    const VelaMatrix narrowed = vela_matrix::Scale(static_cast<float>(room) / shown, 1, 1);
    (*caption)->SetMatrix(narrowed.data());
    shown = room;
  }
  (*caption)->SetPos((size.width - shown) / 2, (size.height - picture->GetHeight()) / 2, 0);
  (*caption)->SetAlpha(alpha);
  control->AddChild(caption->get(), kCaptionPriority);
}

// ---- the drop-down ---------------------------------------------------------------------------

bool VelaConfigChoice::Build() {
  // The label is right-aligned against the button. FollowKey sets the button's first caption. A
  // failure returns false, keeping any parts already placed.
  if (!AddLabel(spec_.label, layout_.label_column, layout_.label, true)) return false;
  button_ = MakeStretchedButton(kChoicePicture, layout_.control);
  if (!button_) return false;
  Place(button_.get(), layout_.control_column * layout_.column_unit, kControlPriority);
  FollowKey();
  return true;
}

void VelaConfigChoice::SetDefault() {
  // Writes only when an option was marked as default; otherwise the setting is left as it is.
  if (!spec_.default_text.empty()) WriteString(Config(), spec_.key, spec_.default_text);
}

void VelaConfigChoice::Frame() {
  // While the list is open it takes over; otherwise a confirmed button is turned off and opens the
  // list. FollowKey runs every frame so that a value changed elsewhere shows on the button.
  if (list_) {
    FollowList();
  } else if (button_ && button_->IsConfirmed()) {
    button_->SetOn(false);
    OpenList();
  }
  FollowKey();
}

// A value that matches no option leaves the label as it was.
void VelaConfigChoice::FollowKey() {
  // shown_ caches the option shown, so the caption is re-rendered only when the stored value moves
  // to a different option.
  if (!button_) return;
  const std::string value = ReadString(Config(), spec_.key);
  for (size_t i = 0; i < spec_.options.size(); ++i) {
    if (spec_.options[i].value != value) continue;
    if (static_cast<int32_t>(i) == shown_) return;
    shown_ = static_cast<int32_t>(i);
    SetCaption(button_.get(), &caption_, WithoutMark(spec_.options[i].label));
    return;
  }
}

// Below the button, right-aligned with it, and moved up as far as it would
// reach past the window's bottom (never above its top).
void VelaConfigChoice::OpenList() {
  // Items are option indices with their full labels, so the list keeps the mark. Without a context
  // window, or if Build fails, the list is dropped and nothing opens.
  ref_ptr<VelaSelectWindow> list(new VelaSelectWindow());
  list->SetFontSet(vela_id::kScreenFontSet);
  for (size_t i = 0; i < spec_.options.size(); ++i)
    list->AddItem(static_cast<int32_t>(i), spec_.options[i].label.c_str());
  list->Preselect(shown_);
  if (!context_.window || !list->Build()) return;
  const VelaSize size = list->GetSize();
  const VelaSize window = context_.window->GetSize();
  const float* row = GetPos();
  const float* control = button_->GetPos();
  // Right edge and bottom of the button in the window's coordinates: the row's position plus the
  // button's, plus its size.
  const int32_t right = static_cast<int32_t>(row[0] + control[0]) + button_->GetSize().width;
  const int32_t below = static_cast<int32_t>(row[1] + control[1]) + button_->GetSize().height;
  const int32_t x = std::max(0, right - size.width);
  // With a 480-high window, a 200-high list and a button bottom at 400, y becomes min(400, 280) =
  // 280. A list taller than the window is held at 0.
  const int32_t y = std::max(0, std::min(below, window.height - size.height));
  list->SetPos(x, y, 0);
  context_.window->AddChild(list.get(), kListPriority);
  list->SetEffect("open");
  list_ = list;
  // Excluded and unfocused so the list gets the keys, and the row turns busy.
  button_->SetExclude(true);
  button_->KillFocus();
  SetBusy(true);
}

// Runs in two phases. First it waits for the list to finish, stores a chosen in-range value, and
// starts the close effect. On later frames it waits for that effect, then removes the list and
// gives the button back its input and focus.
void VelaConfigChoice::FollowList() {
  if (closing_) {
    if (list_->IsEffectRunning()) return;
    list_->Remove();
    list_ = nullptr;
    closing_ = false;
    button_->SetExclude(false);
    button_->SetOn(false);
    // The keys go on from the control that opened the list.
    if (IGRootJob* root = GetRoot()) root->SetFocus(button_.get());
    SetBusy(false);
    return;
  }
  if (list_->IsRunning() || list_->IsEffectRunning()) return;
  if (!list_->IsCancelled()) {
    const int32_t chosen = list_->GetChosenIndex();
    if (chosen >= 0 && chosen < static_cast<int32_t>(spec_.options.size())) {
      WriteString(Config(), spec_.key, spec_.options[chosen].value);
      // Asks for the sample whenever a value is chosen, even the one already set, but not on
      // cancel.
      if (!spec_.sample.empty()) Ask(spec_.sample);
    }
  }
  list_->SetEffect("close");
  closing_ = true;
}

// ---- the slider -----------------------------------------------------------------------------

bool VelaConfigSlider::Build() {
  // The base is the slider's own parts, the bar a child drawn over it, and the knob set
  // separately. The slider takes the bar picture's size.
  if (!AddLabel(spec_.label, layout_.label_column, layout_.label, true)) return false;
  ref_ptr<IGBg> base_picture = VelaLoadBg(kSliderBasePicture);
  ref_ptr<IGBg> knob_picture = VelaLoadBg(kKnobPicture);
  ref_ptr<IGBg> bar_picture = VelaLoadBg(kSliderBarPicture);
  ref_ptr<VelaPartsButton> base(new VelaPartsButton());
  ref_ptr<VelaPartsButton> knob(new VelaPartsButton());
  bar_ = ref_ptr<VelaPartsButton>(new VelaPartsButton());
  // The bar shows its second frame while the knob is held.
  if (!base->Init(base_picture.get(), -1, VelaPartsCells::Standard()) ||
      !knob->Init(knob_picture.get(), -1, kKnobCells) || !bar_->Init(bar_picture.get(), -1, VelaPartsCells{0, 1}))
    return false;
  slider_ = ref_ptr<VelaBasicSlider>(new VelaBasicSlider());
  slider_->SetParts(base.get());
  slider_->AddChild(bar_.get(), 0);  // above the base, below the knob
  slider_->SetKnob(knob.get());
  const VelaSize size = bar_->GetSize();
  slider_->SetSize(size.width, size.height);
  VelaRect area;
  // The track comes from the bar picture's "%sld_area" layer when it has one; otherwise the slider
  // gets a null track.
  const bool has_area = Succeeded(VelaBgInfo(bar_picture.get()).GetLayerRect("%sld_area", 0, &area));
  slider_->SetTrack(has_area ? &area : nullptr);
  slider_->SetRange(spec_.minimum, spec_.maximum, spec_.step);
  slider_->SetValue(ReadLong(Config(), spec_.key));
  const VelaNavigation navigation = VelaSearchingNavigation();
  slider_->SetNavigation(&navigation);
  const int32_t x = layout_.control_column * layout_.column_unit;
  Place(slider_.get(), x, kControlPriority);
  if (spec_.sample.empty()) return true;
  // The sample button lies sample_offset.x to the right of the slider's left edge.
  ref_ptr<IGBg> buttons = VelaLoadBg(kButtonPicture);
  sample_button_ = VelaKitButton::Make(buttons.get(), kSampleButton);
  if (!sample_button_) return false;
  Place(sample_button_.get(), x + layout_.sample_offset.x, kControlPriority);
  return true;
}

// Writes the catalogue default, or 0 for keys that have none.
void VelaConfigSlider::SetDefault() { WriteLong(Config(), spec_.key, spec_.default_value); }

// Moving the master volume brings the sound back, as the toolbar's slider
// does.
void VelaConfigSlider::Write(int32_t value) {
  WriteLong(Config(), spec_.key, value);
  if (spec_.key == "volume/master") WriteLong(Config(), "volume/mute", 0);
}

// A change made by the player is written. Otherwise, while the knob is not held, the slider
// follows the stored value, so another writer to the key is reflected. While it is held and
// unchanged, it is left alone.
void VelaConfigSlider::Frame() {
  if (!slider_) return;
  if (slider_->IsChanged())
    Write(slider_->GetValue());
  else if (!slider_->IsHeld())
    slider_->SetValue(ReadLong(Config(), spec_.key));
  // "on" shows the bar's second cell of VelaPartsCells{0, 1}, "off" the first.
  bar_->SetState(slider_->IsHeld() ? "on" : "off");
  if (sample_button_ && sample_button_->IsConfirmed()) {
    sample_button_->SetOn(false);
    Ask(spec_.sample);
  }
}

// ---- an action's keys --------------------------------------------------------------------

bool VelaConfigKeys::Build() {
  // Unlike the other rows, the action label is left-aligned. Two buttons follow: slot 0 at the
  // control column with the control size, slot 1 at the pad column with the pad size.
  if (!AddLabel(spec_.label, layout_.label_column, layout_.label, false)) return false;
  const struct {
    int32_t column;
    VelaSize size;
  } places[] = {{layout_.control_column, layout_.control}, {layout_.pad_column, layout_.pad}};
  for (int32_t i = 0; i < 2; ++i) {
    slots_[i].button = MakeStretchedButton(kKeyPicture, places[i].size);
    if (!slots_[i].button) return false;
    Place(slots_[i].button.get(), places[i].column * layout_.column_unit, kControlPriority);
  }
  ShowSlots();
  return true;
}

// Removes both of the action's stored settings instead of writing values. Nothing happens when
// Config() is null.
void VelaConfigKeys::SetDefault() {
  const VelaBindableAction& action = VelaBindableActions()[spec_.action];
  for (VelaKeySlot slot : {VelaKeySlot::kKeyboard, VelaKeySlot::kGamepad})
    if (Config()) Config()->RemoveData(VelaKeySettingOf(action, slot));
}

// Restarts the slot's flash clock; ShowSlots blinks its caption until kFlashMs has passed.
void VelaConfigKeys::Flash(VelaKeySlot slot) {
  Slot& flashed = slots_[Index(slot)];
  flashed.flashing = true;
  flashed.flash.Set(0, 0);
}

// Hands out the swapped action indices once, along with the slot they were bound in.
std::vector<size_t> VelaConfigKeys::TakeSwapped(VelaKeySlot* slot) {
  *slot = swapped_slot_;
  return std::exchange(swapped_, {});
}

void VelaConfigKeys::Frame() {
  // returning_ is set by StopWaiting, so focus comes back one frame after the wait ends.
  if (returning_ >= 0) {
    // The key that ended the wait has been pressed by now: the button may
    // take the keys again without starting a press of its own.
    VelaKitButton* button = slots_[returning_].button.get();
    button->SetExclude(false);
    if (IGRootJob* root = GetRoot()) root->SetFocus(button);
    returning_ = -1;
  }
  // While waiting, only Wait runs. Otherwise the first confirmed slot starts a wait, and at most
  // one does so per frame.
  if (waiting_ >= 0) {
    Wait();
  } else {
    for (int32_t i = 0; i < 2; ++i) {
      if (!slots_[i].button || !slots_[i].button->IsConfirmed()) continue;
      slots_[i].button->SetOn(false);
      StartWaiting(i);
      break;
    }
  }
  ShowSlots();
}

// Resets the wait clock. The button is excluded and unfocused so its press cannot restart the
// wait, and the row turns busy.
void VelaConfigKeys::StartWaiting(int32_t index) {
  waiting_ = index;
  wait_clock_.Set(0, 0);
  slots_[index].button->SetExclude(true);
  slots_[index].button->KillFocus();
  SetBusy(true);
  Tell(SlotOf(index) == VelaKeySlot::kKeyboard ? "割り当てるキーを押してください（Escでやめます）"
                                               : "割り当てるボタンを押してください（十字キーでやめます）");
}

// returning_ records which button Frame must re-enable and refocus.
void VelaConfigKeys::StopWaiting() {
  returning_ = waiting_;
  waiting_ = -1;
  SetBusy(false);
}

// Pointer buttons first: a click gives up.
uint32_t VelaConfigKeys::PressedKey() const {
  // The first pressed code is returned: pointer buttons, then codes 5 to 255 in ascending order,
  // skipping the wheel codes. Among several pressed keys the lowest code wins, and 0 means none.
  IGInput* input = context_.input;
  for (uint32_t button : {platform::VK_LBUTTON, platform::VK_RBUTTON, platform::VK_MBUTTON})
    if (Pressed(input, button)) return button;
  for (uint32_t key = 5; key < 256; ++key) {
    if (key == platform::VK_WHEEL_FORWARD || key == platform::VK_WHEEL_BACK) continue;
    if (Pressed(input, key)) return key;
  }
  return 0;
}

void VelaConfigKeys::Wait() {
  // Gives up kWaitMs after StartWaiting.
  if (wait_clock_.Get() >= kWaitMs) {
    StopWaiting();
    Tell("割り当てをやめました");
    return;
  }
  if (const uint32_t key = PressedKey()) Give(key);
}

// The wait is cancelled by a pointer button, Escape, a key of the other kind (a pad code while
// waiting on keyboard, or the reverse), or a pad code that cannot be bound. A keyboard key that
// cannot be bound only shows a message and keeps waiting.
void VelaConfigKeys::Give(uint32_t key) {
  const VelaKeySlot slot = SlotOf(waiting_);
  const bool pad_key = key >= platform::kPadFirst && key <= platform::kPadLast;
  const bool of_slot = slot == VelaKeySlot::kGamepad ? pad_key : !pad_key;
  const bool pointer = key == platform::VK_LBUTTON || key == platform::VK_RBUTTON || key == platform::VK_MBUTTON;
  if (pointer || !of_slot || key == platform::VK_ESCAPE ||
      (slot == VelaKeySlot::kGamepad && !VelaIsBindableKey(key, slot))) {
    StopWaiting();
    Tell("割り当てをやめました");
    return;
  }
  if (!VelaIsBindableKey(key, slot)) {
    Tell("「" + VelaKeyName(key) + "」は割り当てられません（Escでやめます）");
    return;
  }
  const std::vector<VelaBindableAction>& actions = VelaBindableActions();
  // The outcome lists the actions whose key was swapped. The message adds, for each of them, that
  // it now has outcome.previous.
  const VelaBindOutcome outcome = VelaBindKey(Config(), spec_.action, slot, key);
  std::string message = "「" + VelaKeyName(key) + "」：" + spec_.label;
  for (size_t other : outcome.swapped)
    message += "（" + std::string(actions[other].label) + "は「" + VelaKeyName(outcome.previous) + "」に入れ替え）";
  // Kept for TakeSwapped, along with the slot, before StopWaiting clears the wait.
  swapped_ = outcome.swapped;
  swapped_slot_ = slot;
  StopWaiting();
  Tell(message);
}

// The waiting slot shows a prompt that blinks with the wait clock. Other slots show the bound
// key's name, or the default keys for an unbound keyboard slot, and blink while flashing. The
// caption is re-rendered only when its text changes; otherwise only its alpha is updated.
void VelaConfigKeys::ShowSlots() {
  const VelaBindableAction& action = VelaBindableActions()[spec_.action];
  for (int32_t i = 0; i < 2; ++i) {
    Slot& slot = slots_[i];
    if (!slot.button) continue;
    std::string text;
    uint8_t alpha = 255;
    if (waiting_ == i) {
      text = SlotOf(i) == VelaKeySlot::kKeyboard ? "キーを押す…" : "ボタンを押す…";
      alpha = Blink(wait_clock_.Get());
    } else {
      const uint32_t key = VelaBoundKey(Config(), action, SlotOf(i));
      text = VelaKeyName(key);
      if (key == 0 && SlotOf(i) == VelaKeySlot::kKeyboard) {
        const std::string defaults = DefaultKeyNames(Config(), action);
        if (!defaults.empty()) text = defaults;
      }
      if (slot.flashing) {
        const int32_t t = slot.flash.Get();
        slot.flashing = t < kFlashMs;
        alpha = slot.flashing ? Blink(t) : 255;
      }
    }
    if (text != slot.shown) {
      slot.shown = text;
      SetCaption(slot.button.get(), &slot.caption, text, alpha);
    } else if (slot.caption) {
      slot.caption->SetAlpha(alpha);
    }
  }
}

// ---- the captions of the keys page -------------------------------------------------------

bool VelaConfigCaption::Build() {
  // The status row places no sprite. It only reserves the full content width and the row height,
  // for Show to fill.
  if (spec_.kind == VelaConfigRowKind::kStatus) {
    AddLabel("", 0, VelaSize{layout_.min_content.width, layout_.row_height}, false);
    return true;
  }
  const struct {
    const char* text;
    int32_t column;
    VelaSize size;
  } headings[] = {{"キーボード", layout_.control_column, layout_.control},
                  {"ゲームパッド", layout_.pad_column, layout_.pad}};
  // Each heading is centred over its slot: at column 12 × 20 = 240 with a 220-wide slot, a
  // 100-wide text sits at x 300.
  for (const auto& heading : headings) {
    ref_ptr<IGBg> picture = VelaRenderText(heading.text, LabelFonts(), 0, 0, 0);
    ref_ptr<IGSpriteBg> sprite = PictureSprite(picture.get());
    if (!picture || !sprite) return false;
    const int32_t left = heading.column * layout_.column_unit;
    Place(sprite.get(), left + (heading.size.width - picture->GetWidth()) / 2, kLabelPriority);
  }
  return true;
}

// Replaces the current line and restarts its clock; empty text only clears it. A line wider than
// min_content.width is scaled down to fit.
void VelaConfigCaption::Show(const std::string& text) {
  if (text_) text_->Remove();
  text_ = nullptr;
  shown_ = text;
  clock_.Set(0, 0);
  if (text.empty()) return;
  ref_ptr<IGBg> picture = VelaRenderText(text.c_str(), ControlFonts(), 0, 0, 0);
  text_ = PictureSprite(picture.get());
  if (!picture || !text_) return;
  text_->SetPos(0, (layout_.row_height - picture->GetHeight()) / 2, 0);
  // A line wider than the content is narrowed to it.
  const int32_t width = layout_.min_content.width;
  if (picture->GetWidth() > width) {
    const VelaMatrix narrowed = vela_matrix::Scale(static_cast<float>(width) / picture->GetWidth(), 1, 1);
    text_->SetMatrix(narrowed.data());
  }
  AddChild(text_.get(), kLabelPriority);
}

void VelaConfigCaption::Frame() {
  // Clears the line kStatusMs after the last Show. text_ is then null, so the clear happens only
  // once.
  if (text_ && clock_.Get() >= kStatusMs) Show("");
}
