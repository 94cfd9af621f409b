// A view for the script tools' tests: it records the log, the frames and
// the window, and its keys and frames are the test's to script.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "scenario/script_tool_view.h"

namespace scenario_test {

class FakeView final : public IGScriptToolView {
 public:
  void ShowLog(std::string_view text, int32_t priority) override {
    log += text;
    priorities.push_back(priority);
  }
  void HideLog() override { log.clear(); }
  void Step() override {
    ++steps;
    if (on_step) on_step();
  }
  void Wait(int32_t ms) override { waited_ms += ms; }
  void WaitForKeyPress() override { ++key_waits; }
  std::string WindowTitle() override { return title; }
  void SetWindowTitle(std::string_view text) override { title = text; }
  void BringToFront(bool topmost) override { front.push_back(topmost); }
  bool EndKeyReleased(bool waiting) override { return end_key && (waiting || !end_key_only_waiting); }
  bool BackKeyReleased() override { return back_key; }
  void StopMusic() override { ++music_stops; }

  std::string log;
  std::vector<int32_t> priorities;
  int steps = 0;
  int32_t waited_ms = 0;
  int key_waits = 0;
  std::string title = "the game";
  std::vector<bool> front;  // each BringToFront
  bool end_key = false;
  bool end_key_only_waiting = false;
  bool back_key = false;
  int music_stops = 0;
  std::function<void()> on_step;
};

}  // namespace scenario_test
