// The game's performer: the base performer with the game's text window and
// choice menu, the game's extension commands and the save data's page
// description. The game flow gives it the handlers of the game's own
// requests ("system", "save", "load", ...) through the registrar, which
// Attach calls once the performer's own requests are registered.
#pragma once

#include <functional>

#include "performer/performer.h"
#include "screen_kit/choice_menu.h"
#include "screen_kit/text_window.h"

class VelaGamePerformer final : public VelaPerformer {
 public:
  // How long the notice of the missing history screen stays.
  static constexpr int32_t kNoHistoryNoticeMs = 1500;

  explicit VelaGamePerformer(VelaScenario* engine,
                             VelaPerformerDevices devices = VelaPerformerDevices::FromApplication(),
                             VelaStoryPictures pictures = VelaLoadStoryPicture);
  ~VelaGamePerformer() override;

  // Called by every Attach after the performer's own requests.
  void SetRequestRegistrar(std::function<void(VelaScenario&)> registrar) { registrar_ = std::move(registrar); }
  // Shows the history; until the game has its history screen, a notice.
  void SetHistoryScreen(std::function<void(IGCDBNode*)> show) { history_ = std::move(show); }
  // Runs the name entry ("$name_entry"); true when the name was decided.
  void SetNameEntry(std::function<bool()> run) { name_entry_ = std::move(run); }

  void Attach(VelaScenario* engine) override;
  void PageInfo(IGCDBNode* node) override;
  int SpecialCommand(IGCDBNode* page) override;
  bool KnowsCommand(std::string_view name) override;
  void ShowHistory(IGCDBNode* history) override;

  VelaTextWindow* TextWindow() const { return text_window_.get(); }
  VelaChoiceMenu* ChoiceMenu() const { return choice_menu_.get(); }

 protected:
  void CreatePlanes() override;
  void DestroyPlanes() override;

 private:
  // "$st_L_begin" and "$st_L_end": a page of the same pictures without text
  // or stands, going into the zoom mode (10) or out of it (0).
  int ZoomPage(IGCDBNode* page, int32_t mode);

  VelaScenario* engine_for_widgets_;
  VelaStoryPictures pictures_;
  ref_ptr<VelaTextWindow> text_window_;
  ref_ptr<VelaChoiceMenu> choice_menu_;
  std::function<void(VelaScenario&)> registrar_;
  std::function<void(IGCDBNode*)> history_;
  std::function<bool()> name_entry_;
};

// The notice the history request gives while the game has no history
// screen.
inline constexpr const char kVelaNoHistoryNotice[] = "履歴画面はまだありません";
