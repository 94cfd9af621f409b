// The button of the game's screens: a basic button that shows a parts
// button and plays the interface sounds the game registers at start (the
// select sound when it gains the focus, the confirm sound when confirmed),
// unless it is silent.
#pragma once

#include <cstdint>
#include <string_view>

#include "framework/component/ref_ptr.h"
#include "presentation/widgets/basic_button.h"
#include "screen_kit/parts_button.h"

// The ids under which the game registers its interface sounds.
inline constexpr int32_t kVelaSelectSoundId = 0;   // "se/se_select01.wav"
inline constexpr int32_t kVelaConfirmSoundId = 1;  // "se/se_confirm01.wav"

// Plays a registered interface sound; nothing without the effect manager.
void VelaPlayInterfaceSound(int32_t id);

class VelaKitButton : public VelaBasicButton {
 public:
  // A push button showing the "%parts" entry of picture; it searches for
  // its neighbours in every direction. Null without the picture.
  static ref_ptr<VelaKitButton> Make(IGBg* picture, int32_t parts_entry,
                                     const VelaPartsCells& cells = VelaPartsCells::Standard());
  // What Make does, for buttons of derived classes; false without the
  // picture.
  bool Init(IGBg* picture, int32_t parts_entry, const VelaPartsCells& cells = VelaPartsCells::Standard());
  // The same, showing entry of another layer than "%parts".
  bool InitLayer(IGBg* picture, std::string_view layer, int32_t entry,
                 const VelaPartsCells& cells = VelaPartsCells::Standard());

 protected:
  void OnGainFocus() override;
  void OnConfirm() override;
};

// A navigation record that searches in the direction pressed.
VelaNavigation VelaSearchingNavigation();
