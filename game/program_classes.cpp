#include "game/program_classes.h"

#include "game/game_content.h"
#include "presentation/classes.h"
#include "scenario/classes.h"
#include "scenario/scenario.h"
#include "screens/name_entry.h"
#include "screens/system_menu.h"
#include "storage/classes.h"

void VelaRegisterProgramClasses(IGInterfaceMng& manager) {
  VelaRegisterStorageClasses(manager);
  VelaRegisterEngineClasses(manager);
  VelaRegisterPresentationClasses(manager);
}

// One line a screen: the screen's function, given the frame it runs in and
// the part of the engine it works on. A screen not registered here is not
// offered, and asking for it tells the player it is not built yet.
void VelaRegisterScreens(VelaScreenCatalogue& screens, VelaScenario& engine) {
  screens.Register(VelaScreenId::kSystemMenu, [&screens, &engine](const VelaScreenCall& call) {
    VelaRunSystemMenu(call.host, engine.Requests(), engine, screens.Available());
    return VelaScreenOutcome::kClosed;
  });
  screens.Register(VelaScreenId::kNameEntry, [&engine](const VelaScreenCall& call) {
    return VelaRunNameEntry(call.host, engine, VelaGameReservedNames());
  });
}
