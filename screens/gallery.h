// The gallery, reached from the title once an ending was reached: the
// event pictures seen so far with a full-screen viewer, the scenes seen so
// far played again through the scenario engine, and the music room. Each
// list shows how much of it has been seen.
//
// The window is "pic/parts/memory/memory.pgx", whose layers (in screen
// pixels) place every part:
//   %btn_common 0-2   the mode buttons (btn_memories.pgx, %parts 0 pictures,
//                     1 scenes, 2 music); entry 3 the return button
//   %title_bk, %title the mode's title plate (title.pgx, a cell per mode)
//   %subbtn_win, %subbtn 0-2  the category buttons (btn_sub.pgx: m, f, b)
//   %list             the list; %thumb the item frames in it, a page of
//                     them, read row by row; %text the caption under each
//   %sld_bg, %sld, %btn_up, %btn_down  the scroll bar, its knob, its buttons
//   %comp_win, %percent  the completion window and where its digits go
//   %bgm              the music room's window behind its items
// An item frame (thumb.pgx, thumb_full.pgx for a row seen whole,
// thumb_bgm.pgx for a piece of music) is a button of six cells with its
// thumbnail centred in it. Unseen entries show the frame disabled and no
// thumbnail; a row of pictures stands for itself by its first seen picture.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/app/frame_host.h"
#include "framework/component/ref_ptr.h"
#include "framework/jobs/counter.h"
#include "framework/module_api/picture_sprite.h"
#include "screen_kit/dialog_window.h"
#include "screen_kit/kit_button.h"
#include "screens/gallery_data.h"
#include "screens/gallery_replay.h"
#include "screens/screen_catalogue.h"
#include "storage/cdb.h"

enum class VelaGalleryMode : int32_t { kPictures = 0, kScenes = 1, kMusic = 2 };
inline constexpr int32_t kVelaGalleryModeCount = 3;
// Where the gallery stands in the root job; the viewer's picture above it.
inline constexpr int32_t kVelaGalleryPriority = 500;
inline constexpr int32_t kVelaGalleryViewerPriority = 600;

// What the gallery works on: the table CDB, the global CDB (its marks),
// and the game's replay (null: the scenes cannot be played).
struct VelaGallerySources {
  IGCDBNode* table = nullptr;
  IGCDBNode* global = nullptr;
  IGGalleryReplay* replay = nullptr;
};

// Runs the gallery to its end in the host's frame (the return button or
// the cancel action leave it): kClosed, also when its pictures are missing
// (the picture manager names them) or the host cannot wait.
VelaScreenOutcome VelaShowGallery(IGFrameHost& host, const VelaGallerySources& sources);

class VelaGalleryScreen {
 public:
  static constexpr const char* kWindowPicture = "pic/parts/memory/memory.pgx";
  static constexpr const char* kModePicture = "pic/parts/memory/btn_memories.pgx";
  static constexpr const char* kReturnPicture = "pic/parts/memory/btn_memory_return.pgx";
  static constexpr const char* kTrackPicture = "pic/parts/memory/sld_bg.pgx";
  static constexpr const char* kKnobPicture = "pic/parts/memory/sld_pick.pgx";
  static constexpr const char* kUpPicture = "pic/parts/memory/btn_up.pgx";
  static constexpr const char* kDownPicture = "pic/parts/memory/btn_down.pgx";
  static constexpr const char* kSubWindowPicture = "pic/parts/memory/subwin.pgx";
  static constexpr const char* kSubPicture = "pic/parts/memory/btn_sub.pgx";
  static constexpr const char* kCompletionPicture = "pic/parts/memory/win_comp.pgx";
  static constexpr const char* kDigitPicture = "pic/parts/memory/digit.pgx";
  static constexpr const char* kItemPicture = "pic/parts/memory/thumb.pgx";
  static constexpr const char* kFullItemPicture = "pic/parts/memory/thumb_full.pgx";
  static constexpr const char* kMusicItemPicture = "pic/parts/memory/thumb_bgm.pgx";
  static constexpr const char* kTitleBackPicture = "pic/parts/memory/title_bk.pgx";
  static constexpr const char* kTitlePicture = "pic/parts/memory/title.pgx";
  static constexpr const char* kMusicWindowPicture = "pic/parts/memory/bgm_win.pgx";
  static constexpr const char* kBackground = "pic/bg/c3011.pgx";
  static constexpr const char* kWhitePicture = "pic/bg/w.pgx";
  static constexpr int32_t kPictureFadeMs = 700;
  static constexpr int32_t kScrollMs = 300;
  static constexpr int32_t kReplayFadeMs = 700;
  static constexpr int32_t kReplayEndFadeMs = 1200;

  VelaGalleryScreen(IGFrameHost& host, const VelaGallerySources& sources);
  ~VelaGalleryScreen();
  VelaGalleryScreen(const VelaGalleryScreen&) = delete;
  VelaGalleryScreen& operator=(const VelaGalleryScreen&) = delete;

  // Loads the pictures and lays the window out; false when one is missing.
  bool Build();
  // Plays the gallery's music, opens the window, runs it until it is left
  // and closes it.
  VelaScreenOutcome Run();

  // ---- what it shows (the tests read it) -------------------------------------------------
  VelaGalleryMode Mode() const { return mode_; }
  VelaGalleryCategory Category() const { return category_; }
  const VelaGalleryData& Data() const { return data_; }
  // The list's first shown line (of items_per_line items).
  int32_t FirstLine() const { return first_line_; }
  int32_t ItemsPerLine() const { return columns_; }
  int32_t SlotCount() const { return static_cast<int32_t>(slot_places_.size()); }
  // The percentage drawn now.
  int32_t ShownPercent() const { return shown_percent_; }
  // The track that plays in the music room (-1: the gallery's music,
  // before a track was chosen), and the one the room marks as chosen.
  int32_t SelectedTrack() const { return selected_track_; }
  // The button of a list slot, of a mode, of a category; null when none.
  VelaKitButton* Slot(int32_t index) const;
  // The thumbnail sprite shown in a slot; null when none.
  IGSpriteBg* SlotThumbnail(int32_t index) const;
  VelaKitButton* ModeButton(int32_t index) const { return mode_buttons_[index].get(); }
  VelaKitButton* CategoryButton(int32_t index) const { return category_buttons_[index].get(); }
  VelaKitButton* ReturnButton() const { return return_button_.get(); }
  // Where the viewer stands (screen pixels of the picture's top left).
  VelaPoint ViewerPosition() const;

 private:
  struct Item {
    const char* frame;
    bool enabled;
    bool on;
    std::string thumbnail;
    std::string caption;
  };
  struct ListSlot {
    ref_ptr<VelaKitButton> button;
    ref_ptr<IGSpriteBg> thumbnail;
    ref_ptr<IGSpriteBg> caption;
  };

  bool BuildButtons(const class VelaBgInfo& layout);
  void AddPicture(IGBg* picture, const VelaRect& place, int32_t priority, ref_ptr<IGSpriteBg>* out);
  // One frame's choices; false once the gallery is left.
  bool Poll();
  void SetMode(VelaGalleryMode mode);
  void SetCategory(VelaGalleryCategory category);
  std::vector<Item> Items() const;
  int32_t LineCount() const;
  void Scroll(int32_t lines);
  // Makes the list's slots for the shown lines again; the focus stays on
  // the slot it was on.
  void ShowList();
  void ShowPercent();
  void ShowKnob();
  void ScrollByKeys();
  void Choose(int32_t item);
  void ViewRow(const VelaGalleryRow& row);
  void ViewPicture(IGBg* picture);
  void Replay(const VelaGalleryScene& scene);
  void PlayTrack(int32_t index);
  void Fade(int32_t ms);
  void Rebuild();

  IGFrameHost& host_;
  VelaGallerySources sources_;
  VelaGalleryData data_;
  VelaGalleryMode mode_ = VelaGalleryMode::kPictures;
  VelaGalleryCategory category_ = VelaGalleryCategory::kM;
  int32_t first_line_ = 0;
  int32_t columns_ = 1;
  int32_t selected_track_ = -1;
  int32_t shown_percent_ = -1;
  bool leave_ = false;
  IGSprite* focus_before_ = nullptr;
  int32_t pending_focus_ = -1;  // the slot to take the focus in the next frame

  ref_ptr<VelaDialogWindow> window_;
  ref_ptr<IGSpriteBg> background_, frame_, title_back_, title_, sub_window_, completion_, music_window_, track_, knob_;
  std::array<ref_ptr<VelaKitButton>, kVelaGalleryModeCount> mode_buttons_;
  std::array<ref_ptr<VelaKitButton>, kVelaGalleryCategoryCount> category_buttons_;
  ref_ptr<VelaKitButton> return_button_, up_button_, down_button_;
  std::vector<ref_ptr<IGSpriteBg>> digits_;
  ref_ptr<IGBg> digit_picture_;
  std::vector<VelaRect> slot_places_;
  std::vector<VelaRect> caption_places_;
  std::vector<ListSlot> slots_;
  VelaRect list_, track_place_, knob_place_, percent_place_;
  ref_ptr<IGSpriteBg> viewer_;
};
