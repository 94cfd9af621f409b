// The two screens that open the game: the maker's logo with a spoken title
// call (VelaShowLogo, once at start-up), and the title screen (VelaRunTitle,
// each time the title loop comes round), which plays the title music,
// brings in the title picture, the dropping title logo and five buttons
// flying in, and returns the player's choice.
//
// Both run in the frame host they are given. The game's flow calls them
// with what they read of the game: the sum of the endings reached, and
// which of the screens behind the buttons exist.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "framework/app/frame_host.h"
#include "framework/component/ref_ptr.h"
#include "framework/module_api/picture_sprite.h"
#include "screen_kit/select_window.h"
#include "screens/screen_catalogue.h"
#include "screens/title_button.h"
#include "screens/title_logo.h"
#include "screens/title_motion.h"
#include "storage/cdb.h"

enum VelaTitleResult : int32_t {
  kTitleNone = 0,  // the title goes on
  kTitleNewGame = 1,
  kTitleLoad = 2,
  kTitleConfig = 3,
  kTitleVolume = 4,
  kTitleGallery = 5,
  kTitleQuit = 8,
};

// The buttons, by index (the "%btn" and "%parts" entry).
enum VelaTitleButtonIndex : int32_t {
  kTitleButtonNewGame = 0,
  kTitleButtonLoad = 1,
  kTitleButtonSettings = 2,
  kTitleButtonGallery = 3,
  kTitleButtonQuit = 4,
  kTitleButtonCount = 5,
};

struct VelaTitleSettings {
  // The sum of the endings reached ("exitflags"): the gallery waits for one.
  int32_t exit_flags_sum = 0;
  // The screens the game has (VelaScreenCatalogue::Available); the buttons
  // and sub-menu items of the load, configuration, volume and gallery
  // screens it does not have are disabled.
  VelaScreenSet screens;
  VelaTitleContent content;
  // The tick count the voices are drawn by (the millisecond clock when empty).
  std::function<uint32_t()> tick;
};

// Shows the logo "parts/title/torv.pgx" with a 700 ms fade and plays the
// title call: the first start (global "mirekosta/isfirst" 0, then set to 1)
// always plays voices 1 and 2 of the first set. The logo stays as the kept
// screen until the next fade replaces it.
void VelaShowLogo(IGFrameHost& host, IGCDBNode* global, const VelaTitleSettings& settings = {});

// Runs the title screen until the player chooses: kTitleNewGame, kTitleLoad,
// kTitleConfig, kTitleVolume, kTitleGallery or kTitleQuit. A title whose
// pictures are missing (the picture manager reports which), or that cannot
// wait (a host that runs no frames), gives kTitleQuit.
int32_t VelaRunTitle(IGFrameHost& host, const VelaTitleSettings& settings = {});

// The title screen's parts and its loop, one frame at a time (VelaRunTitle
// runs it whole).
class VelaTitleScreen {
 public:
  static constexpr const char* kPicture = "pic/parts/title/title.pgx";
  static constexpr const char* kButtonPicture = "pic/parts/title/title_btn.pgx";
  static constexpr const char* kLogoPicture = "pic/parts/title/title_logo.pgx";
  static constexpr const char* kBackdropPicture = "pic/parts/title/logo_bk.pgx";
  static constexpr int32_t kButtonsApartMs = 200;
  static constexpr int32_t kLogoAfterMs = 300;

  VelaTitleScreen(IGFrameHost& host, const VelaTitleSettings& settings);
  // The sprites leave the root job.
  ~VelaTitleScreen();
  VelaTitleScreen(const VelaTitleScreen&) = delete;
  VelaTitleScreen& operator=(const VelaTitleScreen&) = delete;

  // Music, the white screen and the hidden parts; false without a picture.
  bool Build();
  // The white fill fades in, the title comes through a blur; the opening
  // voices; the buttons start flying in.
  void Enter();
  // One pass of the loop: the result of a confirmed button, or kTitleNone.
  // The settings button runs its sub-menu to its end inside.
  int32_t Poll();
  int32_t Run();

  VelaTitleButton* Button(int32_t index) const { return buttons_[index].get(); }
  VelaTitleLogo* Logo() const { return logo_.get(); }
  IGSpriteBg* Picture() const { return picture_.get(); }
  // The sub-menu while it is open, else null.
  VelaSelectWindow* SubMenu() const { return sub_menu_.get(); }

 private:
  int32_t RunSubMenu(VelaTitleButton* button);
  int32_t ResultOf(int32_t index);

  IGFrameHost& host_;
  VelaTitleSettings settings_;
  ref_ptr<IGFillSprite> white_;
  ref_ptr<IGSpriteBg> picture_;
  ref_ptr<VelaTitleLogo> logo_;
  std::array<ref_ptr<VelaTitleButton>, kTitleButtonCount> buttons_;
  ref_ptr<VelaSelectWindow> sub_menu_;
  VelaTimeCounter since_entry_;
};
