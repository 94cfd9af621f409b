// The composition root: every class of the program, registered layer by
// layer from the bottom up (the framework's own classes are registered by
// the interface manager itself), and the screens around the story, each
// bound to the part of the engine it works on.
#pragma once

#include "game/game_identity.h"
#include "game/game_services.h"
#include "screens/screen_catalogue.h"

class IGInterfaceMng;
class VelaScenario;

void VelaRegisterProgramClasses(IGInterfaceMng& manager);

// Registers every screen the game has with the catalogue. The engine must
// outlive the catalogue's use of the screens; story_runs makes the story
// runs of the gallery's replays (none: its scenes are listed, not played);
// the identity gives the hero's default names for the replays and the names
// the name entry refuses.
void VelaRegisterScreens(VelaScreenCatalogue& screens, VelaScenario& engine, VelaStoryRunMaker story_runs = {},
                         const VelaGameIdentity& identity = {});
