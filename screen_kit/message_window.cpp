/*
 * Builds notice windows from one stretchable frame picture. The frame's %text layer gives the text
 * area, and the border (picture size minus text area) is added to whatever text size is needed.
 * Create renders the message and stretches the frame around it. CreateSized stretches the frame to
 * a fixed size and leaves an empty text sprite to fill. Both end in ShowFrame, which puts the
 * picture in a child sprite and sizes the window to it.
 */
#include "screen_kit/message_window.h"

#include <algorithm>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "presentation/bg_info.h"
#include "presentation/bg_mng.h"
#include "screen_kit/text_picture.h"

namespace {

constexpr int32_t kTextMargin = 5;
// What a notice leaves free at the screen's sides.
constexpr int32_t kScreenEdge = 16;

VelaTextFonts OrDialogSpec(const VelaTextFonts& fonts) {
  // A body set equal to an empty GUID means no fonts were given, so the dialogs' fonts replace the
  // whole set, not only the body.
  return fonts.body_font_set == VelaGUID() ? VelaDialogFonts() : fonts;
}

}  // namespace

VelaStretchedFrame VelaMakeStretchedFrame(int32_t text_width, int32_t text_height) {
  VelaStretchedFrame frame;
  ref_ptr<IGBg> source = VelaLoadBg(VelaMessageWindow::kFramePicture);
  if (!source) return frame;
  const VelaRect text = VelaBgInfo(source.get()).GetLayerRectOrFrame("%text", 0);
  // Example: a 400x200 frame with a 360x160 text area, asked for 100x40 of text, gives a 140x80
  // picture. Negative text sizes count as zero.
  const int32_t width = std::max(text_width, 0) + source->GetWidth() - text.Width();
  const int32_t height = std::max(text_height, 0) + source->GetHeight() - text.Height();
  frame.picture = MakeZoomedBg(source.get(), nullptr, width, height);
  frame.text = VelaRect{text.left, text.top, text.left + std::max(text_width, 0), text.top + std::max(text_height, 0)};
  return frame;
}

// The message in centred lines, as wide as the screen lets it be: every
// notice can be read whole.
bool VelaMessageWindow::Create(const char* message, const VelaTextFonts& fonts) {
  ref_ptr<IGBg> source = VelaLoadBg(kFramePicture);
  if (!source) return false;
  const int32_t frame_width = source->GetWidth() - VelaBgInfo(source.get()).GetLayerRectOrFrame("%text", 0).Width();
  // With the 800-pixel screen, 16 pixels free at each side and, say, a 40-pixel border, lines may
  // be up to 728 pixels wide.
  const int32_t widest = kVelaDialogScreenWidth - 2 * kScreenEdge - frame_width;
  ref_ptr<IGBg> drawn = VelaRenderDialogText(message, OrDialogSpec(fonts), widest, kTextMargin);
  if (!drawn) return false;
  VelaStretchedFrame frame = VelaMakeStretchedFrame(drawn->GetWidth(), drawn->GetHeight());
  if (!frame.picture) return false;
  frame.picture->Blt(drawn.get(), frame.text.left, frame.text.top, 255, nullptr, nullptr, nullptr);
  return ShowFrame(frame.picture.get());
}

bool VelaMessageWindow::CreateSized(int32_t width, int32_t height, const VelaTextFonts& fonts) {
  ref_ptr<IGBg> source = VelaLoadBg(kFramePicture);
  if (!source) return false;
  const VelaRect text = VelaBgInfo(source.get()).GetLayerRectOrFrame("%text", 0);
  ref_ptr<IGBg> picture = MakeZoomedBg(source.get(), nullptr, width, height);
  if (!picture || !ShowFrame(picture.get())) return false;
  text_ = ref_ptr<VelaTextSprite>(new VelaTextSprite());
  text_->SetFonts(OrDialogSpec(fonts));
  text_->SetBaseAttrib(text_->GetAttrib());
  text_->SetMargins(kTextMargin, kTextMargin, kTextMargin, kTextMargin);
  text_->SetPos(text.left, text.top, 0);
  text_->SetSize(std::max(width - (source->GetWidth() - text.Width()), 0),
                 std::max(height - (source->GetHeight() - text.Height()), 0));
  AddChild(text_.get(), 10);
  return true;
}

bool VelaMessageWindow::ShowFrame(IGBg* picture) {
  frame_ = VelaCreate<IGSpriteBg>(vela_id::kSpriteBgClass);
  if (!frame_) return false;
  frame_->SetBg(picture);
  SetSize(picture->GetWidth(), picture->GetHeight());
  AddChild(frame_.get(), 0);
  return true;
}
