/*
 * Gives the history screen a stage built on the story's performer. It hides the performer's text
 * window and menu and later puts back their earlier visibility. It writes an entry's message
 * through the page's own message writer. It shows an entry's pictures on the performer's planes
 * after saving each plane's content and position once. It plays voices on a player of its own. The
 * saved plane state stays saved across every entry until RestorePictures puts it back, so the
 * restored state is always the page's own and never an earlier entry's.
 */
#include "game/history_stage.h"

#include "performer/message_text.h"
#include "performer/page_mode.h"
#include "scenario/scenario.h"
#include "storage/cdb_access.h"

namespace {

// The widget's sprite, or null.
template <typename Widget>
IGSprite* SpriteOf(Widget* widget) {
  return widget ? widget->Sprite() : nullptr;
}

// Null when there is no engine, no global data or no "config" node; PlayVoice passes the null on
// as it is.
IGCDBNode* ConfigOf(VelaScenario* engine) {
  IGCDBNode* global = engine ? engine->GetGlobalCDB() : nullptr;
  return global ? global->FindNode("config") : nullptr;
}

}  // namespace

VelaPerformerHistoryStage::VelaPerformerHistoryStage(VelaPerformer& performer) : performer_(performer) {}

// The history's own voice player is cleared when the stage goes away.
VelaPerformerHistoryStage::~VelaPerformerHistoryStage() { voices_.Clear(); }

void VelaPerformerHistoryStage::HideStoryWidgets() {
  IGSprite* window = SpriteOf(performer_.GetTextWindow());
  IGSprite* menu = SpriteOf(performer_.GetMenu());
  // Visibility is recorded before hiding, so a menu that was already hidden stays hidden after
  // RestoreStoryWidgets.
  window_was_visible_ = window && window->IsVisible();
  menu_was_visible_ = menu && menu->IsVisible();
  // Set even when neither sprite exists, so each hide allows exactly one restore.
  widgets_hidden_ = true;
  if (window) window->SetVisible(false);
  if (menu) menu->SetVisible(false);
}

void VelaPerformerHistoryStage::RestoreStoryWidgets() {
  // Without an earlier hide, both recorded flags would be false and would hide the widgets.
  if (!widgets_hidden_) return;
  widgets_hidden_ = false;
  if (IGSprite* window = SpriteOf(performer_.GetTextWindow())) window->SetVisible(window_was_visible_);
  if (IGSprite* menu = SpriteOf(performer_.GetMenu())) menu->SetVisible(menu_was_visible_);
}

void VelaPerformerHistoryStage::WriteMessage(IGStoryTextWindow& window, IGCDBNode* entry) {
  VelaWritePageMessage(&window, entry, performer_.Engine());
}

bool VelaPerformerHistoryStage::PicturesDiffer(IGCDBNode* entry, IGCDBNode* shown) {
  // The history is open: the text window's state does not count.
  return VelaFindSceneChange(entry, shown, false, true) != 0;
}

void VelaPerformerHistoryStage::KeepPictures() {
  // Only the first call after a restore saves anything: later entries have already drawn over the
  // planes, and saving then would keep their pictures instead of the page's.
  if (pictures_kept_) return;
  pictures_kept_ = true;
  for (int32_t i = 0; i < performer_.PlaneCount(); ++i) {
    VelaPlane* plane = performer_.PlaneAt(i);
    if (!plane) continue;
    // Finish runs before the content and position are read, so the saved state is the plane's
    // finished state.
    plane->Finish();
    const float* pos = plane->GetPos();
    kept_.push_back(
        KeptPlane{ref_ptr<VelaPlane>(plane), ref_ptr<IGSprite>(plane->Current()), {pos[0], pos[1], pos[2]}});
  }
}

void VelaPerformerHistoryStage::ShowPictures(IGCDBNode* entry, IGCDBNode* shown) {
  KeepPictures();
  VelaScenario* engine = performer_.Engine();
  // The stands slide from the previously shown entry's pictures, or from the engine's current page
  // for the first entry.
  IGCDBNode* from = shown ? shown : (engine ? engine->GetPage() : nullptr);
  // SlideStands runs on both sides of ShowPage, first with false and then with true.
  performer_.SlideStands(entry, from, 0, false);
  performer_.ShowPage(entry, false);
  performer_.SlideStands(entry, from, 0, true);
}

void VelaPerformerHistoryStage::RestorePictures() {
  for (KeptPlane& kept : kept_) {
    kept.plane->SetContent(kept.content.get(), 0);
    kept.plane->SetPos(kept.pos);
  }
  kept_.clear();
  // Clearing the flag lets the next ShowPictures save the page's planes again.
  pictures_kept_ = false;
}

void VelaPerformerHistoryStage::PlayVoice(std::string_view true_names, std::string_view files, int32_t page_volume) {
  VelaScenario* engine = performer_.Engine();
  VelaOpenPageVoices(voices_, performer_.Host().PcmDevice(), true_names, files, page_volume, ConfigOf(engine),
                     engine ? engine->GetLocalCDB() : nullptr);
  voices_.PlayAll();
}

void VelaPerformerHistoryStage::StopVoices(int32_t fade_ms) {
  // A zero or negative fade clears the voices at once instead of fading them.
  if (fade_ms <= 0) {
    voices_.Clear();
    return;
  }
  voices_.FadeOutAll(static_cast<uint32_t>(fade_ms));
}
