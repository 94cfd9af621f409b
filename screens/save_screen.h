// The save and load screen: ten numbered slots a page on five pages (slots
// 1 to 50, "save/data%03d.sav"), and in load mode two more pages with the
// rotating saves of the kinds "history" and "autosave", newest first, in
// lists that scroll. Each entry shows its number, thumbnail, date and
// chapter; the information panel shows the focused entry's page text.
//
// Saving happens on the spot after a question; a load chosen is left with
// the engine's save data as its pending load, which the game flow takes up
// once the screen has closed. The screen opens on the page of the last slot
// saved into, and fades in and out through its frame host.
//
// Every file is read and checked once, when the lists are built; a file
// that is not a sound save of this game shows as damaged with its name, is
// never loaded and never deleted, and is overwritten only after a question
// that says it is damaged. A save that fails is told, and leaves the file
// it would have replaced as it was.
//
// Without the pointer: the direction keys (and the gamepad's d-pad and
// stick) move between the entries, past a page's side to the page beside
// it, up onto the page buttons and back down; the shoulder buttons (Page Up,
// Page Down) turn the pages; Return (A) chooses; Escape (B, the right
// button) closes once it is let go.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "framework/app/frame_host.h"
#include "framework/component/ref_ptr.h"
#include "framework/jobs/counter.h"
#include "framework/module_api/picture_sprite.h"
#include "presentation/text/text_sprite.h"
#include "presentation/widgets/grid_list.h"
#include "presentation/widgets/scroll_bar.h"
#include "scenario/save_data.h"
#include "screen_kit/kit_button.h"
#include "screens/save_entry.h"
#include "screens/screen_catalogue.h"
#include "storage/cdb.h"

// Puts a saved page's message into a text sprite, as the text window does
// (the player's names in place of the default ones).
using VelaPageTextWriter = std::function<void(VelaTextSprite& sprite, std::string_view text)>;

// What the screen works on.
struct VelaSaveScreenParts {
  VelaSaveData* saves = nullptr;
  IGCDBNode* global = nullptr;  // the last slot saved into ("/hanamuroi/system/lastsave")
  IGCDBNode* table = nullptr;   // the event pictures' thumbnails ("/cg/<no>/thumbnail")
  VelaPageTextWriter page_text;
};

// Runs the screen to its end: kLoadChosen when the player chose a save to
// load (it is the pending load), else kClosed.
VelaScreenOutcome VelaShowSaveLoadScreen(IGFrameHost& host, VelaSaveMode mode, const VelaSaveScreenParts& parts);

class VelaSaveScreen {
 public:
  static constexpr const char* kFolder = "pic/parts/save/";
  static constexpr int32_t kPriority = 1000;
  static constexpr int32_t kPageFadeMs = 200;
  static constexpr int32_t kCloseFadeMs = 400;
  static constexpr int32_t kScrollStepRows = 3;
  static constexpr int32_t kHistoryPage = 5;
  static constexpr int32_t kAutosavePage = 6;
  static constexpr int32_t kMostPages = 7;
  static constexpr int32_t kNoticeMs = 3000;

  VelaSaveScreen(IGFrameHost& host, VelaSaveMode mode, const VelaSaveScreenParts& parts);
  // Every sprite leaves the root job, however the screen ended.
  ~VelaSaveScreen();
  VelaSaveScreen(const VelaSaveScreen&) = delete;
  VelaSaveScreen& operator=(const VelaSaveScreen&) = delete;

  // Reads the pictures, lists and checks every file, and builds the screen
  // outside the root job. False without its pictures (the picture manager
  // reports which) or its engine part.
  bool Build();
  // Shows the screen on the page of the last save, with its fade.
  void Open();
  // One pass of the main loop, ending with a frame: false once the screen
  // is to close (the close button, the cancel input let go, a load chosen).
  bool Poll();
  // The fade out; the global data is saved.
  void Close();
  VelaScreenOutcome Run();

  // ---- what the tests look at ---------------------------------------------------
  int32_t PageCount() const { return page_count_; }
  int32_t CurrentPage() const { return current_; }
  const std::vector<VelaSaveEntry>& Entries(int32_t page) const { return pages_[page].entries; }
  VelaGridList* List(int32_t page) const { return pages_[page].list.get(); }
  VelaScrollBar* ScrollBar(int32_t page) const { return pages_[page].bar.get(); }
  VelaKitButton* PageButton(int32_t page) const { return pages_[page].tab.get(); }
  VelaKitButton* ScrollButton(int32_t page, bool down) const {
    return (down ? pages_[page].down : pages_[page].up).get();
  }
  VelaKitButton* CloseButton() const { return close_.get(); }
  VelaSaveEntryButton* EntryButton(int32_t page, int32_t index) const;
  bool LoadChosen() const { return load_chosen_; }
  // The panel: the entry it shows (page and index; -1 when none) and its
  // parts.
  int32_t PanelPage() const { return panel_.page; }
  int32_t PanelIndex() const { return panel_.index; }
  IGSpriteBg* PanelFrame() const { return panel_.frame.get(); }
  IGSpriteBg* PanelThumbnail() const { return panel_.thumbnail.get(); }
  IGSpriteBg* PanelText() const { return panel_.text.get(); }
  IGSprite* TitleBar() const { return title_bar_.get(); }
  IGSprite* TitleText() const { return title_.get(); }

 private:
  struct Page {
    std::vector<VelaSaveEntry> entries;
    ref_ptr<VelaGridList> list;
    ref_ptr<VelaKitButton> tab;
    ref_ptr<VelaScrollBar> bar;
    ref_ptr<VelaKitButton> up;
    ref_ptr<VelaKitButton> down;
  };
  struct Panel {
    ref_ptr<VelaSprite> root;
    ref_ptr<IGSpriteBg> frame;
    ref_ptr<IGSprite> number;
    ref_ptr<IGSpriteBg> thumbnail;
    ref_ptr<IGSpriteBg> title;
    ref_ptr<IGSpriteBg> text;
    int32_t page = -1;
    int32_t index = -1;
  };

  bool LoadPictures();
  void ReadSlotEntries();
  void ReadRotatingEntries(int32_t page, const char* kind);
  void BuildSprites();
  void BuildPage(int32_t page);
  void BuildScrollElements(int32_t page);
  void BuildPanel();
  ref_ptr<VelaUIButton> MakeEntry(int32_t page, int32_t index);
  VelaRect LayoutRect(const char* layer, int32_t index, VelaRect fallback) const;

  // Shows or hides a page; shown, its remembered entry takes the focus when
  // focus_entry says so.
  void ShowPage(int32_t page, bool shown, bool focus_entry);
  void SwitchPage(int32_t page, int32_t focus);
  void KeepAndStep();
  void Fade(int32_t ms);
  void OnEdge(int32_t page, VelaGridDirection direction, int32_t index);

  void UpdateTitle();
  void UpdatePanel(bool force);
  void ShowPanel(int32_t page, int32_t index);
  void CheckNextState();
  bool ActOnConfirmation();
  void Save(VelaSaveEntry& entry);
  bool Load(VelaSaveEntry& entry);
  void Tell(const char* message);
  void FollowPageButtons();
  void FollowScrollButtons();
  void FollowKeys();
  int32_t PageTurn(IGInput* input) const;
  void WatchCancel();
  bool DialogOpen() const;
  void Refresh();

  IGFrameHost& host_;
  VelaSaveMode mode_;
  VelaSaveScreenParts parts_;
  VelaSavePictures pictures_;
  int32_t page_count_ = 0;
  int32_t current_ = 0;
  std::array<Page, kMostPages> pages_;
  ref_ptr<VelaSprite> screen_;
  ref_ptr<IGSpriteBg> background_;
  ref_ptr<IGSpriteBg> title_bar_;
  ref_ptr<IGSpriteBg> title_;
  ref_ptr<VelaKitButton> close_;
  Panel panel_;
  VelaSize cell_{0, 0};
  ref_ptr<IGJob> modal_before_;
  bool modal_set_ = false;
  bool title_opening_ = false;
  VelaTimeCounter title_clock_;
  bool saved_this_opening_ = false;
  bool load_chosen_ = false;
  bool refresh_ = false;
  // The cancel input went down while no dialog was open: its release closes
  // the screen (a release after a dialog answered on the press does not).
  bool cancel_armed_ = false;
};
