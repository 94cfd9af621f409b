/*
 * Keeps a table of input codes, each bound to up to several virtual keys, and turns the keys into
 * per-code state words once per frame. Update reads every bound key through IsKeyDown, which
 * caches each key's reading for the frame and folds in the mouse buttons and wheel, then runs
 * Advance on each code to set press, hold, repeat and release bits. Queries such as GetState and
 * GetHoldTime only read what the last Update stored, and Consume makes them all read idle until
 * the next Update.
 */
#include "framework/input/input.h"

#include "framework/component/guids.h"
#include "framework/component/if_singleton.h"
#include "framework/jobs/counter.h"
#include "platform/input_state.h"
#include "platform/keys.h"

namespace {

// After the application comes to the front, keys are ignored this long, so
// that the click or key that brought it there does not act.
constexpr int32_t kBlackoutMs = 200;

// The keys ever read, before the layout's "-" key and the gamepad's.
bool InPollableTable(uint32_t key) {
  auto in = [key](uint32_t first, uint32_t last) { return key >= first && key <= last; };
  return in(1, 4) || key == 8 || key == 9 || key == 12 || key == 13 || in(16, 20) || key == 27 || in(32, 41) ||
         in(43, 57) || in(65, 90) || in(96, 135) || key == platform::VK_WHEEL_FORWARD ||
         key == platform::VK_WHEEL_BACK || in(platform::kPadFirst, platform::kPadLast);
}

}  // namespace

VelaInput::VelaInput() {
  platform::InitGamepads();
  SetDefaults();
}

bool VelaInput::IsPollable(uint32_t key) {
  // Read from the platform once, on the first call, and kept for the rest of the run.
  static const uint32_t minus = platform::MinusKey();
  return InPollableTable(key) || key == minus;
}

void VelaInput::SetDefaults() {
  using namespace platform;
  // Codes 0-255 start bound to the virtual key of the same number, all with repeat on.
  for (uint32_t key = 0; key < 256; ++key) {
    SetRepeat(key, true);
    AddKey(key, key);
  }
  // The arrows, the numeric pad's arrows, and the gamepad's directions;
  // decide and cancel also from the gamepad's A and B.
  const struct {
    uint32_t code;
    std::vector<uint32_t> keys;
  } navigation[] = {
      {kCodeUp, {VK_UP, VK_NUMPAD0 + 8, kPadUp}},
      {kCodeDown, {VK_DOWN, VK_NUMPAD0 + 2, kPadDown}},
      {kCodeLeft, {VK_LEFT, VK_NUMPAD0 + 4, kPadLeft}},
      {kCodeRight, {VK_RIGHT, VK_NUMPAD0 + 6, kPadRight}},
      {kCodeDecide, {VK_RETURN, kPadA}},
      {kCodeCancel, {VK_ESCAPE, kPadB}},
  };
  for (const auto& [code, keys] : navigation) {
    SetRepeat(code, true);
    for (uint32_t key : keys) AddKey(code, key);
  }
}

void VelaInput::AddKey(uint32_t code, uint32_t key) {
  // Keys above 255 are dropped here, so every bound key fits the 256 entries of readings_.
  if (key > 255) return;  // keys are virtual-key numbers
  bindings_[code].keys.push_back(key);
}

void VelaInput::SetRepeatTiming(int32_t delay_ms, int32_t interval_ms) {
  repeat_delay_ = delay_ms;
  // Advance divides by the interval, so an interval of 0 or less becomes 1.
  repeat_interval_ = interval_ms > 0 ? interval_ms : 1;
}

uint32_t VelaInput::GetState(uint32_t code) {
  if (consumed_) return 0;
  auto it = bindings_.find(code);
  return it == bindings_.end() ? 0 : it->second.state;
}

int32_t VelaInput::GetHoldTime(uint32_t code) {
  auto it = bindings_.find(code);
  if (consumed_ || it == bindings_.end() || !(it->second.state & kInputHeld)) return 0;
  // Measured against now_ from the last Update, not the present time.
  return now_ - it->second.press_time;
}

int32_t VelaInput::Now() const {
  IGCounter* counter = VelaIfSingleton<IGCounter>::Get(vela_id::kInputCounter);
  // With no input counter registered, time reads 0 and repeats and hold times stop advancing.
  return counter ? counter->GetTime() : 0;
}

void VelaInput::ClearKeyState() {
  platform::ClearKeys();
  for (auto& [code, binding] : bindings_) {
    binding.was_down = false;
    binding.state = 0;
    binding.repeat_count = 0;
  }
}

bool VelaInput::IsKeyDown(uint32_t key, bool readable) {
  // The cache makes a key bound to several codes read from the platform once per frame, and every
  // code sees the same result.
  if (readings_[key] >= 0) return readings_[key] == 1;
  bool down = false;
  IGMouse* mouse = frame_mouse_.get();
  switch (key) {
    case platform::VK_LBUTTON:
    case platform::VK_RBUTTON:
    case platform::VK_MBUTTON: {
      int32_t index = key == platform::VK_LBUTTON ? 0 : key == platform::VK_RBUTTON ? 1 : 2;
      uint32_t flags = mouse ? mouse->GetButton(index) : 0;
      // A press released within the frame still counts for this frame.
      down = (flags & (kButtonWentDown | kButtonStillDown | kButtonWentUp)) != 0;
      break;
    }
    case platform::VK_WHEEL_FORWARD:
      down = mouse && mouse->GetWheel() > 0;
      break;
    case platform::VK_WHEEL_BACK:
      down = mouse && mouse->GetWheel() < 0;
      break;
    default: {
      // Read even when blocked, so that a press made meanwhile is forgotten.
      platform::KeyReading reading = platform::ReadKey(key);
      down = reading.down || reading.pressed;
      break;
    }
  }
  // While blocked the key still counts as up, and that reading is what the cache keeps for the
  // frame.
  down = down && readable;
  readings_[key] = down ? 1 : 0;
  return down;
}

void VelaInput::Update(bool active) {
  now_ = Now();
  any_pressed_ = false;
  any_down_ = false;
  consumed_ = false;
  // Each inactive frame moves the blackout's start, so keys stay blocked until 200 ms after the
  // last one. Before the first inactive frame nothing is blocked.
  if (!active) {
    seen_inactive_ = true;
    inactive_time_ = now_;
  }
  bool readable = !seen_inactive_ || now_ - inactive_time_ >= kBlackoutMs;

  frame_mouse_ = VelaGetSingleton<IGMouse>(vela_id::kMouse);
  // Without a mouse this frame, the position and moved flag keep their last values.
  if (frame_mouse_) {
    last_mouse_pos_ = mouse_pos_;
    mouse_pos_ = frame_mouse_->GetPos();
    mouse_moved_ = !(mouse_pos_ == last_mouse_pos_);
  }

  // All 256 entries are marked unread, so this frame's readings start fresh.
  readings_.fill(-1);
  for (auto& [code, binding] : bindings_) {
    bool down = false;
    for (uint32_t key : binding.keys)
      if (IsPollable(key) && IsKeyDown(key, readable)) down = true;
    if (down) any_down_ = true;
    Advance(binding, down);
  }
  // The mouse is held only while this update reads it.
  frame_mouse_ = nullptr;
}

// The state machine of one code: press, hold with repeats, release.
void VelaInput::Advance(Binding& binding, bool down) {
  if (binding.was_down && down) {
    binding.state = kInputHeld;
    int32_t held = now_ - binding.press_time;
    // With a 400 ms delay and a 150 ms interval, a press at 0 first repeats at 400 ms (count
    // becomes 1) and next at 550 ms. If a frame arrives at 900 ms instead, the count jumps to
    // 500/150+1 = 4, so the skipped repeats fire only once.
    if (binding.repeat && held >= repeat_delay_ + binding.repeat_count * repeat_interval_) {
      binding.state = kInputHeld | kInputTriggered;
      binding.repeat_count = (held - repeat_delay_) / repeat_interval_ + 1;
    }
  } else if (binding.was_down) {
    binding.state = kInputReleased;
    binding.repeat_count = 0;
    // A code released this frame still counts toward AnyDown for that frame.
    any_down_ = true;
  } else if (down) {
    binding.state = kInputHeld | kInputTriggered | kInputPressed;
    binding.press_time = now_;
    binding.repeat_count = 0;
    any_pressed_ = true;
  } else {
    binding.state = 0;
  }
  binding.was_down = down;
}
