// The settings screen's window: the frame "cfg_window.pgx" stretched around
// a page's rows, with the default, OK and cancel buttons kept at their
// distance from its bottom-right corner, and the tabs that change the page
// (where the frame marks them with "%tab" entries 0 to 2).
//
// The window is built for one page at a time; building another page keeps
// the buttons and the tabs (and with them the focus) and replaces the rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "framework/jobs/counter.h"
#include "framework/module_api/picture_sprite.h"
#include "presentation/sprite_base.h"
#include "screen_kit/kit_button.h"
#include "screen_kit/message_window.h"
#include "screens/config_pages.h"
#include "screens/config_rows.h"

class VelaConfigWindow final : public VelaSprite {
 public:
  static constexpr const char* kFramePicture = "pic/parts/config/cfg_window.pgx";
  static constexpr const char* kTabPicture = "pic/parts/config/cfg_tab.pgx";
  static constexpr const char* kButtonPicture = "pic/parts/common/cmn_buttons.pgx";
  static constexpr int32_t kDefaultButton = 6;
  static constexpr int32_t kOkButton = 2;
  static constexpr int32_t kCancelButton = 3;
  // The screen the window stays on.
  static constexpr int32_t kScreenWidth = 800;
  static constexpr int32_t kScreenHeight = 600;
  // The text sample stays this long once it is all shown.
  static constexpr int32_t kTextSampleMs = 2000;
  static constexpr char kTextSample[] = "この速さで、文章が一文字ずつ表示されます。";

  // context.window is set to the window itself.
  VelaConfigWindow(const VelaConfigRowContext& context, std::vector<VelaSpeaker> speakers);

  // Lays the page out; false when a picture is missing (the picture manager
  // reports which).
  bool Build(VelaConfigPage page);
  VelaConfigPage Page() const { return page_; }
  VelaSize ContentSize() const { return content_; }
  // The content area, in the window's pixels.
  VelaRect TextArea() const { return text_; }

  size_t RowCount() const { return rows_.size(); }
  VelaConfigRow* Row(size_t index) const { return rows_[index].get(); }
  VelaKitButton* DefaultButton() const { return default_.get(); }
  VelaKitButton* OkButton() const { return ok_.get(); }
  VelaKitButton* CancelButton() const { return cancel_.get(); }
  // The tab of a page, null when the frame has none.
  VelaKitButton* Tab(VelaConfigPage page) const { return tabs_[static_cast<int32_t>(page)].get(); }

  // The first row's control, where the keys start (null for none).
  IGSprite* FirstControl() const;
  // Whether a row is busy (a list open, a key awaited).
  bool AnyRowBusy() const;
  // The first sample a row asked for since the last call ("" for none).
  std::string TakeSample();
  // Every row of the page to its default.
  void SetDefaults();
  // The sample text of the text speed, shown at once or revealed at the
  // message's speed, below the row that asked for it.
  void ShowTextSample(bool at_once);
  VelaMessageWindow* TextSample() const { return text_sample_.get(); }

  void OnFrame() override;

 private:
  void Clear();
  bool BuildRows(VelaConfigPage page);
  bool BuildButtons();
  void PlaceButtons(IGBg* frame, int32_t width, int32_t height);
  void FollowRows();
  void FollowTextSample();
  VelaConfigCaption* StatusRow() const;

  VelaConfigRowContext context_;
  std::vector<VelaSpeaker> speakers_;
  VelaConfigPage page_ = VelaConfigPage::kGame;
  VelaSize content_{0, 0};
  VelaRect text_{0, 0, 0, 0};
  ref_ptr<IGSpriteBg> frame_;
  std::vector<ref_ptr<VelaConfigRow>> rows_;
  ref_ptr<VelaKitButton> default_;
  ref_ptr<VelaKitButton> ok_;
  ref_ptr<VelaKitButton> cancel_;
  ref_ptr<VelaKitButton> tabs_[kVelaConfigPageCount];
  ref_ptr<VelaMessageWindow> text_sample_;
  VelaTimeCounter text_sample_clock_;
  bool text_sample_done_ = false;
  bool text_sample_closing_ = false;
};
