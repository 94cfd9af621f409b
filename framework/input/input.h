// The keyboard input: input codes bound to keys, read once per frame into
// state words with key repeat.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "framework/input/input_device.h"

class VelaInput final : public VelaTracked<IGInput> {
 public:
  VelaInput();

  void Attach(IGWindow*) override {}
  void ClearAll() override { bindings_.clear(); }
  void RemoveCode(uint32_t code) override { bindings_.erase(code); }
  void SetDefaults() override;
  void SetRepeat(uint32_t code, bool repeat) override { bindings_[code].repeat = repeat; }
  void AddKey(uint32_t code, uint32_t key) override;
  void SetRepeatTiming(int32_t delay_ms, int32_t interval_ms) override;
  uint32_t GetState(uint32_t code) override;
  bool IsTriggered(uint32_t code) override { return (GetState(code) & kInputTriggered) != 0; }
  int32_t GetHoldTime(uint32_t code) override;
  bool AnyPressed() override { return !consumed_ && any_pressed_; }
  bool AnyDown() override { return !consumed_ && any_down_; }
  VelaPoint GetMousePos() override { return mouse_pos_; }
  bool MouseMoved() override { return mouse_moved_; }
  void Consume() override { consumed_ = true; }
  bool IsConsumed() override { return consumed_; }
  void Update(bool active) override;
  void ClearKeyState() override;

  // Keys that are ever read: others never change a state, even when bound.
  static bool IsPollable(uint32_t key);

 private:
  struct Binding {
    std::vector<uint32_t> keys;
    bool repeat = false;
    uint32_t state = 0;
    bool was_down = false;
    int32_t press_time = 0;
    int32_t repeat_count = 0;
  };

  int32_t Now() const;
  bool IsKeyDown(uint32_t key, bool readable);
  void Advance(Binding& binding, bool down);

  std::map<uint32_t, Binding> bindings_;
  int32_t repeat_delay_ = 400;
  int32_t repeat_interval_ = 150;
  int32_t now_ = 0;
  bool seen_inactive_ = false;
  int32_t inactive_time_ = 0;
  VelaPoint mouse_pos_;
  VelaPoint last_mouse_pos_;
  bool mouse_moved_ = false;
  bool consumed_ = false;
  bool any_pressed_ = false;
  bool any_down_ = false;
  // This frame's reading of each key: -1 not read yet, 0 up, 1 down.
  std::array<int8_t, 256> readings_{};
  ref_ptr<IGMouse> frame_mouse_;  // the mouse, while an update reads it
};
