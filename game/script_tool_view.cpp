/*
 * Gives the script tool a view of the running game: a log panel drawn over the root job, frame
 * stepping and waits that keep the host running, the game window's title and stacking, and the end
 * and back inputs. ShowLog makes the panel on first use and appends to a single growing log.
 * HideLog removes the panel and forgets the log, so the next ShowLog starts fresh. The waits call
 * Step, so the game keeps drawing and reading input while the tool waits.
 */
#include "game/script_tool_view.h"

#include "framework/app/app.h"
#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/input/input_device.h"
#include "framework/jobs/counter.h"
#include "framework/jobs/root_job.h"
#include "framework/module_api/picture_sprite.h"
#include "framework/module_api/sound.h"
#include "framework/window/window.h"
#include "platform/keys.h"
#include "platform/window_system.h"
#include "presentation/text/text_sprite.h"

namespace {

constexpr uint32_t kBackspace = 8;  // the input codes of virtual keys
constexpr uint32_t kEscape = 27;
constexpr int32_t kMiddleButton = 2;

platform::NativeWindow GameWindow() {
  // Without the window singleton the handle is null, and the platform calls get that null as it
  // is.
  ref_ptr<IGWindow> window = VelaGetSingleton<IGWindow>(vela_id::kWindow);
  return window ? window->GetHandle() : nullptr;
}

}  // namespace

VelaGameToolView::VelaGameToolView(IGFrameHost& host) : host_(host) {}

bool VelaGameToolView::Released(uint32_t code) const {
  IGInput* input = host_.Input();
  // Only a release counts; a key that is simply held down does not.
  return input && (input->GetState(code) & kInputReleased) != 0;
}

VelaGameToolView::~VelaGameToolView() { HideLog(); }

void VelaGameToolView::ShowLog(std::string_view text, int32_t priority) {
  IGRootJob* root = host_.RootJob();
  if (!root) return;
  if (!panel_) {
    // An opaque screen of its own: what stood there before (the logo, the
    // story) does not show through.
    ref_ptr<IGFillSprite> backdrop = VelaCreate<IGFillSprite>(vela_id::kFillSpriteClass);
    if (!backdrop) return;
    backdrop->SetColor(12, 18, 36, 255);
    backdrop->SetSize(kScreenWidth, kScreenHeight);
    text_ = ref_ptr<VelaTextSprite>(new VelaTextSprite());
    text_->SetPos(kLogLeft, kLogTop, 0);
    text_->SetSize(kLogWidth, kLogHeight);
    // The text sits on the backdrop at priority 1, inside one panel that is added and removed as a
    // whole.
    backdrop->AddChild(text_.get(), 1);
    panel_ = backdrop;
    // The priority is used only when the panel is first made; the priority of later calls is
    // ignored.
    root->AddChild(panel_.get(), priority);
  }
  log_ += text;
  text_->Clear();  // (the fonts too)
  VelaTextFonts fonts;
  fonts.body_font_set = fonts.ruby_font_set = vela_id::kScreenFontSet;
  text_->SetFonts(fonts);
  // The whole log is written again each time, through "%s" so that percent signs in the log are
  // not read as format codes.
  text_->SetText("%s", log_.c_str());
  // The text is shown complete at once instead of being revealed.
  text_->FinishReveal();
}

void VelaGameToolView::HideLog() {
  if (panel_ && panel_->HasParent()) panel_->Remove();
  panel_ = nullptr;
  text_ = nullptr;
  log_.clear();
}

void VelaGameToolView::Step() { host_.Step(); }

void VelaGameToolView::Wait(int32_t ms) {
  VelaTimeCounter since;
  while (since.Get() < ms) Step();
}

void VelaGameToolView::WaitForKeyPress() {
  IGInput* input = host_.Input();
  if (!input) return;
  while (input->AnyDown()) Step();
  // The do-while steps at least once before it checks for a press.
  do Step();
  while (!input->AnyPressed());
}

std::string VelaGameToolView::WindowTitle() { return platform::GetWindowTitle(GameWindow()); }

void VelaGameToolView::SetWindowTitle(std::string_view title) {
  platform::SetWindowTitle(GameWindow(), std::string(title));
}

void VelaGameToolView::BringToFront(bool topmost) {
  platform::SetWindowTopmost(GameWindow(), topmost);
  // The window is raised only when it is made topmost; clearing topmost leaves the stacking order
  // as it is.
  if (topmost) platform::RaiseWindow(GameWindow());
}

// Backspace always ends; Escape ends only while waiting.
bool VelaGameToolView::EndKeyReleased(bool waiting) { return Released(kBackspace) || (waiting && Released(kEscape)); }

bool VelaGameToolView::BackKeyReleased() {
  IGMouse* mouse = host_.Mouse();
  return mouse && (mouse->GetButton(kMiddleButton) & kButtonWentUp) != 0;
}

void VelaGameToolView::StopMusic() {
  // When there is no music manager, there is nothing to stop.
  if (IGMusicMng* music = host_.Music()) music->Stop(0);
}
