// The tests' frame host: a host put together from the test's parts whose
// input, unless the test puts in another (the real one behind a window),
// is a scripted input. Step counts the frames and runs the test's on_step;
// the host records what the settings ask of the application (the frame
// periods) and the window closes asked for, and reports the focus the test
// sets.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "framework/app/frame_host.h"
#include "framework/input/input_device.h"

namespace vela_test {

// The one scripted input of the tests: each code's state this frame (the
// test sets and clears them), whether a key went down this frame, and the
// bindings the key configuration made.
class ScriptedInput final : public VelaTracked<IGInput> {
 public:
  struct Binding {
    bool repeat = false;
    std::vector<uint32_t> keys;
  };

  void Attach(IGWindow*) override {}
  void ClearAll() override { bindings.clear(); }
  void RemoveCode(uint32_t code) override { bindings.erase(code); }
  void SetDefaults() override {}
  void SetRepeat(uint32_t code, bool repeat) override { bindings[code].repeat = repeat; }
  void AddKey(uint32_t code, uint32_t key) override { bindings[code].keys.push_back(key); }
  void SetRepeatTiming(int32_t, int32_t) override {}
  uint32_t GetState(uint32_t code) override {
    auto it = states.find(code);
    return it == states.end() ? 0 : it->second;
  }
  bool IsTriggered(uint32_t code) override { return GetState(code) & kInputTriggered; }
  int32_t GetHoldTime(uint32_t) override { return 0; }
  bool AnyPressed() override { return any_pressed; }
  bool AnyDown() override { return any_pressed; }
  VelaPoint GetMousePos() override { return {}; }
  bool MouseMoved() override { return false; }
  void Consume() override {}
  bool IsConsumed() override { return false; }
  void Update(bool) override {}
  void ClearKeyState() override {}

  // Nothing held or pressed (a new frame).
  void LetGoAll() {
    states.clear();
    any_pressed = false;
  }

  std::map<uint32_t, uint32_t> states;  // this frame's
  bool any_pressed = false;
  std::map<uint32_t, Binding> bindings;
};

class FakeFrameHost final : public VelaFrameParts {
 public:
  FakeFrameHost() { input = keys; }

  void Step() override {
    ++steps;
    if (on_step) on_step();
  }
  bool CanWait() const override { return can_wait; }
  bool IsActive() override { return active; }
  void SetFramePeriods(uint32_t active_ms, uint32_t inactive_ms) override {
    frame_periods.emplace_back(active_ms, inactive_ms);
  }
  void RequestClose() override { ++close_requests; }
  IGSprite* Focus() const override { return focus ? focus : VelaFrameParts::Focus(); }

  ref_ptr<ScriptedInput> keys{new ScriptedInput()};
  std::function<void()> on_step;
  int steps = 0;
  bool can_wait = true;
  bool active = true;
  std::vector<std::pair<uint32_t, uint32_t>> frame_periods;
  int close_requests = 0;
  // The focus the host reports instead of its root job's (none: the root's).
  IGSprite* focus = nullptr;
};

}  // namespace vela_test
