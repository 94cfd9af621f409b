// A page from the interpreter to the screen: its mode, its pictures (with
// the scene fade, the stand slides and the zoom), its music and voices, its
// text, and the frames it waits until it may go.
#include <algorithm>
#include <cmath>

#include "base/string_format.h"
#include "framework/app/app.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/component/output.h"
#include "framework/input/input_device.h"
#include "framework/module_api/picture_sprite.h"
#include "performer/message_text.h"
#include "performer/performer.h"
#include "performer/planes_apply.h"
#include "presentation/fades/cross_fade.h"
#include "presentation/fades/scene_fade_choice.h"
#include "scenario/config.h"
#include "scenario/request_names.h"
#include "scenario/scenario.h"
#include "storage/cdb_access.h"
#include "storage/page_keys.h"
#include "storage/story_keys.h"

using namespace vela_cdb;

namespace {

// The scene fade's time when the page names none, by what changed.
int32_t DefaultFadeTime(int32_t change) {
  if (change & (kSceneChangeCG | kSceneChangeBg)) return 1200;
  if (change & kSceneChangeStands) return 600;
  return 1000;
}

// Stand slots 0 and 1 in use on a page (only slot 0 in the zoom mode).
int32_t StandCount(IGCDBNode* page) {
  if (!page) return 0;
  const int32_t slots = ReadLong(page, vela_page_key::kZoomMode) != 0 ? 1 : 2;
  int32_t count = 0;
  for (int32_t slot = 0; slot < slots; ++slot)
    if (!ReadString(page, VelaFormat(vela_page_key::kStandSlot, slot) + "/name").empty()) ++count;
  return count;
}

}  // namespace

void VelaPerformer::DeriveMode(IGCDBNode* page) { mode_ = VelaDerivePageMode(page, Config(), System()); }

bool VelaPerformer::IsFading() const { return host_.IsFading(); }

bool VelaPerformer::IsIdle() { return !effects_.IsBusy() && !IsFading(); }

int VelaPerformer::PerformPage() {
  if (!engine_) return 1;
  leaving_ = false;
  const bool text_at_once = text_at_once_;
  text_at_once_ = false;
  DeriveMode(engine_->GetPage());
  effects_.ApplyPageEffects(engine_->GetPage());
  // A "macro" command may have put other pages in place.
  IGCDBNode* page = engine_->GetPage();
  IGCDBNode* previous = engine_->GetPreviousPage();
  DeriveMode(page);
  const std::string text = ReadString(page, vela_page_key::kText);
  if (!text.empty()) engine_->AddHistoryPage(page, mode_.ends_message);
  const bool hide = ReadLong(page, vela_page_key::kWindowHide) != 0;
  // Scene fades hold the page only when the page says so ("s_fade").
  if (!HasLong(page, vela_page_key::kSceneFadeNonWait)) WriteLong(page, vela_page_key::kSceneFadeNonWait, 1);
  ShowPictures(page, previous, hide);
  // The screen before (the title, the story before a load) stays kept
  // until this page's pictures are in place, and fades into them; a page
  // that changed no picture still fades, or it would never be seen.
  if (host_.IsScreenKept()) SceneFade(page, kSceneChangeBg);
  VelaPlayPageMusic(host_.Music(), *ramp_, engine_->GetTableCDB(), page, previous);
  StartVoices(page);
  page_counter_.Set(0, 0);
  int32_t wait = mode_.wait_ms;
  if (!text.empty()) ShowText(page, &wait);
  if (text_at_once) FinishWindowEffect();
  report_ = VelaPageReport{mode_, wait, 0, 1};
  report_.result = WaitForPage(text, wait);
  EndPage();
  return report_.result;
}

void VelaPerformer::ShowPictures(IGCDBNode* page, IGCDBNode* previous, bool hide) {
  if (mode_.skippable && engine_->SkipLevel() > 1) {
    SlideStands(page, previous, 0, false);
    ApplyPlanes(page, previous, 0);
    SetWindowVisible(hide, 0);
    SlideStands(page, previous, 0, true);
    return;
  }
  if (ReadLong(page, vela_page_key::kSceneFadeDynamic) != 0) {
    ApplyPlanes(page, previous, kDynamicFadeMs);
    SetWindowVisible(hide, kDynamicFadeMs);
    return;
  }
  ShowSceneChange(page, previous, hide);
}

void VelaPerformer::ShowSceneChange(IGCDBNode* page, IGCDBNode* previous, bool hide) {
  const bool window_visible = window_ && window_->Sprite()->IsVisible();
  const bool history_open = ReadLong(engine_->GetLocalCDB(), vela_local_key::kHistoryActive) == 1;
  const int32_t change = VelaFindSceneChange(page, previous, window_visible, history_open);
  if (change == 0) {
    Step();
    return;
  }
  SlideStands(page, previous, kStandSlideMs, false);
  if (host_.IsScreenKept()) {
    // The screen before is kept (the title, the story before a load): the
    // frames that would show the window and take the old picture are not
    // needed, and the player waits for the new screen to begin.
    ApplyPlanes(page, previous, 0);
    SetWindowVisible(hide, 0);
    if (ReadLong(page, vela_page_key::kSceneFadeNonWait) != 0) LiftWindow(kLiftedWindowPriority);
  } else if (ReadLong(page, vela_page_key::kSceneFadeNonWait) != 0) {
    SetWindowVisible(hide, kWindowFadeMs);
    LiftWindow(kLiftedWindowPriority);
    Step();
    host_.KeepScreen();
    Step();
    ApplyPlanes(page, previous, 0);
    Step();
  } else {
    host_.KeepScreen();
    Step();
    ApplyPlanes(page, previous, 0);
    SetWindowVisible(hide, 0);
    Step();
  }
  SceneFade(page, change);
  SlideStands(page, previous, kStandSlideMs, true);
  Zoom(page, previous);
  Step();
}

int32_t VelaPerformer::ApplyPlanes(IGCDBNode* page, IGCDBNode* previous, int32_t ms) {
  if (!planes_ || !loader_) return 0;
  return VelaApplyPlanes(*planes_, *loader_, page, previous, ms);
}

void VelaPerformer::ShowPage(IGCDBNode* page) { ApplyPlanes(page, nullptr, 0); }

void VelaPerformer::StartVoices(IGCDBNode* page) {
  const std::string voice = ReadString(page, vela_page_key::kVoice);
  const int32_t level = EffectiveSkipLevel();
  if (voice.empty() || level >= 3 || (!mode_.ends_message && level >= 2)) return;
  VelaOpenPageVoices(voices_, host_.PcmDevice(), ReadString(page, vela_page_key::kTrueName), voice,
                     ReadLong(page, vela_page_key::kVoiceVolume), Config(), engine_->GetLocalCDB());
  voices_.PlayAll();
}

void VelaPerformer::ShowText(IGCDBNode* page, int32_t* wait) {
  const std::string text = ReadString(page, vela_page_key::kText);
  SetWindowVisible(false, kWindowFadeMs);
  if (window_) {
    window_->SetMessage(ReadString(page, vela_page_key::kName), ReadString(page, vela_page_key::kTrueName));
    ApplyTextSettings(page);
    VelaAddMessageText(window_, text, engine_);
    window_->StartTextEffect();
    if (mode_.skippable && ReadString(Config(), "screen/text_speed") == "high") window_->FinishEffect();
  }
  if (mode_.automatic) *wait = VelaAutoWaitTime(text, ReadLong(Config(), "avg/autoplay_speed"));
}

// The page's "text_speed" and "text_effect": how its text comes in (the
// window's own speed and fade otherwise). A fade is the one effect there
// is; another name is said in a debug line and changes nothing.
void VelaPerformer::ApplyTextSettings(IGCDBNode* page) {
  const bool speed_set = HasLong(page, vela_page_key::kTextSpeedTime);
  const std::string effect = ReadString(page, vela_page_key::kTextEffectName);
  if (!speed_set && effect.empty()) return;
  int32_t speed = -1, fade = -1;  // the window's own
  if (speed_set) speed = ReadLong(page, vela_page_key::kTextSpeedTime);
  if (effect == "fade")
    fade = ReadLong(page, vela_page_key::kTextEffectTime);
  else if (!effect.empty())
    DebugLine("VelaPerformer::PerformPage 知らない文字の効果です(%s)", effect.c_str());
  window_->SetMessageReveal(speed, fade);
}

// The frames of the page until it may go: 1, or 2 when a request stops the
// story.
int VelaPerformer::WaitForPage(const std::string& text, int32_t wait) {
  for (;;) {
    end_wait_ = false;
    Step();
    ++report_.frames;
    if (leaving_) return 1;
    const bool idle = IsIdle();
    if (mode_.skippable && engine_->SkipLevel() >= 1) FinishWindowEffect();
    if (text.empty()) {
      if (idle) return 1;
      continue;
    }
    const int32_t level = EffectiveSkipLevel();
    if (window_ && window_->IsEffectRunning()) {
      if (level >= 1) window_->FinishEffect();
      continue;
    }
    const bool request_waited = engine_->GetPendingRequest() != nullptr;
    if (request_waited) {
      if (window_) window_->ShowWaitCursor(false);
      LowerWindow();
      wait = 0;
    }
    const int request = engine_->ProcessRequest();
    if (wait == 0 && ReadLong(System(), vela_system_key::kAutoPlayState) == 1) {
      page_counter_.Set(0, 0);
      wait = VelaAutoWaitTime(text, ReadLong(Config(), "avg/autoplay_speed"));
    }
    report_.wait_ms = wait;
    if (request == 2) return 2;
    if (window_) window_->ShowWaitCursor(true);
    RaiseKeyRequests();
    if (end_wait_ || AdvancePressed()) return 1;
    // The level of this round counted the request that has just run (a
    // key's: autoplay, mute): that term must not end the page as well.
    const int32_t after =
        request_waited ? VelaEffectiveSkipLevel(mode_, engine_->SkipLevelWithoutRequest()) : EffectiveSkipLevel();
    if (after >= 3 || (!mode_.ends_message && after >= 2)) return 1;
    if (wait != 0 && !voices_.IsAnyPlaying() && idle && page_counter_.Get() > wait) return 1;
  }
}

// The advance, message-skip and skip-to-menu actions, while no sprite holds
// the input focus.
bool VelaPerformer::AdvancePressed() {
  IGInput* input = host_.Input();
  if (!input || host_.Focus()) return false;
  for (uint32_t code : {kActionAdvance, kActionMessageSkip, kActionSkipToMenu})
    if (input->GetState(code) & kInputPressed) return true;
  return false;
}

// Whether a sprite outside the subtree of within (none: anywhere) holds
// the input focus: the keys are then that sprite's.
bool VelaPerformer::FocusHeldOutside(IGSprite* within) const {
  IGSprite* focus = host_.Focus();
  if (!focus || !within) return focus != nullptr;
  for (IGJob* job = focus; job; job = job->GetParent())
    if (job == within) return false;
  return true;
}

// The keys of the player's requests, while the page or a menu waits for
// input. A focus inside keys_owner (the menu's items) leaves them to the
// story: the arrows and Return are the items', Escape and the others the
// player's requests as on any page.
void VelaPerformer::RaiseKeyRequests(IGSprite* keys_owner) {
  static constexpr struct {
    uint32_t code;
    const char* request;
  } kKeyRequests[] = {
      {kActionSystemMenu, vela_request::kSystemMenu}, {kActionHistory, vela_request::kHistory},
      {kActionScrollUp, vela_request::kHistory},      {kActionScrollDown, vela_request::kHistory},
      {kActionHideWindow, vela_request::kHideWindow}, {kActionSkipToMenu, vela_request::kSkipToMenu},
      {kActionAutoplay, vela_request::kAutoplay},     {kActionMute, vela_request::kMute},
  };
  IGInput* input = host_.Input();
  if (!input || FocusHeldOutside(keys_owner)) return;
  for (const auto& key : kKeyRequests)
    if (input->GetState(key.code) & kInputPressed) {
      engine_->Request(key.request, "");
      return;
    }
}

void VelaPerformer::EndPage() {
  if (window_) window_->ShowWaitCursor(false);
  if (IsFading()) {
    Step();
    host_.EndFade();
    Step();
  }
  FinishWindowEffect();
  effects_.FinishBusy();
  Step();
  voices_.FadeOutAll(kVoiceFadeOutMs);
  ramp_->Complete();
  if ((mode_.ends_message || leaving_) && window_) window_->ClearTexts();
  leaving_ = false;
  LowerWindow();
  Step();
}

void VelaPerformer::FinishWindowEffect() {
  if (window_ && window_->IsEffectRunning()) window_->FinishEffect();
}

// ---- the window ----------------------------------------------------------------------------

void VelaPerformer::LiftWindow(int32_t priority) {
  IGRootJob* root = host_.RootJob();
  if (!window_ || !root) return;
  IGSprite* sprite = window_->Sprite();
  if (sprite->HasParent()) sprite->Remove();
  root->AddChild(sprite, priority);
  window_lifted_ = true;
}

void VelaPerformer::LowerWindow() {
  if (!window_lifted_ || !window_) return;
  IGSprite* sprite = window_->Sprite();
  if (sprite->HasParent()) sprite->Remove();
  root_sprite_->AddChild(sprite, kWindowPriority);
  window_lifted_ = false;
}

void VelaPerformer::SetWindowVisible(bool hide, int32_t ms) {
  if (!window_) return;
  IGSprite* sprite = window_->Sprite();
  if (hide == !sprite->IsVisible()) return;
  // Behind a kept screen the fade would not be seen, only waited for.
  if (host_.IsScreenKept()) ms = 0;
  if (!hide) {
    sprite->SetAlpha(0);
    sprite->SetVisible(true);
  }
  VelaTimeCounter clock;
  for (int32_t elapsed = 0; ms != 0 && elapsed < ms; elapsed = clock.Get()) {
    const double t = static_cast<double>(elapsed) / ms;
    const double e = 1 - (1 - t) * (1 - t);
    sprite->SetAlpha(static_cast<uint8_t>(255 * (hide ? 1 - e : e)));
    Step();
  }
  if (!hide) {
    sprite->SetAlpha(255);
    return;
  }
  sprite->SetAlpha(0);
  Step();
  sprite->SetVisible(false);
}

// ---- scene fades, stands and the zoom ------------------------------------------------------------

void VelaPerformer::SceneFade(IGCDBNode* page, int32_t change) {
  // Without a screen there is nothing to fade (and no rule picture to load).
  if (!host_.Transition()) return;
  int32_t ms = ReadLong(page, vela_page_key::kSceneFadeTime);
  if (ms == 0) ms = DefaultFadeTime(change);
  const VelaScreenEffect effect = VelaScreenEffectFrom(ReadString(Config(), "screen/screen_effect"));
  VelaSceneFade fade = VelaChooseSceneFade(page->FindNode(vela_page_key::kSceneFade), ms, effect);
  if (!fade.plugin) return;
  host_.StartFade(fade.plugin.get(), fade.duration_ms);
  if (ReadLong(page, vela_page_key::kSceneFadeNonWait) != 0) return;
  while (IsFading()) Step();
}

void VelaPerformer::PlaceStands(const int32_t x[2]) {
  const char* names[] = {"st0", "st1"};
  for (int i = 0; i < 2; ++i) {
    VelaPlane* plane = FindPlane(names[i]);
    if (!plane) continue;
    plane->SetPos(x[i], static_cast<int32_t>(plane->GetPos()[1]), 0);
  }
}

void VelaPerformer::SlideTo(const int32_t from[2], const int32_t to[2], int32_t ms) {
  VelaTimeCounter clock;
  for (int32_t elapsed = 0; ms > 0 && elapsed < ms; elapsed = clock.Get()) {
    const double t = static_cast<double>(elapsed) / ms;
    const double f = (std::cos(M_PI - M_PI * t) + 1) * 0.5;
    const int32_t x[2] = {static_cast<int32_t>((1 - f) * from[0] + f * to[0]),
                          static_cast<int32_t>((1 - f) * from[1] + f * to[1])};
    PlaceStands(x);
    Step();
  }
  PlaceStands(to);
}

void VelaPerformer::SlideStands(IGCDBNode* page, IGCDBNode* previous, int32_t ms, bool after) {
  const VelaScreenEffect effect = VelaScreenEffectFrom(ReadString(Config(), "screen/screen_effect"));
  if (effect == VelaScreenEffect::kHigh) ms /= 2;
  if (effect == VelaScreenEffect::kNone) ms = 0;
  const int32_t before_count = StandCount(previous);
  const int32_t count = StandCount(page);
  const auto layout = [](int32_t stands, int32_t x[2]) {
    x[0] = stands == 2 ? -kStandPairOffset : 0;
    x[1] = stands == 2 ? kStandPairOffset : 0;
  };
  int32_t from[2], to[2];
  layout(before_count, from);
  layout(count, to);
  if (!after) {
    if (before_count == 1 && count == 2)
      SlideTo(from, to, ms);
    else
      PlaceStands(from);
    return;
  }
  if (before_count == 2 && count == 1) {
    PlaceStands(from);
    while (IsFading()) Step();
    SlideTo(from, to, ms);
    return;
  }
  PlaceStands(to);
}

int32_t VelaPerformer::Zoom(IGCDBNode* page, IGCDBNode* previous) {
  const int32_t mode = ReadLong(page, vela_page_key::kZoomMode);
  int32_t ms = ReadLong(page, vela_page_key::kZoomTime);
  if (mode == ReadLong(previous, vela_page_key::kZoomMode)) return ms;
  if (ms == 0) ms = kDefaultZoomMs;
  const bool zoom_in = mode != 0;
  LiftWindow(kZoomWindowPriority);
  ref_ptr<IGFillSprite> bands[2] = {VelaCreate<IGFillSprite>(vela_id::kFillSpriteClass),
                                    VelaCreate<IGFillSprite>(vela_id::kFillSpriteClass)};
  const int32_t from[2] = {zoom_in ? -kVelaLetterboxBand : 0,
                           zoom_in ? kVelaScreenHeight : kVelaScreenHeight - kVelaLetterboxBand};
  const int32_t to[2] = {zoom_in ? 0 : -kVelaLetterboxBand,
                         zoom_in ? kVelaScreenHeight - kVelaLetterboxBand : kVelaScreenHeight};
  for (int i = 0; i < 2; ++i) {
    if (!bands[i]) continue;
    bands[i]->SetColor(0, 0, 0, 255);
    bands[i]->SetSize(kVelaScreenWidth, kVelaLetterboxBand);
    bands[i]->SetPos(0, from[i], 0);
    if (IGRootJob* root = host_.RootJob()) root->AddChild(bands[i].get(), kZoomBandPriority);
  }
  ref_ptr<IGSprite> letterbox;
  if (zoom_in) {
    ref_ptr<IGBg> picture = VelaMakeLetterbox();
    letterbox = VelaMakePictureSprite(picture.get());
    if (IGRootJob* root = host_.RootJob(); letterbox && root) root->AddChild(letterbox.get(), kLetterboxPriority);
  } else {
    if (VelaPlane* overlay = FindPlane("ov")) overlay->SetContent(nullptr, 0);
    WriteString(page, vela_page_key::kOverlapName, "");
  }
  VelaTimeCounter clock;
  while (IsFading()) {
    const double k = std::sin(1.570796 * std::clamp(clock.Get(), 0, ms) / ms);
    for (int i = 0; i < 2; ++i)
      if (bands[i]) bands[i]->SetPos(0, static_cast<int32_t>(from[i] + (to[i] - from[i]) * k), 0);
    Step();
  }
  host_.EndFade();
  Step();
  for (auto& band : bands)
    if (band && band->HasParent()) band->Remove();
  if (letterbox) {
    if (letterbox->HasParent()) letterbox->Remove();
    if (VelaPlane* overlay = FindPlane("ov")) overlay->SetContent(letterbox.get(), 0);
  }
  if (host_.Transition()) {
    ref_ptr<IGFaderPlugin> instant(new SfCrossFade(kEaseSineInOut));
    host_.StartFade(instant.get(), 0);
  }
  LowerWindow();
  return ms;
}
