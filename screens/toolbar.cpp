#include "screens/toolbar.h"

#include <algorithm>
#include <functional>
#include <string>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/input/input_device.h"
#include "framework/jobs/root_job.h"
#include "platform/keys.h"
#include "presentation/bg_info.h"
#include "presentation/bg_mng.h"
#include "presentation/ease.h"
#include "scenario/request_names.h"
#include "scenario/scenario.h"
#include "screens/toolbar_window.h"
#include "storage/cdb_access.h"
#include "storage/story_keys.h"
#include "storage/stream_mng.h"

using vela_cdb::ReadLong;
using vela_cdb::ReadString;
using vela_cdb::WriteLong;
using vela_cdb::WriteString;

namespace {

constexpr const char* kAutoWindowPicture = "pic/parts/toolbar/auto_win.pgx";
constexpr const char* kHistoryWindowPicture = "pic/parts/toolbar/his_win.pgx";
// The history window's buttons, in the order of their faces ("%his_btn").
constexpr const char* kHistoryInputs[] = {vela_local_key::kHistoryInputPrev, vela_local_key::kHistoryInputPlay,
                                          vela_local_key::kHistoryInputNext, vela_local_key::kHistoryInputStop};
constexpr int32_t kHistoryButtonCount = 4;
constexpr int32_t kBarPriority = 0, kButtonPriority = 10, kSliderPriority = 20, kWindowPriority = 30, kTipPriority = 40;
// The tip stands this far from the pointer, on the side away from the edge.
constexpr int32_t kTipGap = 24;
constexpr int32_t kScreenWidth = 800;

VelaRect Grown(const VelaRect& rect, int32_t margin) {
  return VelaRect{rect.left - margin, rect.top - margin, rect.right + margin, rect.bottom + margin};
}

bool Contains(const VelaRect& rect, VelaPoint point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// The layer's entry, entry 0 where the picture has no such entry.
VelaRect EntryOrFirst(const VelaBgInfo& info, const char* layer, int32_t entry) {
  VelaRect rect;
  if (Succeeded(info.GetLayerRect(layer, entry, &rect))) return rect;
  info.GetLayerRect(layer, 0, &rect);
  return rect;
}

// The root job's input, with a reference of our own.
ref_ptr<IGInput> InputOf(IGRootJob* root) {
  if (!root) return nullptr;
  IGMouse* mouse = nullptr;
  IGInput* input = nullptr;
  root->GetInput(&mouse, &input);
  ref_ptr<IGMouse>::Adopt(mouse);
  return ref_ptr<IGInput>::Adopt(input);
}

}  // namespace

// ---- what the buttons depend on -------------------------------------------------------

VelaToolbarConditions VelaToolbarConditions::Read(VelaScenario& engine) {
  VelaToolbarConditions conditions;
  conditions.history_browsing = ReadLong(engine.GetLocalCDB(), vela_local_key::kHistoryActive) != 0;
  conditions.replay = engine.GetVariable("%memory%") != 0;
  conditions.auto_play = ReadLong(engine.GetSystemCDB(), vela_system_key::kAutoPlayState) == 1;
  conditions.skipping = engine.SkipLevel() >= kVelaSkipToMenuLevel;
  conditions.quick_saved = ReadLong(engine.GetGlobalCDB(), vela_global_key::kQuickSaved) == 1;
  return conditions;
}

bool VelaToolbarButtonEnabled(int32_t index, const VelaToolbarConditions& c, const VelaScreenSet& screens) {
  const bool story_saves = !c.history_browsing && !c.replay;
  switch (index) {
    case kToolbarSystem:
      return !c.history_browsing && screens.Has(VelaScreenId::kSystemMenu);
    case kToolbarHistory:
      return !c.history_browsing && screens.Has(VelaScreenId::kHistory);
    case kToolbarSkip:
      return !c.history_browsing;
    case kToolbarSave:
      return story_saves && screens.Has(VelaScreenId::kSave);
    case kToolbarLoad:
      return story_saves && screens.Has(VelaScreenId::kLoad);
    case kToolbarQuickSave:
      return story_saves;
    case kToolbarQuickLoad:
      return story_saves && c.quick_saved;
    case kToolbarStop:
      return c.auto_play || c.skipping;
    case kToolbarAutoplay:
      return !c.history_browsing && !c.auto_play;
    default:  // the sound, the volume and the pin
      return true;
  }
}

// ---- construction ----------------------------------------------------------------------------

VelaToolbar::VelaToolbar(VelaScenario* engine, const VelaScreenSet& screens) : engine_(engine), screens_(screens) {}

IGCDBNode* VelaToolbar::Config() const {
  IGCDBNode* global = engine_ ? engine_->GetGlobalCDB() : nullptr;
  return global ? global->GetNode("config") : nullptr;
}

bool VelaToolbar::Build() {
  ref_ptr<IGBg> layout = VelaLoadBg(kLayoutPicture);
  ref_ptr<IGBg> bar = VelaLoadBg(kBarPicture);
  ref_ptr<IGBg> faces = VelaLoadBg(kButtonPicture);
  tips_ = VelaLoadBg(kTipPicture);
  bar_sprite_ = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  tip_ = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  if (!engine_ || !layout || !bar || !faces || !bar_sprite_ || !tip_) return false;

  at_top_ = ReadString(Config(), "screen/toolbar_position") == "top";
  pinned_ = ReadString(Config(), "screen/toolbar_fix") == "fix";
  const VelaBgInfo info(layout.get());
  layout_ = EntryOrFirst(info, "%bar", 0);
  bar_ = EntryOrFirst(info, "%bar", at_top_ ? 1 : 0);
  shown_ = VelaPoint{bar_.left, bar_.top};
  hidden_ = VelaPoint{bar_.left, at_top_ ? 2 * bar_.top - bar_.bottom : bar_.bottom};
  SetSize(bar_.Width(), bar_.Height());
  SetPos(hidden_.x, hidden_.y, 0);

  // The bar picture has a cell for each edge.
  const VelaBgInfo bar_info(bar.get());
  const VelaRect cells[2] = {bar_info.GetFrameRect(0), bar_info.GetFrameRect(1)};
  bar_sprite_->SetBg(bar.get(), cells, bar_info.GetFrameCount() > 1 ? 2 : 1);
  bar_sprite_->SetCell(at_top_ && bar_info.GetFrameCount() > 1 ? 1 : 0);
  AddChild(bar_sprite_.get(), kBarPriority);

  if (!BuildButtons(layout.get(), faces.get()) || !BuildSlider(layout.get())) return false;
  tip_->SetVisible(false);
  AddChild(tip_.get(), kTipPriority);
  state_.Set(0, kHidden);
  return true;
}

bool VelaToolbar::BuildButtons(IGBg* layout, IGBg* faces) {
  const VelaBgInfo info(layout);
  for (int32_t i = 0; i < kToolbarButtonCount; ++i) {
    buttons_[i] = VelaKitButton::Make(faces, i);
    if (!buttons_[i]) return false;
    VelaKitButton* button = buttons_[i].get();
    const VelaRect place = info.GetLayerRectOrFrame("%f_btn", i);
    button->SetPos(place.left - layout_.left, place.top - layout_.top, 0);
    // Transformed about its middle on the edge it stands on.
    button->SetAnchorMode(at_top_ ? 0x12 : 0x42);
    button->SetHelpText(("toolbar:" + std::to_string(i)).c_str());
    AddChild(button, kButtonPriority);
  }
  buttons_[kToolbarMute]->SetType(kUIButtonToggle, false);
  buttons_[kToolbarPin]->SetType(kUIButtonToggle, false);
  buttons_[kToolbarPin]->SetOn(pinned_);
  sound_on_ = ReadLong(Config(), "volume/mute") == 0;
  buttons_[kToolbarMute]->SetOn(sound_on_);
  // Before its first frame the quick-load button follows the file alone.
  buttons_[kToolbarQuickLoad]->SetEnable(VelaOpenStream(kVelaQuickSaveFile) != nullptr);
  return true;
}

bool VelaToolbar::BuildSlider(IGBg* layout) {
  ref_ptr<IGBg> knob_picture = VelaLoadBg(kKnobPicture);
  ref_ptr<IGBg> bar_picture = VelaLoadBg(kSliderPicture);
  ref_ptr<VelaPartsButton> knob(new VelaPartsButton());
  ref_ptr<VelaPartsButton> bar(new VelaPartsButton());
  if (!knob->Init(knob_picture.get(), -1, VelaPartsCells{}) || !bar->Init(bar_picture.get(), -1, VelaPartsCells{}))
    return false;
  slider_ = ref_ptr<VelaBasicSlider>(new VelaBasicSlider());
  slider_->SetParts(bar.get());
  slider_->SetKnob(knob.get());
  slider_->SetRange(kMinVolume, kMaxVolume, 1);
  const VelaRect place = VelaBgInfo(layout).GetLayerRectOrFrame("%volume", 0);
  const VelaSize size = slider_->GetSize();
  slider_->SetPos(place.left - layout_.left, place.top - layout_.top + (place.Height() - size.height) / 2, 0);
  slider_->SetHelpText("toolbar:volume");
  AddChild(slider_.get(), kSliderPriority);
  volume_step_ = ReadLong(Config(), "volume/master");
  FollowVolume();
  return true;
}

VelaRect VelaToolbar::ShownRect() const {
  return VelaRect{shown_.x, shown_.y, shown_.x + bar_.Width(), shown_.y + bar_.Height()};
}

// ---- every frame -------------------------------------------------------------------------------------

void VelaToolbar::OnFrame() {
  if (!engine_ || !buttons_[0]) return;
  const VelaToolbarConditions conditions = VelaToolbarConditions::Read(*engine_);
  EnableButtons(conditions);
  TakeFunctionKeys(conditions);
  RunActions(conditions);
  Slide(IsBlocked(conditions));
  FollowWindows(conditions);
  FollowTip();
  ReleaseFocus();
}

// The bar's buttons take the focus when the pointer passes over them. The
// story reads its keys only while nothing has the focus, so a part of the bar
// keeps it only while the pointer rests on it.
void VelaToolbar::ReleaseFocus() {
  IGRootJob* root = GetRoot();
  IGSprite* focus = root ? root->GetFocus() : nullptr;
  if (!focus) return;
  IGJob* job = focus;
  while (job && job != this) job = job->GetParent();
  if (!job) return;  // not ours
  VelaPoint pointer;
  if (root->GetPointer(&pointer) && focus->HitTest(pointer)) return;
  root->SetFocus(nullptr);
}

void VelaToolbar::EnableButtons(const VelaToolbarConditions& conditions) {
  for (int32_t i = 0; i < kToolbarButtonCount; ++i)
    buttons_[i]->SetEnable(VelaToolbarButtonEnabled(i, conditions, screens_));
}

// F1 to F12 stand for buttons 0 to 11. F7 asks before the quick save, as a
// key is pressed more easily by mistake than a button.
void VelaToolbar::TakeFunctionKeys(const VelaToolbarConditions& conditions) {
  ref_ptr<IGInput> input = InputOf(GetRoot());
  if (!input) return;
  for (int32_t i = 0; i < kToolbarPin; ++i) {
    if (!(input->GetState(platform::VK_F1 + i) & kInputPressed)) continue;
    if (!VelaToolbarButtonEnabled(i, conditions, screens_)) continue;
    if (i == kToolbarQuickSave) {
      Request(vela_request::kQuickSave, vela_request::kNeedConfirmation);
      continue;
    }
    buttons_[i]->SetOn(!buttons_[i]->IsOn());
  }
}

void VelaToolbar::RunActions(const VelaToolbarConditions& conditions) {
  for (int32_t i = 0; i < kToolbarButtonCount; ++i) RunAction(i, conditions);
  FollowVolume();
}

void VelaToolbar::RunAction(int32_t index, const VelaToolbarConditions& conditions) {
  VelaKitButton* button = buttons_[index].get();
  // The two switches act when their on flag differs from what they show.
  // A change of the setting made elsewhere (the mute request) is followed.
  if (index == kToolbarMute) {
    const bool sound_on = ReadLong(Config(), "volume/mute") == 0;
    if (sound_on != sound_on_) {
      sound_on_ = sound_on;
      button->SetOn(sound_on);
    } else if (button->IsOn() != sound_on && Config()) {
      sound_on_ = button->IsOn();
      WriteLong(Config(), "volume/mute", sound_on_ ? 0 : 1);
    }
    return;
  }
  if (index == kToolbarPin) {
    if (button->IsOn() == pinned_) return;
    pinned_ = button->IsOn();
    if (Config()) WriteString(Config(), "screen/toolbar_fix", pinned_ ? "fix" : "free");
    return;
  }
  if (!button->IsOn()) return;
  button->SetOn(false);
  switch (index) {
    case kToolbarSystem:
      return Request(vela_request::kSystemMenu);
    case kToolbarVolumeDown:
      return StepVolume(-1);
    case kToolbarVolumeUp:
      return StepVolume(1);
    case kToolbarSave:
      return Request(vela_request::kSave);
    case kToolbarLoad:
      return Request(vela_request::kLoad);
    case kToolbarQuickSave:
      // The quick-load button is enabled once the save has been made
      // (the quick-save command marks it). Confirmed by a key (Return
      // while the pointer rests on the button), it asks first, as F7 does:
      // a key is pressed by mistake more easily than a button is clicked.
      return Request(vela_request::kQuickSave, button->ConfirmedByKey() ? vela_request::kNeedConfirmation : "");
    case kToolbarQuickLoad:
      return Request(vela_request::kQuickLoad);
    case kToolbarHistory:
      return Request(vela_request::kHistory);
    case kToolbarStop:
      if (conditions.auto_play) Request(vela_request::kAutoplayEnd);
      if (conditions.skipping) Request(vela_request::kSkipToMenuEnd);
      return;
    case kToolbarAutoplay:
      return Request(vela_request::kAutoplay);
    case kToolbarSkip:
      return Request(vela_request::kSkipToMenu);
    default:
      return;
  }
}

void VelaToolbar::StepVolume(int32_t step) {
  const int32_t value = std::clamp(slider_->GetValue() + step, kMinVolume, kMaxVolume);
  slider_->SetValue(value);
  volume_step_ = value;
  if (Config()) WriteLong(Config(), "volume/master", value);
}

// Moving the slider sets the master volume and brings the sound back;
// otherwise the slider shows the setting (the lowest while muted).
void VelaToolbar::FollowVolume() {
  if (slider_->IsChanged() && slider_->GetValue() != volume_step_) {
    volume_step_ = slider_->GetValue();
    if (!Config()) return;
    WriteLong(Config(), "volume/mute", 0);
    WriteLong(Config(), "volume/master", volume_step_);
    return;
  }
  if (slider_->IsHeld()) return;
  volume_step_ = ReadLong(Config(), "volume/mute") != 0 ? kMinVolume : ReadLong(Config(), "volume/master");
  slider_->SetValue(volume_step_);
}

void VelaToolbar::Request(const char* name, const char* parameter) {
  if (engine_) engine_->Request(name, parameter);
}

// ---- sliding ---------------------------------------------------------------------------------------------

// While a request runs (a screen or the system menu is open) the bar makes
// way, except for the history, which the bar's history window serves.
bool VelaToolbar::IsBlocked(const VelaToolbarConditions& conditions) {
  if (!engine_->RequestsEnabled()) return true;
  return engine_->IsProcessingRequest() && !conditions.history_browsing;
}

bool VelaToolbar::PointerWithin(int32_t margin) {
  VelaPoint pointer;
  IGRootJob* root = GetRoot();
  if (!root || !root->GetPointer(&pointer)) return false;
  return Contains(Grown(ShownRect(), margin), pointer);
}

void VelaToolbar::ShowButtons(bool shown) {
  buttons_[kToolbarPin]->SetVisible(shown);
  // A bar out of sight keeps no keyboard focus.
  for (auto& button : buttons_) button->SetExclude(!shown);
  slider_->SetExclude(!shown);
}

void VelaToolbar::Slide(bool blocked) {
  const int32_t t = state_.Get();
  switch (state_.GetTag()) {
    case kHidden:
      ShowButtons(false);
      SetPos(hidden_.x, hidden_.y, 0);
      if (!blocked && (pinned_ || PointerWithin(kNearMargin))) state_.Set(0, kSlidingIn);
      return;
    case kSlidingIn:
      ShowButtons(true);
      SetPos(Ease(kEaseOut, kSlideInMs, t, hidden_.x, shown_.x), Ease(kEaseOut, kSlideInMs, t, hidden_.y, shown_.y), 0);
      if (t < kSlideInMs) return;
      away_.Set(0, 0);
      state_.Set(0, kShown);
      return;
    case kShown:
      SetPos(shown_.x, shown_.y, 0);
      if (blocked) {
        state_.Set(0, kSlidingOut);
        return;
      }
      if (pinned_ || PointerWithin(kStayMargin)) away_.Set(0, 0);
      if (away_.Get() > kAwayMs) state_.Set(0, kSlidingOut);
      return;
    case kSlidingOut:
      SetPos(Ease(kEaseOut, kSlideOutMs, t, shown_.x, hidden_.x), Ease(kEaseOut, kSlideOutMs, t, shown_.y, hidden_.y),
             0);
      if (t >= kSlideOutMs) state_.Set(0, kHidden);
      return;
    default:  // held
      SetPos(shown_.x, shown_.y, 0);
      return;
  }
}

// ---- the windows beside the bar -------------------------------------------------------------------

namespace {

// The window of picture_name, placed at the layout's place_layer relative to
// the bar, with count buttons showing the faces' button_layer.
ref_ptr<VelaToolbarWindow> MakeWindow(const char* picture_name, const char* place_layer, const char* button_layer,
                                      int32_t count, const VelaRect& bar, bool at_top) {
  ref_ptr<IGBg> picture = VelaLoadBg(picture_name);
  ref_ptr<IGBg> faces = VelaLoadBg(VelaToolbar::kButtonPicture);
  ref_ptr<IGBg> layout = VelaLoadBg(VelaToolbar::kLayoutPicture);
  if (!picture || !layout) return nullptr;
  const VelaRect place = EntryOrFirst(VelaBgInfo(layout.get()), place_layer, at_top ? 1 : 0);
  ref_ptr<VelaToolbarWindow> window(new VelaToolbarWindow());
  if (!window->Init(picture.get(), faces.get(), button_layer, count, {place.left - bar.left, place.top - bar.top}))
    return nullptr;
  return window;
}

// Opens the window while wanted (making it on first need), closes it after.
void Follow(ref_ptr<VelaToolbarWindow>& window, bool wanted, IGJob* parent, int32_t priority,
            const std::function<ref_ptr<VelaToolbarWindow>()>& make) {
  if (wanted && !window) window = make();
  if (!window) return;
  if (!wanted) {
    window->Close();
    return;
  }
  if (!window->GetParent()) parent->AddChild(window.get(), priority);
  window->Open();
}

}  // namespace

void VelaToolbar::FollowWindows(const VelaToolbarConditions& conditions) {
  VelaScenario* engine = engine_;
  Follow(auto_window_, conditions.auto_play, this, kWindowPriority, [&] {
    ref_ptr<VelaToolbarWindow> window = MakeWindow(kAutoWindowPicture, "%auto_win", "%auto_btn", 1, bar_, at_top_);
    if (!window) return window;
    window->SetAction([this](int32_t) { Request(vela_request::kAutoplayEnd); });
    window->ShowIndicator([this] { return 200 * ReadLong(Config(), "avg/autoplay_speed") + 1800; });
    return window;
  });
  Follow(history_window_, conditions.history_browsing, this, kWindowPriority, [&] {
    ref_ptr<VelaToolbarWindow> window =
        MakeWindow(kHistoryWindowPicture, "%his_win", "%his_btn", kHistoryButtonCount, bar_, at_top_);
    if (!window) return window;
    window->SetAction([engine](int32_t index) { WriteLong(engine->GetLocalCDB(), kHistoryInputs[index], 1); });
    return window;
  });
}

// ---- tips ---------------------------------------------------------------------------------------------

void VelaToolbar::FollowTip() {
  IGRootJob* root = GetRoot();
  IGSprite* hovered = root ? root->GetHovered() : nullptr;
  int32_t index = -1;
  for (int32_t i = 0; i < kToolbarButtonCount; ++i)
    if (hovered && hovered == static_cast<IGSprite*>(buttons_[i].get())) index = i;
  if (index != hovered_) {
    hovered_ = index;
    tip_clock_.Set(0, 0);
    if (shown_tip_ >= 0) {
      since_tip_.Set(0, 0);  // a tip was shown just now: the next one comes quickly
      tip_seen_ = true;
    }
    shown_tip_ = -1;
    tip_->SetVisible(false);
  }
  if (hovered_ < 0 || shown_tip_ >= 0 || !tips_) return;
  const bool recent = tip_seen_ && since_tip_.Get() < kRecentTipMs;
  if (tip_clock_.Get() < (recent ? kQuickTipDelayMs : kTipDelayMs)) return;

  const VelaRect cell = VelaBgInfo(tips_.get()).GetLayerRectOrFrame("%parts", hovered_);
  tip_->SetBg(tips_.get(), &cell, 1);
  VelaPoint pointer{0, 0};
  if (root) root->GetPointer(&pointer);
  const float* at = GetPos();
  int32_t x = std::clamp(pointer.x - cell.Width() / 2, 0, kScreenWidth - cell.Width());
  int32_t y = at_top_ ? pointer.y + kTipGap : pointer.y - kTipGap - cell.Height();
  tip_->SetPos(x - static_cast<int32_t>(at[0]), y - static_cast<int32_t>(at[1]), 0);
  tip_->SetVisible(true);
  shown_tip_ = hovered_;
}
