// The running object of "se_auto_mute": silences a continual sound effect
// while a given character speaks (the page's true names, joined by "＠",
// hold its true_name), and lets it sound again when the character is
// silent.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "performer/effect_object.h"
#include "performer/sound_effect.h"

class VelaAutoMuteEffect final : public VelaEffectObject {
 public:
  // Finds the running sound of an id (null when none runs).
  using SoundLookup = std::function<VelaSoundEffect*(std::string_view id)>;
  explicit VelaAutoMuteEffect(SoundLookup lookup);

  void Update(IGCDBNode* node, IGCDBNode* page) override;
  // Lets the target sound again.
  void Finish() override;

  bool Muting() const { return muting_; }

 protected:
  // The target may start after this object, or be started again: it is
  // told every frame.
  void Tick() override { Apply(); }

 private:
  void Apply();

  SoundLookup lookup_;
  std::string target_;
  std::string true_name_;
  bool muting_ = false;
};
