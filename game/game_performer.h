// The game's performer: the base performer with the game's text window and
// choice menu, the game's own commands, and the save data's page
// description. The game flow gives it the handlers of the game's own
// requests ("system", "save", "load", ...) through the registrar, which
// Attach calls once the performer's own requests are registered, and the
// catalogue through which it opens the history and the name entry.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "game/history_stage.h"
#include "performer/performer.h"
#include "screen_kit/choice_menu.h"
#include "screen_kit/text_window.h"
#include "screens/screen_catalogue.h"

class VelaGamePerformer final : public VelaPerformer {
 public:
  VelaGamePerformer(IGFrameHost& host, VelaScenario* engine, VelaStoryPictures pictures = VelaLoadStoryPicture);
  ~VelaGamePerformer() override;

  // Called by every Attach after the performer's own requests.
  void SetRequestRegistrar(std::function<void(VelaScenario&)> registrar) { registrar_ = std::move(registrar); }
  // Where the history and the name entry are opened (it must outlive the
  // performer); without it the history is the base performer's (nothing
  // shown) and "$name_entry" keeps the names.
  void SetScreens(const VelaScreenCatalogue* screens) { screens_ = screens; }

  void Attach(VelaScenario* engine) override;
  void PageInfo(IGCDBNode* node) override;
  // The game's own commands (Commands()); any other does nothing.
  int SpecialCommand(IGCDBNode* page) override;
  bool KnowsCommand(std::string_view name) override;
  void ShowHistory(IGCDBNode* history) override;

  VelaTextWindow* TextWindow() const { return text_window_.get(); }
  VelaChoiceMenu* ChoiceMenu() const { return choice_menu_.get(); }

 protected:
  void CreatePlanes() override;
  void DestroyPlanes() override;

 private:
  // A command of command rows, by its name as written ("$name_entry"): the
  // value is the command's result (1 go on, 2 stop the story).
  using Command = int (VelaGamePerformer::*)(IGCDBNode* page);
  static const std::map<std::string, Command, std::less<>>& Commands();

  int Nothing(IGCDBNode* page);
  // "$otherview_begin" person and "$otherview_end": another character's
  // viewpoint frame of the text window.
  int OtherViewBegin(IGCDBNode* page);
  int OtherViewEnd(IGCDBNode* page);
  // "$name_entry": the protagonist's name; given up, the story stops.
  int NameEntry(IGCDBNode* page);
  // "$st_L_begin" time and "$st_L_end" time: a page of the same pictures
  // without text or stands, going into the zoom mode (10) or out of it (0).
  int ZoomIn(IGCDBNode* page);
  int ZoomOut(IGCDBNode* page);
  int ZoomPage(IGCDBNode* page, int32_t mode);

  VelaScenario* engine_for_widgets_;
  VelaStoryPictures pictures_;
  ref_ptr<VelaTextWindow> text_window_;
  ref_ptr<VelaChoiceMenu> choice_menu_;
  std::function<void(VelaScenario&)> registrar_;
  const VelaScreenCatalogue* screens_ = nullptr;
  // The page as the history sees it; made at the first history.
  std::unique_ptr<VelaPerformerHistoryStage> history_stage_;
};
