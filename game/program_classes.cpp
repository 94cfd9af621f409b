/*
 * Wires the program together. It registers classes layer by layer, from storage through the engine
 * to presentation. It fills the catalogue of screens, each screen a lambda bound to the engine by
 * reference. Two small factories make one screen function per save mode and per settings page, so
 * the save and load screens share code, as do the game and sound settings. The lambdas hold the
 * engine, and the system menu also holds the catalogue, by reference, so both must outlive any
 * screen call.
 */
#include "game/program_classes.h"

#include "game/gallery_story_replay.h"
#include "performer/message_text.h"
#include "presentation/classes.h"
#include "scenario/classes.h"
#include "scenario/scenario.h"
#include "screens/config_screen.h"
#include "screens/gallery.h"
#include "screens/history_screen.h"
#include "screens/name_entry.h"
#include "screens/save_screen.h"
#include "screens/system_menu.h"
#include "storage/classes.h"

void VelaRegisterProgramClasses(IGInterfaceMng& manager) {
  // The layers go from the bottom up: storage, then the engine, then presentation.
  VelaRegisterStorageClasses(manager);
  VelaRegisterEngineClasses(manager);
  VelaRegisterPresentationClasses(manager);
}

// One line a screen: the screen's function, given the frame it runs in and
// the part of the engine it works on. A screen not registered here is not
// offered, and asking for it tells the player it is not built yet.
void VelaRegisterScreens(VelaScreenCatalogue& screens, VelaScenario& engine, VelaStoryRunMaker story_runs,
                         const VelaGameIdentity& identity) {
  const VelaHeroName hero_defaults{identity.first_name, identity.last_name};
  // The system menu always reports kClosed, whatever was chosen in it.
  screens.Register(VelaScreenId::kSystemMenu, [&screens, &engine](const VelaScreenCall& call) {
    VelaRunSystemMenu(call.host, engine.Requests(), engine, screens.Available());
    return VelaScreenOutcome::kClosed;
  });
  // Each call returns a new screen function with the mode copied in, so kSave and kLoad get
  // separate closures.
  const auto save_screen = [&engine](VelaSaveMode mode) {
    return [&engine, mode](const VelaScreenCall& call) {
      VelaSaveScreenParts parts;
      parts.saves = &engine.SaveData();
      parts.global = engine.GetGlobalCDB();
      parts.table = engine.GetTableCDB();
      // Save slots show their page text the way the engine prepares a page's message.
      parts.page_text = [&engine](VelaTextSprite& sprite, std::string_view text) {
        VelaAddPageText(sprite, text, &engine);
      };
      return VelaShowSaveLoadScreen(call.host, mode, parts);
    };
  };
  screens.Register(VelaScreenId::kSave, save_screen(VelaSaveMode::kSave));
  screens.Register(VelaScreenId::kLoad, save_screen(VelaSaveMode::kLoad));
  screens.Register(VelaScreenId::kHistory, [&engine](const VelaScreenCall& call) {
    // A history call without a stage reports kUnavailable instead of opening an empty history.
    if (!call.stage) return VelaScreenOutcome::kUnavailable;
    return VelaShowHistory(call.host, call.history, engine, *call.stage);
  });
  const auto settings = [&engine](VelaConfigPage page) {
    return [&engine, page](const VelaScreenCall& call) {
      return VelaShowConfigScreen(call.host, engine.Config(), page, {VelaReadSpeakers(engine.GetTableCDB()), {}});
    };
  };
  screens.Register(VelaScreenId::kConfig, settings(VelaConfigPage::kGame));
  screens.Register(VelaScreenId::kVolume, settings(VelaConfigPage::kSound));
  screens.Register(VelaScreenId::kGallery, [&engine, story_runs, hero_defaults](const VelaScreenCall& call) {
    // A new replay is made for each gallery call and lives only while the gallery is shown;
    // story_runs and hero_defaults are copies held by the lambda.
    VelaGalleryStoryReplay replay(engine, story_runs, hero_defaults);
    return VelaShowGallery(call.host, {engine.GetTableCDB(), engine.GetGlobalCDB(), &replay});
  });
  // The reserved names are copied once, when the screen is registered.
  screens.Register(VelaScreenId::kNameEntry, [&engine, reserved = identity.reserved_names](const VelaScreenCall& call) {
    return VelaRunNameEntry(call.host, engine, reserved);
  });
}
