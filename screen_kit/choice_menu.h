// The choice menu: a column of buttons centred on the screen, one per shown
// item of the menu description, each with its number badge and its text.
// It opens over 500 ms and closes over 1500 ms; only in between does it take
// input (mouse, keys and gamepad through the buttons' navigation). No item
// has the focus until the player gives it one (an arrow key starts from the
// first item, the pointer takes the item it rests on), so that Return
// pressed to read on never chooses an item the player has not seen. The
// chosen item's id goes to the description's "result/id".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "framework/jobs/counter.h"
#include "framework/module_api/picture_sprite.h"
#include "presentation/sprite_parts.h"
#include "presentation/text/text_sprite.h"
#include "presentation/widgets/basic_button.h"
#include "screen_kit/story_window.h"

inline constexpr const char kVelaMenuItemPicture[] = "pic/parts/frame/win_menu_base.pgx";
inline constexpr const char kVelaMenuBadgePicture[] = "pic/parts/frame/win_menu_no.pgx";

// A parts sprite that shows a cell of its picture by its state names: the
// cells off, off with focus, on, disabled ("disable" wins, then "on", then
// "focus"). On with focus shows the on cell.
class VelaStateCellSprite final : public VelaSpriteImpl<IGSpriteParts> {
 public:
  enum Cell : int32_t { kOff = 0, kOffFocus = 1, kOn = 2, kDisabled = 3 };

  explicit VelaStateCellSprite(IGBg* picture);
  void SetState(const char* names) override;
  void AddState(const char* names) override;
  void RemoveState(const char* names) override;
  const char* GetStateName(int32_t index) override { return states_->GetStateName(index); }
  bool HasState(const char* name) override { return states_->HasState(name); }
  int32_t GetPartNames(const char**, int32_t) override { return 0; }
  bool HasParts() override { return false; }
  int32_t ShownCell() const { return cell_; }

 private:
  void ShowCell();

  ref_ptr<VelaSpriteParts> states_;
  ref_ptr<IGSpriteBg> picture_;
  std::vector<VelaRect> cells_;
  int32_t cell_ = kOff;
};

class VelaChoiceMenu final : public VelaSpriteImpl<IGSprite>, public IGStoryMenu {
 public:
  static constexpr int32_t kOpenMs = 500;
  static constexpr int32_t kCloseMs = 1500;
  static constexpr int32_t kCentreX = 400;
  static constexpr int32_t kCentreY = 240;
  static constexpr int32_t kRowStep = 60;
  static constexpr int32_t kTextWidth = 400;

  explicit VelaChoiceMenu(VelaStoryPictures pictures = VelaLoadStoryPicture);
  ~VelaChoiceMenu() override;

  // ---- IGStoryMenu ------------------------------------------------------------------
  IGSprite* Sprite() override { return this; }
  void Build(IGCDBNode* menu) override;
  void Open() override { SetMenuState("open"); }
  void Close() override { SetMenuState("close"); }
  bool IsEffectRunning() override { return !state_.empty(); }
  bool IsDone() override { return done_; }

  // Whether the owner lets the items take input while the menu is idle.
  void SetInputAllowed(bool allowed) { input_allowed_ = allowed; }
  const std::string& State() const { return state_; }

  struct Entry {
    ref_ptr<VelaBasicButton> button;
    ref_ptr<VelaStateCellSprite> badge;
    ref_ptr<VelaTextSprite> text;
    ref_ptr<VelaTextSprite> number;
    int32_t index = 0;
    bool is_default = false;
    int32_t id = 0;
  };
  const std::vector<Entry>& Entries() const { return entries_; }

  void OnFrame() override;

 private:
  Entry MakeEntry(IGCDBNode* item, int32_t id, int32_t index);
  static ref_ptr<VelaTextSprite> NumberText(int32_t number, const VelaRect& badge);
  void SetMenuState(const char* state);
  void PlaceItems();
  void SetItemsAlpha(uint8_t alpha);
  void SetItemsTakeInput(bool take);
  void LinkNavigation();
  void TakeChoice();
  void SyncBadges();
  void ClearEntries();

  VelaStoryPictures pictures_;
  ref_ptr<IGCDBNode> menu_;
  std::vector<Entry> entries_;
  bool done_ = false;
  bool input_allowed_ = true;
  std::string state_;
  VelaTimeCounter counter_;
};
