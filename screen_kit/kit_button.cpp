/*
 * Builds the game's kit buttons by wrapping a parts button in a basic push button whose navigation
 * searches in every direction. Sounds go through the effect manager singleton: the select sound
 * plays on focus and the confirm sound on confirm, unless the button is silent.
 */
#include "screen_kit/kit_button.h"

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/module_api/sound.h"

void VelaPlayInterfaceSound(int32_t id) {
  // The lookup's result is tested before use, so a missing effect manager means no sound is
  // played.
  if (ref_ptr<IGSeMng> effects = VelaGetSingleton<IGSeMng>(vela_id::kSeMng)) effects->PlayId(id, 0, nullptr);
}

VelaNavigation VelaSearchingNavigation() {
  VelaNavigation navigation;
  navigation.left = navigation.right = navigation.up = navigation.down = VelaNavTarget::Search(kNavSearchPressed);
  return navigation;
}

ref_ptr<VelaKitButton> VelaKitButton::Make(IGBg* picture, int32_t parts_entry, const VelaPartsCells& cells) {
  ref_ptr<VelaKitButton> button(new VelaKitButton());
  // If Init fails, the only reference is dropped here, so the caller gets null instead of a
  // half-built button.
  return button->Init(picture, parts_entry, cells) ? button : nullptr;
}

bool VelaKitButton::Init(IGBg* picture, int32_t parts_entry, const VelaPartsCells& cells) {
  return InitLayer(picture, "%parts", parts_entry, cells);
}

bool VelaKitButton::InitLayer(IGBg* picture, std::string_view layer, int32_t entry, const VelaPartsCells& cells) {
  ref_ptr<VelaPartsButton> parts(new VelaPartsButton());
  if (!parts->InitLayer(picture, layer, entry, cells)) return false;
  SetParts(parts.get());
  SetType(kUIButtonPush, false);
  VelaNavigation navigation = VelaSearchingNavigation();
  SetNavigation(&navigation);
  return true;
}

void VelaKitButton::OnGainFocus() {
  if (!IsSilent()) VelaPlayInterfaceSound(kVelaSelectSoundId);
}

void VelaKitButton::OnConfirm() {
  if (!IsSilent()) VelaPlayInterfaceSound(kVelaConfirmSoundId);
}
