// The page on the screen as the history screen sees it, over the story's
// performer: the performer's text window and choice menu (hidden while the
// history is open), its planes (where an entry's pictures are shown again,
// the page's own kept aside and put back afterwards), the message text as
// the page prepares it, and a voice player of the history's own, apart
// from the page's voices.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "performer/page_sound.h"
#include "performer/performer.h"
#include "screens/history_screen.h"

class VelaPerformerHistoryStage final : public IGHistoryStage {
 public:
  // The performer must outlive the stage.
  explicit VelaPerformerHistoryStage(VelaPerformer& performer);
  ~VelaPerformerHistoryStage();
  VelaPerformerHistoryStage(const VelaPerformerHistoryStage&) = delete;
  VelaPerformerHistoryStage& operator=(const VelaPerformerHistoryStage&) = delete;

  void HideStoryWidgets() override;
  void RestoreStoryWidgets() override;
  void WriteMessage(IGStoryTextWindow& window, IGCDBNode* entry) override;
  bool PicturesDiffer(IGCDBNode* entry, IGCDBNode* shown) override;
  void ShowPictures(IGCDBNode* entry, IGCDBNode* shown) override;
  void RestorePictures() override;
  void PlayVoice(std::string_view true_names, std::string_view files, int32_t page_volume) override;
  bool IsVoicePlaying() override { return voices_.IsAnyPlaying(); }
  void StopVoices(int32_t fade_ms) override;

  const VelaVoicePlayer& Voices() const { return voices_; }

 private:
  // What a plane showed before the first entry's pictures, and where it stood.
  struct KeptPlane {
    ref_ptr<VelaPlane> plane;
    ref_ptr<IGSprite> content;
    float pos[3];
  };
  void KeepPictures();

  VelaPerformer& performer_;
  VelaVoicePlayer voices_;
  std::vector<KeptPlane> kept_;
  bool pictures_kept_ = false;
  bool window_was_visible_ = false;
  bool menu_was_visible_ = false;
  bool widgets_hidden_ = false;
};
