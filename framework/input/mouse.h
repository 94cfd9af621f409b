// The mouse: the pointer and three buttons followed through the window's
// messages, read once per frame; smooth pointer moves; and the keeper job
// that hides the pointer after a while without movement.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "framework/component/ref_ptr.h"
#include "framework/input/input_device.h"
#include "framework/jobs/counter.h"
#include "framework/jobs/job_base.h"
#include "framework/window/window.h"

class VelaMouse;

// Shows the pointer while it moves and hides it after the hide delay,
// blinking for the last 600 ms.
class VelaMouseKeeper final : public VelaJob {
 public:
  explicit VelaMouseKeeper(VelaMouse* mouse) : mouse_(mouse) {}
  void OnAttached() override { RestartIdle(); }
  void OnFrame() override;
  void Forget() { mouse_ = nullptr; }
  void RestartIdle() { idle_.Set(0, 0); }
  void SetHideDelay(int32_t ms) { hide_delay_ = ms; }
  bool PointerShown() const { return shown_; }

  // Whether the pointer shows after idle_ms without movement.
  static bool ShownAfter(int32_t idle_ms, int32_t hide_delay_ms);

 private:
  VelaMouse* mouse_;
  VelaTimeCounter idle_;
  int32_t hide_delay_ = 5000;
  bool shown_ = true;
};

class VelaMouse final : public VelaTracked<IGMouse> {
 public:
  VelaMouse();
  ~VelaMouse() override;

  void Attach(IGWindow* window) override;
  void SetPos(int32_t x, int32_t y, bool smooth) override;
  void ConsumeButtons() override { buttons_consumed_ = true; }
  uint32_t GetButton(int32_t index) override;
  int32_t GetWheel() override { return wheel_; }
  VelaPoint GetPos() override { return pos_; }
  bool Moved() override { return moved_; }
  void ForceMoved() override { force_moved_ = true; }
  void SetHideDelay(int32_t ms) override;
  void ResetIdle() override;
  void Update(bool active) override;

  VelaMouseKeeper* Keeper() const { return keeper_.get(); }

 private:
  struct Button {
    uint32_t queued = 0;  // flags from messages since the last update
    uint32_t flags = 0;   // this frame's
    bool down = false;
  };

  long OnMessage(platform::NativeWindow window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                 VelaWindowCallbackInfo& info);
  void Press(int index, uint32_t flag);
  void Release(int index);
  void CancelPresses();
  // The pointer where the window system has it, in game coordinates.
  VelaPoint ReadPointer();
  void PlacePointer(const VelaPoint& game_point);
  bool SmoothMoveStep();

  ref_ptr<IGWindow> window_;
  ref_ptr<IGWindowCallback> callback_;
  ref_ptr<VelaMouseKeeper> keeper_;
  std::array<Button, 3> buttons_;
  int32_t wheel_sum_ = 0;
  int32_t wheel_ = 0;
  VelaPoint pos_;
  VelaPoint last_pos_;
  bool moved_ = false;
  bool force_moved_ = false;
  bool buttons_consumed_ = false;

  // A smooth move: from start to target over 200 ms, while the pointer
  // stays where the move put it.
  struct SmoothMove {
    VelaPoint start;
    VelaPoint target;
    VelaPoint placed;  // window coordinates of the last placement
    VelaTimeCounter time;
    bool arrived = false;
  };
  std::unique_ptr<SmoothMove> smooth_;
};
