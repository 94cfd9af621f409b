// The story's toolbar: a bar of thirteen buttons at the bottom (or top) edge
// of the screen that slides in when the pointer comes near it and away when
// the pointer leaves, unless the player pins it. Its buttons ask the story
// engine for the system commands by request (the system menu, save, load,
// quick save and load, the history, auto-play, skip), switch the sound off
// and on and step the master volume; a slider sets the master volume. The
// function keys F1 to F12 work as buttons 0 to 11 whether the bar is shown
// or not. While auto-play runs a small window with a stop button hangs
// beside the bar; while the history is browsed, one with the history's
// buttons. Resting the pointer on a button shows its tip.
//
// The game flow makes one for each run of the story and adds it to the root
// job; it reads the engine's trees every frame, so it follows changes made
// elsewhere (the mute request, the configuration screens).
#pragma once

#include <array>
#include <cstdint>

#include "framework/component/ref_ptr.h"
#include "framework/jobs/counter.h"
#include "framework/module_api/picture_sprite.h"
#include "presentation/sprite_base.h"
#include "presentation/widgets/basic_slider.h"
#include "screen_kit/kit_button.h"
#include "screens/screen_catalogue.h"
#include "screens/toolbar_window.h"

class VelaScenario;

// Where the toolbar sits among the root job's children.
inline constexpr int32_t kVelaToolbarPriority = 40000;

enum VelaToolbarButton : int32_t {
  kToolbarSystem = 0,
  kToolbarMute = 1,
  kToolbarVolumeDown = 2,
  kToolbarVolumeUp = 3,
  kToolbarSave = 4,
  kToolbarLoad = 5,
  kToolbarQuickSave = 6,
  kToolbarQuickLoad = 7,
  kToolbarHistory = 8,
  kToolbarStop = 9,
  kToolbarAutoplay = 10,
  kToolbarSkip = 11,
  kToolbarPin = 12,
  kToolbarButtonCount = 13,
};

// What the engine's trees say this frame, which decides the buttons.
struct VelaToolbarConditions {
  bool history_browsing = false;  // local "/system/history/active" is not 0
  bool replay = false;            // "%memory%" is not 0: a gallery replay
  bool auto_play = false;         // system "avg/auto_play/state" is 1
  bool skipping = false;          // skip-to-menu: the skip level is above 4
  bool quick_saved = false;       // global "/hanamuroi/system/qsaved" is 1

  static VelaToolbarConditions Read(VelaScenario& engine);
};

// Whether button index may be used under the conditions; the buttons of the
// system menu, the save, load and history screens also need the game to
// have them.
bool VelaToolbarButtonEnabled(int32_t index, const VelaToolbarConditions& conditions, const VelaScreenSet& screens);

class VelaToolbar : public VelaSprite {
 public:
  static constexpr const char* kLayoutPicture = "pic/parts/toolbar/toolbar.pgx";
  static constexpr const char* kBarPicture = "pic/parts/toolbar/bar.pgx";
  static constexpr const char* kButtonPicture = "pic/parts/toolbar/buttons.pgx";
  static constexpr const char* kKnobPicture = "pic/parts/toolbar/pick.pgx";
  static constexpr const char* kSliderPicture = "pic/parts/toolbar/sld_bar.pgx";
  static constexpr const char* kTipPicture = "pic/parts/toolbar/tips.pgx";
  static constexpr const char* kAutoWindowPicture = "pic/parts/toolbar/auto_win.pgx";
  static constexpr const char* kHistoryWindowPicture = "pic/parts/toolbar/his_win.pgx";

  // The state counter's tag.
  enum Tag : int32_t { kHidden = 0, kSlidingIn = 1, kShown = 2, kSlidingOut = 3, kHeld = 4 };
  static constexpr int32_t kSlideInMs = 200;
  static constexpr int32_t kSlideOutMs = 300;
  static constexpr int32_t kAwayMs = 500;
  static constexpr int32_t kNearMargin = 10;  // the pointer this close brings the bar in
  static constexpr int32_t kStayMargin = 20;  // and this close keeps it
  static constexpr int32_t kTipDelayMs = 500;
  static constexpr int32_t kQuickTipDelayMs = 50;  // after a tip shown a moment ago
  static constexpr int32_t kRecentTipMs = 1500;
  static constexpr int32_t kMinVolume = -10;
  static constexpr int32_t kMaxVolume = 0;

  // screens: the screens the game has (VelaScreenCatalogue::Available).
  VelaToolbar(VelaScenario* engine, const VelaScreenSet& screens);

  // Reads the position and the pin from the configuration and makes the
  // parts; false when a picture is missing.
  bool Build();

  bool IsAtTop() const { return at_top_; }
  bool IsPinned() const { return pinned_; }
  int32_t GetTag() const { return state_.GetTag(); }
  VelaPoint ShownPos() const { return shown_; }
  VelaPoint HiddenPos() const { return hidden_; }
  // The bar's rectangle on the screen when shown.
  VelaRect ShownRect() const;
  VelaKitButton* Button(int32_t index) const { return buttons_[index].get(); }
  VelaBasicSlider* Slider() const { return slider_.get(); }
  IGSpriteBg* Tip() const { return tip_.get(); }
  // The tip shown now, -1 when none.
  int32_t ShownTip() const { return shown_tip_; }
  VelaToolbarWindow* AutoWindow() const { return auto_window_.get(); }
  VelaToolbarWindow* HistoryWindow() const { return history_window_.get(); }

  void OnFrame() override;

 private:
  bool BuildButtons(IGBg* layout, IGBg* faces);
  bool BuildSlider(IGBg* layout);
  void EnableButtons(const VelaToolbarConditions& conditions);
  void TakeFunctionKeys(const VelaToolbarConditions& conditions);
  void RunActions(const VelaToolbarConditions& conditions);
  void RunAction(int32_t index, const VelaToolbarConditions& conditions);
  void StepVolume(int32_t step);
  void FollowVolume();
  bool IsBlocked(const VelaToolbarConditions& conditions);
  void Slide(bool blocked);
  bool PointerWithin(int32_t margin);
  void ShowButtons(bool shown);
  void FollowWindows(const VelaToolbarConditions& conditions);
  void FollowTip();
  void ReleaseFocus();
  void Request(const char* name, const char* parameter = "");
  IGCDBNode* Config() const;

  VelaScenario* engine_;
  VelaScreenSet screens_;
  bool at_top_ = false;
  bool pinned_ = false;
  VelaRect bar_;     // the chosen "%bar" entry
  VelaRect layout_;  // "%bar" entry 0, which the buttons are laid out against
  VelaPoint shown_{0, 0};
  VelaPoint hidden_{0, 0};
  VelaTimeCounter state_;
  VelaTimeCounter away_;
  std::array<ref_ptr<VelaKitButton>, kToolbarButtonCount> buttons_;
  ref_ptr<IGSpriteBg> bar_sprite_;
  ref_ptr<VelaBasicSlider> slider_;
  int32_t volume_step_ = 0;
  bool sound_on_ = true;  // what the sound button last showed
  ref_ptr<IGBg> tips_;
  ref_ptr<IGSpriteBg> tip_;
  int32_t hovered_ = -1;  // the button under the pointer whose tip is due
  int32_t shown_tip_ = -1;
  VelaTimeCounter tip_clock_;
  VelaTimeCounter since_tip_;
  bool tip_seen_ = false;
  ref_ptr<VelaToolbarWindow> auto_window_;
  ref_ptr<VelaToolbarWindow> history_window_;
};
