/*
 * Plays the start-up logo and runs the title screen in the frame host. The logo appears through a
 * crossfade, and then the title call is drawn and played. The title screen is built hidden in the
 * root job and revealed by Enter through a white fade and a blur. It is then polled once per
 * frame, with host.Step between polls, until a button gives a result. The destructor takes every
 * sprite it made back out of the root job.
 */
#include "screens/title_screen.h"

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "platform/clock.h"
#include "presentation/bg_info.h"
#include "presentation/bg_mng.h"
#include "presentation/fades/cross_fade.h"
#include "presentation/fades/shading_off_fade.h"
#include "storage/story_keys.h"

namespace {

constexpr int32_t kLogoFadeMs = 700;
constexpr int32_t kWhiteFadeMs = 600;
constexpr int32_t kTitleFadeMs = 1200;
constexpr int32_t kOpeningVolume = -500;
// The priorities of the title's parts in the root job.
constexpr int32_t kWhitePriority = 100, kPicturePriority = 110, kLogoPriority = 200, kButtonPriority = 210,
                  kSubMenuPriority = 1002;

std::function<uint32_t()> TickOf(const VelaTitleSettings& settings) {
  return settings.tick ? settings.tick : [] { return platform::NowMs(); };
}

// Plays a voice through the sound-effect manager at volume (0: as it is).
void PlayVoice(IGFrameHost& host, const std::string& voice, int32_t volume) {
  IGSeMng* effects = host.SoundEffects();
  if (!effects || voice.empty()) return;
  uint32_t handle = 0;
  effects->Play(voice.c_str(), 0, &handle);
  if (handle && volume != 0) effects->SetVolume(handle, volume);
}

void Fade(IGFrameHost& host, IGFaderPlugin* fader, int32_t ms) {
  // held keeps the new fader alive until FadeAndWait returns and lets it go when Fade ends.
  ref_ptr<IGFaderPlugin> held(fader);
  host.FadeAndWait(fader, ms);
}

}  // namespace

// ---- the logo ----------------------------------------------------------------------

void VelaShowLogo(IGFrameHost& host, IGCDBNode* global, const VelaTitleSettings& settings) {
  ref_ptr<IGSpriteBg> logo = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  ref_ptr<IGBg> picture = VelaLoadBg(settings.content.logo.c_str());
  // The screen is kept before the logo is added, so the crossfade starts from the screen as it
  // was.
  host.KeepScreen();
  if (logo && picture && host.RootJob()) {
    logo->SetBg(picture.get());
    host.RootJob()->AddChild(logo.get(), 0);
  }
  Fade(host, new SfCrossFade(kEaseSineInOut), kLogoFadeMs);
  bool first = true;
  // Without a global node the start counts as the first, so voices 1 and 2 of the first set play.
  if (global) {
    IGCDBDataLong* seen = global->GetLong(vela_global_key::kFirstStart);
    first = seen->Get() == 0;
    seen->Set(1);
  }
  const VelaTitleCall call = VelaChooseTitleCall(settings.content, first, TickOf(settings));
  for (const std::string& voice : call.voices) PlayVoice(host, voice, call.volume);
  // The screen with the logo is kept before the sprite goes, so the logo stays on screen until the
  // next fade.
  host.KeepScreen();
  if (logo) logo->Remove();
}

// ---- the title -----------------------------------------------------------------------

int32_t VelaRunTitle(IGFrameHost& host, const VelaTitleSettings& settings) {
  VelaTitleScreen title(host, settings);
  return title.Run();
}

VelaTitleScreen::VelaTitleScreen(IGFrameHost& host, const VelaTitleSettings& settings)
    : host_(host), settings_(settings) {}

VelaTitleScreen::~VelaTitleScreen() {
  if (sub_menu_) sub_menu_->Remove();
  for (IGJob* job : std::initializer_list<IGJob*>{white_.get(), picture_.get(), logo_.get()})
    if (job) job->Remove();
  for (auto& button : buttons_)
    if (button) button->Remove();
}

bool VelaTitleScreen::Build() {
  if (IGMusicMng* music = host_.Music()) music->Play(settings_.content.music.c_str(), true, 0, 0, 0);
  host_.KeepScreen();
  ref_ptr<IGBg> title = VelaLoadBg(kPicture);
  ref_ptr<IGBg> button_picture = VelaLoadBg(kButtonPicture);
  ref_ptr<IGBg> logo = VelaLoadBg(kLogoPicture);
  ref_ptr<IGBg> backdrop = VelaLoadBg(kBackdropPicture);
  white_ = VelaCreate<IGFillSprite>(vela_id::kFillSpriteClass);
  picture_ = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  logo_ = ref_ptr<VelaTitleLogo>(new VelaTitleLogo());
  IGRootJob* root = host_.RootJob();
  // The title and button pictures are checked here; the logo and backdrop pictures are checked by
  // the logo's Init below.
  if (!root || !title || !button_picture || !white_ || !picture_) return false;
  const VelaBgInfo info(title.get());
  VelaRect logo_place, backdrop_place;
  // The logo settles at the top of the "%logo" layer, and the backdrop stands at the left and top
  // of "%logo_bk".
  info.GetLayerRect("%logo", 0, &logo_place);
  info.GetLayerRect("%logo_bk", 0, &backdrop_place);
  if (!logo_->Init(logo.get(), backdrop.get(), logo_place.top, {backdrop_place.left, backdrop_place.top})) return false;
  logo_->SetVoices(
      &settings_.content, [this](const std::string& voice) { PlayVoice(host_, voice, 0); }, TickOf(settings_));

  // The white fill lies under the hidden picture (priority 100 below 110), so only white shows
  // until Enter.
  white_->SetColor(255, 255, 255, 255);
  white_->SetSize(800, 600);
  root->AddChild(white_.get(), kWhitePriority);
  picture_->SetBg(title.get());
  picture_->SetVisible(false);
  root->AddChild(picture_.get(), kPicturePriority);
  logo_->SetVisible(false);
  root->AddChild(logo_.get(), kLogoPriority);
  for (int32_t i = 0; i < kTitleButtonCount; ++i) {
    buttons_[i] = ref_ptr<VelaTitleButton>(new VelaTitleButton());
    if (!buttons_[i]->Init(button_picture.get(), i)) return false;
    VelaRect place;
    // A button without a "%btn" entry keeps its default target of 800, 600, off-screen.
    if (Succeeded(info.GetLayerRect("%btn", i, &place))) buttons_[i]->SetTarget(place.left, place.top);
    buttons_[i]->SetVisible(false);
    root->AddChild(buttons_[i].get(), kButtonPriority);
  }
  // The gallery waits for an ending; screens not built yet are not offered.
  buttons_[kTitleButtonGallery]->SetEnable(settings_.exit_flags_sum != 0 &&
                                           settings_.screens.Has(VelaScreenId::kGallery));
  buttons_[kTitleButtonLoad]->SetEnable(settings_.screens.Has(VelaScreenId::kLoad));
  return true;
}

void VelaTitleScreen::Enter() {
  // The first fade brings the white in. The white is then swapped for the picture while the screen
  // is kept, and the shading-off fade reveals the picture.
  Fade(host_, new SfCrossFade(kEaseSineInOut), kWhiteFadeMs);
  host_.KeepScreen();
  white_->Remove();
  picture_->SetVisible(true);
  Fade(host_, new SfShadingOffFade(kShadeEaseOut, false), kTitleFadeMs);
  for (const std::string& voice : settings_.content.opening) PlayVoice(host_, voice, kOpeningVolume);
  const VelaNavigation navigation = VelaSearchingNavigation();
  for (int32_t i = 0; i < kTitleButtonCount; ++i) {
    buttons_[i]->SetVisible(true);
    buttons_[i]->SetNavigation(&navigation);
    // Button i waits 200*i ms, so the last of the five starts after 800 ms.
    buttons_[i]->StartArrival(kButtonsApartMs * i);
  }
  // Poll drops the logo once this counter passes 300 ms.
  since_entry_.Set(0, 0);
}

int32_t VelaTitleScreen::ResultOf(int32_t index) {
  switch (index) {
    case kTitleButtonNewGame:
      // Only this button's on flag is cleared here; the load and gallery buttons return with
      // theirs still on.
      buttons_[index]->SetOn(false);
      return kTitleNewGame;
    case kTitleButtonLoad:
      return kTitleLoad;
    case kTitleButtonSettings:
      // This can return kTitleNone, which Poll treats as no result before going on to the next
      // button.
      return RunSubMenu(buttons_[index].get());
    case kTitleButtonGallery:
      return kTitleGallery;
    default:
      return kTitleQuit;
  }
}

int32_t VelaTitleScreen::Poll() {
  for (int32_t i = 0; i < kTitleButtonCount; ++i) {
    if (!buttons_[i]->IsOn()) continue;
    if (int32_t result = ResultOf(i)) return result;
  }
  // The drop starts only once, because Drop moves the logo's tag away from kHidden.
  if (since_entry_.Get() > kLogoAfterMs && logo_->GetTag() == VelaTitleLogo::kHidden) logo_->Drop();
  return kTitleNone;
}

// The settings button's list: game settings, sound settings, or close (0,
// and the title goes on).
int32_t VelaTitleScreen::RunSubMenu(VelaTitleButton* button) {
  sub_menu_ = ref_ptr<VelaSelectWindow>(new VelaSelectWindow());
  // Items for screens the game lacks stay listed but disabled. "閉じる" carries kTitleNone, so
  // choosing it keeps the title running.
  sub_menu_->SetItemEnabled(sub_menu_->AddItem(kTitleConfig, "環境設定"), settings_.screens.Has(VelaScreenId::kConfig));
  sub_menu_->SetItemEnabled(sub_menu_->AddItem(kTitleVolume, "音量設定"), settings_.screens.Has(VelaScreenId::kVolume));
  sub_menu_->AddItem(kTitleNone, "閉じる");
  const VelaPoint at = button->GetTarget();
  // The list opens 10 pixels to the left of and 60 above the place where the button settles.
  sub_menu_->SetPos(at.x - 10, at.y - 60, 0);
  host_.RootJob()->AddChild(sub_menu_.get(), kSubMenuPriority);
  const auto step = [this] { host_.Step(); };
  sub_menu_->SetEffect("open");
  sub_menu_->WaitForEffect(step);
  // The button is excluded while the list runs so that the keys stay with the list. Frames are
  // stepped here, so the title's Poll does not run in the meantime.
  button->SetExclude(true);
  while (sub_menu_->IsRunning()) host_.Step();
  const int32_t result = sub_menu_->IsCancelled() ? kTitleNone : sub_menu_->GetChosenId();
  button->SetExclude(false);
  sub_menu_->SetEffect("close");
  sub_menu_->WaitForEffect(step);
  sub_menu_->Remove();
  sub_menu_ = nullptr;
  // Cleared so that the next Poll does not open the list again.
  button->SetOn(false);
  button->SetFocus();  // the keys go on from the button
  return result;
}

int32_t VelaTitleScreen::Run() {
  // A host that cannot wait for frames, or a failed Build, gives kTitleQuit at once; the
  // destructor still removes whatever Build added.
  if (!host_.CanWait() || !Build()) return kTitleQuit;
  Enter();
  int32_t result = kTitleNone;
  while ((result = Poll()) == kTitleNone) host_.Step();
  host_.KeepScreen();
  return result;
}
