// The history (backlog): the messages of the current game read back one
// entry at a time, newest first, over the story's scene under a grey veil,
// in a text window of its own. The shown entry's voice plays again (by
// itself when the settings say so, or when asked), and with the screen
// replay setting the entry's pictures come back on the planes behind the
// veil. Closing puts the page back as it stood.
//
// The "history" request builds the history node (the engine's pages, entry 0
// the newest) and the game's performer opens this screen with it and with
// the stage: what the screen needs of the page on the screen, which the
// performer gives (screens do not reach the performer themselves).
//
// Moving: up, left and the scroll-up action (the wheel forward, Page Up, the
// left shoulder) go to an older entry, down, right and the scroll-down
// action to a newer one; a key held for more than a second moves two entries
// at each repeat. The cancel action closes. The history's controls and the
// toolbar's history window write the local "/system/history/input/..."
// values, which the screen reads and sets back to 0; it keeps
// "/system/history/active" and ".../enable/..." up to date for them.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "framework/app/frame_host.h"
#include "framework/component/ref_ptr.h"
#include "presentation/sprite_base.h"
#include "screen_kit/story_window.h"
#include "screen_kit/text_window.h"
#include "screens/screen_catalogue.h"
#include "storage/cdb.h"
#include "storage/story_trees.h"

class VelaHistoryControls;

// What the history needs of the page on the screen. The game gives it over
// its performer.
class IGHistoryStage {
 public:
  // Hides the page's text window and choice menu; Restore gives them back
  // the visibility they had.
  virtual void HideStoryWidgets() = 0;
  virtual void RestoreStoryWidgets() = 0;
  // The entry's speaker and message into the window, prepared as the page
  // shows them (face marks, ruby, the player's name).
  virtual void WriteMessage(IGStoryTextWindow& window, IGCDBNode* entry) = 0;
  // Whether the entry's pictures differ from those of the entry shown (the
  // page's scene change, the text window left aside).
  virtual bool PicturesDiffer(IGCDBNode* entry, IGCDBNode* shown) = 0;
  // The entry's pictures at once on the page's planes, the stands slid from
  // the layout of the entry shown (null: of the page). Event pictures shown
  // again are not marked as seen.
  virtual void ShowPictures(IGCDBNode* entry, IGCDBNode* shown) = 0;
  // The page's own pictures back, as they stood before the first
  // ShowPictures; nothing when none was shown.
  virtual void RestorePictures() = 0;
  // A voice player of the history's own, apart from the page's voices:
  // stops what it plays, opens the files (split at "＠", each with its true
  // name's volume) and starts them together.
  virtual void PlayVoice(std::string_view true_names, std::string_view files, int32_t page_volume) = 0;
  virtual bool IsVoicePlaying() = 0;
  virtual void StopVoices(int32_t fade_ms) = 0;

 protected:
  ~IGHistoryStage() = default;
};

// The entry's voices replayed: the voice string split at "|" into parts
// played one after the other, each part's "＠" joining voices that sound
// together.
class VelaHistoryVoices {
 public:
  explicit VelaHistoryVoices(IGHistoryStage& stage) : stage_(stage) {}
  // Stops what plays and queues the entry's voice parts.
  void Replay(IGCDBNode* entry);
  // Starts the next part once none plays.
  void Frame();
  size_t Queued() const { return queue_.size(); }

 private:
  struct Part {
    std::string files;
    std::string true_names;
    int32_t volume = 0;
  };
  IGHistoryStage& stage_;
  std::deque<Part> queue_;
};

// The history job: the entries, the index of the one shown (0 the newest),
// its text window, the voice replay and the per-frame reading of the keys
// and the control values.
class VelaHistoryJob final : public VelaSprite {
 public:
  static constexpr int32_t kWindowPriority = 10;
  // A key held longer than this moves two entries at each repeat.
  static constexpr int32_t kDoubleStepHoldMs = 1000;

  // history: the history node ("info/num", "history/<i>"); null reads as
  // empty. The input is the frame's (null: no keys).
  VelaHistoryJob(IGCDBNode* history, IGStoryTrees& story, IGHistoryStage& stage, IGInput* input,
                 VelaStoryPictures pictures = VelaLoadStoryPicture);
  ~VelaHistoryJob() override;

  int32_t Count() const { return count_; }
  int32_t Index() const { return index_; }
  // The entry of the index, or null.
  IGCDBNode* Entry(int32_t index) const;
  IGCDBNode* CurrentEntry() const { return Entry(index_); }
  bool IsClosing() const { return closing_; }
  // Shows entry index in the window (an empty window for a missing one)
  // and, with the automatic replay, plays its voice.
  void ShowEntry(int32_t index);
  VelaTextWindow* Window() const { return window_.get(); }
  const VelaHistoryVoices& Voices() const { return voices_; }

  void OnFrame() override;

 private:
  void MoveByKeys();
  void MoveByControls();
  void Follow(int32_t before);
  void WriteEnables();
  IGCDBNode* Local() const;
  IGCDBNode* Config() const;

  ref_ptr<IGCDBNode> history_;
  IGStoryTrees& story_;
  IGHistoryStage& stage_;
  ref_ptr<IGInput> input_;
  int32_t count_ = 0;
  int32_t index_ = 0;
  bool closing_ = false;
  ref_ptr<VelaTextWindow> window_;
  VelaHistoryVoices voices_;
};

// Where the screen's parts stand among the root job's children.
inline constexpr int32_t kVelaHistoryPriority = 900;
inline constexpr int32_t kVelaHistoryVeilPriority = 890;
// Above the scene fades while browsing.
inline constexpr int32_t kVelaHistoryBrowsingPriority = 10001;
inline constexpr int32_t kVelaHistoryControlsPriority = 5;
inline constexpr char kVelaHistoryVeilPicture[] = "pic/parts/frame/his_gray.pgx";

// The fades of the screen (ms).
inline constexpr int32_t kVelaHistoryOpenFadeMs = 700;
inline constexpr int32_t kVelaHistoryReplayFadeMs = 300;
inline constexpr int32_t kVelaHistoryCloseFadeMs = 500;
inline constexpr int32_t kVelaHistoryVoiceFadeOutMs = 300;

// Runs the history to its end in the host's frame: opens over the page,
// browses until closed, and puts the page back. The story's trees give the
// settings and the local values the screen keeps; the stage is the page on
// the screen. kClosed (kUnavailable when the host cannot wait: nothing is
// shown).
VelaScreenOutcome VelaShowHistory(IGFrameHost& host, IGCDBNode* history, IGStoryTrees& story, IGHistoryStage& stage,
                                  VelaStoryPictures pictures = VelaLoadStoryPicture);
