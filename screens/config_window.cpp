/*
 * Builds the settings window for one page and keeps it running. Build clears the old rows and text
 * sample, makes the default, OK and cancel buttons and the tabs only on the first call, and makes
 * the page's rows. It then stretches the frame picture so that its "%text" area holds the widest
 * and tallest row, and places the rows, buttons and tabs. Each frame, OnFrame holds the current
 * page's tab on, passes each row's message to the status row, flashes key rows whose keys another
 * row took, and moves the text sample through reveal, hold and close.
 */
#include "screens/config_window.h"

#include <algorithm>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "presentation/bg_info.h"
#include "presentation/bg_mng.h"
#include "screen_kit/text_window.h"

namespace {

// Higher priorities draw above lower ones: frame under rows, rows under buttons, and the text
// sample over all of them but below a row's list (100).
constexpr int32_t kFramePriority = 0;
constexpr int32_t kRowPriority = 10;
constexpr int32_t kButtonPriority = 20;
constexpr int32_t kSamplePriority = 90;
constexpr int32_t kTabCount = kVelaConfigPageCount;
// The text sample's window, as wide as the content, one line high, a little
// below its row.
constexpr int32_t kTextSampleHeight = 64;
constexpr int32_t kTextSampleGap = 4;

}  // namespace

VelaConfigWindow::VelaConfigWindow(const VelaConfigRowContext& context, std::vector<VelaSpeaker> speakers)
    : context_(context), speakers_(std::move(speakers)) {
  // Rows made from this copied context open their lists in this window; the caller's context keeps
  // its own window value.
  context_.window = this;
}

void VelaConfigWindow::Clear() {
  if (text_sample_) text_sample_->Remove();
  text_sample_ = nullptr;
  text_sample_closing_ = false;
  for (auto& row : rows_) row->Remove();
  rows_.clear();
}

bool VelaConfigWindow::Build(VelaConfigPage page) {
  Clear();
  page_ = page;
  ref_ptr<IGBg> frame = VelaLoadBg(kFramePicture);
  if (!frame || !BuildButtons() || !BuildRows(page)) return false;
  // The frame stretched so that its content area holds the rows.
  const VelaBgInfo info(frame.get());
  // Everything outside the "%text" area is margin that keeps its size. For example, a 400x300
  // frame with a 300x200 area and 500x240 content gives a 600x340 window.
  const VelaRect area = info.GetLayerRectOrFrame("%text", 0);
  const int32_t width = content_.width + frame->GetWidth() - area.Width();
  const int32_t height = content_.height + frame->GetHeight() - area.Height();
  ref_ptr<IGBg> stretched = MakeZoomedBg(frame.get(), nullptr, width, height);
  // The frame sprite is made once and reused for later pages; the HasParent check keeps it from
  // being added twice.
  if (!frame_) frame_ = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  if (!stretched || !frame_) return false;
  frame_->SetBg(stretched.get());
  if (!frame_->HasParent()) AddChild(frame_.get(), kFramePriority);
  SetSize(width, height);
  text_ = VelaRect{area.left, area.top, area.left + content_.width, area.top + content_.height};
  // At the page's place, moved in as far as it would leave the screen.
  const VelaConfigLayout& layout = VelaConfigLayoutOf(page);
  // Clamped to the screen. For example, layout x 500 with width 600 gives min(500, 200) = 200; a
  // window wider than the screen is pinned at 0.
  SetPos(std::max(0, std::min(layout.window.x, kScreenWidth - width)),
         std::max(0, std::min(layout.window.y, kScreenHeight - height)), 0);
  for (size_t i = 0; i < rows_.size(); ++i) {
    rows_[i]->SetPos(text_.left, text_.top + static_cast<int32_t>(i) * layout.row_height, 0);
    AddChild(rows_[i].get(), kRowPriority);
  }
  PlaceButtons(frame.get(), width, height);
  return true;
}

bool VelaConfigWindow::BuildRows(VelaConfigPage page) {
  const VelaConfigLayout& layout = VelaConfigLayoutOf(page);
  // Starts from the page's minimum content size, so the rows can only widen or lengthen it.
  content_ = layout.min_content;
  const std::vector<VelaConfigRowSpec> specs = VelaConfigRowsOf(page, speakers_);
  for (size_t i = 0; i < specs.size(); ++i) {
    ref_ptr<VelaConfigRow> row = VelaConfigRow::Make(specs[i], layout, context_);
    if (!row || !row->Build()) return false;
    content_.width = std::max(content_.width, row->Extent());
    // A row's bottom is its top (i times row_height) plus its parts' height. For example, row 3
    // with row_height 40 and parts 36 high ends at 156.
    content_.height = std::max(content_.height, static_cast<int32_t>(i) * layout.row_height + row->PartsHeight());
    rows_.push_back(row);
  }
  return true;
}

// The buttons and the tabs are made once and stay across pages.
bool VelaConfigWindow::BuildButtons() {
  // ok_ marks the buttons as already built, so a page switch keeps the same buttons and the focus
  // on them.
  if (ok_) return true;
  ref_ptr<IGBg> buttons = VelaLoadBg(kButtonPicture);
  default_ = VelaKitButton::Make(buttons.get(), kDefaultButton);
  ok_ = VelaKitButton::Make(buttons.get(), kOkButton);
  cancel_ = VelaKitButton::Make(buttons.get(), kCancelButton);
  if (!default_ || !ok_ || !cancel_) return false;
  for (VelaKitButton* button : {default_.get(), ok_.get(), cancel_.get()}) AddChild(button, kButtonPriority);
  // Tabs only where the frame has their places.
  ref_ptr<IGBg> frame = VelaLoadBg(kFramePicture);
  // With fewer "%tab" entries than pages, no tabs are made and tabs_ stays null, which is not a
  // failure.
  if (!frame || VelaBgInfo(frame.get()).GetLayerCount("%tab") < kTabCount) return true;
  ref_ptr<IGBg> faces = VelaLoadBg(kTabPicture);
  for (int32_t i = 0; i < kTabCount; ++i) {
    // The tab's face entry is the page's index.
    tabs_[i] = VelaKitButton::Make(faces.get(), i);
    if (!tabs_[i]) return false;
    AddChild(tabs_[i].get(), kButtonPriority);
  }
  return true;
}

// The buttons keep their distance from the bottom-right corner; the tabs
// stay where the frame has them.
void VelaConfigWindow::PlaceButtons(IGBg* frame, int32_t width, int32_t height) {
  const VelaBgInfo info(frame);
  // Buttons move by exactly the amount of stretch, so they keep their distance from the
  // bottom-right corner; tabs do not move.
  const int32_t dx = width - frame->GetWidth(), dy = height - frame->GetHeight();
  const struct {
    VelaKitButton* button;
    const char* layer;
  } buttons[] = {{default_.get(), "%default"}, {ok_.get(), "%ok"}, {cancel_.get(), "%cancel"}};
  for (const auto& [button, layer] : buttons) {
    const VelaRect place = info.GetLayerRectOrFrame(layer, 0);
    button->SetPos(place.left + dx, place.top + dy, 0);
  }
  for (int32_t i = 0; i < kTabCount; ++i) {
    if (!tabs_[i]) continue;
    const VelaRect place = info.GetLayerRectOrFrame("%tab", i);
    tabs_[i]->SetPos(place.left, place.top, 0);
  }
}

IGSprite* VelaConfigWindow::FirstControl() const {
  for (const auto& row : rows_)
    if (IGSprite* control = row->Control()) return control;
  return nullptr;
}

bool VelaConfigWindow::AnyRowBusy() const {
  return std::any_of(rows_.begin(), rows_.end(), [](const ref_ptr<VelaConfigRow>& row) { return row->IsBusy(); });
}

std::string VelaConfigWindow::TakeSample() {
  std::string first;
  // Every row is asked, so each one's request is cleared; only the first non-empty sample is kept
  // and later ones are dropped.
  for (auto& row : rows_) {
    std::string sample = row->TakeSample();
    if (first.empty()) first = std::move(sample);
  }
  return first;
}

void VelaConfigWindow::SetDefaults() {
  for (auto& row : rows_) row->SetDefault();
}

VelaConfigCaption* VelaConfigWindow::StatusRow() const {
  for (const auto& row : rows_)
    if (row->Spec().kind == VelaConfigRowKind::kStatus) return static_cast<VelaConfigCaption*>(row.get());
  return nullptr;
}

void VelaConfigWindow::OnFrame() {
  for (int32_t i = 0; i < kTabCount; ++i)
    if (tabs_[i]) tabs_[i]->SetOn(i == static_cast<int32_t>(page_));
  FollowRows();
  FollowTextSample();
}

// What the rows tell the player goes to the status line; a key taken from
// another action shows on that action's row.
void VelaConfigWindow::FollowRows() {
  VelaConfigCaption* status = StatusRow();
  for (auto& row : rows_) {
    const std::string message = row->TakeMessage();
    // A message is taken even without a status row and is then lost.
    if (!message.empty() && status) status->Show(message);
    auto* keys = dynamic_cast<VelaConfigKeys*>(row.get());
    if (!keys) continue;
    VelaKeySlot slot;
    // Each action whose key was taken flashes in the slot that TakeSwapped reports.
    for (size_t action : keys->TakeSwapped(&slot))
      for (auto& other : rows_)
        if (auto* other_keys = dynamic_cast<VelaConfigKeys*>(other.get()); other_keys && other_keys->Action() == action)
          other_keys->Flash(slot);
  }
}

void VelaConfigWindow::ShowTextSample(bool at_once) {
  if (text_sample_) text_sample_->Remove();
  text_sample_ = nullptr;
  size_t index = 0;
  while (index < rows_.size() && rows_[index]->Spec().sample != kVelaSampleText) ++index;
  if (index == rows_.size()) return;
  VelaTextFonts fonts;
  fonts.body_font_set = vela_id::kSpeakerMessageFontSets[0];
  fonts.ruby_font_set = vela_id::kSpeakerRubyFontSets[0];
  ref_ptr<VelaMessageWindow> sample(new VelaMessageWindow());
  if (!sample->CreateSized(content_.width, kTextSampleHeight, fonts)) return;
  VelaTextSprite* text = sample->Text();
  text->SetSpeed(VelaTextWindow::kMessageSpeed);
  text->SetFade(VelaTextWindow::kMessageFade);
  text->SetText("%s", kTextSample);
  text->UpdateLayout();
  // The caller passes whether the text speed is "high"; then the whole text shows at once.
  if (at_once) text->FinishReveal();
  const VelaConfigLayout& layout = VelaConfigLayoutOf(page_);
  // Just below the asking row. For example, text top 50, index 2 and row_height 40 give 50 + 120 +
  // 4 = 174.
  const int32_t below = text_.top + static_cast<int32_t>(index + 1) * layout.row_height + kTextSampleGap;
  sample->SetPos(text_.left, below, 0);
  AddChild(sample.get(), kSamplePriority);
  sample->SetEffect("open");
  text_sample_ = sample;
  // Reset so that the hold clock starts again only when this sample's reveal ends.
  text_sample_done_ = false;
  text_sample_closing_ = false;
}

// Once the sample text is all shown it stays a while, then fades out.
void VelaConfigWindow::FollowTextSample() {
  if (!text_sample_) return;
  if (text_sample_closing_) {
    // The sample is removed only after the "close" effect has finished.
    if (text_sample_->IsEffectRunning()) return;
    text_sample_->Remove();
    text_sample_ = nullptr;
    text_sample_closing_ = false;
    return;
  }
  if (!text_sample_done_ && text_sample_->Text()->IsRevealDone()) {
    text_sample_done_ = true;
    // The hold is counted from when the full text is shown, not from when the window opened.
    text_sample_clock_.Set(0, 0);
  }
  // Closing also waits for any running effect, such as "open", to end.
  if (text_sample_done_ && !text_sample_->IsEffectRunning() && text_sample_clock_.Get() >= kTextSampleMs) {
    text_sample_->SetEffect("close");
    text_sample_closing_ = true;
  }
}
