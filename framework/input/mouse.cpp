/*
 * Tracks three pointer buttons and the wheel from window messages, and turns them into per-frame
 * flags in Update. OnMessage queues flags through Press, Release and CancelPresses, and Update
 * moves them into the flags GetButton reads. Update also reads the pointer position in game
 * coordinates through the display, or runs one step of a smooth move that SetPos started. The
 * keeper job sits in the root job's tree and shows or hides the system pointer every frame, based
 * on how long the mouse has gone without moving.
 */
#include "framework/input/mouse.h"

#include <algorithm>

#include "framework/component/guids.h"
#include "framework/component/interface_mng.h"
#include "framework/jobs/root_job.h"
#include "framework/module_api/display.h"
#include "platform/input_state.h"

namespace {

constexpr int32_t kSmoothMoveMs = 200;
constexpr int32_t kBlinkMs = 600;
constexpr int32_t kBlinkStepMs = 150;
// The game screen's size when no display says otherwise.
constexpr int32_t kGameWidth = 800;
constexpr int32_t kGameHeight = 600;

// The index of the three buttons the mouse follows; -1 for the others (the
// thumb buttons), which it leaves alone.
int ButtonIndex(uintptr_t wparam) {
  switch (wparam) {
    case platform::kPointerLeft:
      return 0;
    case platform::kPointerRight:
      return 1;
    case platform::kPointerMiddle:
      return 2;
    default:
      return -1;
  }
}

}  // namespace

// ---- the keeper ----------------------------------------------------------------

bool VelaMouseKeeper::ShownAfter(int32_t idle_ms, int32_t hide_delay_ms) {
  // A hide delay of 0 or less keeps the pointer shown. With a 5000 ms delay, idle 5200 gives blink
  // step 1 (hidden), idle 5400 gives step 2 (shown), and from idle 5600 the pointer stays hidden.
  if (hide_delay_ms <= 0 || idle_ms <= hide_delay_ms) return true;
  int32_t blinking = idle_ms - hide_delay_ms;
  if (blinking >= kBlinkMs) return false;
  return (blinking / kBlinkStepMs) % 2 == 0;  // hidden in the odd steps
}

void VelaMouseKeeper::OnFrame() {
  // Any movement the mouse reported in its last update restarts the idle time.
  if (mouse_ && mouse_->Moved()) RestartIdle();
  shown_ = ShownAfter(idle_.Get(), hide_delay_);
  // Every frame, so that the state is exact whatever other code did.
  platform::ShowPointer(shown_);
}

// ---- the mouse -------------------------------------------------------------------

VelaMouse::VelaMouse() : keeper_(new VelaMouseKeeper(this)) {
  // The keeper only runs when a root job exists to take it.
  if (ref_ptr<IGRootJob> root = VelaGetSingleton<IGRootJob>(vela_id::kRootJob)) root->AddChild(keeper_.get(), 0);
}

VelaMouse::~VelaMouse() {
  Attach(nullptr);
  // Once forgotten, the keeper no longer calls into this mouse, which is being destroyed, even if
  // it runs again before it leaves the tree.
  keeper_->Forget();
  if (keeper_->HasParent()) keeper_->Remove();
}

void VelaMouse::Attach(IGWindow* window) {
  // The old window's callback is taken off before switching, so messages never reach this mouse
  // twice.
  if (window_ && callback_) window_->RemoveCallback(callback_.get());
  callback_ = nullptr;
  window_ = window;
  if (!window_) return;
  callback_ = ref_ptr<IGWindowCallback>(
      new VelaClassCallBackProc_mr5<VelaMouse, long, platform::NativeWindow, uint32_t, uintptr_t, intptr_t,
                                    VelaWindowCallbackInfo&>(this, &VelaMouse::OnMessage));
  window_->AddCallback(callback_.get());  // at the front
}

long VelaMouse::OnMessage(platform::NativeWindow, uint32_t message, uintptr_t wparam, intptr_t,
                          VelaWindowCallbackInfo&) {
  const bool button_message = message == platform::kMsgButtonDown || message == platform::kMsgButtonDoubleClick ||
                              message == platform::kMsgButtonUp;
  // Thumb-button messages end here, so Press and Release only ever get indices 0-2.
  if (button_message && ButtonIndex(wparam) < 0) return 0;
  switch (message) {
    case platform::kMsgButtonDown:
      Press(ButtonIndex(wparam), kButtonWentDown);
      break;
    case platform::kMsgButtonDoubleClick:
      Press(ButtonIndex(wparam), kButtonDoubleClick);
      break;
    case platform::kMsgButtonUp:
      Release(ButtonIndex(wparam));
      break;
    case platform::kMsgWheel:
      // The wheel amount is taken from wparam as a signed value and summed until the next Update.
      wheel_sum_ += static_cast<int32_t>(static_cast<intptr_t>(wparam));
      break;
    case platform::kMsgActivateApp:
      if (wparam == 0) CancelPresses();  // the capture goes with the focus
      break;
    default:
      break;
  }
  return 0;  // others see the message too
}

void VelaMouse::Press(int index, uint32_t flag) {
  if (buttons_[index].down) {
    // A second press of a button already down: every press in progress ends.
    CancelPresses();
    return;
  }
  platform::CapturePointer(true);
  buttons_[index].down = true;
  buttons_[index].queued |= flag;
}

void VelaMouse::Release(int index) {
  // A release without a recorded press, such as one after CancelPresses, adds no flag.
  if (!buttons_[index].down) return;
  buttons_[index].down = false;
  platform::CapturePointer(false);
  buttons_[index].queued |= kButtonWentUp;
}

void VelaMouse::CancelPresses() {
  bool any = false;
  for (Button& button : buttons_) {
    if (!button.down) continue;
    button.down = false;
    button.queued |= kButtonLost;
    any = true;
  }
  if (any) platform::CapturePointer(false);
}

uint32_t VelaMouse::GetButton(int32_t index) {
  if (buttons_consumed_ || index < 0 || index >= static_cast<int32_t>(buttons_.size())) return 0;
  // These are the flags the last Update built, not the messages queued since.
  return buttons_[index].flags;
}

void VelaMouse::SetHideDelay(int32_t ms) {
  keeper_->SetHideDelay(ms);
  keeper_->RestartIdle();
}

void VelaMouse::ResetIdle() { keeper_->RestartIdle(); }

VelaPoint VelaMouse::ReadPointer() {
  VelaPoint point;
  // Without a window the point is default-constructed.
  if (!window_) return point;
  platform::GetPointerPosition(window_->GetHandle(), &point.x, &point.y);
  ref_ptr<IGDisplay> display = VelaGetSingleton<IGDisplay>(vela_id::kDisplay);
  return display ? display->WindowToGame(point) : point;
}

void VelaMouse::PlacePointer(const VelaPoint& game_point) {
  if (!window_) return;
  ref_ptr<IGDisplay> display = VelaGetSingleton<IGDisplay>(vela_id::kDisplay);
  VelaPoint point = display ? display->GameToWindow(game_point) : game_point;
  platform::MovePointer(window_->GetHandle(), point.x, point.y);
  // The placement is recorded in window coordinates, so the next step can tell whether the pointer
  // has moved since.
  if (smooth_) smooth_->placed = point;
}

// One step of a smooth move; false when the move is over.
bool VelaMouse::SmoothMoveStep() {
  VelaPoint now;
  platform::GetPointerPosition(window_->GetHandle(), &now.x, &now.y);
  if (!(now == smooth_->placed)) return false;  // the player took the pointer
  int32_t t = std::min(smooth_->time.Get(), kSmoothMoveMs);
  if (smooth_->arrived) return false;
  smooth_->arrived = t == kSmoothMoveMs;  // the last step lands on the target
  // At t = 100 ms, f = -0.5 and s = 0.75, so a move from x 0 to x 100 places x 75 (75.5
  // truncated). At t = 200 ms, s = 1 and the pointer lands on the target.
  double f = static_cast<double>(t - kSmoothMoveMs) / kSmoothMoveMs;
  double s = 1.0 - f * f;  // quadratic ease-out
  VelaPoint point{static_cast<int32_t>((1 - s) * smooth_->start.x + s * smooth_->target.x + 0.5),
                  static_cast<int32_t>((1 - s) * smooth_->start.y + s * smooth_->target.y + 0.5)};
  PlacePointer(point);
  pos_ = point;
  return true;
}

void VelaMouse::Update(bool) {
  for (Button& button : buttons_) {
    // A button held across frames shows kButtonStillDown each frame, along with any queued flags.
    button.flags = button.queued | (button.down ? uint32_t{kButtonStillDown} : 0u);
    button.queued = 0;
  }
  wheel_ = wheel_sum_;
  wheel_sum_ = 0;
  // ConsumeButtons lasts only until this point, one frame.
  buttons_consumed_ = false;

  last_pos_ = pos_;
  if (smooth_ && window_ && SmoothMoveStep()) {
    // pos_ follows the move
  } else {
    // Once the move ends, or when there is none, the position comes from the window system again.
    smooth_.reset();
    pos_ = ReadPointer();
  }
  moved_ = force_moved_ || !(pos_ == last_pos_);
  force_moved_ = false;
}

void VelaMouse::SetPos(int32_t x, int32_t y, bool smooth) {
  VelaPoint target{x, y};
  // A pointer the player moved this frame ignores the request, as do calls with no window.
  if (!window_ || moved_) return;  // the player's own move wins
  int32_t width = kGameWidth, height = kGameHeight;
  if (ref_ptr<IGDisplay> display = VelaGetSingleton<IGDisplay>(vela_id::kDisplay))
    display->GetMode(&width, &height, nullptr, nullptr);
  if (x < 0 || y < 0 || x >= width || y >= height || target == pos_) return;
  if (!smooth) {
    smooth_.reset();
    // pos_ catches up with the new place at the next Update.
    PlacePointer(target);
    return;
  }
  // The new move's time counter starts at 0 here, so it runs 200 ms from this call.
  smooth_ = std::make_unique<SmoothMove>();
  smooth_->start = pos_;
  smooth_->target = target;
  // The position read now lets the first step check that the pointer has not moved since this
  // call.
  platform::GetPointerPosition(window_->GetHandle(), &smooth_->placed.x, &smooth_->placed.y);
}
