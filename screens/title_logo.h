// The title logo: the game's title drops in from above, lands with a squash
// and stretch that dies away over two seconds, and wobbles when clicked; a
// backdrop fades in behind it a second after the drop.
//
// Its logo counter's tag: 0 hidden, 1 dropping in and settling, 2
// wobbling after a click; the backdrop counter's tag: 0 hidden, 1 shown.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "framework/component/ref_ptr.h"
#include "framework/jobs/counter.h"
#include "framework/module_api/picture_sprite.h"
#include "presentation/sprite_base.h"
#include "presentation/widgets/basic_button.h"
#include "screens/title_motion.h"

class VelaTitleLogo : public VelaSprite {
 public:
  enum Tag : int32_t { kHidden = 0, kDropping = 1, kWobbling = 2 };
  static constexpr float kOffsetX = -16;
  // Clicks count only this long after the last accepted one.
  static constexpr int32_t kClickPauseMs = 2000;
  static constexpr double kClickAmplitude = 0.024;

  // The logo picture and its backdrop; logo_top is where the logo settles,
  // backdrop_at the backdrop's left and top. voice plays a voice by name.
  bool Init(IGBg* logo, IGBg* backdrop, int32_t logo_top, VelaPoint backdrop_at);
  void SetVoices(const VelaTitleContent* content, std::function<void(const std::string&)> play,
                 std::function<uint32_t()> tick);

  // Lets the logo drop in.
  void Drop() { counter_.Set(0, kDropping); }
  int32_t GetTag() const { return counter_.GetTag(); }
  int32_t GetBackdropTag() const { return backdrop_counter_.GetTag(); }
  int32_t GetClicks() const { return clicks_; }
  double GetAmplitude() const { return amplitude_; }
  VelaBasicButton* Picture() const { return picture_.get(); }
  IGSpriteBg* Backdrop() const { return backdrop_.get(); }
  const VelaTitleSquash& GetSquash() const { return squash_; }

  void OnFrame() override;

 private:
  void Settle(int32_t t);
  void Wobble(int32_t t);
  void ShowBackdrop();
  void TakeClick(int32_t t);

  ref_ptr<VelaBasicButton> picture_;
  ref_ptr<IGSpriteBg> backdrop_;
  float base_y_ = 0;
  VelaTimeCounter counter_;
  VelaTimeCounter backdrop_counter_;
  double amplitude_ = 0;        // the wobble's amplitude now
  double click_amplitude_ = 0;  // the amplitude at the last click
  int32_t clicks_ = 0;
  VelaTitleSquash squash_;
  const VelaTitleContent* content_ = nullptr;
  std::function<void(const std::string&)> play_;
  std::function<uint32_t()> tick_;
};
