// The window every dialog of the screens is built on: a sprite with an
// effect state ("" idle, "open", "close", or another effect's name) timed by
// a millisecond counter that restarts whenever the state is set.
//
// "open" and "close" run the window's effect for as long as it lasts; at the
// end the state returns to "" and the counter restarts. Any other state
// ends at once. By default a window fades in over 300 ms and out over 300 ms
// (the yes/no window has timings of its own).
#pragma once

#include <cstdint>
#include <string>

#include "framework/jobs/counter.h"
#include "presentation/widgets/ui_sprite.h"

// A window takes no input of its own (its buttons do); the selection window
// gives itself the kind of an input sprite.
class VelaDialogWindow : public VelaUISpriteImpl<IGUISprite> {
 public:
  VelaDialogWindow() { base_.SetKind(kJobHasState); }

  static constexpr int32_t kOpenMs = 300;
  static constexpr int32_t kCloseMs = 300;

  // Sets the state. Setting it while an effect still runs is a mistake of
  // the caller, which is reported; the new state is set all the same.
  void SetEffect(const char* name);
  const std::string& GetEffect() const { return effect_; }
  bool IsEffectRunning() const { return !effect_.empty(); }
  // Milliseconds since the state was last set (or an effect ended).
  int32_t EffectTime() { return counter_.Get(); }
  // Steps while the effect runs, with the step of the caller's wait.
  template <class Step>
  void WaitForEffect(Step step) {
    while (IsEffectRunning()) step();
  }

  void OnFrame() override;

 protected:
  // One frame of the state at t ms since it was set; true once it has
  // ended. Called with "open", "close" or another name.
  virtual bool RunEffect(const std::string& state, int32_t t);
  // The fade in ("open") and out ("close") over the given times; any other
  // state ends at once.
  bool RunFade(const std::string& state, int32_t t, int32_t open_ms, int32_t close_ms);
  // After an effect's end, with the state that ended.
  virtual void OnEffectEnded(const std::string&) {}

 private:
  std::string effect_;
  VelaTimeCounter counter_;
};
