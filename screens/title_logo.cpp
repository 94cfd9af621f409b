/*
 * Animates the title logo from one counter whose tag chooses the motion. While dropping, the logo
 * settles and, after a second, starts the backdrop's own counter, which fades the backdrop in.
 * While wobbling, a squash runs from the amplitude set at the last click. Each frame reads a click
 * from the picture's on flag, and the click counts only when the current motion is over two
 * seconds old. The running click count chooses a voice through the functions given to SetVoices.
 */
#include "screens/title_logo.h"

#include <algorithm>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "presentation/sprite_matrix.h"
#include "screen_kit/parts_button.h"

namespace {

constexpr int32_t kBackdropAfterMs = 1000;
constexpr int32_t kBackdropFadeMs = 800;

}  // namespace

bool VelaTitleLogo::Init(IGBg* logo, IGBg* backdrop, int32_t logo_top, VelaPoint backdrop_at) {
  SetSize(800, 600);
  ref_ptr<VelaPartsButton> parts(new VelaPartsButton());
  backdrop_ = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  if (!logo || !backdrop || !backdrop_ || !parts->Init(logo, -1, VelaPartsCells())) return false;
  picture_ = ref_ptr<VelaBasicButton>(new VelaBasicButton());
  picture_->SetParts(parts.get());
  // A push button, so a click leaves it on until TakeClick reads it and clears it.
  picture_->SetType(kUIButtonPush, true);
  const VelaSize size = picture_->GetSize();
  picture_->SetAnchor(size.width / 2, size.height, 0);  // squashed on the ground
  base_y_ = static_cast<float>(logo_top);
  AddChild(picture_.get(), 1);
  backdrop_->SetBg(backdrop);
  backdrop_->SetPos(backdrop_at.x, backdrop_at.y, 0);
  backdrop_->SetVisible(false);
  AddChild(backdrop_.get(), 0);
  counter_.Set(0, kHidden);
  backdrop_counter_.Set(0, 0);
  return true;
}

void VelaTitleLogo::SetVoices(const VelaTitleContent* content, std::function<void(const std::string&)> play,
                              std::function<uint32_t()> tick) {
  content_ = content;
  play_ = std::move(play);
  tick_ = std::move(tick);
}

namespace {

void Squash(IGSprite* sprite, const VelaTitleSquash& squash) {
  VelaSpriteMatrix matrix;
  matrix.params[0].scale[0] = static_cast<float>(squash.scale_x);
  matrix.params[0].scale[1] = static_cast<float>(squash.scale_y);
  matrix.Update(sprite);
}

}  // namespace

void VelaTitleLogo::Settle(int32_t t) {
  const float drop = static_cast<float>(VelaTitleLogoDrop(t));
  const float pos[3] = {kOffsetX, base_y_ + drop, 0};
  picture_->SetPos(pos);
  squash_ = VelaTitleLogoSettle(t);
  Squash(picture_.get(), squash_);
  // The backdrop's fade starts only once, 1000 ms into the drop; checking its tag keeps later
  // frames from restarting it.
  if (t > kBackdropAfterMs && backdrop_counter_.GetTag() == 0) backdrop_counter_.Set(0, 1);
}

void VelaTitleLogo::Wobble(int32_t t) {
  squash_ = VelaTitleLogoWobble(t, click_amplitude_, &amplitude_);
  Squash(picture_.get(), squash_);
}

void VelaTitleLogo::ShowBackdrop() {
  if (backdrop_counter_.GetTag() != 1) return;
  const int32_t b = backdrop_counter_.Get();
  backdrop_->SetVisible(true);
  // The alpha grows linearly and holds at 255 from 800 ms on: at 400 ms it is 400*255/800 = 127.
  backdrop_->SetAlpha(static_cast<uint8_t>(std::min(b, kBackdropFadeMs) * 255 / kBackdropFadeMs));
}

// A click wobbles the logo harder, once the last accepted click has died
// down for a while; many clicks earn a voice.
void VelaTitleLogo::TakeClick(int32_t t) {
  if (!picture_->IsOn()) return;
  picture_->SetOn(false);
  // t is the time since the drop began or since the last accepted click, so a click before 2000 ms
  // is cleared and lost.
  if (t <= kClickPauseMs) return;
  counter_.Set(0, kWobbling);
  // The new wobble adds to what is left of the previous one: 0.01 remaining gives 0.034.
  click_amplitude_ = amplitude_ + kClickAmplitude;
  amplitude_ = click_amplitude_;
  ++clicks_;
  if (!content_ || !play_ || !tick_) return;
  const std::string voice = VelaChooseClickVoice(*content_, clicks_, tick_);
  if (!voice.empty()) play_(voice);
}

void VelaTitleLogo::OnFrame() {
  if (!picture_) return;
  const int32_t tag = counter_.GetTag();
  SetVisible(tag != kHidden);
  if (tag == kHidden) return;
  const int32_t t = counter_.Get();
  if (tag == kDropping) Settle(t);
  if (tag == kWobbling) Wobble(t);
  ShowBackdrop();
  TakeClick(t);
}
